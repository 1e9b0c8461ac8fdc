// The player's controls: the mouse with announcements, voices and the opening countdown, the
// start, fast-mode, pause, build and tower-menu buttons, cells, building, upgrading and selling with
// their refunds, build mode's markers, and the figures of the panels.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/GGQTDLayer.h"
#include "battle/RRizelConst.h"
#include "layers/RFont.h"
#include "layers/RLayerButton.h"

namespace {

class Controls : public BattleFixture {
 protected:
  // Area 2 (400 money) after its opening picture, in the preparation of wave 0.
  void Prepare(const std::string& battleFile = "WC=3\nWEC_00=1\nE_00_00_HP=50\n") {
    WriteGameFile("bt02-00.txt", battleFile);
    Setup(2);
    RunFrames(10);
  }
  // Plays the running wave to its end, killing every enemy the moment it appears, and the
  // announcement after it.
  void PlayWave() {
    Game->StartWave();
    FinishWave();
    RunFrames(20);
  }
  void SetMoney(int32_t money) {
    for (int w = 0; w <= Game->Wave; ++w)
      for (int row = 0; row <= 3; ++row) Game->Store->Write(row, 0, w, 0);
    Game->Store->Write(0, 0, 0, money);
  }
  int32_t Total(int level, int kind) { return Game->Stat(TQTDGame::kStatTotal, level, kind); }
  int32_t Price(int level, int kind) { return Game->Stat(TQTDGame::kStatPrice, level, kind); }
  TLayerButton* Button(int slot) { return Game->Button(slot); }
  void Click(int slot) { Game->ButtonClick(Button(slot)); }
  void Select(int x, int y) {
    Game->SelectedCellX = x;
    Game->SelectedCellY = y;
  }
  // A left release on the ground tile of a cell.
  void ReleaseOn(int x, int y, TShiftState shift = 0) {
    Game->CellMouseUp(Game->Cell(x, y).Ground, TMouseButton::mbLeft, shift, 0, 0);
  }
  std::vector<std::pair<int, int>> MarkedCells() {
    std::vector<std::pair<int, int>> cells;
    for (int y = -13; y <= 13; ++y)
      for (int x = -13; x <= 13; ++x)
        if (Game->Cell(x, y).Marker->Visible) cells.emplace_back(x, y);
    return cells;
  }
};

// --- the mouse ---

TEST_F(Controls, ClicksDuringAnnouncementsVoicesAndTheCountdown) {
  struct TCase {
    const char* Name;
    int32_t Voice, Countdown;
    bool CutIn;
    bool Passed;               // the press reaches the layers
    int32_t VoiceAfter;        // after the release
    bool CutInAfter;
  } cases[] = {
      {"opening countdown", -1, 7, true, false, -1, false},
      {"heroine's voice", 5, -1, true, false, -1, false},
      {"castle alarm voice", 4, -1, true, false, -1, false},
      {"jingle after a wave", 0, -1, true, false, 0, false},
      {"jingle, picture gone", 0, -1, false, true, 0, false},
      {"announcement alone", -1, -1, true, false, -1, false},
      {"nothing", -1, -1, false, true, -1, false},
  };
  for (const TCase& c : cases) {
    Prepare();
    if (c.CutIn) Game->ShowCutIn(rizel::kClearedPicture);
    Game->VoiceChannel = c.Voice;
    Game->CutInCountdown = c.Countdown;
    Game->SavedMusic = u"bgm003.ogg";
    Game->MouseDown(TMouseButton::mbLeft, 0, 400, 300);
    EXPECT_EQ(Game->PressPassed, c.Passed) << c.Name;
    Game->MouseUp(TMouseButton::mbLeft, 0, 400, 300);
    EXPECT_FALSE(Game->PressPassed) << c.Name;
    EXPECT_EQ(Game->VoiceChannel, c.VoiceAfter) << c.Name;
    EXPECT_EQ(Game->CutIn != nullptr, c.CutInAfter) << c.Name;
    if (c.Countdown > 0) {
      EXPECT_EQ(Game->CutInCountdown, -1) << c.Name;
    }
    // Only the release that ends a heroine's wait resumes the music.
    EXPECT_EQ(Game->SavedMusic.empty(), c.Voice > 0) << c.Name;
  }
}

TEST_F(Controls, TheOpeningCountdownEndsAtAClick) {
  WriteGameFile("bt02-00.txt", "WC=2\n");
  Setup(2);
  ASSERT_EQ(Game->CutInCountdown, 10);
  Game->MouseDown(TMouseButton::mbLeft, 0, 400, 300);
  Game->MouseUp(TMouseButton::mbLeft, 0, 400, 300);
  EXPECT_EQ(Game->CutInCountdown, -1);
  EXPECT_EQ(Game->CutIn, nullptr);
  EXPECT_FALSE(Game->IntroShowing);  // it fades out
}

TEST_F(Controls, ARightReleaseAnywhereLeavesBuildMode) {
  struct TCase {
    const char* Name;
    TMouseButton Button;
    bool Announcement;  // the press is kept from the layers
    bool BuildModeAfter;
  } cases[] = {
      {"right release on no layer", TMouseButton::mbRight, false, false},
      {"right release after a kept press", TMouseButton::mbRight, true, false},
      {"left release", TMouseButton::mbLeft, false, true},
  };
  for (const TCase& c : cases) {
    Prepare();
    Game->SelectBuildKind(1);
    ASSERT_TRUE(Game->BuildMode) << c.Name;
    ASSERT_NE(Game->PlacementLayer, nullptr) << c.Name;
    if (c.Announcement) Game->ShowCutIn(rizel::kClearedPicture);
    Game->MouseDown(c.Button, 0, 790, 590);
    Game->MouseUp(c.Button, 0, 790, 590);
    EXPECT_EQ(Game->BuildMode, c.BuildModeAfter) << c.Name;
    EXPECT_EQ(Game->PlacementLayer != nullptr, c.BuildModeAfter) << c.Name;
    EXPECT_EQ(Game->BuildKind, c.BuildModeAfter ? 1 : -1) << c.Name;
    EXPECT_EQ(MarkedCells().empty(), !c.BuildModeAfter) << c.Name;
  }
}

// --- buttons ---

TEST_F(Controls, FastModeAndPauseButtons) {
  struct TCase {
    int Slot;
    int32_t Before, After;
    bool StartShown, PauseShown;
  } cases[] = {
      {TQTDGame::kSlotFast, 1, 16, false, true},    {TQTDGame::kSlotFast, 16, 1, false, true},
      {TQTDGame::kSlotFast, -1, -16, false, true},  {TQTDGame::kSlotFast, -16, 1, false, true},
      {TQTDGame::kSlotPause, 1, -1, true, false},   {TQTDGame::kSlotPause, -16, 16, true, false},
  };
  Prepare();
  Game->StartWave();
  for (const TCase& c : cases) {
    Game->Speed = c.Before;
    Click(c.Slot);
    EXPECT_EQ(Game->Speed, c.After) << c.Slot << " " << c.Before;
    EXPECT_EQ(Button(TQTDGame::kSlotStart)->Visible, c.StartShown) << c.Slot << " " << c.Before;
    EXPECT_EQ(Button(TQTDGame::kSlotPause)->Visible, c.PauseShown) << c.Slot << " " << c.Before;
  }
  // The start button resumes a pause.
  Click(TQTDGame::kSlotPause);
  ASSERT_LT(Game->Speed, 0);
  Click(TQTDGame::kSlotStart);
  EXPECT_GT(Game->Speed, 0);
}

TEST_F(Controls, TheStartButtonDoesNothingInBuildMode) {
  Prepare();
  Game->SelectBuildKind(1);
  Click(TQTDGame::kSlotStart);
  EXPECT_TRUE(Game->Preparing);
  Game->CancelPlacement();
  Click(TQTDGame::kSlotStart);
  EXPECT_FALSE(Game->Preparing);
}

TEST_F(Controls, BuildButtonsShowOnlyAboveThePrice) {
  Prepare();
  for (int kind = 1; kind <= 8; ++kind) {
    TLayerButton* button = Button(TQTDGame::kSlotBuildFirst + kind - 1);
    SetMoney(Price(1, kind));
    Game->ShowBuildButtons(true);
    EXPECT_FALSE(button->Visible) << kind;  // exactly the price: hidden, although it is enough
    SetMoney(Price(1, kind) + 1);
    Game->ShowBuildButtons(true);
    EXPECT_TRUE(button->Visible) << kind;
    Game->ShowBuildButtons(false);
    EXPECT_FALSE(button->Visible) << kind;
  }
  // Building with exactly the price is allowed.
  SetMoney(Price(1, 1));
  Game->ButtonDown(Button(TQTDGame::kSlotBuildFirst));
  EXPECT_TRUE(Game->BuildMode);
  EXPECT_EQ(Game->BuildKind, 1);
}

TEST_F(Controls, BuildKindsNeedThePreparationAndTheMoney) {
  Prepare();
  SetMoney(Price(1, 3) - 1);
  Game->SelectBuildKind(3);
  EXPECT_FALSE(Game->BuildMode);
  SetMoney(1000);
  Game->StartWave();
  Game->SelectBuildKind(3);
  EXPECT_FALSE(Game->BuildMode);
  EXPECT_EQ(Game->PlacementLayer, nullptr);
}

TEST_F(Controls, SelectingAKindClearsTheSelectionAndReplacesThePlacement) {
  Prepare();
  Select(0, 0);
  Game->PanelDirty.fill(false);
  Game->SelectBuildKind(1);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
  EXPECT_TRUE(Game->PanelDirty[1]);
  EXPECT_TRUE(Game->PanelDirty[5]);
  TLayerItem* first = Game->PlacementLayer;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Name, u"塔1.png");
  EXPECT_EQ(first->HitAlpha, 256);
  Game->PanelDirty.fill(false);
  Game->SelectBuildKind(1);  // the same kind again: panel 1 stays
  EXPECT_FALSE(Game->PanelDirty[1]);
  Game->SelectBuildKind(2);
  EXPECT_TRUE(Game->PanelDirty[1]);
  EXPECT_EQ(Game->PlacementLayer->Name, u"塔2.png");
  EXPECT_GE(Game->Layers->IndexOf(Game->PlacementLayer), 0);
  EXPECT_EQ(Game->BuildKind, 2);
}

