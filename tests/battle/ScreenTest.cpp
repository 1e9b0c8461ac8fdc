// What the battle screen shows: the status panel's boxes, names, phase texts and clock, the
// information panel's figures and heroine values, the tower menu's entries beside the selected
// tower, and the range ellipse.
#include <algorithm>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/RRizelConst.h"
#include "layers/RLayerButton.h"

namespace {

class Screen : public BattleFixture {
 protected:
  // Area 2 (400 money) after its opening picture, in the preparation of wave 0.
  void Prepare(const std::string& battleFile = "WC=3\nWEC_00=4\nWED_00=2\nE_00_00_HP=50\n") {
    WriteGameFile("bt02-00.txt", battleFile);
    Setup(2);
    RunFrames(10);
  }
  void SetMoney(int32_t money) {
    for (int w = 0; w <= Game->Wave; ++w)
      for (int row = 0; row <= 3; ++row) Game->Store->Write(row, 0, w, 0);
    Game->Store->Write(0, 0, 0, money);
  }
  void Select(int x, int y) {
    Game->SelectedCellX = x;
    Game->SelectedCellY = y;
  }
  void Redraw(int panel) {
    Game->MarkPanel(panel);
    Game->UpdatePanels();
  }
  // The text drawn at (x, y) in a panel's last redraw; "-" when none.
  std::string TextAt(int panel, int x, int y) {
    for (const TQTDGame::TPanelText& t : Game->PanelTexts[static_cast<size_t>(panel)])
      if (t.X == x && t.Y == y) return UToUtf8(t.Text);
    return "-";
  }
  TColor32 ColourAt(int panel, int x, int y) {
    for (const TQTDGame::TPanelText& t : Game->PanelTexts[static_cast<size_t>(panel)])
      if (t.X == x && t.Y == y) return t.Color;
    return 0;
  }
  TLayerButton* Button(int slot) { return Game->Button(slot); }
};

// --- the status panel ---

TEST_F(Screen, TheWaveClockCountsSixtyStepsASecond) {
  Prepare();
  Game->StartWave();
  struct TCase {
    int32_t Ticks;
    const char* Clock;
  } cases[] = {{0, " 0:00:00"}, {59, " 0:00:59"}, {90, " 0:01:30"}, {3599, " 0:59:59"},
               {3600, " 1:00:00"}, {216000, "60:00:00"}};
  for (const TCase& c : cases) {
    Game->Ticks = c.Ticks;
    Game->DrawStatusPanel();  // a running wave redraws it every frame, marked or not
    EXPECT_EQ(TextAt(0, 7, 108), c.Clock) << c.Ticks;
  }
  EXPECT_EQ(TextAt(0, 7, 74), "現在 敵第1波と戦闘中");
  EXPECT_EQ(TextAt(0, 7, 91), "敵 のこり4体");
  // Paused, the clock stands until the panel is marked.
  Game->Speed = -1;
  Game->Ticks = 5;
  Game->DrawStatusPanel();
  EXPECT_EQ(TextAt(0, 7, 108), "60:00:00");
  Redraw(0);
  EXPECT_EQ(TextAt(0, 7, 108), " 0:00:05");
}

TEST_F(Screen, TheStatusPanelNamesTheBattleAndTheComingWave) {
  struct TCase {
    int32_t StartGarrison, BattleCount;
    const char* Name;
  } cases[] = {{0, 3, "治安維持戦 全3波"}, {2, 0, "第1要害戦 全3波"}, {2, 4, "第4要害戦 全3波"},
               {7, 1, "第1要害戦 全3波"}};
  for (const TCase& c : cases) {
    Dat->SetBattleCount(2, c.BattleCount);
    WriteGameFile("bt02-00.txt", "WC=3\nWEC_00=4\nWED_00=2\n");
    Setup(2, c.StartGarrison);
    RunFrames(1);
    EXPECT_EQ(TextAt(0, 7, 57), c.Name) << c.StartGarrison << " " << c.BattleCount;
    EXPECT_EQ(TextAt(0, 7, 74), "現在 戦闘準備中");
    EXPECT_EQ(TextAt(0, 7, 91), "次回攻撃 第1波");
    EXPECT_EQ(TextAt(0, 7, 108), "敵4体 東より");
    // The boxes of the area's defence: filled up to the starting level, outlined after it.
    const TBitmap32& panel = *Game->Panels[0]->Bitmap;
    for (int i = 0; i < 7; ++i) {
      const int x = 54 + 11 * i;
      EXPECT_EQ(panel.Pixel(x, 26), 0xBB00FF00u) << i;
      EXPECT_EQ(panel.Pixel(x + 8, 37), 0xBB00FF00u) << i;
      EXPECT_EQ(panel.Pixel(x + 4, 32), i < c.StartGarrison ? 0xBB00FF00u : 0u) << i;
      EXPECT_EQ(panel.Pixel(x + 9, 32), 0u) << i;
    }
  }
  // Every direction name of the announcement.
  for (int d = 0; d <= 8; ++d) {
    Game->WaveDirection = d;
    Redraw(0);
    EXPECT_EQ(TextAt(0, 7, 108), "敵4体 " + UToUtf8(rizel::kDirectionNames[static_cast<size_t>(d)]) + "より");
  }
}

// --- the information panel ---

TEST_F(Screen, TheCastlesDurabilityBonusIsShownInTenths) {
  struct TCase {
    int32_t Submission;
    const char* Figure;  // at (255, 62)
  } cases[] = {{0, "-"}, {5, "+ 50"}, {10, "+100"}, {12, "+100"}};
  for (const TCase& c : cases) {
    Dat->SetSubmission(1, c.Submission);
    Dat->SetAffection(1, 4);
    Prepare();
    Select(0, 0);
    Redraw(1);
    EXPECT_EQ(TextAt(1, 4, 2), "翠晶楼 Lv1") << c.Submission;
    EXPECT_EQ(TextAt(1, 255, 62), c.Figure) << c.Submission;
    EXPECT_EQ(TextAt(1, 210, 62), c.Submission != 0 ? "耐久" : "-") << c.Submission;
    EXPECT_EQ(TextAt(1, 255, 32), " " + std::string(c.Submission < 10 ? "  " : " ") + std::to_string(c.Submission));
    EXPECT_EQ(TextAt(1, 255, 47), " +12％");
    EXPECT_EQ(TextAt(1, 72, 2), "-");  // a tower on the field shows no price
  }
}

TEST_F(Screen, TheInfoPanelShowsWhatIsPlacedHoveredOrSelected) {
  Game->HeroineNames[1] = u"ミオ";
  Dat->SetMember(2, true);
  Dat->SetGarrison(3, 0);
  Dat->SetSubmission(2, 10);
  Prepare();
  // A build button under the pointer: its kind at level 1 with its price.
  Game->ButtonEnter(Button(TQTDGame::kSlotBuildFirst + 3));
  Game->UpdatePanels();
  EXPECT_EQ(TextAt(1, 4, 2), "投石塔 Lv1");
  EXPECT_EQ(TextAt(1, 4, 17), "特殊な器械が大きな石を飛ばす");
  EXPECT_EQ(TextAt(1, 4, 32), "範囲攻撃");
  EXPECT_EQ(TextAt(1, 72, 2), "   60$");
  EXPECT_EQ(TextAt(1, 48, 47), "   5");
  EXPECT_EQ(TextAt(1, 48, 77), "  40");
  EXPECT_EQ(TextAt(1, 48, 62), "   2");  // 600 div 250 steps
  EXPECT_EQ(ColourAt(1, 4, 47), 0xFFCCFFCCu);
  EXPECT_EQ(TextAt(1, 210, 2), "-");  // kind 4's heroine is not usable
  Game->ButtonLeave(Button(TQTDGame::kSlotBuildFirst + 3));
  // Placing: the kind being placed, with its heroine's name and values.
  Game->SelectBuildKind(2);
  Game->UpdatePanels();
  EXPECT_EQ(TextAt(1, 4, 2), "弓塔 Lv1");
  EXPECT_EQ(TextAt(1, 72, 2), "   56$");  // 70 percent of 80
  EXPECT_EQ(TextAt(1, 210, 2), "ミオ");
  EXPECT_EQ(TextAt(1, 210, 62), "価格");
  EXPECT_EQ(TextAt(1, 255, 62), " -30％");
  EXPECT_EQ(TextAt(1, 210, 47), "-");  // no affection: no damage line
  ASSERT_NE(Game->Portrait, nullptr);
  EXPECT_TRUE(Game->Portrait->Visible);
  EXPECT_EQ(Game->Portrait->Name, u"マスター02.png");
  EXPECT_EQ(Game->Portrait->Tag, 2);
  Game->CancelPlacement();
  // The prayer tower's figures: its bonus in percent, no shots.
  Game->BuildTower(4, 4, 6);
  Select(4, 4);
  Redraw(1);
  EXPECT_EQ(TextAt(1, 4, 47), "強化");
  EXPECT_EQ(TextAt(1, 35, 47), "  10％");
  EXPECT_EQ(TextAt(1, 48, 62), " ---");
  EXPECT_FALSE(Game->Portrait->Visible);
  // A tower within the prayer tower's reach shows its bonus in light cyan.
  Game->BuildTower(4, 5, 8);
  Select(4, 5);
  Redraw(1);
  ASSERT_EQ(Game->Cell(4, 5).Bonus, 10);
  EXPECT_EQ(TextAt(1, 78, 47), "+  2");
  EXPECT_EQ(ColourAt(1, 78, 47), 0xFF66FFFFu);
  // The hovered cell when nothing is selected; an empty cell leaves the panel empty.
  Select(TQTDGame::kNoCell, 0);
  Game->HoverCellX = 4;
  Game->HoverCellY = 4;
  Redraw(1);
  EXPECT_EQ(TextAt(1, 4, 2), "祈祷塔 Lv1");
  Game->HoverCellX = 7;
  Redraw(1);
  EXPECT_TRUE(Game->PanelTexts[1].empty());
}

TEST_F(Screen, HoveringTheEnabledLevelUpShowsTheNextLevel) {
  Prepare();
  SetMoney(10000);
  Game->BuildTower(2, 2, 2);
  Select(2, 2);
  Redraw(5);
  Game->ButtonEnter(Button(TQTDGame::kSlotLevelUp));
  ASSERT_TRUE(Game->HoverLevelUp);
  Game->UpdatePanels();
  auto stat = [this](int s, int level) { return Game->Stat(s, level, 2); };
  auto arrow = [](int32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "→%3d", v);
    return std::string(text);
  };
  EXPECT_EQ(TextAt(1, 78, 47), arrow(stat(TQTDGame::kStatDamage, 2)));
  EXPECT_EQ(TextAt(1, 78, 77), arrow(stat(TQTDGame::kStatRange, 2)));
  EXPECT_EQ(TextAt(1, 78, 62), arrow(600 / stat(TQTDGame::kStatSteps, 2)));
  EXPECT_EQ(TextAt(1, 72, 2), "   60$");
  Game->ButtonLeave(Button(TQTDGame::kSlotLevelUp));
  Game->UpdatePanels();
  EXPECT_EQ(TextAt(1, 78, 47), "-");
  EXPECT_EQ(TextAt(1, 72, 2), "-");
}

