// One-pixel lines: both ends drawn, exact for the straight and diagonal cases, and clipping that
// gives the same pixels as drawing into a larger bitmap, however far away the ends lie.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "core/Bitmap32.h"

namespace {

constexpr TColor32 kInk = 0xFF663300;

std::vector<std::pair<int, int>> InkedPixels(const TBitmap32& b) {
  std::vector<std::pair<int, int>> pixels;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) == kInk) pixels.push_back({x, y});
  return pixels;
}

TEST(Bitmap32Line, DrawsBothEndsAndOnePixelPerStepOfTheLongerAxis) {
  struct TCase {
    int X0, Y0, X1, Y1;
    std::vector<std::pair<int, int>> Pixels;  // in row order
  };
  const TCase cases[] = {
      {2, 3, 2, 3, {{2, 3}}},
      {1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 4, 4, 1, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},  // halves round up
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.X0 << "," << c.Y0 << " - " << c.X1 << "," << c.Y1);
    TBitmap32 b(6, 6);
    b.Line(c.X0, c.Y0, c.X1, c.Y1, kInk);
    EXPECT_EQ(InkedPixels(b), c.Pixels);
  }
}

TEST(Bitmap32Line, ClippingKeepsThePixelsOfTheUnclippedLine) {
  // A 40 x 30 window at (100, 200) of a 300 x 300 picture: lines drawn into both, the window's
  // lines shifted, must ink the same pixels inside the window.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    const int x0 = int(random() % 300), y0 = int(random() % 300), x1 = int(random() % 300), y1 = int(random() % 300);
    TBitmap32 whole(300, 300), window(40, 30);
    whole.Line(x0, y0, x1, y1, kInk);
    window.Line(x0 - 100, y0 - 200, x1 - 100, y1 - 200, kInk);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(window.Pixel(x, y), whole.Pixel(x + 100, y + 200)) << x0 << "," << y0 << " - " << x1 << "," << y1;
  }
}

TEST(Bitmap32Line, FarAwayEndsAreSafeAndCheap) {
  TBitmap32 b(8, 8);
  b.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk);  // through the whole bitmap diagonally
  EXPECT_EQ(InkedPixels(b).size(), 8u);
  TBitmap32 c(8, 8);
  c.Line(-65535, 4, 3, 4, kInk);
  EXPECT_EQ(InkedPixels(c), (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
  TBitmap32 d(8, 8);
  d.Line(-65535, -65535, -65535, 100000, kInk);  // entirely outside
  EXPECT_TRUE(InkedPixels(d).empty());
  TBitmap32 empty;
  empty.Line(0, 0, 5, 5, kInk);
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