// --- cells and placing ---

TEST_F(Controls, ALeftReleaseBuildsOnAFreeCellAndShiftContinues) {
  Prepare();
  Game->SelectBuildKind(1);
  ReleaseOn(4, 2);
  const TBattleCell& built = Game->Cell(4, 2);
  ASSERT_NE(built.Structure, nullptr);
  EXPECT_EQ(built.Kind, 1);
  EXPECT_EQ(built.Level, 1);
  EXPECT_EQ(built.StartLevel, 0);
  EXPECT_EQ(built.BuiltWave, 0);
  EXPECT_EQ(built.Structure->Tag, TQTDGame::CellTag(4, 2));
  int32_t sx, sy, z;
  TQTDGame::Project(0, 1024 * 4, 1024 * 2, sx, sy, z);
  EXPECT_EQ(built.Structure->Position->X, sx);
  EXPECT_EQ(built.Structure->Position->Y, sy);
  EXPECT_EQ(built.Structure->Position->Z, z - 48);
  EXPECT_EQ(built.Structure->HitAlpha, 64);
  EXPECT_EQ(built.Structure->Position->Alpha, 255);
  EXPECT_FALSE(Game->BuildMode);
  EXPECT_EQ(Game->PlacementLayer, nullptr);
  EXPECT_EQ(Game->Money(), 400 - Price(1, 1));
  EXPECT_EQ(Game->Ledger(3, 0), Price(1, 1));
  // The click that follows the release does not select the new tower.
  EXPECT_TRUE(Game->SkipCellClick);
  Game->CellClick(built.Structure);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
  Game->CellClick(built.Structure);
  EXPECT_EQ(Game->SelectedCellX, 4);

  // With Shift the next placement of the same kind begins at once while the money lasts.
  Game->SelectBuildKind(1);
  ReleaseOn(5, 2, ssShift);
  EXPECT_TRUE(Game->BuildMode);
  EXPECT_NE(Game->PlacementLayer, nullptr);
  EXPECT_EQ(Game->BuildKind, 1);
  SetMoney(Price(1, 1));
  ReleaseOn(6, 2, ssShift);
  EXPECT_EQ(Game->Cell(6, 2).Kind, 1);
  EXPECT_FALSE(Game->BuildMode);  // nothing left for another
  EXPECT_EQ(Game->PlacementLayer, nullptr);
}

