// The demo game's battles against the sim plans kept in content/plans: each plan wins its battle,
// the development and the player installation give the same lines for the same seed, and the same
// battle fought with no towers is lost. Every battle file of the demo has a plan.
//
// A plan names its battle in comment lines the plan reader skips:
//   # battle: bt13-02.txt                        the battle file it is written for
//   # area: 13                                   the area of --area
//   # campaign: Garrison(13)=2 BattleCount(13)=1 game variables set on a new game (a save file)
//   # without: bt01-00.txt bt01-01.txt           files taken out of the installation (fall-backs)
//   # sim: won, the castle at D of M after wave W; with no towers lost in wave L.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/SaveFile.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RCryptMaps.h"
#include "TestOutput.h"

namespace fs = std::filesystem;

namespace {

const fs::path kPlans = fs::path(LF_SOURCE_DIR) / "content" / "plans";
const fs::path kBattleSources = fs::path(LF_SOURCE_DIR) / "content" / "scenario" / "utf8bom";
// The installations the build lays out beside the tests' output folder.
const fs::path kInstall = fs::path(LF_TEST_OUTPUT_DIR).parent_path() / "install";

struct TSetting {
  std::string Name;  // a game variable, e.g. "Garrison"
  int Index = 0;     // 1-based for per-area, per-heroine and per-item values; 0 for single ones
  int Value = 0;
};

struct TPlanFile {
  fs::path Path;
  std::string Battle;
  int Area = 0;
  std::vector<TSetting> Campaign;
  std::vector<std::string> Without;
  bool Summarised = false;  // the "# sim:" line was read
  int Durability = 0, Waves = 0, LostWave = 0;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The header lines of a plan; a line it cannot read fails the test.
TPlanFile ReadPlanFile(const fs::path& path) {
  TPlanFile plan;
  plan.Path = path;
  std::istringstream in(ReadFile(path));
  const std::regex setting(R"(([A-Za-z]+)(?:\((\d+)\))?=(-?\d+))");
  const std::regex summary(R"(won, the castle at (\d+) of \d+ after wave (\d+); with no towers lost in wave (\d+)\.)");
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("# ")) continue;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(2, colon - 2), value = line.substr(colon + 2);
    if (key == "battle") {
      plan.Battle = value;
    } else if (key == "area") {
      plan.Area = std::stoi(value);
    } else if (key == "without") {
      plan.Without = Words(value);
    } else if (key == "campaign") {
      for (const std::string& word : Words(value)) {
        std::smatch m;
        if (!std::regex_match(word, m, setting)) {
          ADD_FAILURE() << path << ": campaign setting " << word << " is not NAME(INDEX)=VALUE";
          continue;
        }
        plan.Campaign.push_back({m[1], m[2].matched ? std::stoi(m[2]) : 0, std::stoi(m[3])});
      }
    } else if (key == "sim") {
      std::smatch m;
      if (std::regex_match(value, m, summary)) {
        plan.Summarised = true;
        plan.Durability = std::stoi(m[1]);
        plan.Waves = std::stoi(m[2]);
        plan.LostWave = std::stoi(m[3]);
      }
    }
  }
  return plan;
}

std::vector<fs::path> PlanPaths() {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kPlans, ec))
    if (entry.path().extension() == ".plan") paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The value of "WC" in a battle file as the battle reads it (2 when it is missing).
int WaveCount(const fs::path& battleFile) {
  std::istringstream in(ReadFile(battleFile));
  for (std::string line; std::getline(in, line);)
    if (line.size() > 3 && (line[0] == 'W' || line[0] == 'w') && (line[1] == 'C' || line[1] == 'c') && line[2] == '=')
      return std::clamp(std::atoi(line.c_str() + 3), 1, 60);
  return 2;
}

// A new game with the plan's settings.
void ApplyCampaign(const TPlanFile& plan, TQTDGameDat& dat) {
  const auto variables = TQTDGameDat::Variables();
  for (const TSetting& s : plan.Campaign) {
    const auto it = std::find_if(variables.begin(), variables.end(), [&](const TGameVariable& v) { return v.Name == s.Name; });
    if (it == variables.end()) {
      ADD_FAILURE() << plan.Path << ": no game variable " << s.Name;
      continue;
    }
    const int index = it->IsArray ? s.Index : it->First;
    EXPECT_TRUE(index >= it->First && index <= it->Last) << plan.Path << ": " << s.Name << "(" << s.Index << ")";
    dat.SetValue(it->Row, index, s.Value);
  }
}

