// The player's side of a battle: the mouse with its rules for announcements and voices, the start,
// fast-mode, pause, build and tower-menu buttons, hovering and clicking cells, placing, upgrading
// and selling towers, and build mode with its markers of unbuildable cells. What the panels show
// is drawn in GGQTDScreen.cpp.
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RRizelConst.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerList.h"
#include "sound/ROggData.h"

namespace {

bool InRange(int x, int y, int lo, int hi) { return x >= lo && x <= hi && y >= lo && y <= hi; }

bool ButtonEnabled(const TLayerButton* button) { return button && button->Enabled; }

void SetLayerVisible(TLayerItem* layer, bool visible) {
  if (layer) layer->SetVisible(visible);
}

// After every build, upgrade, cancel and sale.
void TowerChanged(TQTDGame& game) {
  game.ApplyPrayerBonus();
  game.ShowBuildButtons(true);
  game.MarkPanel(TQTDGame::kPanelStatus);
  game.MarkPanel(TQTDGame::kPanelMoney);
}

}  // namespace

// --- the tower menu's rules ---

bool TQTDGame::IsTower(const TBattleCell& cell) {
  return cell.Structure && cell.Kind >= 0 && cell.Kind <= 8 && cell.Level >= 1 && cell.Level <= 5;
}

bool TQTDGame::LevelUpEnabled(int x, int y) {
  if (!InRange(x, y, kGridMin, kGridMax)) return false;
  const TBattleCell& cell = Cell(x, y);
  return IsTower(cell) && cell.Level < 5 && Money() >= Stat(kStatPrice, cell.Level + 1, cell.Kind);
}

bool TQTDGame::CancelEnabled(const TBattleCell& cell) {
  return IsTower(cell) && cell.Level != cell.StartLevel && cell.StartLevel > 0;
}

// --- the mouse ---

void TQTDGame::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // An awaited voice, the opening countdown and any announcement keep the press from the layers.
  if (VoiceChannel > 0 || CutInCountdown > 0 || CutIn) return;
  PressPassed = true;
  Layers->MouseDown(button, shift, x, y);
}

void TQTDGame::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (PressPassed) {
    Layers->MouseUp(button, shift, x, y);
    PressPassed = false;
    // A placement's release skips the click that follows it in this same release; a press made on
    // a build button and released on the cell has no such click, and the next click must count.
    SkipCellClick = false;
  } else if (VoiceChannel > 0) {  // the voice plays on, the battle no longer waits for it
    VoiceChannel = -1;
    if (!SavedMusic.empty()) {
      if (TOggData* music = Channel(0)) {
        music->Open(SavedMusic);
        music->Play(true);
      }
      SavedMusic.clear();
    }
    DismissCutIn();
  } else if (CutInCountdown > 0) {  // the opening countdown ends at once
    CutInCountdown = -1;
    VoiceChannel = -1;
    DismissCutIn();
  } else if (CutIn) {  // with the jingle (channel 0) only the picture goes
    DismissCutIn();
  }
  // A right-button release anywhere leaves build mode, even on a marker (which has no handler):
  // the player can always get out of a placement.
  if (button == TMouseButton::mbRight && BuildMode) CancelPlacement();
}

// --- buttons ---

void TQTDGame::ButtonDown(TLayerItem* button) {
  if (button->Tag >= kTagBuildFirst && button->Tag <= kTagBuildFirst + 7)
    SelectBuildKind(button->Tag - kTagBuildFirst + 1);  // build buttons act on the press
}

