/*
 * One seed yields a separate key for each copy, so the same number lies in memory as differently
 * masked words. Read compares the unmasked values and calls Write when they differ, so reading can
 * change the store.
 */
#include "battle/RCryptMaps.h"

#include <random>

namespace {
uint64_t SystemKeySeed() {
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ static_cast<uint64_t>(device());
}

// Three distinct copy keys from one seed (SplitMix64 steps).
uint64_t CopyKey(uint64_t seed, int n) {
  // The odd multiplier and the reversible mixing keep the keys for different n distinct, whatever
  // the seed.
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
}  // namespace

TCryptMaps::TCryptMaps(int extentI, int extentJ, int extentK)
    : TCryptMaps(extentI, extentJ, extentK, SystemKeySeed()) {}

TCryptMaps::TCryptMaps(int extentI, int extentJ, int extentK, uint64_t keySeed) {
  for (int n = 0; n < kCopies; ++n)
    Maps[static_cast<size_t>(n)] = std::make_unique<TCryptMap>(extentI, extentJ, extentK, CopyKey(keySeed, n));
}

int32_t TCryptMaps::Read(int i, int j, int k) {
  if (!Maps[0]->Inside(i, j, k)) return 0;
  const int32_t v1 = Maps[0]->Read(i, j, k);
  const int32_t v2 = Maps[1]->Read(i, j, k);
  const int32_t v3 = Maps[2]->Read(i, j, k);
  if (v1 == v2 && v2 == v3) return v1;
  // Values 7, 9, 7 give 7 and the second copy is rewritten; 7, 8, 9 have no majority, so all
  // become 0.
  int32_t agreed = 0;
  if (v1 == v2 || v1 == v3)
    agreed = v1;
  else if (v2 == v3)
    agreed = v2;
  Write(i, j, k, agreed);
  return agreed;
}

void TCryptMaps::Write(int i, int j, int k, int32_t value) {
  for (auto& map : Maps) map->Write(i, j, k, value);
}