TEST_F(Controls, ReleasesThatBuildNothing) {
  Prepare();
  Game->SelectBuildKind(1);
  ReleaseOn(0, 0);     // the castle
  ReleaseOn(10, 10);   // outside the buildable square
  Game->CellMouseUp(Game->Cell(3, 3).Marker, TMouseButton::mbLeft, 0, 0, 0);  // a marker
  EXPECT_TRUE(Game->BuildMode);
  EXPECT_NE(Game->PlacementLayer, nullptr);
  EXPECT_EQ(Game->Cell(10, 10).Structure, nullptr);
  EXPECT_EQ(Game->Cell(3, 3).Structure, nullptr);
  EXPECT_EQ(Game->Cell(0, 0).Kind, 0);
  EXPECT_EQ(Game->Money(), 400);
  // A right release on a cell cancels the placement and the selection.
  Select(0, 0);
  Game->CellMouseUp(Game->Cell(3, 3).Ground, TMouseButton::mbRight, 0, 0, 0);
  EXPECT_FALSE(Game->BuildMode);
  EXPECT_EQ(Game->PlacementLayer, nullptr);
  EXPECT_EQ(Game->BuildKind, -1);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
}

TEST_F(Controls, OnlyTheClickOfThePlacementsOwnReleaseIsSkipped) {
  // A press on a build button released on a cell builds there with no click after it: the player's
  // next click on the new tower selects it.
  Prepare();
  Game->MouseDown(TMouseButton::mbLeft, 0, 790, 590);
  Game->SelectBuildKind(1);  // as the build button's press does
  ReleaseOn(4, 2);
  ASSERT_TRUE(Game->SkipCellClick);
  Game->MouseUp(TMouseButton::mbLeft, 0, 790, 590);  // the rest of that release
  EXPECT_FALSE(Game->SkipCellClick);
  Game->CellClick(Game->Cell(4, 2).Structure);
  EXPECT_EQ(Game->SelectedCellX, 4);
}

