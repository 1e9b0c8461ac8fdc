/*
 * Values are masked on the way in, and storage is prepared one block at a time. Write fills a
 * block before its first store, while Masked computes the key word itself for an unfilled block,
 * so neither uses uninitialised cells.
 */
#include "battle/RCryptMap.h"

#include <algorithm>

TCryptMap::TCryptMap(int extentI, int extentJ, int extentK, uint64_t key)
    : Ei(std::max(1, extentI)),
      Ej(std::max(1, extentJ)),
      Ek(std::max(1, extentK)),
      Key(key),
      Count(static_cast<size_t>(Ei) * static_cast<size_t>(Ej) * static_cast<size_t>(Ek)),
      // Default-initialised on purpose: the words are written block by block on first use.
      Cells(new uint32_t[Count]),
      Filled((Count + kBlockCells - 1) / kBlockCells, 0) {}

void TCryptMap::FillBlock(size_t block) {
  const size_t first = block * kBlockCells;
  // The last block may be short: with 1500 cells, block 1 ends at 1500, not 2048.
  const size_t end = std::min(Count, first + kBlockCells);
  for (size_t n = first; n < end; ++n) Cells[n] = KeyWord(n);
  Filled[block] = 1;
}

void TCryptMap::Write(int i, int j, int k, int32_t value) {
  if (!Inside(i, j, k)) return;
  const size_t at = Offset(i, j, k);
  const size_t block = at / kBlockCells;
  // Filling after the store would overwrite the new value with its key word.
  if (!Filled[block]) FillBlock(block);
  Cells[at] = static_cast<uint32_t>(value) ^ KeyWord(at);
}

uint32_t TCryptMap::Masked(int i, int j, int k) const {
  if (!Inside(i, j, k)) return 0;
  const size_t at = Offset(i, j, k);
  return Filled[at / kBlockCells] ? Cells[at] : KeyWord(at);
}
