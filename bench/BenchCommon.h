#pragma once
// Shared by the benchmarks: LF_RATIO declares a figure printed as "name: value x", the median of one
// benchmark divided by the median of another measured in the same run (its baseline).
#include <string>
#include <vector>

struct TBenchRatio {
  std::string Name, Numerator, Denominator;
};
std::vector<TBenchRatio>& BenchRatios();
struct TBenchRatioRegistrar {
  TBenchRatioRegistrar(const char* name, const char* num, const char* den) {
    BenchRatios().push_back({name, num, den});
  }
};
#define LF_RATIO_CAT2(a, b) a##b
#define LF_RATIO_CAT(a, b) LF_RATIO_CAT2(a, b)
#define LF_RATIO(name, numerator, denominator) \
  static TBenchRatioRegistrar LF_RATIO_CAT(lfRatio, __LINE__)(name, numerator, denominator)