TEST_F(Controls, CellClicksSelectStructures) {
  Prepare();
  Game->CellClick(Game->Cell(1, -1).Structure);  // a wall piece selects the castle
  EXPECT_EQ(Game->SelectedCellX, 0);
  EXPECT_EQ(Game->SelectedCellY, 0);
  Game->CellClick(Game->Cell(3, 3).Marker);  // markers are not cells to click
  EXPECT_EQ(Game->SelectedCellX, 0);
  Game->PanelDirty.fill(false);
  Game->CellClick(Game->Cell(3, 3).Ground);  // an empty cell ends the selection
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
  EXPECT_TRUE(Game->PanelDirty[1]);
  EXPECT_TRUE(Game->PanelDirty[5]);
  Game->PanelDirty.fill(false);
  Game->CellClick(Game->Cell(3, 3).Ground);  // nothing was selected: nothing to mark
  EXPECT_FALSE(Game->PanelDirty[1]);
}

TEST_F(Controls, HoveringMovesTheOutlineAndThePlacement) {
  Prepare();
  int32_t sx, sy, z;
  TQTDGame::Project(0, 1024 * -3, 1024 * 5, sx, sy, z);
  Game->PanelDirty.fill(false);
  Game->LayerEntered(Game->Cell(-3, 5).Ground);
  EXPECT_EQ(Game->HoverCellX, -3);
  EXPECT_EQ(Game->HoverCellY, 5);
  EXPECT_TRUE(Game->PanelDirty[1]);
  EXPECT_EQ(Game->HoverMarker->Position->X, sx);
  EXPECT_EQ(Game->HoverMarker->Position->Y, sy + 1);
  EXPECT_EQ(Game->HoverMarker->Position->Z, 300);
  Game->PanelDirty.fill(false);
  Game->LayerEntered(Game->Cell(-3, 5).Ground);  // the same cell again
  EXPECT_FALSE(Game->PanelDirty[1]);
  Game->LayerEntered(Game->Cell(4, 4).Marker);  // markers are passed over
  EXPECT_EQ(Game->HoverCellX, -3);
  Game->LayerEntered(Game->Cell(12, 0).Ground);  // outside the buildable square: no outline
  EXPECT_EQ(Game->HoverCellX, 12);
  EXPECT_EQ(Game->HoverMarker->Position->X, sx);
  Game->LayerEntered(Game->Panels[3]);  // untagged panels (Tag -1) are passed over
  EXPECT_EQ(Game->HoverCellX, 12);
  // While placing, the tower's picture follows the hovered cell.
  Game->SelectBuildKind(1);
  Game->LayerEntered(Game->Cell(-3, 5).Ground);
  EXPECT_EQ(Game->PlacementLayer->Position->X, sx);
  EXPECT_EQ(Game->PlacementLayer->Position->Y, sy);
  EXPECT_EQ(Game->PlacementLayer->Position->Z, z - 48);
  EXPECT_TRUE(Game->RangeLayer->Visible);
  EXPECT_EQ(Game->RangeLayer->Position->Z, z + 200);
  // Hovering a tower shows its range; an empty cell hides it.
  Game->CancelPlacement();
  Game->BuildTower(2, 2, 1);
  Game->LayerEntered(Game->Cell(2, 3).Ground);
  EXPECT_FALSE(Game->RangeLayer->Visible);
  Game->LayerEntered(Game->Cell(2, 2).Structure);
  EXPECT_TRUE(Game->RangeLayer->Visible);
  EXPECT_EQ(Game->RangeLayer->Position->Y, 8 * (2 - 2) + 260 - 8);
}

