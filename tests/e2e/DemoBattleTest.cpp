// The demo's battles played through `luminafort-cli play` with scripted clicks: from a new game to
// the attack on 見張り塔 (area 6) in the action phase, the battle won by building the towers of the
// kept plan content/plans/bt06-01.plan (a build button pressed, released on a cell), starting each
// wave and fast mode, then back in the action phase of the next day with the area taken and the
// save slot's caption counting it; and the same attack with no towers, lost, landing in the retreat
// scene, which ends the day.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "E2eSupport.h"

using namespace e2e;

namespace {

const std::filesystem::path kDemo = LF_DEMO_DIR;  // holds "dev" and "player"
const std::filesystem::path kPlan = std::filesystem::path(LF_SOURCE_DIR) / "content" / "plans" / "bt06-01.plan";
const char* kNow = "2026-12-24 19:30:05";

// From the title to the action phase of the first day, as DemoPlayTest plays it ("城壁の見回りをする",
// "もう分かっている"), then the area button of 見張り塔 (12, 136; its flag, left of the gauges'
// window), the choice "魔物を追い払いに行く" (196, 267) and Rina's page before the battle.
const char* kToTheAttack =
    "400 click left 400 354\n"
    "700 click left 400 300\n"
    "800 click left 400 300\n"
    "950 click left 400 300\n"
    "1050 click left 216 275\n"
    "1170 click left 400 300\n"
    "1340 click left 400 300\n"
    "1400 click left 400 300\n"
    "1500 click left 400 300\n"
    "1660 click left 400 300\n"
    "1870 click left 400 300\n"
    "1900 click left 432 285\n"
    "1980 click left 400 300\n"
    "2070 click left 400 300\n"
    "2270 click left 40 150\n"
    "2360 click left 300 280\n"
    "2460 click left 400 300\n";
constexpr int kBattleFrame = 2499;  // the battle is set up and its opening picture gone

// The battle screen's fixed places: the start and fast-mode buttons, a point beside the map where a
// click only ends an announcement or a voice, the build button of a kind, and the middle of a cell's
// ground tile (bottom centre at 16 (x + y) + 400, 8 (x - y) + 260, 16 pixels high).
constexpr int kStartX = 700, kStartY = 520, kFastX = 700, kFastY = 552, kAsideX = 760, kAsideY = 400;
int BuildButtonX(int kind) { return (kind - 1) % 4 * 48 + 24; }
int BuildButtonY(int kind) { return 504 + (kind - 1) / 4 * 48 + 24; }
int CellX(int x, int y) { return 16 * (x + y) + 400; }
int CellY(int x, int y) { return 8 * (x - y) + 260 - 8; }

struct TBuild {
  int Wave, Kind, X, Y;
};

// The builds of the kept plan (it holds nothing else: the clicks here only build).
std::vector<TBuild> PlanBuilds() {
  std::vector<TBuild> builds;
  std::istringstream in(ReadFile(kPlan));
  for (std::string line; std::getline(in, line);) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    TBuild b{};
    std::string action;
    if (!(words >> b.Wave)) continue;
    words >> action >> b.Kind >> b.X >> b.Y;
    EXPECT_EQ(action, "build") << line;
    builds.push_back(b);
  }
  return builds;
}

// Each wave's preparation begins at Prep; the wave, started at once, ends at End (the frame whose
// state shows the next wave, or the battle won). These come from the runner's state lines.
struct TWaveFrames {
  int Prep, End;
};
constexpr TWaveFrames kWaves[] = {{2500, 2578}, {2598, 2665}, {2685, 2777}};
constexpr int kWaveCount = 3;

// A state line to look at: the frame and what it shows.
struct TBuildCheck {
  int Frame;  // the frame after the pointer reached the cell, and +2 after the release
  TBuild Build;
};

