#pragma once
// The integer store of every game and battle number: three masked copies of the same array
// (TCryptMap), written together and read by majority, so that a copy altered behind the store's
// back is outvoted and repaired on its next read.
#include <array>
#include <cstdint>
#include <memory>

#include "battle/RCryptMap.h"

class TCryptMaps {
 public:
  static constexpr int kCopies = 3;

  // Extents below 1 count as 1 (the battle passes 64, 64, 128). Every element reads 0. The masking
  // keys of the three copies are drawn from the system's random source.
  TCryptMaps(int extentI, int extentJ, int extentK);
  // The same with the keys derived from keySeed (tests that look at the masked memory).
  TCryptMaps(int extentI, int extentJ, int extentK, uint64_t keySeed);

  // The agreed value of the element: the value of all three copies when they agree, else the value
  // two of them share, else 0; a disagreement is repaired by writing the result to all three.
  // Indices outside the extents read 0.
  int32_t Read(int i, int j, int k);
  // Stores the value in all three copies; indices outside the extents are ignored.
  void Write(int i, int j, int k, int32_t value);

  int ExtentI() const { return Maps[0]->ExtentI(); }
  int ExtentJ() const { return Maps[0]->ExtentJ(); }
  int ExtentK() const { return Maps[0]->ExtentK(); }

  // Copy n (0 to 2) itself, bypassing the majority rule (diagnostics and tests).
  TCryptMap& Copy(int n) { return *Maps[static_cast<size_t>(n)]; }

 private:
  std::array<std::unique_ptr<TCryptMap>, kCopies> Maps;
};
