// What the battle screen shows: the status panel (the area's defence, the battle's name, the phase,
// the wave clock), the information panel (a tower kind's figures with its heroine's values and
// portrait), the durability figure with its gauge, money and score (which raises the high score),
// the tower menu beside the selected tower, and the range ellipse.
//
// Texts are drawn without smoothing into each panel's own bitmap, and every text of a panel's last
// redraw is kept in PanelTexts (the runner reports them).
#include <algorithm>

#include "battle/BattleText.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/GGQTDLayer.h"
#include "battle/RRizelConst.h"
#include "layers/RFont.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerList.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFF;
constexpr TColor32 kPaleGreen = 0xFFCCFFCC;  // the captions of figures
constexpr TColor32 kGreyed = 0xCCCCCCCC;     // disabled menu entries
constexpr TColor32 kLightCyan = 0xFF66FFFF;  // the prayer towers' bonus
constexpr TColor32 kBoxGreen = 0xBB00FF00;   // the defence boxes
constexpr TColor32 kRangeYellow = 0xFFFFFF66;
// The ellipse drawn on the scratch bitmap; its blue byte becomes the range layer's alpha.
constexpr TColor32 kRangeOutline = 0xFF999999, kRangeFill = 0xFF333333, kRangeOutside = 0xFF000000;

// The texts of the status and information panels (proportional) and the figures (fixed pitch).
const TFont& TextFont() {
  static const TFont font(u"ＭＳ Ｐゴシック", 13);
  return font;
}
const TFont& FigureFont13() {
  static const TFont font(u"ＭＳ ゴシック", 13);
  return font;
}
// The bitmap font of panels 2 to 4.
const TFont& FigureFont15() {
  static const TFont font(u"ＭＳ ゴシック", 15);
  return font;
}

bool InRange(int x, int y, int lo, int hi) { return x >= lo && x <= hi && y >= lo && y <= hi; }

void SetLayerVisible(TLayerItem* layer, bool visible) {
  if (layer) layer->SetVisible(visible);
}

// A menu button's frame switching; a button that turns disabled under the pointer shows its normal
// picture at once.
void SetButtonEnabled(TLayerButton* button, bool enabled) {
  if (!button || button->Enabled == enabled) return;
  button->Enabled = enabled;
  if (!enabled && button->Bitmap) {
    button->SourceRect = button->NormalRect();
    button->Invalidate();
  }
}

}  // namespace

// --- panels ---

void TQTDGame::ClearPanel(int n) {
  const size_t i = static_cast<size_t>(n);
  PanelDirty[i] = false;
  PanelTexts[i].clear();
  if (TQTDPanelLayer* panel = TextPanels[i]) panel->ClearItems();
}

void TQTDGame::PanelText(int n, const TFont& font, int x, int y, const UString& text, TColor32 color) {
  const size_t i = static_cast<size_t>(n);
  PanelTexts[i].push_back(TPanelText{x, y, text, color});
  if (TQTDPanelLayer* panel = TextPanels[i]) panel->AddText(font, x, y, text, color);
}

void TQTDGame::UpdatePanels() {
  DrawStatusPanel();
  if (PanelDirty[kPanelInfo]) DrawInfoPanel();
  if (PanelDirty[kPanelDurability]) {
    ClearPanel(kPanelDurability);
    const int32_t d = std::max(Durability(), 0);
    PanelText(kPanelDurability, FigureFont15(), 0, 0, Formatted("%3d", d / 10), kWhite);
    // The gauge shows the left part of its picture, in proportion to the durability left.
    if (TLayerItem* gauge = Panels[kPanelGauge]) {
      const int64_t pictureWidth = gauge->Bitmap ? gauge->Bitmap->Width() : 0;
      const int32_t w = MaxDurability > 0 ? static_cast<int32_t>(d * pictureWidth / MaxDurability) : 0;
      gauge->SourceRect.Right = w;
      gauge->SetWidth(w);
      gauge->Invalidate();
    }
  }
  if (PanelDirty[kPanelMoney]) {
    ClearPanel(kPanelMoney);
    PanelText(kPanelMoney, FigureFont15(), 0, 0, Formatted("%7d", Money()), kWhite);
  }
  if (PanelDirty[kPanelScore]) {
    ClearPanel(kPanelScore);
    const int32_t score = Score();
    PanelText(kPanelScore, FigureFont15(), 0, 0, Formatted("%9d", score), kWhite);
    if (GameDat && GameDat->HighScore() < score) GameDat->SetHighScore(score);
  }
  if (PanelDirty[kPanelMenu]) DrawTowerMenu();
}

