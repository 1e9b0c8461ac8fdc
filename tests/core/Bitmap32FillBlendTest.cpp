// The blended fill: every pixel is the blend of the colour over it by the one blending rule, in the
// SIMD form and the plain one alike, over backgrounds of every alpha.
#include <gtest/gtest.h>

#include <random>

#include "core/Bitmap32.h"

namespace {

struct TSimdRestore {
  ~TSimdRestore() { SetBitmapSimd(true); }
};

TEST(Bitmap32FillBlend, EveryPixelIsTheBlendOfTheColourOverIt) {
  TSimdRestore restore;
  std::mt19937 random(12);
  for (int round = 0; round < 400; ++round) {
    TBitmap32 before(23, 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 23; ++x) before.SetPixel(x, y, round % 2 ? TColor32(random()) : TColor32(random()) | 0xFF000000u);
    const TColor32 colour = TColor32(random());
    const TRect r{int(random() % 30) - 4, int(random() % 12) - 2, int(random() % 30) - 4, int(random() % 12) - 2};
    for (bool simd : {true, false}) {
      SetBitmapSimd(simd);
      TBitmap32 b = before;
      b.FillRectBlend(r, colour);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 23; ++x) {
          const TColor32 old = before.Pixel(x, y);
          const TColor32 expected = !r.Contains(x, y) || AlphaOf(colour) == 0 ? old
                                    : AlphaOf(colour) == 255           ? colour
                                                                       : BlendPixel(colour, old, 255);
          ASSERT_EQ(b.Pixel(x, y), expected) << "round " << round << " simd " << simd << " at " << x << "," << y;
        }
    }
  }
}

}  // namespace