// --- the tower menu ---

TEST_F(Screen, TheTowerMenuEntriesAndTheirStates) {
  struct TCase {
    const char* Name;
    int X, Y, Kind;
    int32_t StartLevel, Level, Money;
    bool LevelUp, Cancel, Sell;  // enabled entries; the castle has no sell entry
    const char* Price;           // at (100, 26)
  } cases[] = {
      {"castle, affordable", 0, 0, 0, 1, 1, 1000, true, false, false, " 250$"},
      {"castle, too poor", 0, 0, 0, 1, 1, 249, false, false, false, "-"},
      {"built in this phase", 3, 3, 1, 0, 2, 1000, true, false, true, "  20$"},
      {"upgraded since the wave began", 3, 3, 1, 1, 3, 1000, true, true, true, "  40$"},
      {"not upgraded since", 3, 3, 1, 2, 2, 1000, true, false, true, "  20$"},
      {"level 5", 3, 3, 8, 2, 5, 100000, false, true, true, "-"},
  };
  for (const TCase& c : cases) {
    Prepare();
    if (c.Kind != 0) Game->BuildTower(c.X, c.Y, c.Kind);
    TBattleCell& cell = Game->Cell(c.X, c.Y);
    cell.StartLevel = c.StartLevel;
    cell.Level = c.Level;
    SetMoney(c.Money);
    Game->CellClick(cell.Structure);
    Game->UpdatePanels();
    int32_t sx, sy, z;
    TQTDGame::Project(0, 1024 * c.X, 1024 * c.Y, sx, sy, z);
    // Beside the tower: the frame, the texts and the three buttons below each other.
    EXPECT_TRUE(Game->Panels[5]->Visible) << c.Name;
    EXPECT_TRUE(Game->Panels[8]->Visible) << c.Name;
    EXPECT_EQ(Game->Panels[8]->DestRect.Left, sx + 20) << c.Name;
    EXPECT_EQ(Game->Panels[8]->DestRect.Top, sy - 32) << c.Name;
    EXPECT_EQ(Game->Panels[5]->DestRect.Left, sx + 24) << c.Name;
    EXPECT_EQ(Game->Panels[5]->DestRect.Top, sy - 28) << c.Name;
    EXPECT_EQ(Game->Panels[5]->Position->Z, 108) << c.Name;
    EXPECT_EQ(Game->Panels[8]->Position->Z, 201) << c.Name;
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(Button(j)->Position->X, sx + 24) << c.Name << " " << j;
      EXPECT_EQ(Button(j)->Position->Y, sy - 8 + 25 * j) << c.Name << " " << j;
      EXPECT_EQ(Button(j)->Position->Z, 200) << c.Name << " " << j;
    }
    EXPECT_TRUE(Game->RangeLayer->Visible) << c.Name;
    EXPECT_EQ(Game->RangeLayer->Tag, Game->Stat(TQTDGame::kStatRange, c.Level, c.Kind)) << c.Name;
    EXPECT_EQ(Game->RangeLayer->Position->Y, sy - 8) << c.Name;
    EXPECT_EQ(Game->RangeLayer->Position->Z, z + 200) << c.Name;
    // The entries, greyed where disabled.
    EXPECT_EQ(TextAt(5, 0, 1), UToUtf8(rizel::kKindNames[static_cast<size_t>(c.Kind)]) + " Lv" +
                                   std::to_string(c.Level))
        << c.Name;
    EXPECT_EQ(TextAt(5, 4, 26), "レベルアップ") << c.Name;
    EXPECT_EQ(ColourAt(5, 4, 26), c.LevelUp ? 0xFFFFFFFFu : 0xCCCCCCCCu) << c.Name;
    EXPECT_EQ(TextAt(5, 100, 26), c.Price) << c.Name;
    EXPECT_EQ(Button(TQTDGame::kSlotLevelUp)->Enabled, c.LevelUp) << c.Name;
    EXPECT_EQ(TextAt(5, 4, 51), "キャンセル") << c.Name;
    EXPECT_EQ(ColourAt(5, 4, 51), c.Cancel ? 0xFFFFFFFFu : 0xCCCCCCCCu) << c.Name;
    EXPECT_EQ(Button(TQTDGame::kSlotCancel)->Enabled, c.Cancel) << c.Name;
    EXPECT_TRUE(Button(TQTDGame::kSlotLevelUp)->Visible) << c.Name;
    EXPECT_TRUE(Button(TQTDGame::kSlotCancel)->Visible) << c.Name;
    EXPECT_EQ(Button(TQTDGame::kSlotSell)->Visible, c.Sell) << c.Name;
    EXPECT_EQ(TextAt(5, 4, 76), c.Sell ? "撤去" : "-") << c.Name;
  }
}