void TQTDGame::DrawStatusPanel() {
  // Redrawn when marked, and every frame of a running wave for its clock.
  if (!PanelDirty[kPanelStatus] && (Preparing || Speed <= 0)) return;
  ClearPanel(kPanelStatus);
  // The area's defence before this battle: one filled box a level, seven in all.
  if (TQTDPanelLayer* panel = TextPanels[kPanelStatus])
    for (int i = 0; i < 7; ++i) panel->AddBox(Rect(54 + 11 * i, 26, 63 + 11 * i, 38), kBoxGreen, i < StartGarrison);
  auto text = [this](int y, const UString& line) { PanelText(kPanelStatus, TextFont(), 7, y, line, kWhite); };
  if (StartGarrison != 0) {
    const int32_t count = std::max(GameDat ? GameDat->BattleCount(Stage) : 1, 1);
    text(57, Formatted("第%d要害戦 全%d波", count, WaveCount));
  } else {
    text(57, Formatted("治安維持戦 全%d波", WaveCount));
  }
  if (Preparing) {
    const size_t direction = static_cast<size_t>(std::clamp(WaveDirection, 0, 8));
    text(74, u"現在 戦闘準備中");
    text(91, Formatted("次回攻撃 第%d波", Wave + 1));
    text(108, Formatted("敵%d体 %sより", WaveSize, rizel::kDirectionNames[direction]));
  } else {
    text(74, Formatted("現在 敵第%d波と戦闘中", Wave + 1));
    text(91, Formatted("敵 のこり%d体", EnemiesLeft()));
    // Minutes, seconds and sixtieths: 60 steps are a second of the clock.
    PanelText(kPanelStatus, FigureFont13(), 7, 108,
              Formatted("%2d:%.2d:%.2d", Ticks / 3600, Ticks / 60 % 60, Ticks % 60), kWhite);
  }
}

void TQTDGame::ShowPortrait(int32_t heroine) {
  if (Portrait && Portrait->Tag != heroine) {
    Layers->Remove(Portrait);
    Portrait = nullptr;
  }
  if (!Portrait) {
    auto portrait = PictureLayer(Formatted("マスター%.2d.png", heroine));
    portrait->SetAnchor(3);
    portrait->SetPosition(670, 600, 199);
    portrait->Tag = heroine;
    // A picture for the eye only: the cells behind it keep the mouse.
    portrait->HitAlpha = 256;
    Portrait = Layers->Add(std::move(portrait));
  }
  Portrait->SetVisible(true);
}

