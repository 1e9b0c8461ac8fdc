// "luminafort-cli sim", run as a program on a small game written by the test: the report lines, the
// exit status of a win and a loss, plan errors, the same lines from a development and a player
// installation, campaign values from a save file, the CSV rows and the map picture.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/SaveFile.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RCryptMaps.h"
#include "core/Bitmap32.h"
#include "resources/RCacheImg.h"
#include "TestOutput.h"

namespace fs = std::filesystem;

namespace {

struct TSimRun {
  int Status = -1;
  std::vector<std::string> Lines;  // stdout
  std::string Err;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A wave of ten enemies with 30 hit points walking slowly from cell (9, 9); the second wave comes a
// second later. The castle alone cannot stop them.
std::string Waves() {
  std::string text = "WC=2\nWEC_00=10\nWEC_01=10\nWED_01=3\n";
  for (int w = 0; w < 2; ++w)
    for (int e = 0; e < 10; ++e) {
      char line[160];
      std::snprintf(line, sizeof line, "E_%.2d_%.2d_HP=30\nE_%.2d_%.2d_SP=10\nE_%.2d_%.2d_TM=%d\n", w, e, w, e, w, e, w);
      text += line;
    }
  return text;
}

// Obstacles on the border of the square -6 to 6 except cell (6, 0): the only way to the castle.
std::string Corridor() {
  std::string text;
  for (int a = -6; a <= 6; ++a)
    for (auto [x, y] : {std::pair{a, -6}, std::pair{a, 6}, std::pair{-6, a}, std::pair{6, a}})
      if (!(x == 6 && y == 0)) text += "MAP_" + std::to_string(x + 24) + "_" + std::to_string(y + 24) + "=1\n";
  return text;
}

// Five magic bows along the enemies' way, and later one more level for one of them.
const char* const kWinningPlan =
    "# five magic bows along the diagonal\n"
    "1 build 3 4 2\n"
    "1 build 3 2 4\n"
    "1 build 3 6 4\n"
    "1 build 3 4 6\n"
    "1 BUILD 3 3 3   # upper case is fine\n"
    "\n"
    "2 upgrade 4 2\n";

class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = FreshTestOutputDir("sim", "game");
    Game = Dir / "dev";
    Data("bt01-00.txt", Waves());
    Data("st02.txt", Corridor());
    Data("bt00-00.txt", "WC=1\nWEC_00=1\nE_00_00_HP=1\n");
    // Area 3: one enemy shut in by obstacles, out of the castle's reach.
    Data("st03.txt", "MAP_28_28=1\nMAP_29_28=1\nMAP_30_28=1\nMAP_28_29=1\nMAP_30_29=1\nMAP_28_30=1\nMAP_29_30=1\n"
                     "MAP_30_30=1\n");
    Data("bt03-00.txt", "WC=1\nWEC_00=1\nE_00_00_PX=5\nE_00_00_PY=5\n");
  }
  void Data(const std::string& name, const std::string& text) { WriteFile(Game / "scenario" / name, text); }
  fs::path Plan(const std::string& text, const std::string& name = "plan.txt") {
    WriteFile(Dir / name, text);
    return Dir / name;
  }

  TSimRun Run(const std::vector<std::string>& args) {
    std::string command = Quote(LF_CLI_PATH) + " sim";
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote((Dir / "out").string()) + " 2>" + Quote((Dir / "err").string());
    const int raw = std::system(command.c_str());
    TSimRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(ReadFile(Dir / "out"));
    for (std::string line; std::getline(out, line);) run.Lines.push_back(line);
    run.Err = ReadFile(Dir / "err");
    return run;
  }
  TSimRun Sim(const std::vector<std::string>& more, const fs::path& game = {}) {
    std::vector<std::string> args{(game.empty() ? Game : game).string()};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }

  fs::path Dir, Game;
};

// The figure after a word of a report line ("ticks 812" -> 812), -1 when it is missing.
long Figure(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  return at == std::string::npos ? -1 : std::stol(line.substr(at + word.size() + 2));
}