// --- upgrading, cancelling and selling ---

TEST_F(Controls, SellingRefunds) {
  // Built in this preparation: everything spent on it comes back.
  Prepare();
  Game->BuildTower(3, 3, 2);
  Game->UpgradeTower(3, 3);
  Game->UpgradeTower(3, 3);
  EXPECT_EQ(Game->Cell(3, 3).Level, 3);
  EXPECT_EQ(Game->Money(), 400 - Total(3, 2));
  Game->RemoveTower(3, 3);
  EXPECT_EQ(Game->Money(), 400);
  EXPECT_EQ(Game->Cell(3, 3).Structure, nullptr);
  EXPECT_EQ(Game->Cell(3, 3).Kind, -1);
  EXPECT_EQ(Game->Cell(3, 3).Level, 0);
  EXPECT_EQ(Game->Cell(3, 3).BuiltWave, -1);

  // Stood through a wave: this phase's upgrade in full, half of the rest.
  Prepare();
  Game->BuildTower(3, 3, 2);
  Game->UpgradeTower(3, 3);
  PlayWave();
  ASSERT_EQ(Game->Wave, 1);
  EXPECT_EQ(Game->Cell(3, 3).StartLevel, 2);
  const int32_t before = Game->Money();
  Game->UpgradeTower(3, 3);
  EXPECT_EQ(Game->Money(), before - Price(3, 2));
  Game->RemoveTower(3, 3);
  EXPECT_EQ(Game->Money(), before + Total(2, 2) / 2);
  EXPECT_EQ(Game->Ledger(2, 1), Total(2, 2) / 2);
  EXPECT_EQ(Game->Ledger(3, 1), 0);

  // Sold during the wave it was built for: everything back.
  Prepare();
  Game->BuildTower(3, 3, 2);
  Game->UpgradeTower(3, 3);
  Game->StartWave();
  ASSERT_FALSE(Game->Preparing);
  Game->RemoveTower(3, 3);
  EXPECT_EQ(Game->Money(), 400);
  EXPECT_EQ(Game->Ledger(3, 0), 0);
}

