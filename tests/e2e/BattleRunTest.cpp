// Battles played through `luminafort-cli play`: a script starts a battle, the player presses the
// start button, the battle is won (the story goes on after the command) or lost (the story jumps to
// the defeat target), and the same seed and input give the same battle.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

const char* kFirst =
    "*スタート\n"
    "[戦闘開始/1/負け.txt/*負け]\n"
    "勝ちました。\n"
    "\n";

const char* kDefeat =
    "*負け\n"
    "負けました。\n"
    "\n";

// The start and fast-mode buttons as three 32-pixel images stacked (normal, hover, pressed).
void WriteButtons(const TTestGame& game) {
  TBitmap32 picture(96, 96);
  picture.FillRect(Rect(0, 0, 96, 32), 0xFF804020);
  picture.FillRect(Rect(0, 32, 96, 64), 0xFFA06040);
  picture.FillRect(Rect(0, 64, 96, 96), 0xFF602010);
  ASSERT_TRUE(WritePng(picture, (game.Dir / "fgimage" / "btn戦闘開始.png").string()));
  ASSERT_TRUE(WritePng(picture, (game.Dir / "fgimage" / "btn高速モード.png").string()));
}

TTestGame BattleGame(const std::string& name, const std::string& battleFile) {
  TTestGame game(name);
  game.Script("first.txt", kFirst);
  game.Script("負け.txt", kDefeat);
  WriteFile(game.Dir / "scenario" / "bt01-00.txt", battleFile);
  WriteButtons(game);
  return game;
}

// A run with a save folder of its own (settings of an earlier run would change the state lines).
TRunResult RunBattle(const TTestGame& game, const std::string& input, int frames, const std::string& save = "save") {
  const std::filesystem::path inputPath = game.Dir.parent_path() / "input.txt";
  WriteFile(inputPath, input);
  return RunCli({"play", game.Dir.string(), "--save-dir", (game.Dir.parent_path() / save).string(),
                 "--frames", std::to_string(frames), "--state-every", "--input",
                 inputPath.string()});
}

// The first frame whose state satisfies pred, or -1.
template <class Pred>
int64_t FirstFrame(const std::map<int64_t, TJson>& states, Pred pred) {
  for (const auto& [frame, s] : states)
    if (pred(s)) return frame;
  return -1;
}

TEST(BattleRun, WonBattleContinuesAfterTheCommand) {
  // One wave of one weak enemy that walks into the castle's range.
  TTestGame game = BattleGame("battle_win",
                              "WC=1\nWEC_00=1\nE_00_00_HP=8\nE_00_00_SP=40\nE_00_00_MN=30\n"
                              "E_00_00_PX=6\nE_00_00_PY=4\n");
  // The start button sits at (671, 504); the opening picture holds presses for 10 frames.
  const std::string input =
      "40 click left 680 510   # start\n"
      "700 click left 400 300  # leave the finished battle\n";
  TRunResult r = RunBattle(game, input, 760);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);
  // Before the start: battle mode, preparing wave 0 with the castle's starting money.
  const TJson& before = s.at(39);
  EXPECT_EQ(before["mode"].String, "battle");
  EXPECT_TRUE(before["battle"]["active"].Bool);
  EXPECT_TRUE(before["battle"]["preparing"].Bool);
  EXPECT_EQ(before["battle"]["waveCount"].Number, 1);
  EXPECT_EQ(before["battle"]["money"].Number, 550);  // area 1 and its 50 as the one conquered area
  EXPECT_EQ(before["battle"]["cutIn"].String, "");
  EXPECT_EQ(before["script"].String, "first.txt");
  const int64_t line = before["line"].Number;
  // The wave runs, the enemy appears and is shot; the battle is won and waits for the release.
  const int64_t running = FirstFrame(s, [](const TJson& j) {
    return j.Has("battle") && !j["battle"]["preparing"].Bool;
  });
  ASSERT_GE(running, 40);
  const int64_t won = FirstFrame(s, [](const TJson& j) { return j["battle"]["finished"].Bool; });
  ASSERT_GT(won, running);
  ASSERT_LT(won, 700);
  const TJson& end = s.at(won);
  EXPECT_FALSE(end["battle"]["lost"].Bool);
  EXPECT_EQ(end["battle"]["wave"].Number, 1);
  EXPECT_EQ(end["battle"]["enemies"].Size(), 0u);
  EXPECT_EQ(end["battle"]["cutIn"].String, "ci撃破.png");
  EXPECT_EQ(end["battle"]["ledger"][0][1].Number, 30);  // the bounty
  EXPECT_EQ(end["mode"].String, "battle");
  EXPECT_EQ(s.at(699)["mode"].String, "battle");
  // The release leaves battle mode; the story goes on after the command.
  const TJson& after = s.at(760);
  EXPECT_EQ(after["mode"].String, "novel");
  EXPECT_FALSE(after["battle"]["active"].Bool);
  EXPECT_EQ(after["script"].String, "first.txt");
  EXPECT_GT(after["line"].Number, line);
}

