/*
 * Tests the reduction that turns 3 x 3 blocks of source pixels into single destination pixels,
 * working on the four bytes of a pixel separately. Bitmaps reach it as TPixelBuffer descriptions
 * made by DescribeBitmap, followed by a destination position, a source position and a source area
 * size. Hand-worked blocks and a plain reimplementation of the formulas pin down the fast and
 * exact variants. The remaining tests cover area sizes, clipping and pixel formats, and compare
 * the SIMD and portable forms, which are chosen by a global switch.
 */
#include <gtest/gtest.h>

#include <random>

#include "layers/RTextReduce.h"

namespace {

using TReduce = void (*)(const TPixelBuffer&, int, int, const TPixelBuffer&, int, int, int, int);

TEST(TextReduce, DescribeBitmap) {
  TBitmap32 b(7, 3);
  const TPixelBuffer d = DescribeBitmap(b);
  EXPECT_EQ(d.Width, 7);
  EXPECT_EQ(d.Height, 3);
  // Stride counts bytes: 7 pixels of 4 bytes each.
  EXPECT_EQ(d.Stride, 28);
  EXPECT_EQ(d.Bits, reinterpret_cast<uint8_t*>(b.ScanLine(0)));
  EXPECT_EQ(d.BitsPerPixel, 32u);
  EXPECT_EQ(d.RedMask, 0xFF0000u);
  EXPECT_EQ(d.GreenMask, 0xFF00u);
  EXPECT_EQ(d.BlueMask, 0xFFu);
  TBitmap32 one(5, 1);
  // A bitmap of one row gets no usable description: with Bits null, its pixels can't be reached
  // through it.
  EXPECT_EQ(DescribeBitmap(one).Stride, 0);
  EXPECT_EQ(DescribeBitmap(one).Bits, nullptr);
}

// Fast drops the centre and divides the other eight by 8, rounding down; exact computes (sum of
// nine + 5) / 9. For the left column the sum is 765, so fast gives 765 >> 3 = 95 and exact gives
// 770 / 9 = 85. The single-corner rows sit on the rounding edges: fast first reaches 1 at 8, exact
// at 4.
TEST(TextReduce, WorkedExamplesOfBothVariants) {
  // One block, channel values per pixel (row by row); expected fast and exact results.
  struct TCase {
    const char* What;
    uint8_t Block[9];
    uint8_t Fast, Exact;
  } cases[] = {
      {"all 255", {255, 255, 255, 255, 255, 255, 255, 255, 255}, 255, 255},
      {"centre only", {0, 0, 0, 0, 255, 0, 0, 0, 0}, 0, 28},
      {"left column", {255, 0, 0, 255, 0, 0, 255, 0, 0}, 95, 85},
      {"all zero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
      {"one corner 8", {8, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
      {"one corner 7", {7, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
      {"one corner 4", {4, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 1},
      {"one corner 3", {3, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
  };
  for (const TCase& c : cases) {
    // The same block in each of the four bytes, scaled differently to keep them apart.
    TBitmap32 src(3, 3);
    for (int i = 0; i < 9; ++i) {
      const uint8_t v = c.Block[i];
      src.SetPixel(i % 3, i / 3, Color32(v, v, 0, v));  // red, green, alpha carry it; blue stays 0
    }
    for (TReduce reduce : {&Reduce3x3Fast, &Reduce3x3Exact}) {
      TBitmap32 dest(2, 2);
      dest.Clear(0x12345678);
      // Writes to (1, 1) rather than the origin, so that an ignored destination offset would show
      // up in the checks of the other pixels.
      reduce(DescribeBitmap(dest), 1, 1, DescribeBitmap(src), 0, 0, 3, 3);
      const uint8_t want = reduce == &Reduce3x3Fast ? c.Fast : c.Exact;
      EXPECT_EQ(dest.Pixel(1, 1), Color32(want, want, 0, want)) << c.What;
      EXPECT_EQ(dest.Pixel(0, 0), 0x12345678u);  // only the output pixel changes
      EXPECT_EQ(dest.Pixel(0, 1), 0x12345678u);
    }
  }
  EXPECT_TRUE(Reduce3x3IsFast());  // this build runs on x86-64 (the tests are built there)
}

TEST(TextReduce, AreaSizesAndLeftovers) {
  TBitmap32 src(35, 71);
  src.Clear(0xFFFFFFFF);
  TBitmap32 dest(40, 40);
  dest.Clear(0x11111111);
  // 35 / 3 = 11 columns and 71 / 3 = 23 rows; the two leftover source columns and rows produce no
  // output.
  Reduce3x3(DescribeBitmap(dest), 2, 3, DescribeBitmap(src), 0, 0, 35, 71);
  int written = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      if (dest.Pixel(x, y) == 0xFFFFFFFFu) {
        ++written;
        EXPECT_TRUE(x >= 2 && x < 13 && y >= 3 && y < 26);
      }
  EXPECT_EQ(written, 11 * 23);
  // Below 3 in either direction: nothing.
  TBitmap32 d2(5, 5);
  Reduce3x3(DescribeBitmap(d2), 0, 0, DescribeBitmap(src), 0, 0, 2, 30);
  Reduce3x3(DescribeBitmap(d2), 0, 0, DescribeBitmap(src), 0, 0, 30, 2);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(d2.Pixel(x, y), 0u);
}

// The source is fully transparent, so this fails if the reduction blends or skips zero pixels
// instead of storing them.
TEST(TextReduce, StoresTransparentPixelsOverTheDestination) {
  TBitmap32 src(9, 6);
  TBitmap32 dest(3, 2);
  dest.Clear(0xFF808080);
  Reduce3x3(DescribeBitmap(dest), 0, 0, DescribeBitmap(src), 0, 0, 9, 6);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.Pixel(x, y), 0u);
}

TEST(TextReduce, FastVariantMatchesItsFormulaOnRandomPictures) {
  std::mt19937 rng(7);
  TBitmap32 src(47, 31);
  for (int y = 0; y < 31; ++y)
    for (int x = 0; x < 47; ++x) src.SetPixel(x, y, rng());
  for (TReduce reduce : {&Reduce3x3Fast, &Reduce3x3Exact}) {
    TBitmap32 dest(20, 12);
    // The area starts at (2, 1) and ends exactly at the source's edge, 2 + 45 = 47 and 1 + 30 =
    // 31. Its 15 x 10 result fits inside dest, so clipping plays no part here.
    reduce(DescribeBitmap(dest), 1, 0, DescribeBitmap(src), 2, 1, 45, 30);
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 15; ++i) {
        TColor32 want = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          unsigned sum = 0, centre = 0;
          for (int k = 0; k < 9; ++k) {
            // k walks the block row by row, k % 3 being the column and k / 3 the row, which makes
            // k == 4 the centre.
            const unsigned v = (src.Pixel(2 + 3 * i + k % 3, 1 + 3 * j + k / 3) >> shift) & 0xFF;
            sum += v;
            if (k == 4) centre = v;
          }
          // Either result is at most 255 (8 * 255 >> 3, or 2300 / 9), so it can't spill into the
          // neighbouring byte when shifted into place.
          const unsigned r = reduce == &Reduce3x3Fast ? (sum - centre) >> 3 : (sum + 5) / 9;
          want |= TColor32(r) << shift;
        }
        ASSERT_EQ(dest.Pixel(1 + i, j), want) << i << "," << j;
      }
  }
}

// The portable form of the fast variant (what other processors run) against the SIMD form, on
// random pictures and regions, the edges of both buffers included.
TEST(TextReduce, PortableFastVariantGivesTheSimdFormsPixels) {
  // The SIMD switch outlives the test. A failed ASSERT_EQ returns early, so a destructor turns it
  // back on for later tests.
  struct TSimdGuard {
    ~TSimdGuard() { SetReduceSimd(true); }
  } guard;
  if (!ReduceSimdAvailable()) GTEST_SKIP() << "no SIMD form on this processor";
  std::mt19937 rng(11);
  TBitmap32 src(64, 40);
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, rng());
  for (int round = 0; round < 60; ++round) {
    // Positions run from -4 to just past the far edges, and sizes from 0 to beyond the source, so
    // rounds can include clipped, partly outside and empty areas. The remainder is cast to int
    // before subtracting, because unsigned arithmetic would wrap instead of going negative.
    const int srcX = int(rng() % 70) - 4, srcY = int(rng() % 46) - 4;
    const int destX = int(rng() % 30) - 4, destY = int(rng() % 20) - 4;
    const int w = int(rng() % 72), h = int(rng() % 48);
    TBitmap32 simd(24, 16), portable(24, 16);
    // Both start from the same non-zero fill, so comparing whole bitmaps also catches a pixel that
    // only one form writes.
    simd.Clear(0x12345678);
    portable.Clear(0x12345678);
    SetReduceSimd(true);
    Reduce3x3Fast(DescribeBitmap(simd), destX, destY, DescribeBitmap(src), srcX, srcY, w, h);
    SetReduceSimd(false);
    Reduce3x3Fast(DescribeBitmap(portable), destX, destY, DescribeBitmap(src), srcX, srcY, w, h);
    for (int y = 0; y < simd.Height(); ++y)
      for (int x = 0; x < simd.Width(); ++x)
        ASSERT_EQ(portable.Pixel(x, y), simd.Pixel(x, y)) << "round " << round << " pixel " << x << "," << y;
  }
}

TEST(TextReduce, ClipsToBothBuffers) {
  TBitmap32 src(12, 12);
  src.Clear(0xFFFFFFFF);
  TBitmap32 dest(3, 3);
  struct TCase {
    int DestX, DestY, SrcX, SrcY, W, H, Written;
  } cases[] = {
      {0, 0, 0, 0, 12, 12, 9},     // 4 x 4 output, 3 x 3 inside dest
      {-2, -2, 0, 0, 12, 12, 4},   // output columns 2, 3 and rows 2, 3 land inside
      {2, 2, 0, 0, 12, 12, 1},
      {0, 0, -3, 0, 9, 3, 2},      // first block left of src: skipped
      {0, 0, -1, 0, 9, 3, 2},      // first block straddles src's edge: skipped
      {0, 0, 6, 6, 9, 9, 4},       // blocks past src's end: skipped
      {5, 0, 0, 0, 9, 9, 0},
      {0, 0, 12, 0, 9, 9, 0},
  };
  for (const TCase& c : cases) {
    // The source is white and dest is zeroed for each case, so the non-zero pixels are exactly the
    // written ones.
    dest.Clear(0);
    Reduce3x3(DescribeBitmap(dest), c.DestX, c.DestY, DescribeBitmap(src), c.SrcX, c.SrcY, c.W, c.H);
    int written = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) written += dest.Pixel(x, y) != 0;
    EXPECT_EQ(written, c.Written) << c.DestX << " " << c.DestY << " " << c.SrcX << " " << c.SrcY;
  }
}

TEST(TextReduce, DifferentOrSmallPixelSizesDoNothing) {
  TBitmap32 src(3, 3);
  src.Clear(0xFFFFFFFF);
  TBitmap32 dest(3, 3);
  TPixelBuffer s = DescribeBitmap(src), d = DescribeBitmap(dest);
  // Here only the source's pixel size differs; it is changed in a copy, so s still matches d for
  // the check after the loop.
  for (uint32_t sb : {16u, 24u}) {
    TPixelBuffer s2 = s;
    s2.BitsPerPixel = sb;
    Reduce3x3(d, 0, 0, s2, 0, 0, 3, 3);
  }
  EXPECT_EQ(dest.Pixel(0, 0), 0u);
  // Now the sizes agree, yet 16 bits is still refused. A 3 x 3 area has a single output pixel, so
  // looking at (0, 0) is enough.
  s.BitsPerPixel = d.BitsPerPixel = 16;
  Reduce3x3(d, 0, 0, s, 0, 0, 3, 3);
  EXPECT_EQ(dest.Pixel(0, 0), 0u);
}

}  // namespace
