#include "core/Bitmap32.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

constexpr TColor32 kSentinel = 0xFF123456;

// A bitmap whose pixel (x, y) is a distinct opaque colour, so every pixel can be traced.
TBitmap32 Numbered(int w, int h, uint8_t alpha = 255) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(10 + x), uint8_t(100 + y), 7, alpha));
  return b;
}

TBitmap32 Filled(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Restores the SIMD switch however a test ends.
struct TSimdGuard {
  ~TSimdGuard() { SetBitmapSimd(true); }
};

}  // namespace

TEST(Bitmap32, SizeAndPixelAccessAreBounded) {
  TBitmap32 b(-3, 4);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  b.SetSize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.Pixel(x, y), 0u);
  b.SetPixel(2, 1, 0xAABBCCDD);
  b.SetPixel(3, 1, 1);
  b.SetPixel(-1, 0, 1);
  b.SetPixel(0, 2, 1);
  EXPECT_EQ(b.ScanLine(1)[2], 0xAABBCCDDu);
  EXPECT_EQ(b.Pixel(3, 1), 0u);
  EXPECT_EQ(b.Pixel(-1, 0), 0u);
  EXPECT_EQ(b.Pixel(0, -1), 0u);
  b.SetSize(3, 2);
  EXPECT_EQ(b.Pixel(2, 1), 0u) << "SetSize clears";
}

TEST(Bitmap32, IntersectRect) {
  struct TCase {
    TRect A, B, Want;
  };
  const TCase cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(5, 5, 10, 10)},
      {Rect(0, 0, 10, 10), Rect(-5, 2, 3, 20), Rect(0, 2, 3, 10)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), Rect(0, 0, 0, 0)},  // touching edges only
      {Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), Rect(0, 0, 0, 0)},
      {Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), Rect(1, 2, 3, 4), Rect(1, 2, 3, 4)},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IntersectRect(c.A, c.B), c.Want);
    EXPECT_EQ(IntersectRect(c.B, c.A), c.Want);
  }
}

TEST(Bitmap32, BlendPixelFormula) {
  struct TCase {
    TColor32 S, D;
    uint8_t M;
    TColor32 Want;
  };
  const TCase cases[] = {
      // Source alpha 0 never changes the destination, not even a transparent one with colour bits.
      {0x00FFFFFF, 0xFF204060, 255, 0xFF204060},
      {0x00FFFFFF, 0x00123456, 255, 0x00123456},
      // Master alpha 0: nothing.
      {0xFFFFFFFF, 0x80102030, 0, 0x80102030},
      // Full coverage replaces, whatever lies below.
      {0xFFC86400, 0xFF000000, 255, 0xFFC86400},
      {0xFFC86400, 0x40FFFFFF, 255, 0xFFC86400},
      // Opaque destination: dC + (sC - dC) * a / 255, rounded, alpha stays 255.
      {0x80FFFFFF, 0xFF000000, 255, 0xFF808080},  // a = 128: 255 * 128 / 255 = 128
      {0xFFFFFFFF, 0xFF000000, 128, 0xFF808080},  // a = round(255 * 128 / 255) = 128
      {0xC8FFFFFF, 0xFF000000, 200, 0xFF9D9D9D},  // a = round(200 * 200 / 255) = 157
      {0xC8FFFFFF, 0xFF646464, 200, 0xFFC3C3C3},  // 100 + 155 * 157 / 255 = 195.4 -> 195
      {0x01FF0000, 0xFF00FF00, 255, 0xFF01FE00},  // a = 1: 255/255 = 1, 255 * 254 / 255 = 254
      {0x80000000, 0xFFFFFFFF, 255, 0xFF7F7F7F},  // 255 * 127 / 255 = 127
      // Transparent destination: the source colour with the coverage as alpha.
      {0x80C86432, 0x00FFFFFF, 255, 0x80C86432},
      {0xFFC86432, 0x00FFFFFF, 100, 0x64C86432},
      // Half-transparent destination: wd = round(128 * 127 / 255) = 64, outA = 192,
      // R = 255 * 128 / 192 = 170, B = 255 * 64 / 192 = 85.
      {0x80FF0000, 0x800000FF, 255, 0xC0AA0055},
      // wd = round(200 * 155 / 255) = 122, outA = 222, R = (10 * 100 + 250 * 122) / 222 = 141.9 -> 142.
      {0x640A0A0A, 0xC8FAFAFA, 255, 0xDE8E8E8E},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BlendPixel(c.S, c.D, c.M), c.Want) << std::hex << c.S << " over " << c.D << " m " << std::dec
                                                 << int(c.M);
}