TEST_F(Controls, TheCancelEntryOnlyUndoesUpgradesSinceTheWaveBegan) {
  struct TCase {
    const char* Name;
    int32_t StartLevel, Level;
    bool MenuEnabled;  // as the tower menu last showed the entry
    int32_t LevelAfter;
  } cases[] = {
      {"built in this phase", 0, 3, true, 3},
      {"not upgraded since the wave began", 2, 2, true, 2},
      {"upgraded twice since the wave began", 1, 3, true, 1},
      {"shown greyed by the menu", 1, 3, false, 3},
  };
  for (const TCase& c : cases) {
    Prepare();
    SetMoney(10000);
    Game->BuildTower(3, 3, 3);
    TBattleCell& cell = Game->Cell(3, 3);
    cell.StartLevel = c.StartLevel;
    cell.Level = c.Level;
    const int32_t before = Game->Money();
    Select(3, 3);
    Button(TQTDGame::kSlotCancel)->Enabled = c.MenuEnabled;
    Click(TQTDGame::kSlotCancel);
    EXPECT_EQ(cell.Level, c.LevelAfter) << c.Name;
    const int32_t refund = c.Level == c.LevelAfter ? 0 : Total(c.Level, 3) - Total(c.LevelAfter, 3);
    EXPECT_EQ(Game->Money(), before + refund) << c.Name;
    EXPECT_TRUE(Game->PanelDirty[5]) << c.Name;
  }
}

TEST_F(Controls, TheCastleCannotBeSold) {
  Prepare();
  TLayerItem* castle = Game->Cell(0, 0).Structure;
  Game->CellClick(castle);
  ASSERT_EQ(Game->SelectedCellX, 0);
  Click(TQTDGame::kSlotSell);
  Game->RemoveTower(0, 0);
  EXPECT_EQ(Game->Cell(0, 0).Structure, castle);
  EXPECT_EQ(Game->Cell(0, 0).Kind, 0);
  EXPECT_EQ(Game->Cell(0, 0).Level, 1);
  EXPECT_EQ(Game->Money(), 400);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
  // Wall pieces are no towers either.
  Game->RemoveTower(1, 0);
  EXPECT_NE(Game->Cell(1, 0).Structure, nullptr);
}

TEST_F(Controls, UpgradesCostTheNextLevelsPrice) {
  Prepare();
  SetMoney(10000);
  Select(0, 0);
  for (int level = 2; level <= 5; ++level) {
    const int32_t before = Game->Money();
    Click(TQTDGame::kSlotLevelUp);
    EXPECT_EQ(Game->Cell(0, 0).Level, level);
    EXPECT_EQ(Game->Money(), before - Price(level, 0));
  }
  const int32_t before = Game->Money();
  Click(TQTDGame::kSlotLevelUp);  // level 5 is the last
  EXPECT_EQ(Game->Cell(0, 0).Level, 5);
  EXPECT_EQ(Game->Money(), before);
  // Not enough money for the next level: nothing.
  Game->BuildTower(3, 3, 8);
  SetMoney(Price(2, 8) - 1);
  Game->UpgradeTower(3, 3);
  EXPECT_EQ(Game->Cell(3, 3).Level, 1);
}

TEST_F(Controls, TheMenuActsOnlyOnATower) {
  // An obstacle selected through the ground under it: the menu's buttons leave it alone.
  WriteGameFile("st02.txt", "MAP_27_27=3\n");
  Prepare();
  ASSERT_NE(Game->Cell(3, 3).Structure, nullptr);
  Game->CellClick(Game->Cell(3, 3).Ground);
  ASSERT_EQ(Game->SelectedCellX, 3);
  for (int slot : {TQTDGame::kSlotSell, TQTDGame::kSlotLevelUp, TQTDGame::kSlotCancel}) {
    Select(3, 3);
    Click(slot);
    EXPECT_NE(Game->Cell(3, 3).Structure, nullptr) << slot;
    EXPECT_EQ(Game->Cell(3, 3).Level, -1) << slot;
    EXPECT_EQ(Game->Money(), 400) << slot;
  }
}

