// A battle played through `luminafort-cli play` with the mouse alone: the opening picture and a
// heroine's voice dismissed by clicks, a tower dragged from its build button onto a cell, upgraded
// and sold from the tower menu, built again by two clicks, the wave started, sped up, paused and
// resumed, and the state's panel texts, range ellipse and placement followed through it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"

using namespace e2e;

namespace {

// The battle starts at once; after a defeat the story would begin again.
const char* kFirst = "*スタート\n[戦闘開始/1/first.txt/*スタート]\n終わり。\n\n";

// A picture of three stacked images (normal, hover, pressed), each width x height.
void WriteButton(const TTestGame& game, const std::string& name, int width, int height) {
  TBitmap32 picture(width, 3 * height);
  picture.FillRect(Rect(0, 0, width, height), 0xFF804020);
  picture.FillRect(Rect(0, height, width, 2 * height), 0xFFA06040);
  picture.FillRect(Rect(0, 2 * height, width, 3 * height), 0xFF602010);
  ASSERT_TRUE(WritePng(picture, (game.Dir / "fgimage" / name).string()));
}

// The pictures the mouse needs: buttons, ground tiles as opaque diamonds (a point at a tile's
// centre hits that tile alone) and the tower of kind 1; and the castle heroine's voice at the start
// of a wave, one second long, so that the battle waits for it.
TTestGame ScreenGame() {
  TTestGame game("battle_screen");
  game.Script("first.txt", kFirst);
  // One enemy that walks into the castle's range and falls.
  WriteFile(game.Dir / "scenario" / "bt01-00.txt",
            "WC=1\nWEC_00=1\nE_00_00_HP=8\nE_00_00_SP=40\nE_00_00_MN=30\nE_00_00_PX=6\nE_00_00_PY=4\n");
  WriteButton(game, "btn戦闘開始.png", 96, 32);
  WriteButton(game, "btn高速モード.png", 96, 32);
  WriteButton(game, "btn一時停止.png", 96, 32);
  WriteButton(game, "btn塔1.png", 48, 48);
  WriteButton(game, "btn汎用.png", 100, 25);
  TBitmap32 sheet(320, 17);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 320; ++x)
      if (std::abs(2 * (x % 32) - 31) * 8 + std::abs(2 * y - 15) * 16 <= 256) sheet.SetPixel(x, y, 0xFF808080);
  EXPECT_TRUE(WritePng(sheet, (game.Dir / "fgimage" / "地面.png").string()));
  TBitmap32 tower(24, 32);
  tower.Clear(0xFF3060A0);
  EXPECT_TRUE(WritePng(tower, (game.Dir / "fgimage" / "塔1.png").string()));
  const std::vector<int16_t> voice = SineWave(44100, 1, 44100, 660.0, 8000);
  const std::vector<uint8_t> ogg = EncodeOggVorbis(voice.data(), voice.size(), 1, 44100);
  WriteFile(game.Dir / "sound" / "cv001-sys-026.ogg", std::string(ogg.begin(), ogg.end()));
  return game;
}

// The text a panel drew at (x, y) in its last redraw, and its colour; "-" when none.
std::string PanelText(const TJson& state, int panel, int x, int y, std::string* colour = nullptr) {
  const TJson& texts = state["battle"]["panels"][static_cast<size_t>(panel)]["texts"];
  for (const TJson& t : texts.Items) {
    if (t["x"].Number != x || t["y"].Number != y) continue;
    if (colour) *colour = t["colour"].String;
    return t["text"].String;
  }
  return "-";
}

bool PanelShown(const TJson& state, int panel) {
  return state["battle"]["panels"][static_cast<size_t>(panel)]["visible"].Bool;
}

const TJson* FindTower(const TJson& state, int x, int y) {
  for (const TJson& t : state["battle"]["towers"].Items)
    if (t["x"].Number == x && t["y"].Number == y) return &t;
  return nullptr;
}

std::string Clock(int64_t ticks) {
  char text[16];
  std::snprintf(text, sizeof text, "%2d:%.2d:%.2d", int(ticks / 3600), int(ticks / 60 % 60), int(ticks % 60));
  return text;
}

