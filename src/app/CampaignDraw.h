#pragma once
// Drawing of the campaign's displays on the campaign's two shell layers: the status line on
// StatusStrip, the item list, the area gauges and the item description on Overlay. Each routine
// draws into the layer's bitmap and invalidates the layer; showing and hiding is left to the
// commands. A missing layer draws nothing.
#include <vector>

#include "core/UString.h"

class TCampaign;
class TGameData;
class TLayerList;
class TQTDGameDat;

// Clears StatusStrip and draws the turn, conquered areas, generals, war funds and high score (font
// "ＭＳ ゴシック" 22, level 0) and the actions left (height 28, level 1), in opaque white.
void DrawStatusLine(TCampaign& campaign, const TQTDGameDat& dat);
// Clears Overlay and draws the names of the owned items in their cells (font "ＭＳ Ｐゴシック" 16).
void DrawItemList(TCampaign& campaign, const TQTDGameDat& dat, const TGameData& data);
// Clears Overlay and draws seven boxes beside every area button layer ("btn" names) of the story's
// layers, one filled box per remaining defence level. Without layers the overlay is only cleared.
void DrawAreaGauges(TCampaign& campaign, const TQTDGameDat& dat, const TGameData& data,
                    const TLayerList* layers);
// Clears the description area (0, 510)-(640, 600) of Overlay and, when CurrentItem is an item, draws
// its description lines there (font "ＭＳ Ｐゴシック" 15, 18 pixels apart from y 514).
void DrawItemHint(TCampaign& campaign, const TGameData& data);

// The lines of item n's description: the game data's text cut at line breaks and at "/", each line
// without surrounding spaces. Empty for an item without a description.
std::vector<UString> ItemDescriptionLines(const TGameData& data, int n);