void TQTDGame::ButtonClick(TLayerItem* button) {
  switch (button->Tag) {
    case kTagStart:  // start a wave, or resume a paused one
      if (!BuildMode) StartWave();
      return;
    case kTagFast:  // 1 <-> 16; paused in fast mode it resumes at normal speed
      SetLayerVisible(Button(kSlotStart), false);
      SetLayerVisible(Button(kSlotPause), true);
      Speed = Speed == 1 ? 16 : Speed == -1 ? -16 : 1;
      return;
    case kTagPause:
      SetLayerVisible(Button(kSlotStart), true);
      SetLayerVisible(Button(kSlotPause), false);
      Speed = -Speed;
      return;
    case kTagLevelUp:
    case kTagCancel:
    case kTagSell:
      break;
    default:
      return;
  }
  // The tower menu acts on the selected cell, and only on a tower (the menu is shown for towers
  // alone; anything else selected meanwhile is left untouched). An entry the menu showed as
  // disabled does nothing; the entry's own rule is checked on the cell as well, since the menu
  // keeps its entries while a wave runs and the selection may have moved since.
  const int x = SelectedCellX, y = SelectedCellY;
  if (x > kNoCell && InRange(x, y, kGroundMin, kGroundMax) && IsTower(Cell(x, y))) {
    if (button->Tag == kTagSell) {
      RemoveTower(x, y);
      SelectedCellX = kNoCell;
    } else if (button->Tag == kTagLevelUp) {
      UpgradeTower(x, y);
    } else if (ButtonEnabled(Button(kSlotCancel)) && CancelEnabled(Cell(x, y))) {
      CancelUpgrades(x, y);
    }
  }
  MarkPanel(kPanelInfo);
  MarkPanel(kPanelMenu);
}

void TQTDGame::ButtonEnter(TLayerItem* button) {
  if (button->Tag >= kTagBuildFirst && button->Tag <= kTagBuildFirst + 7) {
    HoverKind = button->Tag - kTagBuildFirst + 1;
    HoverLevelUp = false;
    MarkPanel(kPanelInfo);
  } else if (button->Tag == kTagLevelUp) {
    // As the tower menu last showed the entry: during a wave the menu is not redrawn.
    HoverLevelUp = ButtonEnabled(Button(kSlotLevelUp));
    MarkPanel(kPanelInfo);
  }
}

void TQTDGame::ButtonLeave(TLayerItem* button) {
  if (HoverLevelUp) {
    HoverLevelUp = false;
    MarkPanel(kPanelInfo);
  } else if (button->Tag >= kTagBuildFirst && button->Tag <= 127) {
    HoverKind = -1;
    MarkPanel(kPanelInfo);
  }
}

// --- cells ---

void TQTDGame::LayerEntered(TLayerItem* layer) {
  if (layer->Tag % 2 != 0) return;  // marker tiles (and the untagged panels, Tag -1)
  int x = 0, y = 0;
  TagCell(layer->Tag, x, y);
  if (x == HoverCellX && y == HoverCellY) return;
  MarkPanel(kPanelInfo);
  HoverCellX = x;
  HoverCellY = y;
  if (!InRange(x, y, kBuildMin, kBuildMax)) return;  // also every layer that is not a cell's

  int32_t sx = 0, sy = 0, z = 0;
  Project(0, kFine * x, kFine * y, sx, sy, z);
  if (HoverMarker) HoverMarker->SetPosition(sx, sy + 1, 300);
  if (BuildMode && PlacementLayer) {  // the tower being placed follows the pointer, with its range
    PlacementLayer->SetPosition(sx, sy, z - 48);
    if (RangeLayer && BuildKind >= 1 && BuildKind <= 8) {
      RangeLayer->SetVisible(true);
      SetRangeEllipse(Stat(kStatRange, 1, BuildKind));
      RangeLayer->SetPosition(sx, sy - 8, z + 200);
    }
    return;
  }
  // While the tower menu is open its range ellipse stays; otherwise a hovered tower shows its own.
  if (!RangeLayer || (Panels[kPanelMenuFrame] && Panels[kPanelMenuFrame]->Visible)) return;
  const TBattleCell& cell = Cell(x, y);
  if (IsTower(cell)) {
    RangeLayer->SetVisible(true);
    SetRangeEllipse(Stat(kStatRange, cell.Level, cell.Kind));
    RangeLayer->SetPosition(sx, sy - 8, z + 200);
  } else {
    RangeLayer->SetVisible(false);
  }
}

