// The integer store: constructing the battle's 64 x 64 x 128 TCryptMaps (three masked copies,
// filled block by block on first write) against allocating and zero-filling a plain array of the
// same total size, the least a store that initialises every cell up front would cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchCommon.h"
#include "battle/RCryptMaps.h"

namespace {

constexpr int kI = 64, kJ = 64, kK = 128;
constexpr size_t kCells = static_cast<size_t>(TCryptMaps::kCopies) * kI * kJ * kK;

void BM_StoreConstruct(benchmark::State& state) {
  for (auto _ : state) {
    auto store = std::make_unique<TCryptMaps>(kI, kJ, kK);
    benchmark::DoNotOptimize(store.get());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StoreConstruct)->Unit(benchmark::kMicrosecond);

void BM_StoreZeroFilledArray(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint32_t> cells(kCells);
    benchmark::DoNotOptimize(cells.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StoreZeroFilledArray)->Unit(benchmark::kMicrosecond);

LF_RATIO("store_construct_vs_zero_filled_array", "BM_StoreConstruct", "BM_StoreZeroFilledArray");

}  // namespace