std::string SaveFileOf(const TQTDGameDat& dat) {
  TSaveValues values;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) values.At(r, k) = dat.GetValue(r, k);
  return EncodeSaveFile(u"1.0", values);
}

std::string BattleName(int area, int count) {
  char name[32];
  std::snprintf(name, sizeof name, "bt%.2d-%.2d.txt", area, count);
  return name;
}

// The files a battle in the area looks for, in order, as "戦闘開始" starts it on this campaign: the
// file of the area's next battle count while it has defence left, its security battle, the
// fall-back of every area.
std::vector<std::string> FallBackOrder(const TQTDGameDat& dat, int area) {
  std::vector<std::string> order;
  if (dat.Garrison(area) >= 1) order.push_back(BattleName(area, dat.BattleCount(area) + 1));
  order.push_back(BattleName(area, 0));
  order.push_back(BattleName(0, 0));
  return order;
}

struct TSimRun {
  int Status = -1;
  std::vector<std::string> Lines;
  std::string Err;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs `luminafort-cli sim ARGS`: its report read from a pipe, its problems from a file in dir.
TSimRun Sim(const fs::path& dir, const std::vector<std::string>& args) {
  std::string command = Quote(LF_CLI_PATH) + " sim";
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote((dir / "err").string());
  TSimRun run;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::string report;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) report.append(buffer, n);
    const int raw = pclose(pipe);
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) run.Lines.push_back(line);
  }
  run.Err = ReadFile(dir / "err");
  return run;
}

// The figure after a word of a report line ("durability 2856" -> 2856), -1 when it is missing.
long Figure(const std::string& line, const std::string& word) {
  const size_t at = line.find(" " + word + " ");
  return at == std::string::npos ? -1 : std::stol(line.substr(at + word.size() + 2));
}

// A development installation holding only the demo's "scenario" folder without the given files:
// the battle reads its data and nothing else.
fs::path InstallationWithout(const fs::path& dir, const std::vector<std::string>& without) {
  const fs::path game = dir / "without";
  fs::create_directories(game / "scenario");
  for (const auto& entry : fs::directory_iterator(kInstall / "dev" / "scenario")) {
    const std::string name = entry.path().filename().string();
    if (std::find(without.begin(), without.end(), name) == without.end())
      fs::copy_file(entry.path(), game / "scenario" / name);
  }
  return game;
}

class DemoBattlePlan : public ::testing::TestWithParam<fs::path> {};

