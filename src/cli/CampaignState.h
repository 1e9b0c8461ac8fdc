#pragma once
// The campaign's part of the headless runner's state report: every named game variable, the item
// chosen or under the pointer and the read marks.
class TggTDMain;
class TJsonWriter;

// Writes the fields "vars" (an object: each variable by its name; the per-heroine, per-area and
// per-item ones as arrays from index 1, flags as true or false), "currentItem" and "readMarks" (an
// array in the list's order) into the object being written.
void AppendCampaignState(const TggTDMain& main, TJsonWriter& json);