TEST_F(Controls, HeroinePricesApplyToBuilding) {
  // Heroine 2, usable once area 3 is taken, with submission 10: kind 2 at 70 percent.
  Dat->SetMember(2, true);
  Dat->SetGarrison(3, 0);
  Dat->SetSubmission(2, 10);
  Prepare();
  EXPECT_EQ(Price(1, 2), 70 * (803 / 10) / 100);
  EXPECT_EQ(Price(2, 2), 70 * (607 / 10) / 100);
  const int32_t before = Game->Money();
  Game->BuildTower(3, 3, 2);
  Game->UpgradeTower(3, 3);
  EXPECT_EQ(Game->Money(), before - 56 - 42);
  // Not usable while area 3 holds: the table's prices.
  Dat->SetGarrison(3, 1);
  Prepare();
  EXPECT_EQ(Price(1, 2), 80);
}

TEST_F(Controls, HoveringBuildAndLevelUpButtons) {
  Prepare();
  Game->PanelDirty.fill(false);
  Game->ButtonEnter(Button(TQTDGame::kSlotBuildFirst + 2));
  EXPECT_EQ(Game->HoverKind, 3);
  EXPECT_TRUE(Game->PanelDirty[1]);
  Game->ButtonLeave(Button(TQTDGame::kSlotBuildFirst + 2));
  EXPECT_EQ(Game->HoverKind, -1);
  // The level-up entry counts as hovered while the tower menu shows it enabled.
  SetMoney(10000);
  Select(0, 0);
  Game->MarkPanel(5);
  Game->UpdatePanels();
  Game->ButtonEnter(Button(TQTDGame::kSlotLevelUp));
  EXPECT_TRUE(Game->HoverLevelUp);
  Game->HoverKind = 4;
  Game->ButtonLeave(Button(TQTDGame::kSlotLevelUp));
  EXPECT_FALSE(Game->HoverLevelUp);
  EXPECT_EQ(Game->HoverKind, 4);
  SetMoney(0);
  Game->MarkPanel(5);
  Game->UpdatePanels();
  Game->ButtonEnter(Button(TQTDGame::kSlotLevelUp));
  EXPECT_FALSE(Game->HoverLevelUp);
  SetMoney(10000);
  Button(TQTDGame::kSlotLevelUp)->Enabled = false;  // greyed by the menu
  Game->ButtonEnter(Button(TQTDGame::kSlotLevelUp));
  EXPECT_FALSE(Game->HoverLevelUp);
}

// --- build mode ---

TEST_F(Controls, BuildModeMarksEveryCellATowerMayNotTake) {
  // A ring of obstacles around the castle at distance 5 with one gap at (5, 0): a tower in the gap
  // or on either side of it cuts (13, 13) off; diagonal steps may not slip past the ring's corners.
  std::string stage;
  for (int i = -5; i <= 5; ++i) {
    for (auto [x, y] : {std::pair{i, -5}, std::pair{i, 5}, std::pair{-5, i}, std::pair{5, i}}) {
      if (x == 5 && y == 0) continue;
      stage += "MAP_" + std::to_string(x + 24) + "_" + std::to_string(y + 24) + "=1\n";
    }
  }
  WriteGameFile("st02.txt", stage);
  Prepare();
  Game->BuildTower(-7, 7, 1);
  TLayerItem* tower = Game->Cell(-7, 7).Structure;
  Game->SetBuildMode(true);
  for (int y = -13; y <= 13; ++y) {
    for (int x = -13; x <= 13; ++x) {
      const TBattleCell& cell = Game->Cell(x, y);
      const bool outside = x < -9 || x > 9 || y < -9 || y > 9;
      const bool cuts = y == 0 && x >= 4 && x <= 6;
      const bool expected = outside || cell.Structure || cuts;
      EXPECT_EQ(cell.Marker->Visible, expected) << x << "," << y;
      if (!outside && cell.Structure) {
        EXPECT_EQ(cell.Structure->Position->Alpha, 96) << x << "," << y;
        EXPECT_EQ(cell.Structure->HitAlpha, 256) << x << "," << y;
      }
    }
  }
  Game->SetBuildMode(false);
  EXPECT_TRUE(MarkedCells().empty());
  EXPECT_EQ(tower->Position->Alpha, 255);
  EXPECT_EQ(tower->HitAlpha, 64);
  EXPECT_EQ(Game->Cell(5, 5).Structure->HitAlpha, 64);
}