TEST_F(Screen, DuringAWaveTheMenuStaysAndActsOnTheSelectedTower) {
  Prepare("WC=3\nWEC_00=1\nE_00_00_HP=50\nWEC_01=1\nE_01_00_TM=60\nE_01_00_HP=50\n");
  // Wave 0 is played, then the menu is opened on tower A in the preparation of wave 1.
  Game->StartWave();
  FinishWave();
  RunFrames(20);
  ASSERT_EQ(Game->Wave, 1);
  SetMoney(10000);
  Game->BuildTower(-3, 4, 2);
  Game->BuildTower(5, -2, 3);
  Game->CellClick(Game->Cell(-3, 4).Structure);
  Game->UpdatePanels();
  const TRect frame = Game->Panels[8]->DestRect;
  const std::vector<TQTDGame::TPanelText> texts = Game->PanelTexts[5];
  ASSERT_EQ(TextAt(5, 0, 1), "弓塔 Lv1");
  Game->StartWave();
  ASSERT_FALSE(Game->Preparing);
  Game->Update(20);
  // Tower B is selected during the wave: the menu neither moves nor changes.
  Game->CellClick(Game->Cell(5, -2).Structure);
  Game->Update(20);
  EXPECT_EQ(Game->Panels[8]->DestRect, frame);
  EXPECT_EQ(Game->PanelTexts[5].size(), texts.size());
  EXPECT_EQ(TextAt(5, 0, 1), "弓塔 Lv1");
  // Its level-up entry upgrades B, and the price is booked in the running wave.
  const int32_t price = Game->Stat(TQTDGame::kStatPrice, 2, 3);
  const int32_t spent = Game->Ledger(3, 1);
  Game->ButtonClick(Button(TQTDGame::kSlotLevelUp));
  EXPECT_EQ(Game->Cell(5, -2).Level, 2);
  EXPECT_EQ(Game->Cell(-3, 4).Level, 1);
  EXPECT_EQ(Game->Ledger(3, 1), spent + price);
  EXPECT_EQ(Game->Ledger(3, 0), 0);
  Game->Update(20);
  EXPECT_EQ(TextAt(5, 0, 1), "弓塔 Lv1");
  // A right release ends the selection: the menu closes, also during the wave.
  Game->CellMouseUp(Game->Cell(1, 5).Ground, TMouseButton::mbRight, 0, 0, 0);
  Game->Update(20);
  EXPECT_FALSE(Game->Panels[5]->Visible);
  EXPECT_FALSE(Game->Panels[8]->Visible);
  EXPECT_FALSE(Button(TQTDGame::kSlotLevelUp)->Visible);
}

