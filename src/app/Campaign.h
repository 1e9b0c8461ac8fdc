#pragma once
// TCampaign: the campaign's own state between the story scenes, kept apart from the shell: the two
// shell layers it draws its displays on, the item chosen or under the pointer, whether the item
// list is up, where a lost battle goes, and the read marks of scripts and labels. The shell holds
// one and hands it, in place of itself, to the campaign's commands (CampaignCommands.h), conditions
// (CampaignConditions.h) and displays (CampaignDraw.h); each of those is given besides only the
// part of the shell it needs (the game variables, the game data, the battle, the sound, the
// window).
#include <cstdint>

#include "core/StringList.h"
#include "core/UString.h"

class TGameData;
class TLayerItem;
class TQTDGameDat;

class TCampaign {
 public:
  static constexpr const char16_t* kDefaultDefeatScript = u"敗北.txt";
  static constexpr const char16_t* kDefaultDefeatLabel = u"*スタート";

  // The shell layers, owned by the story engine's layer list (the campaign keeps plain pointers);
  // nullptr before start-up and after shutdown.
  TLayerItem* StatusStrip = nullptr;  // 800 x 38: the status line
  TLayerItem* Overlay = nullptr;      // 800 x 600: the item list, the area gauges, the item hint
  // The item chosen, drawn or under the pointer, 1 to 32; -1 none. It starts at 0, before any
  // command or hint has set it.
  int32_t CurrentItem = 0;
  // The item list was drawn ("アイテム情報") and not taken down ("アイテム情報/消"). While it is
  // set and Overlay is visible, CurrentItem follows the pointer over the list's grid.
  bool ItemListShown = false;
  // Where the story goes after a lost battle; either may be empty.
  UString DefeatScript;
  UString DefeatLabel;
  // Sorted, without duplicates, compared without regard to case (ReadMarks.h); kept across runs.
  TStringList ReadMarks;

  // The layers the shell added to the story's list at start-up, and their end with the story.
  void AttachLayers(TLayerItem* statusStrip, TLayerItem* overlay);
  void DetachLayers();
  // Shows or hides a layer; nothing while it is missing.
  void SetStatusStripVisible(bool visible);
  void SetOverlayVisible(bool visible);
  bool OverlayVisible() const;
  // Hides the status line and the overlay (back to the title, a save loaded).
  void HideDisplays();

  // The target of a lost battle ("戦闘開始"): both empty give "敗北.txt" and "*スタート"; one alone
  // stays as given, the other empty.
  void SetDefeatTarget(UStringView script, UStringView label);

  // Once a frame: while the item list is shown and Overlay is visible, CurrentItem becomes the
  // owned item under the picture position (x, y), or -1; when it changed, the description area is
  // drawn anew.
  void UpdateItemHint(int32_t x, int32_t y, const TQTDGameDat& dat, const TGameData& data);

  // Adds the read mark unless an equal one is there; true when it was new.
  bool MarkRead(UString mark);
  bool HasRead(UStringView mark) const;
};