std::string WonInput(const std::vector<TBuild>& builds, std::vector<TBuildCheck>& checks) {
  std::ostringstream in;
  in << kToTheAttack;
  for (int w = 0; w < kWaveCount; ++w) {
    int t = kWaves[w].Prep;
    in << "# wave " << w + 1 << "\n";
    for (const TBuild& b : builds) {
      if (b.Wave != w + 1) continue;
      const int bx = BuildButtonX(b.Kind), by = BuildButtonY(b.Kind), cx = CellX(b.X, b.Y), cy = CellY(b.X, b.Y);
      in << t << " move " << bx << " " << by << "\n" << t + 1 << " down left " << bx << " " << by << "\n"
         << t + 2 << " move " << cx << " " << cy << "\n" << t + 3 << " up left " << cx << " " << cy << "\n";
      checks.push_back({t + 2, b});
      t += 5;
    }
    in << t << " move " << kStartX << " " << kStartY << "\n" << t + 1 << " click left " << kStartX << " " << kStartY << "\n";
    in << t + 11 << " click left " << kAsideX << " " << kAsideY << "   # the heroine's voice\n";
    if (w == 0)  // fast mode stays on for the later waves
      in << t + 20 << " move " << kFastX << " " << kFastY << "\n" << t + 21 << " click left " << kFastX << " " << kFastY << "\n";
    in << kWaves[w].End + 10 << " click left " << kAsideX << " " << kAsideY << "   # the announcement\n";
    if (w + 1 < kWaveCount) {
      EXPECT_EQ(kWaves[w + 1].Prep, kWaves[w].End + 20);
    }
  }
  // The release after the win leaves battle mode: the story's page after the battle, the day's
  // end, Mio's arrival in the morning, the action phase; a save into slot 0.
  in << "2915 click left 400 300\n2963 click left 400 300\n3121 click left 400 300\n3290 menu mmSF0_0\n";
  return in.str();
}

std::vector<std::string> RunArgs(const std::filesystem::path& root, const std::filesystem::path& input, int frames,
                                 const std::string& at) {
  return {"play",    (kDemo / "dev").string(), "--save-dir", (root / "save").string(), "--now", kNow, "--input",
          input.string(), "--frames", std::to_string(frames), "--state-at", at};
}

const TJson& Tower(const TJson& battle, int x, int y) {
  for (const TJson& t : battle["towers"].Items)
    if (t["x"].Number == x && t["y"].Number == y) return t;
  static const TJson none;
  return none;
}