void TQTDGame::CellClick(TLayerItem* layer) {
  if (layer->Tag % 2 != 0) return;
  if (SkipCellClick) {  // the click that follows a placement's release
    SkipCellClick = false;
    return;
  }
  int x = 0, y = 0;
  TagCell(layer->Tag, x, y);
  if (!InRange(x, y, kGroundMin, kGroundMax)) return;
  if (Cell(x, y).Structure) {
    SelectedCellX = x;
    SelectedCellY = y;
    MarkPanel(kPanelInfo);
    MarkPanel(kPanelMenu);
  } else if (SelectedCellX >= -256) {
    SelectedCellX = kNoCell;
    MarkPanel(kPanelInfo);
    MarkPanel(kPanelMenu);
  }
}

void TQTDGame::CellMouseUp(TLayerItem* layer, TMouseButton button, TShiftState shift, int, int) {
  if (button == TMouseButton::mbRight) {
    SelectedCellX = kNoCell;
    MarkPanel(kPanelInfo);
    MarkPanel(kPanelMenu);
    CancelPlacement();
    SkipCellClick = false;
    return;
  }
  if (button != TMouseButton::mbLeft || !PlacementLayer || layer->Tag % 2 != 0) return;
  int x = 0, y = 0;
  TagCell(layer->Tag, x, y);
  // Towers stand only on free buildable cells (the markers in front of the others take the
  // release; a pixel of a ground tile showing past its marker must not build there either).
  if (!InRange(x, y, kBuildMin, kBuildMax) || Cell(x, y).Structure) return;
  SkipCellClick = true;  // the click after this release must not select the new tower
  BuildTower(x, y, BuildKind);
  SetBuildMode(false);
  if (shift & ssShift) SelectBuildKind(BuildKind);  // another of the same kind at once
}

// --- placing and building ---

void TQTDGame::SelectBuildKind(int kind) {
  if (!Preparing || kind < 1 || kind > 8) return;
  if (Money() < Stat(kStatPrice, 1, kind)) return;
  if (PlacementLayer) {
    Layers->Remove(PlacementLayer);
    PlacementLayer = nullptr;
  }
  if (kind != BuildKind) MarkPanel(kPanelInfo);
  MarkPanel(kPanelMenu);
  SelectedCellX = kNoCell;
  BuildKind = kind;
  SetBuildMode(true);
  PlacementLayer = Layers->Add(NewPlacementLayer(kind));  // placed at the next hovered cell
}

void TQTDGame::CancelPlacement() {
  if (!BuildMode) return;
  SetBuildMode(false);
  if (PlacementLayer) {
    Layers->Remove(PlacementLayer);
    PlacementLayer = nullptr;
  }
  BuildKind = -1;
  MarkPanel(kPanelInfo);
}

std::unique_ptr<TLayerItem> TQTDGame::NewPlacementLayer(int kind) {
  auto layer = PictureLayer(u"塔" + IntToU(kind) + u".png");
  layer->SetAnchor(2);
  layer->HitAlpha = 256;
  layer->OnClick = [this](TLayerItem* sender) { CellClick(sender); };
  return layer;
}

void TQTDGame::BuildTower(int x, int y, int kind) {
  if (kind < 1 || kind > 8 || !InRange(x, y, kGroundMin, kGroundMax)) return;
  TBattleCell& cell = Cell(x, y);
  if (cell.Structure) return;  // one structure a cell
  PlayEffect(rizel::kBuildSound);
  // The placement picture becomes the tower; a tower built by code gets a picture of its own.
  if (!PlacementLayer) PlacementLayer = Layers->Add(NewPlacementLayer(kind));
  int32_t sx = 0, sy = 0, z = 0;
  Project(0, kFine * x, kFine * y, sx, sy, z);
  PlacementLayer->SetPosition(sx, sy, z - 48);
  PlacementLayer->Tag = CellTag(x, y);
  if (!BuildMode) {  // as build mode's end leaves every structure
    PlacementLayer->SetAlpha(255);
    PlacementLayer->HitAlpha = 64;
  }
  cell.Structure = PlacementLayer;
  PlacementLayer = nullptr;
  cell.BuiltWave = Wave;
  cell.Kind = kind;
  cell.Level = 1;
  cell.StartLevel = 0;
  AddLedger(3, Wave, Stat(kStatPrice, 1, kind));
  TowerChanged(*this);
}

