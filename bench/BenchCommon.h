#pragma once
// Shared by the benchmarks: LF_RATIO declares a figure printed as "name: value x", the median of one
// benchmark divided by the median of another measured in the same run (its baseline).
#include <string>
#include <vector>

struct TBenchRatio {
  std::string Name, Numerator, Denominator;
  // When set, the denominator is this counter of the Denominator benchmark (its median, a time in
  // seconds) instead of that benchmark's median time.
  std::string DenominatorCounter;
};
std::vector<TBenchRatio>& BenchRatios();
struct TBenchRatioRegistrar {
  TBenchRatioRegistrar(const char* name, const char* num, const char* den, const char* counter = "") {
    BenchRatios().push_back({name, num, den, counter});
  }
};
#define LF_RATIO_CAT2(a, b) a##b
#define LF_RATIO_CAT(a, b) LF_RATIO_CAT2(a, b)
#define LF_RATIO(name, numerator, denominator) \
  static TBenchRatioRegistrar LF_RATIO_CAT(lfRatio, __LINE__)(name, numerator, denominator)
// "name: value x": the median time of benchmark over the median of its counter (seconds), e.g. the
// time a run takes against the time what it computed lasts in real life.
#define LF_RATIO_TO_COUNTER(name, benchmark, counter) \
  static TBenchRatioRegistrar LF_RATIO_CAT(lfRatio, __LINE__)(name, benchmark, benchmark, counter)