TEST_F(SimTest, WinningPlanGivesTheSameLinesEveryTimeAndExitsWithZero) {
  const fs::path plan = Plan(kWinningPlan);
  const TSimRun first = Sim({"--area", "1", "--plan", plan.string(), "--seed", "7"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  ASSERT_EQ(first.Lines.size(), 3u);
  EXPECT_EQ(first.Lines[0].rfind("wave 1: enemies 10 kills 10 ticks ", 0), 0u) << first.Lines[0];
  EXPECT_EQ(first.Lines[1].rfind("wave 2: enemies 10 kills 10 ticks ", 0), 0u) << first.Lines[1];
  EXPECT_EQ(first.Lines[2], "won");
  // 550 to begin with (area 1, and the area counts as taken once its one defence level falls), 500
  // spent on the towers, 10 bounties and the wave's bonuses.
  EXPECT_EQ(Figure(first.Lines[0], "durability"), 3000);
  const long ticks = Figure(first.Lines[0], "ticks");
  EXPECT_EQ(Figure(first.Lines[0], "money"), 50 + 10 + (100 + 60 / 20));
  EXPECT_EQ(Figure(first.Lines[0], "score"), 10 + 100 + 60 / 20 + 72000 / ticks);
  EXPECT_EQ(ticks % 16, 0) << "a wave ends after a whole frame of 16 steps";
  const TSimRun again = Sim({"--area", "1", "--plan", plan.string(), "--seed", "7"});
  EXPECT_EQ(again.Lines, first.Lines);
}

TEST_F(SimTest, NoTowersLoseAndExitWithOne) {
  const TSimRun run = Sim({"--area", "1"});
  EXPECT_EQ(run.Status, 1) << run.Err;
  ASSERT_EQ(run.Lines.size(), 2u);
  EXPECT_EQ(Figure(run.Lines[0], "durability"), 0);
  EXPECT_LT(Figure(run.Lines[0], "kills"), 10);
  EXPECT_EQ(run.Lines[1], "lost");
}

TEST_F(SimTest, DevelopmentAndPlayerInstallationsGiveTheSameLines) {
  const fs::path player = Dir / "player";
  fs::create_directories(player);
  const std::string pack = Quote(LF_CLI_PATH) + " gdp pack " + Quote((Game / "scenario").string()) + " " +
                           Quote((player / "dat.gdp").string()) + " >/dev/null";
  ASSERT_EQ(std::system(pack.c_str()), 0);
  const fs::path plan = Plan(kWinningPlan);
  const TSimRun dev = Sim({"--area", "1", "--plan", plan.string()});
  const TSimRun shipped = Sim({"--area", "1", "--plan", plan.string()}, player);
  EXPECT_EQ(dev.Status, 0) << dev.Err;
  EXPECT_EQ(shipped.Status, 0) << shipped.Err;
  EXPECT_EQ(shipped.Lines, dev.Lines);
}

TEST_F(SimTest, PlanErrorsNameTheLineAndExitWithTwo) {
  struct TCase {
    int Area;
    std::string Plan;
    const char* Message;  // after "PLAN:"
  };
  const TCase cases[] = {
      {1, "1 build 3 4\n", "1: error: build takes three words: KIND X Y"},
      {1, "# nothing\n\n1 jump 2 2\n", "3: error: unknown action \"jump\" (build, upgrade or sell)"},
      {1, "0 build 1 2 2\n", "1: error: the wave \"0\" is not a number from 1 to 60"},
      {1, "1 build 9 2 2\n", "1: error: the tower kind \"9\" is not a number from 1 to 8"},
      {1, "1 build 1 20 0\n", "1: error: the cell's x \"20\" is not a number from -13 to 13"},
      {1, "1 sell 4\n", "1: error: sell takes two words: X Y"},
      {1, "3 build 1 2 2\n", "1: error: wave 3 never comes: the battle has 2 waves"},
      {1, "1 build 8 4 4\n", "1: error: not enough money to build kind 8 (竜塔): it costs 600, the money is 550"},
      {1, "1 build 1 10 4\n", "1: error: cell (10, 4) is marked: towers stand only on cells -9 to 9"},
      {1, "1 build 1 1 0\n", "1: error: cell (1, 0) is taken by a castle wall"},
      {1, "1 build 1 0 0\n", "1: error: cell (0, 0) is taken by the castle"},
      {1, "1 build 1 4 4\n1 build 2 4 4\n", "2: error: cell (4, 4) is taken by a tower of kind 1 (簡易塔)"},
      {2, "1 build 1 -6 0\n", "1: error: cell (-6, 0) is taken by an obstacle"},
      {2, "1 build 1 6 0\n", "1: error: cell (6, 0) is marked: a tower there would cut cell (13, 13) off from the castle"},
      {1, "1 upgrade 4 4\n", "1: error: no tower stands on (4, 4) to upgrade"},
      {1, "1 build 1 4 4\n1 upgrade 4 4\n1 upgrade 4 4\n1 upgrade 4 4\n1 upgrade 4 4\n1 upgrade 4 4\n",
       "6: error: the tower on (4, 4) is already at level 5"},
      {1, "1 upgrade 0 0\n1 upgrade 0 0\n1 upgrade 0 0\n",
       "3: error: not enough money to upgrade the tower on (0, 0) to level 4: it costs 250, the money is 50"},
      {1, "1 sell 0 0\n", "1: error: the castle cannot be sold"},
      {1, std::string(kWinningPlan) + "2 sell 3 3\n2 sell 3 3\n", "10: error: no tower stands on (3, 3) to sell"},
  };
  for (const TCase& c : cases) {
    const fs::path plan = Plan(c.Plan);
    const TSimRun run = Sim({"--area", std::to_string(c.Area), "--plan", plan.string()});
    EXPECT_EQ(run.Status, 2) << c.Plan;
    EXPECT_NE(run.Err.find(plan.string() + ":" + c.Message + "\n"), std::string::npos) << c.Plan << "\n" << run.Err;
  }
  const TSimRun missing = Sim({"--area", "1", "--plan", (Dir / "absent.txt").string()});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find("absent.txt: error: the plan cannot be read"), std::string::npos) << missing.Err;
}

TEST_F(SimTest, UsageProblemsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {Game.string()},
      {Game.string(), "--area", "15"},
      {Game.string(), "--area", "x"},
      {Game.string(), "--area"},
      {Game.string(), "--area", "1", "--seed", "-1"},
      {Game.string(), "--area", "1", "--speed", "2"},
      {(Dir / "absent").string(), "--area", "1"},
      {Game.string(), "--area", "1", "--campaign", (Dir / "absent.dat").string()},
  };
  for (const std::vector<std::string>& args : cases) {
    const TSimRun run = Run(args);
    EXPECT_EQ(run.Status, 2) << args.size();
    EXPECT_TRUE(run.Lines.empty());
    EXPECT_NE(run.Err.find("sim: "), std::string::npos) << run.Err;
  }
}

