#pragma once
// The player's features in the headless runner's state report (the field "player").
class TggTDMain;
class TJsonWriter;

// Writes the field "player": an object with "fullscreen", "autoForward", "autoForwardLeft" (ms of
// the pause left, -1 while it is not counting), "skipReadOnly", "labelRead" (the label being played
// was read before), "skipping" (the story engine skips now), "historyOpen", "historyScroll" and
// "historyMaxScroll" (rows back from the newest), "historyPages" (pages recorded), "history" (while
// it is open: the pages, oldest first, each an array of its lines) and "thumbnails" (the slots
// whose items show a picture, ascending).
void AppendPlayerState(const TggTDMain& main, TJsonWriter& json);