TEST(DemoBattle, AttackFromANewGameIsWonByClicksAndTakesTheArea) {
  ASSERT_TRUE(std::filesystem::exists(kDemo / "dev" / "scenario" / "bt06-01.txt")) << "the content target has not run";
  const std::vector<TBuild> builds = PlanBuilds();
  ASSERT_FALSE(builds.empty());
  std::vector<TBuildCheck> checks;
  const std::filesystem::path root = FreshDir("demo_battle_won"), input = root / "won.txt";
  WriteFile(input, WonInput(builds, checks));
  std::string at = "2260,2350," + std::to_string(kBattleFrame) + ",2786,2800,2895,3269,3300";
  for (const TBuildCheck& c : checks) at += "," + std::to_string(c.Frame) + "," + std::to_string(c.Frame + 2);
  for (const TWaveFrames& w : kWaves) at += "," + std::to_string(w.End - 1) + "," + std::to_string(w.End);
  const TRunResult r = RunCli(RunArgs(root, input, 3300, at));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);

  // The clicks of the story fall on what the state lines show there.
  const TJson& phase = s.at(2260);
  EXPECT_EQ(phase["label"].String, "*行動フェイズ");
  const TJson& tower = phase["buttons"].Find("picture", "btn見張り塔.png");
  EXPECT_EQ(tower["x"].Number, 12);
  EXPECT_EQ(tower["y"].Number, 136);
  const TJson& menu = s.at(2350);
  EXPECT_EQ(menu["label"].String, "*偵察6");
  ASSERT_EQ(menu["choices"].Size(), 3u);
  EXPECT_EQ(menu["choices"][1]["caption"].String, "魔物を追い払いに行く");
  EXPECT_TRUE(menu["choices"][1]["enabled"].Bool);
  EXPECT_EQ(menu["choices"][1]["y"].Number, 267);

  // The battle of area 6 from its first file: the area's one defence level, three waves, 450 to
  // spend (400, and 50 for the area the battle's command has already counted as taken).
  const TJson& prep = s.at(kBattleFrame);
  ASSERT_EQ(prep["mode"].String, "battle");
  const TJson& b0 = prep["battle"];
  EXPECT_EQ(b0["stage"].Number, 6);
  EXPECT_EQ(b0["startGarrison"].Number, 1);
  EXPECT_EQ(b0["waveCount"].Number, kWaveCount);
  EXPECT_EQ(b0["money"].Number, 450);
  EXPECT_TRUE(b0["preparing"].Bool);
  EXPECT_EQ(b0["cutIn"].String, "");
  EXPECT_EQ(b0["waveDirection"].Number, 7);  // "北西": the gate of the hilltop faces up and left
  EXPECT_EQ(prep["vars"]["Garrison"][5].Number, 0);
  EXPECT_EQ(prep["vars"]["BattleCount"][5].Number, 1);

  // Each build: the pointer over the cell in build mode with the kind, then the tower standing.
  for (const TBuildCheck& c : checks) {
    SCOPED_TRACE("kind " + std::to_string(c.Build.Kind) + " on (" + std::to_string(c.Build.X) + ", " +
                 std::to_string(c.Build.Y) + ")");
    const TJson& placing = s.at(c.Frame)["battle"];
    EXPECT_TRUE(placing["buildMode"].Bool);
    EXPECT_EQ(placing["buildKind"].Number, c.Build.Kind);
    EXPECT_EQ(placing["hoverCell"][0].Number, c.Build.X);
    EXPECT_EQ(placing["hoverCell"][1].Number, c.Build.Y);
    const TJson& built = s.at(c.Frame + 2)["battle"];
    EXPECT_FALSE(built["buildMode"].Bool);
    EXPECT_EQ(Tower(built, c.Build.X, c.Build.Y)["kind"].Number, c.Build.Kind);
    EXPECT_EQ(Tower(built, c.Build.X, c.Build.Y)["level"].Number, 1);
  }

  // Each wave runs in fast mode and ends with every enemy defeated and the castle untouched.
  for (int w = 0; w < kWaveCount; ++w) {
    SCOPED_TRACE("wave " + std::to_string(w + 1));
    const TJson& running = s.at(kWaves[w].End - 1)["battle"];
    EXPECT_FALSE(running["preparing"].Bool);
    EXPECT_EQ(running["wave"].Number, w);
    EXPECT_EQ(running["speed"].Number, 16);
    const TJson& ended = s.at(kWaves[w].End)["battle"];
    EXPECT_EQ(ended["wave"].Number, w + 1);
    EXPECT_TRUE(ended["preparing"].Bool);
    EXPECT_FALSE(ended["lost"].Bool);
    EXPECT_EQ(ended["durability"].Number, ended["maxDurability"].Number);
    EXPECT_EQ(ended["finished"].Bool, w + 1 == kWaveCount);
  }
  EXPECT_EQ(s.at(kWaves[kWaveCount - 1].End)["battle"]["cutIn"].String, "ci撃破.png");
  EXPECT_EQ(s.at(2786)["mode"].String, "battle");  // the battle waits for the release

  // The story goes on after the command: back at the fortress in the evening, the page of the won
  // battle; the day ends with it.
  EXPECT_EQ(s.at(2800)["mode"].String, "novel");
  const TJson& after = s.at(2895);
  EXPECT_EQ(after["script"].String, "行動.txt");
  EXPECT_EQ(after["label"].String, "*出撃6");
  EXPECT_TRUE(after["waiting"].Bool);
  EXPECT_EQ(after["background"].String, "bg01a.png");
  EXPECT_EQ(after["vars"]["Turn"].Number, 1);

  // The next day's action phase: 見張り塔 taken (its defence 0, one battle fought there), the
  // other areas as they were, Mio arrived in the morning.
  const TJson& next = s.at(3269);
  EXPECT_EQ(next["label"].String, "*行動フェイズ");
  EXPECT_TRUE(next["waiting"].Bool);
  EXPECT_EQ(next["mode"].String, "novel");
  const TJson& vars = next["vars"];
  EXPECT_EQ(vars["Turn"].Number, 2);
  EXPECT_EQ(vars["Actions"].Number, 2);
  const std::vector<int> garrisons = {1, 4, 5, 4, 5, 0, 6, 7, 6, 5, 3, 7, 3, 7};
  for (size_t a = 0; a < garrisons.size(); ++a) EXPECT_EQ(vars["Garrison"][a].Number, garrisons[a]) << "area " << a + 1;
  EXPECT_EQ(vars["BattleCount"][5].Number, 1);
  EXPECT_TRUE(vars["IsMember"][1].Bool);
  EXPECT_EQ(next["buttons"].Size(), 18u);
  EXPECT_EQ(next["debugLog"].Size(), 0u) << next["debugLog"][0].String;
  // The save of that day counts the taken area.
  EXPECT_EQ(s.at(3300)["menus"].Find("name", "mmSF0_0")["caption"].String,
            "2026/12/24 19:30:05 2ターン 制圧1箇所 将軍1名(&Q)");
}