void TQTDGame::DrawInfoPanel() {
  ClearPanel(kPanelInfo);
  SetLayerVisible(Portrait, false);

  // What to show: the kind being placed, else the kind of the build button under the pointer (both
  // at level 1 with its price), else the tower selected or, with none, the one hovered.
  int32_t kind = -1, level = 0, bonus = 0;
  bool withPrice = false;
  if (PlacementLayer) {
    kind = BuildKind;
    level = 1;
    withPrice = true;
  } else if (HoverKind >= 1) {
    kind = HoverKind;
    level = 1;
    withPrice = true;
  } else {
    const bool selected = SelectedCellX > kNoCell;
    const int x = selected ? SelectedCellX : HoverCellX, y = selected ? SelectedCellY : HoverCellY;
    if (InRange(x, y, kGroundMin, kGroundMax)) {
      const TBattleCell& cell = Cell(x, y);
      if (cell.Structure && cell.Kind >= 0) {
        kind = cell.Kind;
        level = cell.Level;
        bonus = cell.Bonus;
      }
    }
  }
  if (kind < 0 || kind > 8 || level < 1 || level > 5) return;
  const size_t k = static_cast<size_t>(kind);

  // The kind's heroine: her portrait, name and values.
  const int32_t heroine = KindHeroine[k];
  const bool hasHeroine = heroine >= 1 && heroine <= 10;
  const int32_t affection = hasHeroine && GameDat ? GameDat->Affection(heroine) : 0;
  const int32_t submission = hasHeroine && GameDat ? GameDat->Submission(heroine) : 0;
  auto text = [this](int x, int y, const UString& line, TColor32 color) {
    PanelText(kPanelInfo, TextFont(), x, y, line, color);
  };
  auto figure = [this](int x, int y, const UString& line, TColor32 color = kWhite) {
    PanelText(kPanelInfo, FigureFont13(), x, y, line, color);
  };
  if (heroine > 0) ShowPortrait(heroine);
  if (hasHeroine) {
    if (heroine <= static_cast<int32_t>(HeroineNames.size()))
      text(210, 2, HeroineNames[static_cast<size_t>(heroine - 1)], kWhite);
    text(210, 17, u"純愛度", kPaleGreen);
    text(210, 32, u"奴隷度", kPaleGreen);
    if (affection != 0) text(210, 47, u"攻撃", kPaleGreen);
    if (submission != 0) text(210, 62, kind == 0 ? u"耐久" : u"価格", kPaleGreen);
  }

  // The kind, its level, its description and the captions of its figures.
  text(4, 2, Formatted("%s Lv%d", rizel::kKindNames[k], level), kWhite);
  text(4, 17, rizel::kKindDescriptions[k], kWhite);
  text(4, 47, kind == rizel::kKindPrayer ? u"強化" : u"攻撃", kPaleGreen);
  text(4, 62, u"速度", kPaleGreen);
  text(4, 77, u"射程", kPaleGreen);
  if (kind == rizel::kKindCatapult) text(4, 32, u"範囲攻撃", kWhite);
  if (kind == rizel::kKindPoison) text(4, 32, u"持続ダメージ", kWhite);
  if (kind == rizel::kKindMagic) text(4, 32, u"速度ダメージ", kWhite);

  // The heroine's values and what they give: damage, and the price or (for the castle) the
  // durability in the tenths the durability figure shows.
  if (hasHeroine) {
    figure(255, 17, Formatted(" %3d", affection));
    figure(255, 32, Formatted(" %3d", submission));
    if (affection != 0) figure(255, 47, Formatted(" +%2d％", 3 * affection));
    if (submission != 0) {
      if (kind != 0) figure(255, 62, Formatted(" -%2d％", 3 * submission));
      else figure(255, 62, Formatted("+%3d", std::min(10 * submission, 100)));
    }
  }

  // The figures at this level: price, damage (the bonus in percent for the prayer tower), range and
  // speed as shots in 600 steps (ten seconds of the clock).
  if (withPrice) figure(72, 2, Formatted("%5d$", Stat(kStatPrice, level, kind)));
  const int32_t damage = Stat(kStatDamage, level, kind);
  if (kind == rizel::kKindPrayer) figure(35, 47, Formatted("%4d％", damage));
  else figure(48, 47, Formatted("%4d", damage));
  figure(48, 77, Formatted("%4d", Stat(kStatRange, level, kind)));
  const int32_t steps = Stat(kStatSteps, level, kind);
  figure(48, 62, steps != 0 ? Formatted("%4d", 600 / steps) : UString(u" ---"));

  if (HoverLevelUp && HoverKind < 1 && level < 5) {  // the next level's figures beside them
    const int next = level + 1;
    figure(78, 47, Formatted("→%3d", Stat(kStatDamage, next, kind)));
    figure(78, 77, Formatted("→%3d", Stat(kStatRange, next, kind)));
    const int32_t nextSteps = Stat(kStatSteps, next, kind);
    if (steps != 0 && nextSteps != 0) figure(78, 62, Formatted("→%3d", 600 / nextSteps));
    figure(72, 2, Formatted("%5d$", Stat(kStatPrice, next, kind)));
  } else if (bonus > 0) {
    figure(78, 47, Formatted("+%3d", damage * bonus / 100), kLightCyan);
  }
}

// --- the tower menu ---

