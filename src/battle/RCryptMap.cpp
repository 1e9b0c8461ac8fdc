#include "battle/RCryptMap.h"

#include <algorithm>

namespace {
// SplitMix64's finaliser: spreads every bit of the input over the whole word.
uint64_t Mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}
}  // namespace

TCryptMap::TCryptMap(int extentI, int extentJ, int extentK, uint64_t key)
    : Ei(std::max(1, extentI)), Ej(std::max(1, extentJ)), Ek(std::max(1, extentK)), Key(key) {
  const size_t count = static_cast<size_t>(Ei) * static_cast<size_t>(Ej) * static_cast<size_t>(Ek);
  Cells.resize(count);
  // A new map reads 0 everywhere: each cell holds 0 XOR its key word.
  for (size_t n = 0; n < count; ++n) Cells[n] = KeyWord(n);
}

uint32_t TCryptMap::KeyWord(size_t offset) const {
  return static_cast<uint32_t>(Mix64(Key + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(offset) + 1)));
}

int32_t TCryptMap::Read(int i, int j, int k) const {
  if (!Inside(i, j, k)) return 0;
  const size_t at = Offset(i, j, k);
  return static_cast<int32_t>(Cells[at] ^ KeyWord(at));
}

void TCryptMap::Write(int i, int j, int k, int32_t value) {
  if (!Inside(i, j, k)) return;
  const size_t at = Offset(i, j, k);
  Cells[at] = static_cast<uint32_t>(value) ^ KeyWord(at);
}

uint32_t TCryptMap::Masked(int i, int j, int k) const {
  return Inside(i, j, k) ? Cells[Offset(i, j, k)] : 0;
}
