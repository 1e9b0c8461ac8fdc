#pragma once
// TBitmap32: a 32-bit picture of ARGB words (alpha in the top byte, colour not premultiplied), the
// drawing surface of every layer, cache entry and back buffer.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <vector>

using TColor32 = uint32_t;

constexpr TColor32 Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (TColor32(a) << 24) | (TColor32(r) << 16) | (TColor32(g) << 8) | TColor32(b);
}
constexpr uint8_t AlphaOf(TColor32 c) { return uint8_t(c >> 24); }
constexpr uint8_t RedOf(TColor32 c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(TColor32 c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(TColor32 c) { return uint8_t(c); }

// A rectangle of pixels: Left and Top inside, Right and Bottom just outside.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
// The common part of a and b; the empty rectangle {0, 0, 0, 0} when they do not overlap.
inline TRect IntersectRect(const TRect& a, const TRect& b) {
  const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom)};
  if (r.IsEmpty()) return TRect{};
  return r;
}

// How a bitmap is drawn onto another: copied (opaque) or blended by its alpha and MasterAlpha.
enum class TDrawMode { dmOpaque, dmBlend };

class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int width, int height) { SetSize(width, height); }

  // Resizes; every pixel becomes 0 (transparent black). Negative sides count as 0.
  void SetSize(int width, int height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }

  // Row y (0 <= y < Height), Width() words long.
  TColor32* ScanLine(int y) {
    assert(y >= 0 && y < FHeight);
    return FBits.data() + size_t(y) * size_t(FWidth);
  }
  const TColor32* ScanLine(int y) const {
    assert(y >= 0 && y < FHeight);
    return FBits.data() + size_t(y) * size_t(FWidth);
  }
  TColor32* Bits() { return FBits.data(); }
  const TColor32* Bits() const { return FBits.data(); }
  // Bounds-checked single pixels: reading outside gives 0, writing outside does nothing.
  TColor32 Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor32 c);

  // Every pixel set to c (no blending).
  void Clear(TColor32 c = 0);
  // The rectangle, clipped to the bitmap, set to c (no blending).
  void FillRect(const TRect& r, TColor32 c);
  // The rectangle, clipped, with c blended over what is there by c's alpha.
  void FillRectBlend(const TRect& r, TColor32 c);
  // A one-pixel outline just inside r, set to c (no blending).
  void FrameRect(const TRect& r, TColor32 c);
  // A filled ellipse inside r, blended by c's alpha: the pixels whose centres lie in the ellipse
  // inscribed in r.
  void FillEllipse(const TRect& r, TColor32 c);
  // A canvas ellipse inside r: the pixels of FillEllipse, those beside a pixel outside it (left,
  // right, above or below) set to outline, a one-pixel ring, and the others set to fill (no
  // blending). Clipped to the bitmap; the ring is where it would be on an unclipped bitmap.
  void Ellipse(const TRect& r, TColor32 outline, TColor32 fill);
  // A one-pixel line from (x0, y0) to (x1, y1), both ends included, set to c (no blending) and
  // clipped to the bitmap; any coordinates are safe, far-away parts cost nothing.
  void Line(int x0, int y0, int x1, int y1, TColor32 c);

  // Draws srcRect of src into dstRect of this bitmap, stretched nearest-neighbour when the sizes
  // differ, clipped to this bitmap (and srcRect to src). src's DrawMode and MasterAlpha apply.
  void Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src);
  // Draws all of src with its top-left corner at (x, y), unstretched.
  void Draw(int x, int y, const TBitmap32& src);

  TDrawMode DrawMode = TDrawMode::dmOpaque;
  uint8_t MasterAlpha = 255;  // 0 to 255, scales the source alpha in blend mode

 private:
  int FWidth = 0, FHeight = 0;
  std::vector<TColor32> FBits;
};

// The blend of one source pixel s over one destination pixel d with master alpha m, the formula of
// every blended drawing (documented with its implementation).
TColor32 BlendPixel(TColor32 s, TColor32 d, uint8_t m);

// Whether the drawing loops may use their SIMD form (default: yes, where the processor has one).
// Both forms give the same pixels; tests switch the SIMD form off to compare them.
void SetBitmapSimd(bool enabled);
bool BitmapSimdAvailable();