TEST(Bitmap32, OpaqueModeCopiesAlphaAndIgnoresMasterAlpha) {
  TBitmap32 src = Filled(2, 2, 0x40112233);
  src.DrawMode = TDrawMode::dmOpaque;
  src.MasterAlpha = 0;
  TBitmap32 dst = Filled(3, 3, kSentinel);
  dst.Draw(1, 1, src);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.Pixel(x, y), (x >= 1 && y >= 1) ? 0x40112233u : kSentinel);

  src.DrawMode = TDrawMode::dmBlend;  // blend with master alpha 0 draws nothing
  TBitmap32 dst2 = Filled(3, 3, kSentinel);
  dst2.Draw(0, 0, src);
  EXPECT_EQ(dst2.Pixel(0, 0), kSentinel);
}

// Draws a numbered 3 x 3 picture at every kind of position around a 5 x 5 target and checks every
// target pixel against where the picture should land, in both modes.
TEST(Bitmap32, DrawClipsAtEveryEdge) {
  const int positions[][2] = {{0, 0},   {-1, -1}, {-2, 1},  {1, -2},       {3, 3},  {4, 0},
                              {0, 4},   {-2, 4},  {4, -2},  {-3, 0},       {5, 0},  {0, -3},
                              {0, 5},   {2, 2},   {-1, 3},  {INT_MIN, 0},  {0, INT_MIN},
                              {INT_MAX, 0},       {0, INT_MAX - 1}};
  TSimdGuard guard;
  for (bool simd : {true, false}) {
    SetBitmapSimd(simd);
    for (TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend}) {
      TBitmap32 src = Numbered(3, 3, mode == TDrawMode::dmBlend ? 100 : 255);
      src.DrawMode = mode;
      for (const auto& p : positions) {
        TBitmap32 dst = Filled(5, 5, kSentinel);
        dst.Draw(p[0], p[1], src);
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 5; ++x) {
            const long long sx = (long long)x - p[0], sy = (long long)y - p[1];
            TColor32 want = kSentinel;
            if (sx >= 0 && sx < 3 && sy >= 0 && sy < 3) {
              const TColor32 s = src.Pixel(int(sx), int(sy));
              want = mode == TDrawMode::dmBlend ? BlendPixel(s, kSentinel, 255) : s;
            }
            ASSERT_EQ(dst.Pixel(x, y), want) << "at " << p[0] << "," << p[1] << " pixel " << x << "," << y
                                             << " simd " << simd;
          }
      }
    }
  }
}

