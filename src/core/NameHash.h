#pragma once
#include <cstdint>

#include "core/UString.h"

// The 32-bit name hash of the archive and the caches: the sum of c[i] * (i mod 256) over the UTF-16
// code units, i counted from 1, wrapping on overflow. "" hashes to 0; "ab" to 97 + 2 * 98 = 293.
inline uint32_t NameHash(UStringView name) {
  uint32_t hash = 0;
  for (size_t i = 0; i < name.size(); ++i)
    hash += static_cast<uint32_t>(name[i]) * static_cast<uint32_t>((i + 1) % 256);
  return hash;
}
