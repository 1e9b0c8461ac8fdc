#pragma once
// The read marks: which scripts and labels the player has already passed, kept as a sorted list of
// texts without duplicates. Marks compare without regard to letter case (ASCII, full-width Latin,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters), and the list is ordered by that same
// comparison, so "Prologue_Intro" and "prologue_intro" are one mark.
//
// A script mark is the script's name without its extension ("first" for "first.txt"); a label mark
// is the script's name without extension, "_" and the label without its leading "*"
// ("title_スタート" for the label "*スタート" of "title.txt").
#include "core/StringList.h"
#include "core/UString.h"

// Negative, 0 or positive as a sorts before, equal to or after b without regard to case.
int CompareMarks(UStringView a, UStringView b);

// Whether marks holds mark (without regard to case). marks need not be sorted.
bool HasReadMark(const TStringList& marks, UStringView mark);

// Inserts mark at its place in the sorted marks unless an equal mark is there; true when added.
bool AddReadMark(TStringList& marks, UString mark);

// Sorts marks and drops every mark equal to one before it (the first spelling stays).
void SortReadMarks(TStringList& marks);

// "first.txt" -> "first": the name without its last "." and what follows ("name" stays "name").
UString ScriptMark(UStringView scriptName);
// ("prologue.txt", "*Intro") -> "prologue_Intro"; the label loses its first character.
UString LabelMark(UStringView scriptName, UStringView labelName);