// --- panels ---

TEST_F(Controls, PanelFiguresAndTheGauge) {
  Prepare();
  Game->Panels[7]->SetBitmap(std::make_unique<TBitmap32>(200, 12));
  struct TCase {
    int32_t Durability, GaugeWidth;
    const char16_t* Figure;
  } cases[] = {{3000, 200, u"300"}, {1500, 100, u"150"}, {29, 1, u"  2"}, {-40, 0, u"  0"}};
  const TFont font(u"ＭＳ ゴシック", 15);
  for (const TCase& c : cases) {
    Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, c.Durability);
    Game->MarkPanel(2);
    Game->UpdatePanels();
    EXPECT_FALSE(Game->PanelDirty[2]);
    EXPECT_EQ(Game->Panels[7]->Width, c.GaugeWidth) << c.Durability;
    EXPECT_EQ(Game->Panels[7]->SourceRect.Right, c.GaugeWidth) << c.Durability;
    TBitmap32 expected(24, 16);
    font.TextOut(expected, 0, 0, c.Figure, 0xFFFFFFFF, 0);
    Game->TextPanels[2]->Render();
    const TBitmap32& drawn = *Game->Panels[2]->Bitmap;
    EXPECT_TRUE(std::equal(drawn.Bits(), drawn.Bits() + 24 * 16, expected.Bits())) << c.Durability;
  }
  // Money in seven places; the figure is drawn (the font exists).
  SetMoney(400);
  Game->MarkPanel(3);
  Game->UpdatePanels();
  TBitmap32 money(64, 16);
  font.TextOut(money, 0, 0, u"    400", 0xFFFFFFFF, 0);
  Game->TextPanels[3]->Render();
  const TBitmap32& drawn = *Game->Panels[3]->Bitmap;
  EXPECT_TRUE(std::equal(drawn.Bits(), drawn.Bits() + 64 * 16, money.Bits()));
  EXPECT_TRUE(std::any_of(drawn.Bits(), drawn.Bits() + 64 * 16, [](TColor32 p) { return p != 0; }));
}

TEST_F(Controls, TheScoreRaisesTheHighScore) {
  Prepare();
  ASSERT_EQ(Dat->HighScore(), 0);
  Game->Store->Write(4, 0, 0, 500);
  Game->MarkPanel(4);
  Game->UpdatePanels();
  EXPECT_EQ(Dat->HighScore(), 500);
  Game->Store->Write(4, 0, 0, 300);
  Game->MarkPanel(4);
  Game->UpdatePanels();
  EXPECT_EQ(Dat->HighScore(), 500);
  EXPECT_FALSE(Game->PanelDirty[4]);
}

TEST_F(Controls, TheTowerMenuClosesWhenNothingIsSelected) {
  Prepare();
  auto menuLayers = [this] {
    return std::vector<TLayerItem*>{Game->Panels[5], Game->Panels[8], Game->RangeLayer,
                                    Button(TQTDGame::kSlotLevelUp), Button(TQTDGame::kSlotCancel),
                                    Button(TQTDGame::kSlotSell)};
  };
  for (TLayerItem* layer : menuLayers()) layer->SetVisible(true);
  Game->BuildTower(3, 3, 1);
  Select(3, 3);  // a tower is selected: the menu is shown
  Game->MarkPanel(5);
  Game->UpdatePanels();
  for (TLayerItem* layer : menuLayers()) EXPECT_TRUE(layer->Visible);
  Select(TQTDGame::kNoCell, 0);
  Game->MarkPanel(5);
  Game->UpdatePanels();
  for (TLayerItem* layer : menuLayers()) EXPECT_FALSE(layer->Visible);
  for (int n = 0; n <= 5; ++n) EXPECT_FALSE(Game->PanelDirty[static_cast<size_t>(n)]) << n;
}

}  // namespace