TEST(BattleScreen, ABattlePlayedWithTheMouseAlone) {
  TTestGame game = ScreenGame();
  // Cell (3, 2) lies at (480, 268); its tile's centre is 8 pixels up. The tower menu opens at
  // (504, 260) with its entries 25 pixels apart; the build button of kind 1 is at (0, 504).
  const std::string input =
      "3 click left 400 300    # the opening picture goes at once\n"
      "20 move 10 520\n"
      "20 down left 10 520     # the build button acts on the press\n"
      "21 move 480 260\n"
      "22 up left 480 260      # released on the cell: built\n"
      "25 click left 480 260   # the new tower: its menu opens\n"
      "27 click left 510 265   # level up\n"
      "29 click left 510 315   # sell\n"
      "31 click left 10 520    # build again, by two clicks\n"
      "32 move 480 260\n"
      "33 click left 480 260\n"
      "40 click left 680 510   # start: the heroine speaks\n"
      "45 click left 400 100   # her announcement goes, the wave runs\n"
      "50 click left 680 542   # fast mode\n"
      "55 click left 680 574   # pause\n"
      "60 click left 680 510   # resume\n"
      "900 click left 400 300  # leave the finished battle\n";
  const std::filesystem::path inputPath = game.Dir.parent_path() / "input.txt";
  WriteFile(inputPath, input);
  TRunResult r = RunCli({"play", game.Dir.string(), "--save-dir", (game.Dir.parent_path() / "save").string(),
                         "--frames", "905", "--state-every", "--input", inputPath.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);

  // The opening picture counts down from the set-up; the click ends it.
  EXPECT_GT(s.at(2)["battle"]["cutInCountdown"].Number, 0);
  EXPECT_EQ(s.at(3)["battle"]["cutInCountdown"].Number, -1);
  EXPECT_EQ(s.at(3)["battle"]["cutIn"].String, "");
  // Preparation: the status panel names the battle and the coming wave; money in panel 3.
  const TJson& prep = s.at(19);
  EXPECT_TRUE(PanelShown(prep, 0));
  EXPECT_EQ(PanelText(prep, 0, 7, 57), "第1要害戦 全1波");
  EXPECT_EQ(PanelText(prep, 0, 7, 74), "現在 戦闘準備中");
  EXPECT_EQ(PanelText(prep, 0, 7, 91), "次回攻撃 第1波");
  EXPECT_EQ(PanelText(prep, 0, 7, 108), "敵1体 北西より");
  EXPECT_EQ(PanelText(prep, 3, 0, 0), "    550");
  EXPECT_EQ(PanelText(prep, 2, 0, 0), "300");
  EXPECT_FALSE(PanelShown(prep, 5));

  // Pressing the build button begins the placement; over the cell it shows its range.
  const TJson& placing = s.at(21);
  EXPECT_TRUE(placing["battle"]["buildMode"].Bool);
  EXPECT_EQ(placing["battle"]["placement"].String, "塔1.png");
  EXPECT_EQ(PanelText(placing, 1, 4, 2), "簡易塔 Lv1");
  EXPECT_EQ(PanelText(placing, 1, 72, 2), "   20$");
  const TJson& range = placing["battle"]["rangeEllipse"];
  EXPECT_TRUE(range["visible"].Bool);
  EXPECT_EQ(range["x"].Number, 480);
  EXPECT_EQ(range["y"].Number, 260);
  EXPECT_EQ(range["width"].Number, 48);
  EXPECT_EQ(range["height"].Number, 24);
  // The release on the cell builds there.
  const TJson& built = s.at(22);
  EXPECT_FALSE(built["battle"]["buildMode"].Bool);
  EXPECT_EQ(built["battle"]["placement"].String, "");
  ASSERT_NE(FindTower(built, 3, 2), nullptr);
  EXPECT_EQ((*FindTower(built, 3, 2))["kind"].Number, 1);
  EXPECT_EQ(built["battle"]["money"].Number, 530);
  EXPECT_EQ(PanelText(built, 3, 0, 0), "    530");

  // The next click selects it: the menu beside it, cancel greyed for a tower of this phase.
  const TJson& menu = s.at(25);
  ASSERT_EQ(menu["battle"]["selectedCell"][0].Number, 3);
  EXPECT_TRUE(PanelShown(menu, 5));
  std::string colour;
  EXPECT_EQ(PanelText(menu, 5, 0, 1), "簡易塔 Lv1");
  EXPECT_EQ(PanelText(menu, 5, 4, 26, &colour), "レベルアップ");
  EXPECT_EQ(colour, "FFFFFFFF");
  EXPECT_EQ(PanelText(menu, 5, 100, 26), "  20$");
  EXPECT_EQ(PanelText(menu, 5, 4, 51, &colour), "キャンセル");
  EXPECT_EQ(colour, "CCCCCCCC");
  EXPECT_EQ(PanelText(menu, 5, 4, 76), "撤去");
  EXPECT_EQ(PanelText(menu, 1, 4, 2), "簡易塔 Lv1");
  EXPECT_EQ(PanelText(menu, 1, 72, 2), "-");
  // Level up, then sell: everything spent in this phase comes back.
  EXPECT_EQ((*FindTower(s.at(27), 3, 2))["level"].Number, 2);
  EXPECT_EQ(s.at(27)["battle"]["money"].Number, 510);
  EXPECT_EQ(PanelText(s.at(27), 5, 0, 1), "簡易塔 Lv2");
  EXPECT_EQ(FindTower(s.at(29), 3, 2), nullptr);
  EXPECT_EQ(s.at(29)["battle"]["money"].Number, 550);
  EXPECT_FALSE(PanelShown(s.at(29), 5));
  EXPECT_TRUE(s.at(29)["battle"]["selectedCell"].Type == TJson::TType::Null);
  // Built again by a click on the button and one on the cell; nothing is selected by it.
  EXPECT_TRUE(s.at(31)["battle"]["buildMode"].Bool);
  ASSERT_NE(FindTower(s.at(33), 3, 2), nullptr);
  EXPECT_EQ(s.at(33)["battle"]["money"].Number, 530);
  EXPECT_TRUE(s.at(33)["battle"]["selectedCell"].Type == TJson::TType::Null);

  // The start: the castle's heroine speaks and the battle waits for her.
  const TJson& speaking = s.at(44);
  EXPECT_FALSE(speaking["battle"]["preparing"].Bool);
  EXPECT_EQ(speaking["battle"]["voiceChannel"].Number, 4);
  EXPECT_EQ(speaking["battle"]["cutIn"].String, "ci攻撃0.png");
  EXPECT_EQ(speaking["battle"]["ticks"].Number, 0);
  EXPECT_EQ(PanelText(speaking, 0, 7, 74), "現在 敵第1波と戦闘中");
  // A click: the announcement goes and the wave runs, its clock in the status panel.
  EXPECT_EQ(s.at(45)["battle"]["voiceChannel"].Number, -1);
  EXPECT_EQ(s.at(45)["battle"]["cutIn"].String, "");
  const TJson& running = s.at(49);
  EXPECT_GT(running["battle"]["ticks"].Number, 0);
  EXPECT_EQ(PanelText(running, 0, 7, 108), Clock(running["battle"]["ticks"].Number));
  EXPECT_EQ(PanelText(running, 0, 7, 91), "敵 のこり1体");
  // Fast mode, pause and resume.
  EXPECT_EQ(s.at(50)["battle"]["speed"].Number, 16);
  EXPECT_EQ(s.at(55)["battle"]["speed"].Number, -16);
  EXPECT_EQ(s.at(56)["battle"]["ticks"].Number, s.at(59)["battle"]["ticks"].Number);
  EXPECT_EQ(PanelText(s.at(59), 0, 7, 108), Clock(s.at(59)["battle"]["ticks"].Number));
  EXPECT_EQ(s.at(60)["battle"]["speed"].Number, 16);
  EXPECT_GT(s.at(61)["battle"]["ticks"].Number, s.at(60)["battle"]["ticks"].Number);

  // The battle is won; the release after it returns to the story.
  const int64_t won = [&] {
    for (const auto& [frame, j] : s)
      if (j["battle"]["finished"].Bool) return frame;
    return int64_t(-1);
  }();
  ASSERT_GT(won, 60);
  ASSERT_LT(won, 900);
  EXPECT_FALSE(s.at(won)["battle"]["lost"].Bool);
  EXPECT_EQ(s.at(905)["mode"].String, "novel");
}

}  // namespace
