// The demo's battles played headless, as `luminafort-cli sim` plays them (the program's files found
// and loaded, the battle object with its store made, the battle set up, the kept plan carried out,
// every wave run in fast mode to the end), against the real time those waves last in the window:
// 16 steps a frame of 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "cli/SimCommand.h"

namespace {

constexpr double kSecondsPerStep = 0.020 / 16;  // fast mode: 16 steps in each 20 ms frame

struct TDemoBattle {
  std::string Area, Plan;
};

// The kept plans that a new game reaches (no campaign to load, no files taken out), with their areas.
std::vector<TDemoBattle> NewGameBattles() {
  std::vector<TDemoBattle> battles;
  for (const auto& entry : std::filesystem::directory_iterator(LF_DEMO_PLANS_DIR)) {
    if (entry.path().extension() != ".plan") continue;
    std::ifstream in(entry.path());
    std::string line, area;
    bool newGame = true;
    while (std::getline(in, line) && line.rfind("#", 0) == 0) {
      if (line.rfind("# area: ", 0) == 0) area = line.substr(8);
      if (line.rfind("# campaign:", 0) == 0 || line.rfind("# without:", 0) == 0) newGame = false;
    }
    if (newGame && !area.empty()) battles.push_back({area, entry.path().string()});
  }
  return battles;
}

// The steps of every wave of sim's report ("wave W: enemies E kills K ticks T ...").
int64_t WaveSteps(const std::string& report) {
  std::istringstream in(report);
  std::string line;
  int64_t steps = 0;
  while (std::getline(in, line)) {
    const size_t at = line.find(" ticks ");
    if (line.rfind("wave ", 0) == 0 && at != std::string::npos) steps += std::stoll(line.substr(at + 7));
  }
  return steps;
}

void BM_DemoBattlesHeadless(benchmark::State& state) {
  const std::vector<TDemoBattle> battles = NewGameBattles();
  if (battles.empty()) {
    state.SkipWithError("no kept plan of a new game's battle");
    return;
  }
  int64_t steps = 0;
  for (auto _ : state) {
    for (const TDemoBattle& b : battles) {
      std::ostringstream out, err;
      const int status = RunSimCommand({LF_DEMO_DIR, "--area", b.Area, "--plan", b.Plan}, out, err);
      if (status != 0) {
        state.SkipWithError(("the kept plan " + b.Plan + " did not win: " + err.str()).c_str());
        return;
      }
      steps += WaveSteps(out.str());
    }
  }
  state.counters["battles"] = double(battles.size());
  // The waves' real time in the window, per iteration.
  state.counters["played seconds"] =
      benchmark::Counter(double(steps) * kSecondsPerStep, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DemoBattlesHeadless)->Unit(benchmark::kMillisecond);
LF_RATIO_TO_COUNTER("demo battles headless vs real time", "BM_DemoBattlesHeadless", "played seconds");

}  // namespace