TEST(DemoBattle, AttackWithoutTowersIsLostAndRetreatsToTheFortress) {
  ASSERT_TRUE(std::filesystem::exists(kDemo / "dev" / "scenario" / "bt06-01.txt")) << "the content target has not run";
  const std::filesystem::path root = FreshDir("demo_battle_lost"), input = root / "lost.txt";
  // The first wave is survived by the castle alone, the second is not.
  WriteFile(input, std::string(kToTheAttack) +
                       "2500 move 700 520\n2501 click left 700 520   # start\n"
                       "2511 click left 760 400   # the heroine's voice\n"
                       "2520 move 700 552\n2521 click left 700 552   # fast mode\n"
                       "2682 click left 760 400   # the announcement of the cleared wave\n"
                       "2690 move 700 520\n2691 click left 700 520   # the second wave\n"
                       "2701 click left 760 400\n"
                       "2810 click left 760 400   # leave the lost battle\n"
                       "3025 click left 400 300   # the retreat's page\n");
  const TRunResult r = RunCli(RunArgs(root, input, 3100, "2672,2791,2792,2809,2810,3005,3082"));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> s = StatesByFrame(r);
  const TJson& cleared = s.at(2672)["battle"];
  EXPECT_EQ(cleared["wave"].Number, 1);
  EXPECT_LT(cleared["durability"].Number, cleared["maxDurability"].Number);
  EXPECT_GT(cleared["durability"].Number, 0);
  EXPECT_EQ(cleared["towers"].Size(), 1u);  // the castle alone
  EXPECT_FALSE(s.at(2791)["battle"]["lost"].Bool);
  const TJson& lost = s.at(2792)["battle"];
  EXPECT_TRUE(lost["lost"].Bool);
  EXPECT_TRUE(lost["finished"].Bool);
  EXPECT_EQ(lost["cutIn"].String, "ci敗北.png");
  EXPECT_EQ(s.at(2809)["mode"].String, "battle");
  // The release leaves battle mode at the defeat target of the attack: the retreat scene.
  const TJson& retreat = s.at(2810);
  EXPECT_EQ(retreat["mode"].String, "novel");
  EXPECT_EQ(retreat["script"].String, "行動.txt");
  EXPECT_EQ(retreat["label"].String, "*撤退");
  const TJson& page = s.at(3005);
  EXPECT_EQ(page["label"].String, "*撤退");
  EXPECT_TRUE(page["waiting"].Bool);
  EXPECT_EQ(page["background"].String, "bg01a.png");
  EXPECT_EQ(page["standing"][0].String, "st_rina.png");
  // The battle's command took the area's one defence level when the battle began, lost or not.
  EXPECT_EQ(page["vars"]["Garrison"][5].Number, 0);
  EXPECT_EQ(page["vars"]["BattleCount"][5].Number, 1);
  EXPECT_EQ(page["vars"]["Turn"].Number, 1);
  // The retreat ends the day.
  const TJson& night = s.at(3082);
  EXPECT_EQ(night["label"].String, "*ターン終了");
  EXPECT_EQ(night["vars"]["Turn"].Number, 2);
  EXPECT_EQ(night["debugLog"].Size(), 0u) << night["debugLog"][0].String;
}

}  // namespace