// --- the range ellipse ---

TEST_F(Screen, TheRangeEllipseTakesItsAlphaFromTheScratchEllipse) {
  Prepare();
  struct TCase {
    int32_t Range;
    int Width, Height;
  } cases[] = {{40, 128, 64}, {15, 48, 24}, {80, 256, 128}, {1, 3, 1}};
  for (const TCase& c : cases) {
    Game->SetRangeEllipse(c.Range);
    TLayerItem* range = Game->RangeLayer;
    EXPECT_EQ(range->Tag, c.Range);
    ASSERT_EQ(range->Bitmap->Width(), c.Width) << c.Range;
    ASSERT_EQ(range->Bitmap->Height(), c.Height) << c.Range;
    EXPECT_EQ(range->Width, c.Width);
    EXPECT_EQ(range->Height, c.Height);
    EXPECT_EQ(range->SourceRect, Rect(0, 0, c.Width, c.Height));
    EXPECT_EQ(range->Bitmap->DrawMode, TDrawMode::dmBlend);
    // Pale yellow everywhere; alpha 0 outside, 51 inside, 153 on the outline.
    int counts[256] = {};
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; ++x) {
        const TColor32 p = range->Bitmap->Pixel(x, y);
        EXPECT_EQ(p & 0xFFFFFFu, 0xFFFF66u);
        ++counts[AlphaOf(p)];
      }
    EXPECT_EQ(counts[0] + counts[51] + counts[153], c.Width * c.Height) << c.Range;
    EXPECT_GT(counts[153], 0) << c.Range;
    EXPECT_EQ(AlphaOf(range->Bitmap->Pixel(c.Width / 2, 0)), 153) << c.Range;
    if (c.Height > 2) {
      EXPECT_EQ(AlphaOf(range->Bitmap->Pixel(0, 0)), 0) << c.Range;
      EXPECT_EQ(AlphaOf(range->Bitmap->Pixel(c.Width / 2, c.Height / 2)), 51) << c.Range;
    }
  }
  // The same range again draws nothing; a range of 0 or less changes nothing.
  Game->SetRangeEllipse(40);
  Game->RangeLayer->Bitmap->SetPixel(64, 32, 0);
  Game->SetRangeEllipse(40);
  EXPECT_EQ(Game->RangeLayer->Bitmap->Pixel(64, 32), 0u);
  Game->SetRangeEllipse(0);
  Game->SetRangeEllipse(-5);
  EXPECT_EQ(Game->RangeLayer->Tag, 40);
}