TEST(BattleRun, LostBattleJumpsToTheDefeatTargetAndRepeatsForASeed) {
  // Twenty enemies the castle cannot stop; fast mode brings the end quickly.
  std::string battle = "WC=2\nWEC_00=20\n";
  for (int i = 0; i < 20; ++i) {
    char keys[96];
    std::snprintf(keys, sizeof keys, "E_00_%.2d_HP=100000\nE_00_%.2d_SP=200\n", i, i);
    battle += keys;
  }
  TTestGame game = BattleGame("battle_loss", battle);
  const std::string input =
      "40 click left 680 510   # start\n"
      "60 click left 680 542   # fast mode\n"
      "500 click left 400 300  # leave the lost battle\n";
  TRunResult r = RunBattle(game, input, 540);
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);
  EXPECT_EQ(s.at(61)["battle"]["speed"].Number, 16);
  const int64_t lost = FirstFrame(s, [](const TJson& j) { return j["battle"]["lost"].Bool; });
  ASSERT_GT(lost, 60);
  ASSERT_LT(lost, 500);
  const TJson& end = s.at(lost);
  EXPECT_TRUE(end["battle"]["finished"].Bool);
  EXPECT_LE(end["battle"]["durability"].Number, 0);
  EXPECT_EQ(end["battle"]["cutIn"].String, "ci敗北.png");
  EXPECT_EQ(end["battle"]["speed"].Number, -16);
  EXPECT_EQ(end["battle"]["wave"].Number, 0);
  const TJson& after = s.at(540);
  EXPECT_EQ(after["mode"].String, "novel");
  EXPECT_EQ(after["script"].String, "負け.txt");
  EXPECT_EQ(after["label"].String, "*負け");

  // The same seed and input give the same battle, state line for state line.
  TRunResult again = RunBattle(game, input, 540, "save2");
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_TRUE(again.Out == r.Out);
}

TEST(BattleRun, QuitKeyEndsBattleModeAtOnceAndGridIsReported) {
  TTestGame game = BattleGame("battle_quit", "WC=1\n");
  const std::filesystem::path inputPath = game.Dir.parent_path() / "input.txt";
  WriteFile(inputPath, "30 char q\n");
  TRunResult r = RunCli({"play", game.Dir.string(), "--save-dir", (game.Dir.parent_path() / "save").string(),
                         "--frames", "40", "--state-at", "29,40", "--battle-grid", "--input",
                         inputPath.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);
  EXPECT_EQ(s.at(29)["mode"].String, "battle");
  const TJson& grid = s.at(29)["battle"]["distance"];
  ASSERT_EQ(grid.Size(), 27u);
  ASSERT_EQ(grid[0].Size(), 27u);
  EXPECT_EQ(s.at(40)["mode"].String, "novel");
  EXPECT_EQ(s.at(40)["script"].String, "first.txt");
}

}  // namespace