TEST(Bitmap32, DrawStretchesNearestNeighbour) {
  struct TCase {
    int SrcW, SrcH;
    TRect Dst;
    // Which source column / row each of the first target columns / rows shows; -1 = untouched.
    std::vector<int> Cols, Rows;
  };
  const TCase cases[] = {
      {2, 2, Rect(0, 0, 4, 4), {0, 0, 1, 1, -1}, {0, 0, 1, 1, -1}},             // 2x
      {4, 4, Rect(0, 0, 2, 2), {0, 2, -1}, {0, 2, -1}},                         // shrink by 2
      {3, 1, Rect(0, 0, 5, 1), {0, 0, 1, 1, 2, -1}, {0, -1}},                   // 3 -> 5
      {2, 2, Rect(-2, -2, 6, 6), {0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},             // 4x, clipped top-left
      {2, 1, Rect(3, 0, 7, 2), {-1, -1, -1, 0, 0}, {0, 0, -1}},                 // clipped right
      {1, 1, Rect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  TSimdGuard guard;
  for (bool simd : {true, false}) {
    SetBitmapSimd(simd);
    for (TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend}) {
      for (const TCase& c : cases) {
        TBitmap32 src = Numbered(c.SrcW, c.SrcH, mode == TDrawMode::dmBlend ? 77 : 255);
        src.DrawMode = mode;
        src.MasterAlpha = 230;
        TBitmap32 dst = Filled(5, 5, kSentinel);
        dst.Draw(c.Dst, src.BoundsRect(), src);
        for (size_t y = 0; y < 5; ++y)
          for (size_t x = 0; x < 5; ++x) {
            const int sx = x < c.Cols.size() ? c.Cols[x] : -1;
            const int sy = y < c.Rows.size() ? c.Rows[y] : -1;
            TColor32 want = kSentinel;
            if (sx >= 0 && sy >= 0) {
              const TColor32 s = src.Pixel(sx, sy);
              want = mode == TDrawMode::dmBlend ? BlendPixel(s, kSentinel, 230) : s;
            }
            ASSERT_EQ(dst.Pixel(int(x), int(y)), want) << "case " << (&c - cases) << " pixel " << x << "," << y;
          }
      }
    }
  }
}

TEST(Bitmap32, DrawClipsTheSourceRect) {
  TBitmap32 src = Numbered(4, 3);
  struct TCase {
    TRect Dst, Src;
    std::vector<int> Cols, Rows;  // source column / row per target column / row, -1 = untouched
  };
  const TCase cases[] = {
      // A part of a sprite sheet.
      {Rect(0, 0, 2, 1), Rect(1, 1, 3, 2), {1, 2, -1, -1, -1, -1}, {1, -1, -1}},
      // A source rect reaching out of the source on every side: only real pixels are drawn.
      {Rect(0, 0, 6, 5), Rect(-1, -1, 5, 4), {-1, 0, 1, 2, 3, -1}, {-1, 0, 1, 2, -1}},
      // Stretched 2x from a rect starting left of the source.
      {Rect(0, 0, 6, 2), Rect(-1, 0, 2, 1), {-1, -1, 0, 0, 1, 1}, {0, 0, -1}},
      // Entirely outside the source.
      {Rect(0, 0, 2, 2), Rect(4, 0, 6, 2), {-1, -1, -1, -1, -1, -1}, {-1, -1, -1}},
      {Rect(0, 0, 4, 2), Rect(-2, 0, 0, 1), {-1, -1, -1, -1, -1, -1}, {-1, -1, -1}},
  };
  TSimdGuard guard;
  for (bool simd : {true, false}) {
    SetBitmapSimd(simd);
    for (const TCase& c : cases) {
      TBitmap32 dst = Filled(6, 3, kSentinel);
      dst.Draw(c.Dst, c.Src, src);
      for (size_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < 6; ++x) {
          const int sx = c.Cols[x], sy = c.Rows[y];
          const TColor32 want = (sx >= 0 && sy >= 0) ? src.Pixel(sx, sy) : kSentinel;
          ASSERT_EQ(dst.Pixel(int(x), int(y)), want) << "case " << (&c - cases) << " pixel " << x << "," << y;
        }
    }
  }
}

TEST(Bitmap32, DrawOntoItselfReadsTheOldPixels) {
  TBitmap32 b = Numbered(4, 1);
  const TBitmap32 before = b;
  b.Draw(1, 0, b);
  EXPECT_EQ(b.Pixel(0, 0), before.Pixel(0, 0));
  for (int x = 1; x < 4; ++x) EXPECT_EQ(b.Pixel(x, 0), before.Pixel(x - 1, 0));
}

// The SIMD loops must give exactly the scalar pixels: random pictures with many fully transparent
// and fully opaque pixels, destinations mixing opaque and translucent pixels, every master alpha
// kind, unstretched and stretched, at odd offsets so that rows start and end mid-group.
TEST(Bitmap32, SimdAndPlainDrawAgreeOnRandomPictures) {
  if (!BitmapSimdAvailable()) GTEST_SKIP() << "no SIMD form on this processor";
  TSimdGuard guard;
  std::mt19937 rng(7);
  auto randomPixel = [&](bool mostlyOpaque) {
    const uint32_t kind = rng() % 4;
    uint32_t a = rng() & 0xFF;
    if (kind == 0) a = 0;
    if (kind == 1 || (mostlyOpaque && kind != 0)) a = 255;
    return (a << 24) | (rng() & 0xFFFFFF);
  };
  for (int round = 0; round < 40; ++round) {
    TBitmap32 src(1 + int(rng() % 40), 1 + int(rng() % 20));
    for (int y = 0; y < src.Height(); ++y)
      for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, randomPixel(false));
    TBitmap32 base(37, 23);
    const bool opaqueBase = round % 2 == 0;
    for (int y = 0; y < base.Height(); ++y)
      for (int x = 0; x < base.Width(); ++x) base.SetPixel(x, y, randomPixel(opaqueBase));
    src.DrawMode = TDrawMode::dmBlend;
    const uint8_t masters[] = {1, 127, 200, 254, 255};
    src.MasterAlpha = masters[round % 5];
    const int x = int(rng() % 50) - 15, y = int(rng() % 30) - 8;
    const bool stretch = round % 3 == 0;
    const TRect dstRect = stretch ? Rect(x, y, x + 1 + int(rng() % 60), y + 1 + int(rng() % 30))
                                  : Rect(x, y, x + src.Width(), y + src.Height());
    TBitmap32 fast = base, plain = base;
    SetBitmapSimd(true);
    fast.Draw(dstRect, src.BoundsRect(), src);
    SetBitmapSimd(false);
    plain.Draw(dstRect, src.BoundsRect(), src);
    for (int py = 0; py < base.Height(); ++py)
      for (int px = 0; px < base.Width(); ++px)
        ASSERT_EQ(fast.Pixel(px, py), plain.Pixel(px, py)) << "round " << round << " pixel " << px << "," << py;
    if (!stretch) {
      for (int py = 0; py < base.Height(); ++py)
        for (int px = 0; px < base.Width(); ++px) {
          const TColor32 want = src.BoundsRect().Contains(px - x, py - y)
                                    ? BlendPixel(src.Pixel(px - x, py - y), base.Pixel(px, py), src.MasterAlpha)
                                    : base.Pixel(px, py);
          ASSERT_EQ(plain.Pixel(px, py), want) << "round " << round << " pixel " << px << "," << py;
        }
    }
  }
}

// Every source alpha and colour value over an opaque destination through the SIMD loop against the
// one-pixel formula.
TEST(Bitmap32, SimdBlendMatchesBlendPixelForEveryAlphaAndColour) {
  TBitmap32 src(256, 256);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) src.SetPixel(c, a, Color32(uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5A), uint8_t(a)));
  src.DrawMode = TDrawMode::dmBlend;
  for (int m : {1, 100, 200, 255}) {
    src.MasterAlpha = uint8_t(m);
    TBitmap32 dst(256, 256);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) dst.SetPixel(x, y, Color32(uint8_t(y), uint8_t(x * 7), uint8_t(x + y), 255));
    const TBitmap32 before = dst;
    dst.Draw(0, 0, src);
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        ASSERT_EQ(dst.Pixel(x, y), BlendPixel(src.Pixel(x, y), before.Pixel(x, y), uint8_t(m)))
            << "m " << m << " pixel " << x << "," << y;
  }
}

