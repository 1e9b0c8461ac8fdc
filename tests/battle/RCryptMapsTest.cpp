/*
 * Exercises a three-dimensional store of 32-bit integers that keeps each value in three separately
 * masked copies. The tests write and read through the store, and use Copy(n) to inspect or alter
 * one copy behind its back, which shows how Read votes and repairs. Masked exposes the stored
 * word, so that keys can be compared between copies, elements and stores.
 */
#include "battle/RCryptMaps.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(CryptMaps, NewStoreReadsZeroAndWritesReachAllThreeCopies) {
  TCryptMaps store(64, 64, 128);
  EXPECT_EQ(store.ExtentI(), 64);
  EXPECT_EQ(store.ExtentJ(), 64);
  EXPECT_EQ(store.ExtentK(), 128);
  EXPECT_EQ(store.Read(0, 0, 0), 0);
  // Indices count from 0, so this is the last element of a 64 x 64 x 128 store.
  EXPECT_EQ(store.Read(63, 63, 127), 0);
  EXPECT_EQ(store.Read(3, 31, 17), 0);

  const int32_t values[] = {1, -1, INT32_MAX, INT32_MIN, 652};
  for (int32_t v : values) {
    store.Write(3, 31, 17, v);
    EXPECT_EQ(store.Read(3, 31, 17), v);
    for (int n = 0; n < TCryptMaps::kCopies; ++n) EXPECT_EQ(store.Copy(n).Read(3, 31, 17), v) << n;
  }
  // Neighbours stay untouched.
  EXPECT_EQ(store.Read(3, 31, 16), 0);
  EXPECT_EQ(store.Read(3, 31, 18), 0);
  EXPECT_EQ(store.Read(4, 31, 17), 0);
  EXPECT_EQ(store.Read(3, 30, 17), 0);
}

TEST(CryptMaps, ExtentsBelowOneCountAsOneAndOutsideIndicesAreHarmless) {
  // 0 and -5 both become 1, which leaves (0, 0, 0) and (0, 0, 1) as the only elements.
  TCryptMaps store(0, -5, 2);
  EXPECT_EQ(store.ExtentI(), 1);
  EXPECT_EQ(store.ExtentJ(), 1);
  EXPECT_EQ(store.ExtentK(), 2);
  store.Write(0, 0, 1, 9);
  store.Write(0, 0, 2, 7);   // outside: ignored
  store.Write(-1, 0, 0, 7);  // outside: ignored
  EXPECT_EQ(store.Read(0, 0, 1), 9);
  EXPECT_EQ(store.Read(0, 0, 0), 0);
  EXPECT_EQ(store.Read(0, 0, 2), 0);
  EXPECT_EQ(store.Read(1, 0, 0), 0);
}

// Copy values set behind the store's back, and the value Read must agree on and repair to.
struct RepairCase {
  int32_t v1, v2, v3, agreed;
};

TEST(CryptMaps, ReadReturnsTheMajorityAndRepairsEveryCopy) {
  const RepairCase cases[] = {
      {99, 5, 5, 5},  // first copy altered
      {5, 99, 5, 5},  // second
      {5, 5, 99, 5},  // third
      {-7, 3, -7, -7},
      {1, 2, 3, 0},   // all differ: 0 everywhere
      {4, 4, 4, 4},   // agreement: nothing to repair
  };
  for (const auto& c : cases) {
    TCryptMaps store(8, 32, 40);
    store.Copy(0).Write(6, 0, 0, c.v1);
    store.Copy(1).Write(6, 0, 0, c.v2);
    store.Copy(2).Write(6, 0, 0, c.v3);
    // This Read has to come before the loop over the copies, since it does the repair: with {99,
    // 5, 5} copy 0 holds 99 until the vote rewrites it to 5.
    EXPECT_EQ(store.Read(6, 0, 0), c.agreed) << c.v1 << " " << c.v2 << " " << c.v3;
    for (int n = 0; n < TCryptMaps::kCopies; ++n)
      EXPECT_EQ(store.Copy(n).Read(6, 0, 0), c.agreed) << "copy " << n << " of " << c.v1 << " " << c.v2
                                                       << " " << c.v3;
    // After the repair one more altered copy is again outvoted.
    store.Copy(1).Write(6, 0, 0, c.agreed + 1);
    // For {1, 2, 3} the copies are now 0, 1, 0, so 0 wins by two to one.
    EXPECT_EQ(store.Read(6, 0, 0), c.agreed);
  }
}

TEST(CryptMaps, ValuesAreMaskedInMemoryWithKeysOfTheirOwn) {
  const int32_t marker = 0x13579BDF;
  // Fixed seeds make the keys repeatable, so the exact comparisons below give the same result on
  // each run.
  TCryptMaps store(4, 4, 8, 42);
  TCryptMaps other(4, 4, 8, 43);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 8; ++k) {
        store.Write(i, j, k, marker);
        other.Write(i, j, k, marker);
      }
  int differentFromOther = 0;
  for (int n = 0; n < TCryptMaps::kCopies; ++n)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 8; ++k) {
          const uint32_t word = store.Copy(n).Masked(i, j, k);
          EXPECT_NE(word, static_cast<uint32_t>(marker));
          // The pairs are 0-1, 1-2 and 2-0, so no two copies go uncompared.
          EXPECT_NE(word, store.Copy((n + 1) % 3).Masked(i, j, k));  // each copy its own key
          if (word != other.Copy(n).Masked(i, j, k)) ++differentFromOther;
        }
  EXPECT_EQ(differentFromOther, 3 * 4 * 4 * 8);  // another store, other keys
  // Equal values in neighbouring elements do not look alike either.
  EXPECT_NE(store.Copy(0).Masked(0, 0, 0), store.Copy(0).Masked(0, 0, 1));
  EXPECT_EQ(store.Read(2, 3, 7), marker);
}

TEST(CryptMaps, StoresWithoutSeedDrawDifferentKeys) {
  TCryptMaps a(1, 1, 4);
  TCryptMaps b(1, 1, 4);
  int same = 0;
  for (int k = 0; k < 4; ++k)
    if (a.Copy(0).Masked(0, 0, k) == b.Copy(0).Masked(0, 0, k)) ++same;
  // Drawn keys may coincide for a single element, so only a match in all four fails.
  EXPECT_LT(same, 4);
}

}  // namespace