TEST_F(SimTest, CampaignValuesComeFromTheSaveFile) {
  // Areas 2 to 4 taken: 150 more money, enough for a dragon tower (600) that a new game cannot pay.
  TCryptMaps store(64, 64, 128);
  TQTDGameDat dat(store);
  for (int a = 2; a <= 4; ++a) dat.SetGarrison(a, 0);
  TSaveValues values;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) values.At(r, k) = dat.GetValue(r, k);
  WriteFile(Dir / "save00.dat", EncodeSaveFile(u"1.0", values));
  const fs::path plan = Plan("1 build 8 4 4\n");
  EXPECT_EQ(Sim({"--area", "1", "--plan", plan.string()}).Status, 2);
  const TSimRun run = Sim({"--area", "1", "--plan", plan.string(), "--campaign", (Dir / "save00.dat").string()});
  EXPECT_NE(run.Status, 2) << run.Err;
  ASSERT_FALSE(run.Lines.empty());
  EXPECT_EQ(run.Lines[0].find("error"), std::string::npos);
}

TEST_F(SimTest, CsvHasARowEverySixtySteps) {
  const fs::path csv = Dir / "run.csv";
  const TSimRun run = Sim({"--area", "1", "--plan", Plan(kWinningPlan).string(), "--csv", csv.string()});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const long steps = Figure(run.Lines[0], "ticks") + Figure(run.Lines[1], "ticks");
  std::istringstream in(ReadFile(csv));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "step,wave,ticks,durability,money,enemies");
  long rows = 0, lastStep = 0;
  for (; std::getline(in, line); ++rows) {
    long step = 0, wave = 0, ticks = 0, durability = 0, money = 0, enemies = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%ld,%ld,%ld,%ld,%ld", &step, &wave, &ticks, &durability, &money, &enemies),
              6)
        << line;
    EXPECT_EQ(step / 60, rows + 1) << line;  // the frame that reaches the next multiple of 60
    EXPECT_LT(step - lastStep, 60 + 16) << line;
    EXPECT_TRUE(wave == 1 || wave == 2) << line;
    EXPECT_EQ(durability, 3000) << line;
    EXPECT_GE(enemies, 0);
    EXPECT_LE(enemies, 10);
    lastStep = step;
  }
  EXPECT_EQ(rows, steps / 60);
}

TEST_F(SimTest, PictureShowsTheMapFromAbove) {
  const fs::path png = Dir / "map.png";
  const TSimRun run = Sim({"--area", "2", "--plan", Plan("1 build 3 4 2\n").string(), "--png", png.string()});
  ASSERT_NE(run.Status, 2) << run.Err;
  const std::string bytes = ReadFile(png);
  TBitmap32 picture;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
  // Cell (x, y) is the 16-pixel square whose top-left corner is (8 + 16 (x + 13), 8 + 16 (13 - y)).
  auto at = [&](int x, int y, int dx, int dy) {
    return picture.Pixel(8 + 16 * (x + 13) + dx, 8 + 16 * (13 - y) + dy) & 0xFFFFFF;
  };
  EXPECT_EQ(at(0, 0, 8, 4), 0xF5F5F5u);   // the castle
  EXPECT_EQ(at(4, 2, 8, 4), 0x28DCF0u);   // the magic bow tower (kind 3)
  EXPECT_EQ(at(9, 9, 0, 8), 0xFF28FFu);   // the spawn cell's frame
  EXPECT_EQ(at(-6, 3, 8, 1), 0x604E3Au);  // an obstacle
  // Inside the corridor's square every cell has a route; next to the castle it is warmer (redder)
  // than in the far corner.
  EXPECT_GT(at(2, 2, 8, 4) >> 16, at(-5, -5, 8, 4) >> 16);
}

TEST_F(SimTest, AWaveThatCanNeverEndStopsTheRun) {
  const TSimRun run = Sim({"--area", "3"});
  EXPECT_EQ(run.Status, 3);
  EXPECT_TRUE(run.Lines.empty());
  EXPECT_NE(run.Err.find("wave 1 is still running after 216000 steps"), std::string::npos) << run.Err;
}

}  // namespace