TEST_F(Screen, HoveringShowsTheRangeOfTheTowerOrOfThePlacement) {
  Prepare();
  Game->BuildTower(3, 2, 1);
  Game->LayerEntered(Game->Cell(3, 2).Structure);  // range 15
  EXPECT_TRUE(Game->RangeLayer->Visible);
  EXPECT_EQ(Game->RangeLayer->Width, 48);
  EXPECT_EQ(Game->RangeLayer->Height, 24);
  Game->LayerEntered(Game->Cell(0, 0).Structure);  // the castle: range 40
  EXPECT_TRUE(Game->RangeLayer->Visible);
  EXPECT_EQ(Game->RangeLayer->Width, 128);
  EXPECT_EQ(Game->RangeLayer->Height, 64);
  Game->LayerEntered(Game->Cell(3, 3).Ground);  // an empty cell
  EXPECT_FALSE(Game->RangeLayer->Visible);
  Game->SelectBuildKind(3);  // placing kind 3: its level-1 range, 60
  Game->LayerEntered(Game->Cell(2, -4).Ground);
  EXPECT_TRUE(Game->RangeLayer->Visible);
  EXPECT_EQ(Game->RangeLayer->Tag, 60);
  EXPECT_EQ(Game->RangeLayer->Width, 192);
  int32_t sx, sy, z;
  TQTDGame::Project(0, 1024 * 2, 1024 * -4, sx, sy, z);
  EXPECT_EQ(Game->RangeLayer->Position->X, sx);
  EXPECT_EQ(Game->RangeLayer->Position->Y, sy - 8);
  EXPECT_EQ(Game->RangeLayer->DestRect.Left, sx - 96);
  EXPECT_EQ(Game->RangeLayer->DestRect.Top, sy - 8 - 48);
}

}  // namespace

