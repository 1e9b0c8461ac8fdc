#pragma once
// Drawing of the campaign's displays on the shell's two layers: the status line on StatusStrip, the
// item list, the area gauges and the item description on Overlay. Each routine draws into the
// layer's bitmap and invalidates the layer; showing and hiding is left to the commands.
#include <vector>

#include "core/UString.h"

class TggTDMain;
class TGameData;

// Clears StatusStrip and draws the turn, conquered areas, generals, war funds and high score (font
// "ＭＳ ゴシック" 22, level 0) and the actions left (height 28, level 1), in opaque white.
void DrawStatusLine(TggTDMain& main);
// Clears Overlay and draws the names of the owned items in their cells (font "ＭＳ Ｐゴシック" 16).
void DrawItemList(TggTDMain& main);
// Clears Overlay and draws seven boxes beside every area button layer ("btn" names), one filled
// box per remaining defence level.
void DrawAreaGauges(TggTDMain& main);
// Clears the description area (0, 510)-(640, 600) of Overlay and, when CurrentItem is an item, draws
// its description lines there (font "ＭＳ Ｐゴシック" 15, 18 pixels apart from y 514).
void DrawItemHint(TggTDMain& main);

// The lines of item n's description: the game data's text cut at line breaks and at "/", each line
// without surrounding spaces. Empty for an item without a description.
std::vector<UString> ItemDescriptionLines(const TGameData& data, int n);