TEST(Bitmap32, FillAndFrameRectClip) {
  struct TCase {
    TRect R;
    const char* Fill;   // 4 x 3 target, '#' = filled
    const char* Frame;
  };
  const TCase cases[] = {
      {Rect(1, 0, 3, 3), ".##..##..##.", ".##..##..##."},
      {Rect(0, 0, 4, 3), "############", "#####..#####"},
      {Rect(-1, -1, 5, 4), "############", "............"},  // the outline lies outside
      {Rect(-1, -1, 2, 2), "##..##......", ".#..##......"},  // only right and bottom edges inside
      {Rect(2, 1, 9, 9), "......##..##", "......##..#."},
      {Rect(1, 1, 2, 2), ".....#......", ".....#......"},
      {Rect(3, 0, 1, 3), "............", "............"},  // empty
      {Rect(5, 0, 8, 3), "............", "............"},
  };
  for (const TCase& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      TBitmap32 b = Filled(4, 3, kSentinel);
      const char* want = kind == 1 ? c.Frame : c.Fill;
      if (kind == 0) b.FillRect(c.R, 0x80FF0000);
      if (kind == 1) b.FrameRect(c.R, 0x80FF0000);
      if (kind == 2) b.FillRectBlend(c.R, 0x80FF0000);
      const TColor32 on = kind == 2 ? BlendPixel(0x80FF0000, kSentinel, 255) : 0x80FF0000;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          EXPECT_EQ(b.Pixel(x, y), want[y * 4 + x] == '#' ? on : kSentinel)
              << "case " << (&c - cases) << " kind " << kind << " pixel " << x << "," << y;
    }
  }
}

