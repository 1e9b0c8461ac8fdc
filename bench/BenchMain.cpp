// Runs the benchmarks of one program with repetitions and prints, for each, its median as
// "name: value unit" (in the benchmark's own time unit), then each declared ratio as "name: value x".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "BenchCommon.h"

// Registrars in other source files append here during static initialization, whose order across
// files is unspecified. A function-local static is built on the first call, so the list exists
// whichever registrar runs first.
std::vector<TBenchRatio>& BenchRatios() {
  static std::vector<TBenchRatio> ratios;
  return ratios;
}

namespace {
const char* UnitName(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return "ns";
    case benchmark::kMicrosecond: return "us";
    case benchmark::kMillisecond: return "ms";
    default: return "s";
  }
}

class TMedianReporter : public benchmark::BenchmarkReporter {
 public:
  // Keyed by the full run name, suffixes included, so a ratio must name "BM_X/66" or
  // "BM_X/iterations:40" exactly to be found.
  std::map<std::string, double> Medians;  // nanoseconds
  std::map<std::string, double> CounterMedians;  // "benchmark/counter"
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // A benchmark that ended in an error leaves no median, and main then drops the ratios that
      // need it.
      if (run.error_occurred) continue;
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const std::string name = run.run_name.str();
      const double value = run.GetAdjustedRealTime();
      // One common unit lets main divide medians of benchmarks that report in different units: 2.5
      // ms is stored as 2.5 * 1e6 = 2500000.
      const double toNs = run.time_unit == benchmark::kNanosecond    ? 1.0
                          : run.time_unit == benchmark::kMicrosecond ? 1e3
                          : run.time_unit == benchmark::kMillisecond ? 1e6
                                                                     : 1e9;
      Medians[name] = value * toNs;
      std::printf("%s: %.3f %s\n", name.c_str(), value, UnitName(run.time_unit));
      for (const auto& [counter, c] : run.counters) {
        const bool rate = (c.flags & benchmark::Counter::kIsRate) != 0;
        CounterMedians[name + "/" + counter] = double(c);
        std::printf("%s/%s: %.3f %s\n", name.c_str(), counter.c_str(), double(c), rate ? "/s" : "count");
      }
      std::fflush(stdout);
    }
  }
};
}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=7";
  std::string aggr = "--benchmark_report_aggregates_only=true";
  // Placed before the caller's own arguments, so a repetition count given on the command line is
  // parsed later and wins. The pointers refer into reps and aggr, which must outlive the parsing.
  args.insert(args.begin() + 1, reps.data());
  args.insert(args.begin() + 2, aggr.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const TBenchRatio& r : BenchRatios()) {
    if (!r.DenominatorCounter.empty()) {
      auto a = reporter.Medians.find(r.Numerator);
      auto b = reporter.CounterMedians.find(r.Denominator + "/" + r.DenominatorCounter);
      // A benchmark left out by a filter has no entry, so its ratio is skipped silently.
      if (a == reporter.Medians.end() || b == reporter.CounterMedians.end() || b->second <= 0) continue;
      // The counter is in seconds and the median in nanoseconds: 3e9 ns against 60 s gives 3e9 /
      // 6e10 = 0.0500.
      std::printf("%s: %.4f x\n", r.Name.c_str(), a->second / (b->second * 1e9));
      continue;
    }
    auto a = reporter.Medians.find(r.Numerator);
    auto b = reporter.Medians.find(r.Denominator);
    if (a == reporter.Medians.end() || b == reporter.Medians.end() || b->second <= 0) continue;
    std::printf("%s: %.3f x\n", r.Name.c_str(), a->second / b->second);
  }
  benchmark::Shutdown();
  return 0;
}
