#pragma once
// One masked copy of the integer store: a three-dimensional array of 32-bit signed integers whose
// elements lie in memory XOR-ed with a key word of their own, so that a running value cannot be
// found by searching memory for it. The key words follow from one 64-bit key chosen by the owner.
#include <cstddef>
#include <cstdint>
#include <vector>

class TCryptMap {
 public:
  // Extents below 1 count as 1. Every element reads 0.
  TCryptMap(int extentI, int extentJ, int extentK, uint64_t key);

  // Indices outside the extents read 0 and are not written.
  int32_t Read(int i, int j, int k) const;
  void Write(int i, int j, int k, int32_t value);

  int ExtentI() const { return Ei; }
  int ExtentJ() const { return Ej; }
  int ExtentK() const { return Ek; }
  bool Inside(int i, int j, int k) const {
    return i >= 0 && i < Ei && j >= 0 && j < Ej && k >= 0 && k < Ek;
  }
  // The element's word as it lies in memory (0 outside the extents).
  uint32_t Masked(int i, int j, int k) const;

 private:
  size_t Offset(int i, int j, int k) const {
    return (static_cast<size_t>(i) * static_cast<size_t>(Ej) + static_cast<size_t>(j)) *
               static_cast<size_t>(Ek) +
           static_cast<size_t>(k);
  }
  uint32_t KeyWord(size_t offset) const;

  int Ei, Ej, Ek;
  uint64_t Key;
  std::vector<uint32_t> Cells;
};