TEST_P(DemoBattlePlan, PlanWinsBothInstallationsAlikeAndNoTowersLose) {
  if (!fs::exists(kInstall / "dev" / "scenario" / "first.txt")) GTEST_SKIP() << "the demo game is not built";
  const TPlanFile plan = ReadPlanFile(GetParam());
  ASSERT_FALSE(plan.Battle.empty()) << plan.Path << " names no battle";
  ASSERT_TRUE(plan.Area >= 1 && plan.Area <= TQTDGameDat::kAreas) << plan.Path;
  ASSERT_TRUE(plan.Summarised) << plan.Path << " has no readable \"# sim:\" line";
  ASSERT_TRUE(fs::exists(kBattleSources / plan.Battle)) << plan.Battle;
  for (const std::string& name : plan.Without) EXPECT_NE(name, plan.Battle);

  const fs::path dir = FreshTestOutputDir("demo_battles", GetParam().stem().string());
  std::vector<std::string> common = {"--area", std::to_string(plan.Area), "--seed", "1"};
  TCryptMaps store(64, 64, 128);
  TQTDGameDat dat(store);
  ApplyCampaign(plan, dat);
  if (!plan.Campaign.empty()) {
    // Kept for authors who run the plan by hand: sim ... --campaign test-output/demo_battles/
    // campaigns/PLAN.dat (one file a plan, so the cases never share one).
    const fs::path save = fs::path(LF_TEST_OUTPUT_DIR) / "demo_battles" / "campaigns" / (GetParam().stem().string() + ".dat");
    WriteFile(save, SaveFileOf(dat));
    common.insert(common.end(), {"--campaign", save.string()});
  }
  // The files looked for before the plan's own are missing (the sim names each on stderr).
  const std::vector<std::string> order = FallBackOrder(dat, plan.Area);
  const auto own = std::find(order.begin(), order.end(), plan.Battle);
  ASSERT_NE(own, order.end()) << "this campaign's battle in area " << plan.Area << " never reads " << plan.Battle;
  const std::vector<std::string> before(order.begin(), own);
  std::vector<fs::path> games;
  if (plan.Without.empty())
    games = {kInstall / "dev", kInstall / "player"};
  else
    games = {InstallationWithout(dir, plan.Without)};

  std::vector<std::string> firstLines;
  for (const fs::path& game : games) {
    std::vector<std::string> args = {game.string(), "--plan", plan.Path.string()};
    args.insert(args.end(), common.begin(), common.end());
    const TSimRun won = Sim(dir, args);
    SCOPED_TRACE(game.string() + " " + plan.Battle);
    ASSERT_EQ(won.Status, 0) << won.Err;
    // The battle read its own file: it is not reported missing, and every file before it is.
    EXPECT_EQ(won.Err.find("\"" + plan.Battle + "\""), std::string::npos) << won.Err;
    for (const std::string& name : before) EXPECT_NE(won.Err.find("\"" + name + "\""), std::string::npos) << name;
    const int waves = WaveCount(kBattleSources / plan.Battle);
    ASSERT_EQ(won.Lines.size(), static_cast<size_t>(waves) + 1);
    EXPECT_EQ(won.Lines.back(), "won");
    for (int w = 0; w < waves; ++w) {
      const std::string& line = won.Lines[static_cast<size_t>(w)];
      EXPECT_EQ(line.rfind("wave " + std::to_string(w + 1) + ": ", 0), 0u) << line;
      EXPECT_EQ(Figure(line, "kills"), Figure(line, "enemies")) << line;
    }
    EXPECT_EQ(plan.Waves, waves);
    EXPECT_EQ(Figure(won.Lines[static_cast<size_t>(waves - 1)], "durability"), plan.Durability)
        << "the plan's \"# sim:\" line is out of date";
    if (firstLines.empty())
      firstLines = won.Lines;
    else
      EXPECT_EQ(won.Lines, firstLines) << "the installations give different battles";

    std::vector<std::string> bare = {game.string()};
    bare.insert(bare.end(), common.begin(), common.end());
    const TSimRun lost = Sim(dir, bare);
    ASSERT_EQ(lost.Status, 1) << lost.Err;
    ASSERT_FALSE(lost.Lines.empty());
    EXPECT_EQ(lost.Lines.back(), "lost");
    EXPECT_EQ(lost.Lines.size(), static_cast<size_t>(plan.LostWave) + 1) << "the plan's \"# sim:\" line is out of date";
    EXPECT_EQ(Figure(lost.Lines[lost.Lines.size() - 2], "durability"), 0);
  }
}

std::string PlanTestName(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(KeptPlans, DemoBattlePlan, ::testing::ValuesIn(PlanPaths()), PlanTestName);

TEST(DemoBattles, EveryBattleFileHasAPlan) {
  std::set<std::string> planned;
  for (const fs::path& path : PlanPaths()) planned.insert(ReadPlanFile(path).Battle);
  int battles = 0;
  for (const auto& entry : fs::directory_iterator(kBattleSources)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("bt") || entry.path().extension() != ".txt") continue;
    ++battles;
    EXPECT_TRUE(planned.count(name)) << name << " has no plan in content/plans";
  }
  // A fall-back, a security battle for each of the 14 areas and the battles the campaign fights.
  EXPECT_GE(battles, 15);
  for (int area = 1; area <= TQTDGameDat::kAreas; ++area) {
    char name[32];
    std::snprintf(name, sizeof name, "st%.2d.txt", area);
    EXPECT_TRUE(fs::exists(kBattleSources / name)) << name;
    std::snprintf(name, sizeof name, "bt%.2d-00.txt", area);
    EXPECT_TRUE(fs::exists(kBattleSources / name)) << name;
  }
  EXPECT_TRUE(fs::exists(kBattleSources / "bt00-00.txt"));
}

}  // namespace