TEST(Bitmap32, EllipseHasAOnePixelOutlineAroundItsFill) {
  struct TCase {
    TRect R;
    const char* Want;  // 6 x 5 target: o outline, f fill, . untouched
  };
  const TCase cases[] = {
      // The circle of diameter 5: the fill is the 3 x 3 square in the middle.
      {Rect(0, 0, 5, 5), ".ooo.."
                         "offfo."
                         "offfo."
                         "offfo."
                         ".ooo.."},
      // Two rows: every pixel touches the outside above or below.
      {Rect(0, 1, 6, 3), "......"
                         "oooooo"
                         "oooooo"
                         "......"
                         "......"},
      // Half outside to the top-left: the ring stays where the whole ellipse has it.
      {Rect(-2, -2, 3, 3), "ffo..."
                           "ffo..."
                           "oo...."
                           "......"
                           "......"},
      {Rect(1, 0, 6, 5), "..ooo."
                         ".offfo"
                         ".offfo"
                         ".offfo"
                         "..ooo."},
      {Rect(2, 2, 2, 4), "......"
                         "......"
                         "......"
                         "......"
                         "......"},
  };
  for (const TCase& c : cases) {
    TBitmap32 b = Filled(6, 5, kSentinel);
    b.Ellipse(c.R, 0xFF999999, 0x80333333);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const char want = c.Want[y * 6 + x];
        const TColor32 expected = want == 'o' ? 0xFF999999 : want == 'f' ? 0x80333333 : kSentinel;
        EXPECT_EQ(b.Pixel(x, y), expected) << "case " << (&c - cases) << " pixel " << x << "," << y;
      }
  }
  // A larger one covers exactly the pixels of FillEllipse, and its ring is closed: every row and
  // column of it begins and ends with the outline.
  TBitmap32 ring(128, 64), filled(128, 64);
  ring.Ellipse(Rect(0, 0, 128, 64), 0xFF999999, 0xFF333333);
  filled.FillEllipse(Rect(0, 0, 128, 64), 0xFF333333);
  for (int y = 0; y < 64; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 128; ++x) {
      ASSERT_EQ(ring.Pixel(x, y) != 0, filled.Pixel(x, y) != 0) << x << "," << y;
      if (ring.Pixel(x, y) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    ASSERT_GE(first, 0) << y;
    EXPECT_EQ(ring.Pixel(first, y), 0xFF999999u) << y;
    EXPECT_EQ(ring.Pixel(last, y), 0xFF999999u) << y;
  }
  EXPECT_EQ(ring.Pixel(64, 32), 0xFF333333u);
  EXPECT_EQ(ring.Pixel(64, 0), 0xFF999999u);
  EXPECT_EQ(ring.Pixel(0, 32), 0xFF999999u);
}