// --- the composed screen, with pictures ---

class ScreenPictures : public Screen {
 protected:
  static constexpr TColor32 kBackground = 0xFF204020, kGround = 0xFF808080, kStatusFrame = 0xFF102040,
                            kMenuFrame = 0xFF403020, kButton = 0xFF606060;
  void SetUp() override {
    Screen::SetUp();
    WritePicture("bgi戦闘.png", 800, 600, kBackground);
    WritePicture("地面.png", 320, 17, kGround);
    WritePicture("frm戦場.png", 200, 130, kStatusFrame);
    WritePicture("frmメニュー.png", 150, 100, kMenuFrame);
    WritePicture("btn汎用.png", 120, 75, kButton);
    UseImageCache();
  }
  TColor32 At(int x, int y) { return Game->Layers->BackBuffer().Pixel(x, y); }
  // How many pixels of a rectangle of the back buffer have the colour.
  int Count(const TRect& r, TColor32 colour) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == colour;
    return n;
  }
};

TEST_F(ScreenPictures, PreparationAndWaveShowPanelsEllipseAndGreyedEntry) {
  // Area 2 with two levels of defence left; the castle at level 5, selected: its menu opens beside
  // it with the level-up entry greyed and the cancel entry (upgraded since the wave began) white.
  WriteGameFile("bt02-00.txt", "WC=3\nWEC_00=1\nE_00_00_TM=60\n");
  Setup(2, 2);
  RunFrames(45);  // the opening picture's countdown and fade
  Game->Cell(0, 0).Level = 5;
  Game->CellClick(Game->Cell(0, 0).Structure);
  Game->Update(20);
  ASSERT_TRUE(Game->Panels[8]->Visible);

  // The status panel at the top right over its frame: box 0 filled, box 2 only outlined.
  const TColor32 green = BlendPixel(0xBB00FF00, kStatusFrame, 255);
  EXPECT_EQ(At(658, 32), green);
  EXPECT_EQ(At(676, 32), green);
  EXPECT_EQ(At(680, 32), kStatusFrame);
  EXPECT_EQ(At(599, 32), kBackground);
  EXPECT_EQ(At(600, 0), kStatusFrame);
  // The range ellipse of the castle at level 5 (range 50: 160 x 80 around (400, 252)) over the
  // ground: 51 inside, 153 on the outline, nothing outside.
  EXPECT_EQ(At(322, 252), BlendPixel(0x33FFFF66, kGround, 255));
  EXPECT_EQ(At(320, 252), BlendPixel(0x99FFFF66, kGround, 255));
  EXPECT_EQ(At(318, 252), kGround);
  EXPECT_EQ(At(400, 212), BlendPixel(0x99FFFF66, kGround, 255));
  EXPECT_EQ(At(400, 210), kGround);
  // The menu: its frame from (420, 228), the buttons from (424, 252) 25 pixels apart; the castle
  // has no sell entry, so the frame shows where it would be.
  EXPECT_EQ(At(421, 229), kMenuFrame);
  EXPECT_EQ(At(540, 252), kButton);
  EXPECT_EQ(At(545, 252), kMenuFrame);
  EXPECT_EQ(At(425, 280), kButton);
  EXPECT_EQ(At(425, 305), kMenuFrame);
  // The greyed level-up text: translucent grey over the button, no white; the cancel text white.
  const TRect levelUpText = Rect(428, 258, 510, 272), cancelText = Rect(428, 283, 510, 297);
  EXPECT_GT(Count(levelUpText, BlendPixel(0xCCCCCCCC, kButton, 255)), 20);
  EXPECT_EQ(Count(levelUpText, 0xFFFFFFFF), 0);
  EXPECT_GT(Count(cancelText, 0xFFFFFFFF), 20);
  // The information panel's texts at (192, 504), none to the left of it.
  EXPECT_GT(Count(Rect(196, 506, 300, 520), 0xFFFFFFFF), 20);
  EXPECT_EQ(Count(Rect(150, 500, 192, 600), 0xFFFFFFFF), 0);

  // The wave: the menu stays as it was, the status panel tells the wave and its clock.
  Game->StartWave();
  RunFrames(5);
  ASSERT_FALSE(Game->Preparing);
  Game->CellClick(Game->Cell(3, 3).Ground);  // nothing there: the selection ends...
  Game->CellClick(Game->Cell(0, 0).Structure);  // ...and the castle is selected again
  Game->Update(20);
  EXPECT_EQ(At(421, 229), kMenuFrame);
  EXPECT_GT(Count(levelUpText, BlendPixel(0xCCCCCCCC, kButton, 255)), 20);
  EXPECT_EQ(Count(levelUpText, 0xFFFFFFFF), 0);
  EXPECT_EQ(TextAt(0, 7, 74), "現在 敵第1波と戦闘中");
  EXPECT_GT(Count(Rect(607, 108, 680, 122), 0xFFFFFFFF), 10);  // the clock
}
