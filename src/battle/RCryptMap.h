#pragma once
// One masked copy of the integer store: a three-dimensional array of 32-bit signed integers whose
// elements lie in memory XOR-ed with a key word of their own, so that a running value cannot be
// found by searching memory for it. The key words follow from one 64-bit key chosen by the owner.
//
// The cells are laid out in blocks of kBlockCells that are filled with their key words (the masked
// form of 0) on the first write into the block; until then a block is not touched at all and reads
// 0, so that a new map costs one allocation and no page of it is touched before it is used.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TCryptMap {
 public:
  // Cells per lazily filled block (4096 bytes, one memory page).
  static constexpr size_t kBlockCells = 1024;

  // Extents below 1 count as 1. Every element reads 0.
  TCryptMap(int extentI, int extentJ, int extentK, uint64_t key);

  // Indices outside the extents read 0 and are not written.
  int32_t Read(int i, int j, int k) const {
    if (!Inside(i, j, k)) return 0;
    const size_t at = Offset(i, j, k);
    if (!Filled[at / kBlockCells]) return 0;
    return static_cast<int32_t>(Cells[at] ^ KeyWord(at));
  }
  void Write(int i, int j, int k, int32_t value);

  int ExtentI() const { return Ei; }
  int ExtentJ() const { return Ej; }
  int ExtentK() const { return Ek; }
  bool Inside(int i, int j, int k) const {
    return i >= 0 && i < Ei && j >= 0 && j < Ej && k >= 0 && k < Ek;
  }
  // The element's word as it lies in memory (0 outside the extents); for a block not yet written,
  // the word it will hold once filled, the masked form of 0.
  uint32_t Masked(int i, int j, int k) const;

 private:
  size_t Offset(int i, int j, int k) const {
    return (static_cast<size_t>(i) * static_cast<size_t>(Ej) + static_cast<size_t>(j)) *
               static_cast<size_t>(Ek) +
           static_cast<size_t>(k);
  }
  uint32_t KeyWord(size_t offset) const {
    // SplitMix64's finaliser: spreads every bit of the key and the offset over the whole word.
    uint64_t x = Key + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(offset) + 1);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x);
  }
  // Writes the key words into every cell of the block and marks it filled.
  void FillBlock(size_t block);

  int Ei, Ej, Ek;
  uint64_t Key;
  size_t Count;                         // cells, Ei * Ej * Ek
  std::unique_ptr<uint32_t[]> Cells;    // Count words, meaningful only in filled blocks
  std::vector<uint8_t> Filled;          // per block: 1 once its cells hold their masked values
};