void TQTDGame::UpgradeTower(int x, int y) {
  PlayEffect(rizel::kLevelUpSound);
  if (!InRange(x, y, kGridMin, kGridMax)) return;
  TBattleCell& cell = Cell(x, y);
  if (!IsTower(cell) || cell.Level >= 5) return;
  const int32_t price = Stat(kStatPrice, cell.Level + 1, cell.Kind);
  if (Money() < price) return;
  AddLedger(3, Wave, price);
  cell.Level += 1;
  TowerChanged(*this);
}

void TQTDGame::CancelUpgrades(int x, int y) {
  if (!InRange(x, y, kGridMin, kGridMax)) return;
  TBattleCell& cell = Cell(x, y);
  if (!cell.Structure || cell.Kind < 0 || cell.Kind > 8) return;
  auto total = [&](int level) {
    return level >= 1 && level <= 5 ? Stat(kStatTotal, level, cell.Kind) : 0;
  };
  // Everything spent since the wave began; for a tower built since, everything spent on it.
  const int32_t refund = total(cell.Level) - total(cell.StartLevel);
  AddLedger(3, Wave, -refund);
  cell.Level = cell.StartLevel;
  TowerChanged(*this);
}

void TQTDGame::RemoveTower(int x, int y) {
  if ((x == 0 && y == 0) || !InRange(x, y, kGridMin, kGridMax)) return;  // the castle stays
  TBattleCell& cell = Cell(x, y);
  if (!cell.Structure || cell.Kind < 0 || cell.Kind > 8) return;  // walls and obstacles stay
  PlayEffect(rizel::kRemoveSound);
  CancelUpgrades(x, y);
  Layers->Remove(cell.Structure);
  cell.Structure = nullptr;
  if (cell.Level >= 1 && cell.Level <= 5) {  // it stood when the current or an earlier wave began
    const int32_t total = Stat(kStatTotal, cell.Level, cell.Kind);
    if (cell.BuiltWave == Wave)
      AddLedger(3, Wave, -total);  // built for the wave now running: everything back
    else
      AddLedger(2, Wave, total / 2);  // half the price
  }
  cell.Kind = -1;
  cell.Level = 0;
  cell.StartLevel = 0;
  cell.BuiltWave = -1;
  TowerChanged(*this);
}

// --- build mode ---

void TQTDGame::SetBuildMode(bool on) {
  if (BuildMode == on) return;
  BuildMode = on;
  if (!on) {
    for (auto& row : Grid) {
      for (TBattleCell& cell : row) {
        SetLayerVisible(cell.Marker, false);
        if (!cell.Structure) continue;
        cell.Structure->SetAlpha(255);
        cell.Structure->HitAlpha = 64;
      }
    }
    return;
  }
  // Markers on every cell a tower may not take: outside the buildable square, occupied cells (whose
  // structures fade and let the mouse through), the castle block, and every cell whose tower would
  // cut the far corner (13, 13) off from the castle.
  const TCutMap cuts = FindCuttingCells();
  for (int y = kGroundMin; y <= kGroundMax; ++y) {
    for (int x = kGroundMin; x <= kGroundMax; ++x) {
      TBattleCell& cell = Cell(x, y);
      bool marked = true;
      if (!InRange(x, y, kBuildMin, kBuildMax)) {
        // the structure, if any, is left as it is
      } else if (cell.Structure) {
        cell.Structure->SetAlpha(96);
        cell.Structure->HitAlpha = 256;
      } else if (!InRange(x, y, -1, 1)) {
        marked = cuts[static_cast<size_t>(x + 9)][static_cast<size_t>(y + 9)];
      }
      SetLayerVisible(cell.Marker, marked);
    }
  }
}

void TQTDGame::ShowBuildButtons(bool on) {
  const int32_t money = on ? Money() : 0;
  for (int kind = 1; kind <= 8; ++kind)
    SetLayerVisible(Button(kSlotBuildFirst + kind - 1), on && Stat(kStatPrice, 1, kind) < money);
}
