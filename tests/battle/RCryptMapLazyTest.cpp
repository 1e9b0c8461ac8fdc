// The lazily filled blocks of TCryptMap: cells of blocks never written read 0 and show the masked
// form of 0, the first write fills its block around the written cell, block edges and partial last
// blocks behave like any other cell, and the store's majority repair works across filled and
// unfilled copies.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/RCryptMap.h"
#include "battle/RCryptMaps.h"

namespace {

struct TCell {
  int I, J, K;
};

struct TExtents {
  int I, J, K;
  size_t Count() const { return static_cast<size_t>(I) * static_cast<size_t>(J) * static_cast<size_t>(K); }
  // The cell at a row-major offset (k fastest).
  TCell At(size_t offset) const {
    const size_t plane = static_cast<size_t>(J) * static_cast<size_t>(K);
    return {static_cast<int>(offset / plane), static_cast<int>(offset % plane / static_cast<size_t>(K)),
            static_cast<int>(offset % static_cast<size_t>(K))};
  }
};

// Not multiples of the block size, smaller than one block, a single cell, the battle's extents.
const TExtents kExtents[] = {{3, 5, 7}, {1, 1, 1}, {2, 3, 1000}, {1, 1, 1025}, {64, 64, 128}};

constexpr uint64_t kKey = 0x0123456789ABCDEFull;

// A map with the same key whose every block has been filled, by writing 0 to each cell: its masked
// words are what every cell of a fresh map must show.
TCryptMap FilledReference(const TExtents& e) {
  TCryptMap map(e.I, e.J, e.K, kKey);
  for (size_t n = 0; n < e.Count(); ++n) {
    const TCell c = e.At(n);
    map.Write(c.I, c.J, c.K, 0);
  }
  return map;
}

// Offsets worth writing: the first and last cell, both sides of the first block edge and the last
// cell of the partial block before the end (where they exist).
std::vector<size_t> EdgeOffsets(size_t count) {
  std::vector<size_t> offsets = {0, count - 1};
  const size_t b = TCryptMap::kBlockCells;
  if (count > b) offsets.insert(offsets.end(), {b - 1, b});
  if (count > 2 * b) offsets.push_back(count / b * b - 1);
  return offsets;
}

TEST(CryptMapLazy, FreshMapReadsZeroAndShowsTheMaskedZeroOfAFilledMap) {
  for (const TExtents& e : kExtents) {
    const TCryptMap fresh(e.I, e.J, e.K, kKey);
    const TCryptMap reference = FilledReference(e);
    size_t mismatches = 0;
    for (size_t n = 0; n < e.Count(); ++n) {
      const TCell c = e.At(n);
      if (fresh.Read(c.I, c.J, c.K) != 0) ++mismatches;
      if (reference.Read(c.I, c.J, c.K) != 0) ++mismatches;
      if (fresh.Masked(c.I, c.J, c.K) != reference.Masked(c.I, c.J, c.K)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u) << e.I << " x " << e.J << " x " << e.K;
    EXPECT_EQ(fresh.Masked(e.I, 0, 0), 0u);  // outside
    EXPECT_EQ(fresh.Read(0, 0, e.K), 0);
  }
}

TEST(CryptMapLazy, WritesAtBlockEdgesKeepEveryOtherCellAtZeroAndStayMasked) {
  const int32_t value = 0x2468ACE1;
  for (const TExtents& e : kExtents) {
    const TCryptMap reference = FilledReference(e);
    for (size_t written : EdgeOffsets(e.Count())) {
      TCryptMap map(e.I, e.J, e.K, kKey);
      const TCell w = e.At(written);
      map.Write(w.I, w.J, w.K, value);
      size_t mismatches = 0;
      for (size_t n = 0; n < e.Count(); ++n) {
        const TCell c = e.At(n);
        const uint32_t key = reference.Masked(c.I, c.J, c.K);
        const bool isWritten = n == written;
        if (map.Read(c.I, c.J, c.K) != (isWritten ? value : 0)) ++mismatches;
        // Written cells and the rest of their block hold value XOR key word, never the plain value.
        if (map.Masked(c.I, c.J, c.K) != (isWritten ? static_cast<uint32_t>(value) ^ key : key)) ++mismatches;
      }
      EXPECT_EQ(mismatches, 0u) << e.I << " x " << e.J << " x " << e.K << " written at " << written;
      EXPECT_NE(map.Masked(w.I, w.J, w.K), static_cast<uint32_t>(value));
    }
  }
}

TEST(CryptMapLazy, NeighbouringCellsAcrossABlockEdgeKeepTheirOwnValues) {
  const TExtents e = {64, 64, 128};
  const size_t b = TCryptMap::kBlockCells;
  TCryptMap map(e.I, e.J, e.K, kKey);
  const TCell last = e.At(b - 1), first = e.At(b);
  map.Write(last.I, last.J, last.K, -5);
  map.Write(first.I, first.J, first.K, 7);
  EXPECT_EQ(map.Read(last.I, last.J, last.K), -5);
  EXPECT_EQ(map.Read(first.I, first.J, first.K), 7);
  const TCell before = e.At(b - 2), after = e.At(b + 1);
  EXPECT_EQ(map.Read(before.I, before.J, before.K), 0);
  EXPECT_EQ(map.Read(after.I, after.J, after.K), 0);
  // Rewriting a cell of a filled block keeps the rest of it.
  map.Write(last.I, last.J, last.K, 11);
  EXPECT_EQ(map.Read(last.I, last.J, last.K), 11);
  EXPECT_EQ(map.Read(first.I, first.J, first.K), 7);
  EXPECT_EQ(map.Read(before.I, before.J, before.K), 0);
}

// Which copies get a value behind the store's back (the others stay unfilled), and the agreed value.
struct TLazyRepairCase {
  bool Set[3];
  int32_t Value, Agreed;
};

TEST(CryptMapLazy, MajorityRepairWorksOnUnfilledCopies) {
  const TLazyRepairCase cases[] = {
      {{true, false, false}, 9, 0},   // one filled copy is outvoted by two unfilled ones
      {{false, true, false}, 9, 0},
      {{false, true, true}, 9, 9},    // an unfilled copy is outvoted and repaired
      {{true, false, true}, -3, -3},
      {{true, true, false}, 4, 4},
  };
  const TExtents e = {64, 64, 128};
  const TCell cell = e.At(3 * TCryptMap::kBlockCells + 17);
  TCryptMaps reference(e.I, e.J, e.K, 77);
  for (size_t n = 0; n < e.Count(); ++n) {
    const TCell c = e.At(n);
    reference.Write(c.I, c.J, c.K, 0);
  }
  for (const auto& c : cases) {
    TCryptMaps store(e.I, e.J, e.K, 77);
    for (int n = 0; n < TCryptMaps::kCopies; ++n)
      if (c.Set[n]) store.Copy(n).Write(cell.I, cell.J, cell.K, c.Value);
    EXPECT_EQ(store.Read(cell.I, cell.J, cell.K), c.Agreed);
    for (int n = 0; n < TCryptMaps::kCopies; ++n) {
      EXPECT_EQ(store.Copy(n).Read(cell.I, cell.J, cell.K), c.Agreed) << "copy " << n;
      const uint32_t key = reference.Copy(n).Masked(cell.I, cell.J, cell.K);
      EXPECT_EQ(store.Copy(n).Masked(cell.I, cell.J, cell.K), static_cast<uint32_t>(c.Agreed) ^ key) << "copy " << n;
      // The repair filled the block around the cell with zeros.
      EXPECT_EQ(store.Copy(n).Read(cell.I, cell.J, cell.K + 1), 0) << "copy " << n;
    }
    EXPECT_EQ(store.Read(cell.I, cell.J, cell.K - 1), 0);
  }
}

}  // namespace