void TQTDGame::DrawTowerMenu() {
  PanelDirty[kPanelMenu] = false;
  const int x = SelectedCellX, y = SelectedCellY;
  TLayerButton* const menuButtons[3] = {Button(kSlotLevelUp), Button(kSlotCancel), Button(kSlotSell)};
  // Nothing selected: the menu and its range ellipse close.
  if (x < kNoCell + 1 || !InRange(x, y, kGroundMin, kGroundMax)) {
    SetLayerVisible(Panels[kPanelMenu], false);
    SetLayerVisible(Panels[kPanelMenuFrame], false);
    SetLayerVisible(RangeLayer, false);
    for (TLayerButton* button : menuButtons) SetLayerVisible(button, false);
    return;
  }
  // Drawn and placed only in preparation, and only for a tower: once a wave runs the menu stays as
  // it was shown, and its buttons act on whatever is selected.
  const TBattleCell& cell = Cell(x, y);
  if (!Preparing || !IsTower(cell)) return;
  ClearPanel(kPanelMenu);
  SetLayerVisible(RangeLayer, true);
  SetLayerVisible(Panels[kPanelMenu], true);
  SetLayerVisible(Panels[kPanelMenuFrame], true);
  int32_t sx = 0, sy = 0, z = 0;
  Project(0, kFine * x, kFine * y, sx, sy, z);
  const TFont& font = FigureFont13();  // the menu panel's bitmap font
  const size_t k = static_cast<size_t>(cell.Kind);
  PanelText(kPanelMenu, font, 0, 1, Formatted("%s Lv%d", rizel::kKindNames[k], cell.Level), kWhite);
  if (Panels[kPanelMenuFrame]) Panels[kPanelMenuFrame]->SetPosition(sx + 20, sy - 32, 201);
  if (Panels[kPanelMenu]) Panels[kPanelMenu]->SetPosition(sx + 24, sy - 28, 108);
  SetRangeEllipse(Stat(kStatRange, cell.Level, cell.Kind));
  if (RangeLayer) RangeLayer->SetPosition(sx, sy - 8, z + 200);
  for (int j = 0; j < 3; ++j)
    if (menuButtons[j]) menuButtons[j]->SetPosition(sx + 24, sy - 8 + 25 * j, 200);

  // Level up, with the next level's price while it is affordable.
  const bool levelUp = LevelUpEnabled(x, y);
  SetLayerVisible(menuButtons[0], true);
  SetButtonEnabled(menuButtons[0], levelUp);
  PanelText(kPanelMenu, font, 4, 26, u"レベルアップ", levelUp ? kWhite : kGreyed);
  if (levelUp)
    PanelText(kPanelMenu, font, 100, 26, Formatted("%4d$", Stat(kStatPrice, cell.Level + 1, cell.Kind)), kWhite);
  // Cancel this phase's upgrades.
  const bool cancel = CancelEnabled(cell);
  SetLayerVisible(menuButtons[1], true);
  SetButtonEnabled(menuButtons[1], cancel);
  PanelText(kPanelMenu, font, 4, 51, u"キャンセル", cancel ? kWhite : kGreyed);
  // Sell: every tower but the castle.
  const bool castle = x == 0 && y == 0;
  SetLayerVisible(menuButtons[2], !castle);
  SetButtonEnabled(menuButtons[2], !castle);
  if (!castle) PanelText(kPanelMenu, font, 4, 76, u"撤去", kWhite);
}

// --- the range ellipse ---

void TQTDGame::SetRangeEllipse(int32_t range) {
  if (range <= 0 || !RangeLayer || !RangeLayer->Bitmap || range == RangeLayer->Tag) return;
  RangeLayer->Tag = range;
  const int w = range * 32 / 10, h = range * 16 / 10;
  RangeScratch->SetSize(w, h);
  TBitmap32* bitmap = RangeLayer->Bitmap;  // its own, in blending mode
  bitmap->SetSize(w, h);
  // The scratch bitmap's ellipse gives the alpha: 0 outside, 51 inside, 153 on the outline.
  RangeScratch->Clear(kRangeOutside);
  RangeScratch->Ellipse(Rect(0, 0, w, h), kRangeOutline, kRangeFill);
  const TColor32* alpha = RangeScratch->Bits();
  TColor32* out = bitmap->Bits();
  for (size_t i = 0, n = static_cast<size_t>(w) * static_cast<size_t>(h); i < n; ++i)
    out[i] = (TColor32(BlueOf(alpha[i])) << 24) | (kRangeYellow & 0xFFFFFFu);
  RangeLayer->SetSize(w, h);
  RangeLayer->SourceRect = Rect(0, 0, w, h);
  RangeLayer->Invalidate();
}