TEST(Bitmap32, FillEllipseCoversPixelCentresInside) {
  struct TCase {
    TRect R;
    const char* Want;  // 6 x 5 target
  };
  const TCase cases[] = {
      // A circle of diameter 5: only the four corners are outside.
      {Rect(0, 0, 5, 5), ".###.."
                         "#####."
                         "#####."
                         "#####."
                         ".###.."},
      {Rect(0, 1, 6, 3), "......"
                         "######"
                         "######"
                         "......"
                         "......"},
      // The same circle half outside to the top-left.
      {Rect(-2, -2, 3, 3), "###..."
                           "###..."
                           "##...."
                           "......"
                           "......"},
      {Rect(2, 2, 2, 4), "......"
                         "......"
                         "......"
                         "......"
                         "......"},
  };
  for (const TCase& c : cases) {
    TBitmap32 b = Filled(6, 5, kSentinel);
    b.FillEllipse(c.R, 0x80FFFFFF);
    const TColor32 on = BlendPixel(0x80FFFFFF, kSentinel, 255);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = c.Want[y * 6 + x] == '#';
        EXPECT_EQ(b.Pixel(x, y), inside ? on : kSentinel) << "case " << (&c - cases) << " pixel " << x << "," << y;
      }
  }
}

namespace {
// The ellipse tests pixel by pixel, as the drawing's rule reads: inside when the pixel's centre
// lies in the ellipse inscribed in r; outline when inside with a 4-neighbour outside.
bool InsideLiterally(const TRect& r, int x, int y) {
  const long double w = (long double)r.Right - r.Left, h = (long double)r.Bottom - r.Top;
  const long double px = 2.0L * x + 1 - ((long double)r.Left + r.Right);
  const long double py = 2.0L * y + 1 - ((long double)r.Top + r.Bottom);
  return px * px * (h * h) + py * py * (w * w) <= (w * w) * (h * h);
}
}  // namespace

// The drawing finds each row's run of inside pixels by halving; it must paint exactly the pixels the
// literal test names, for ellipses of every shape, partly or wholly off the bitmap.
TEST(Bitmap32, EllipsesPaintExactlyThePixelsOfThePixelByPixelRule) {
  std::mt19937 random(99);
  auto coordinate = [&](int span) { return static_cast<int>(random() % (2 * span + 1)) - span / 2; };
  for (int round = 0; round < 400; ++round) {
    const int w = 1 + static_cast<int>(random() % 40), h = 1 + static_cast<int>(random() % 30);
    int left = coordinate(w), top = coordinate(h);
    int right = left + static_cast<int>(random() % (round % 10 == 0 ? 400 : 50));
    int bottom = top + static_cast<int>(random() % (round % 10 == 0 ? 300 : 40));
    if (round % 50 == 1) left = INT_MIN / 4, right = INT_MAX / 4;  // huge: the arithmetic's far end
    const TRect r = Rect(left, top, right, bottom);
    SCOPED_TRACE("round " + std::to_string(round));
    TBitmap32 drawn = Filled(w, h, kSentinel), filled = Filled(w, h, 0xFF000000);
    drawn.Ellipse(r, 0xFF999999, 0xFF333333);
    filled.FillEllipse(r, 0xFFFFFFFF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = !r.IsEmpty() && InsideLiterally(r, x, y);
        const bool edge = inside && (!InsideLiterally(r, x - 1, y) || !InsideLiterally(r, x + 1, y) ||
                                     !InsideLiterally(r, x, y - 1) || !InsideLiterally(r, x, y + 1));
        const TColor32 want = !inside ? kSentinel : edge ? 0xFF999999 : 0xFF333333;
        ASSERT_EQ(drawn.Pixel(x, y), want) << x << "," << y;
        ASSERT_EQ(filled.Pixel(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
      }
  }
}
