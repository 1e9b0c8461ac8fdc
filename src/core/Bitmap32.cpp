#include "core/Bitmap32.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#define LF_BITMAP_SSE2 1
#endif

// Blending
// --------
// Colours are not premultiplied. A source pixel s drawn with master alpha m (0 to 255) over a
// destination pixel d covers it by
//   a = round(sA * m / 255)                                   (0 to 255)
// and the result is the Porter-Duff OVER of the two, kept not premultiplied:
//   outA = a + round(dA * (255 - a) / 255)
//   outC = round((sC * a + dC * wd) / outA),  wd = round(dA * (255 - a) / 255)   (C = R, G, B)
// so a layered picture keeps the alpha it needs when drawn onto a transparent bitmap. Special cases
// that follow from it and hold exactly:
//   - a = 0 leaves d as it is (also a transparent d with colour bits);
//   - a = 255 replaces d by s;
//   - an opaque d (dA = 255) stays opaque and outC = round((sC * a + dC * (255 - a)) / 255), that is
//     dC + (sC - dC) * a / 255 rounded; this is the back buffer's case and the fast loop's formula.
// "round" is round-half-up of the exact quotient; for x / 255 with 0 <= x <= 65025 it is computed as
// Div255 below (never a tie, as 255 is odd); the division by outA adds outA / 2 and truncates.
// The SSE2 loops compute the opaque-destination formula on four pixels at once and hand every group
// that holds a non-opaque destination pixel to the scalar code, so both give identical pixels.

namespace {

std::atomic<bool> gUseSimd{true};

// round(x / 255) for 0 <= x <= 65025.
inline uint32_t Div255(uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Coverage of a source alpha under a master alpha, both 0 to 255.
inline uint32_t Coverage(uint32_t srcAlpha, uint32_t master) { return Div255(srcAlpha * master); }

// s over an opaque d with coverage a (0 to 255); the result is opaque. Red and blue are computed
// side by side in the two 16-bit halves of one word: each half's sum stays below 65536 (65025 +
// 128 + 254), so no carry crosses between them and each half gets exactly Div255.
inline TColor32 BlendOverOpaque(TColor32 s, TColor32 d, uint32_t a) {
  const uint32_t ia = 255 - a;
  uint32_t rb = (s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  const uint32_t g = Div255(GreenOf(s) * a + GreenOf(d) * ia);
  return 0xFF000000u | rb | (g << 8);
}

// s over any d with coverage a (0 to 255).
inline TColor32 BlendOver(TColor32 s, TColor32 d, uint32_t a) {
  if (a == 0) return d;
  const uint32_t da = AlphaOf(d);
  if (da == 255) return BlendOverOpaque(s, d, a);
  const uint32_t wd = Div255(da * (255 - a));
  const uint32_t outA = a + wd;  // a <= outA <= 255, and a > 0 here
  const uint32_t half = outA / 2;
  const uint32_t r = (RedOf(s) * a + RedOf(d) * wd + half) / outA;
  const uint32_t g = (GreenOf(s) * a + GreenOf(d) * wd + half) / outA;
  const uint32_t b = (BlueOf(s) * a + BlueOf(d) * wd + half) / outA;
  return (outA << 24) | (r << 16) | (g << 8) | b;
}

// Where the source pixels of one destination row come from: a run of a source row (unstretched) or
// a source row through a column map (stretched). Both are tiny and inlined into the row loops.
struct TDirectFetch {
  const TColor32* Row;
  TColor32 operator()(int i) const { return Row[i]; }
};
struct TSolidFetch {
  TColor32 Colour;
  TColor32 operator()(int) const { return Colour; }
};
struct TMappedFetch {
  const TColor32* Row;
  const int* Columns;
  TColor32 operator()(int i) const { return Row[Columns[i]]; }
};

// Blends n fetched source pixels over dst, scalar form.
template <class TFetch>
void BlendRowPlain(TFetch fetch, TColor32* dst, int n, uint32_t master) {
  for (int i = 0; i < n; ++i) {
    const TColor32 s = fetch(i);
    dst[i] = BlendOver(s, dst[i], Coverage(AlphaOf(s), master));
  }
}

#if LF_BITMAP_SSE2
// round(x / 255) in each 16-bit lane, 0 <= x <= 65025: with t = x + 128, (t * 257) >> 16 equals
// Div255's (t + (t >> 8)) >> 8 for every t below 65536.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels in 16-bit lanes (B G R A B G R A) over two opaque ones; kFullMaster skips the master
// alpha product (m = 255 gives a = sA exactly).
template <bool kFullMaster>
inline __m128i BlendOverOpaque2(__m128i s, __m128i d, __m128i master) {
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  if (!kFullMaster) a = Div255x8(_mm_mullo_epi16(a, master));
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four pixels over four opaque ones; the alpha bytes of the result are set to 255.
template <bool kFullMaster>
inline __m128i BlendOverOpaque4(__m128i s, __m128i d, __m128i master) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = BlendOverOpaque2<kFullMaster>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), master);
  const __m128i hi = BlendOverOpaque2<kFullMaster>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), master);
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}

template <bool kFullMaster, class TFetch>
void BlendRowSse2(TFetch fetch, TColor32* dst, int n, uint32_t master) {
  const __m128i masterX = _mm_set1_epi16(short(master));
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i s;
    if constexpr (std::is_same_v<TFetch, TDirectFetch>)
      s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fetch.Row + i));
    else
      s = _mm_setr_epi32(int(fetch(i)), int(fetch(i + 1)), int(fetch(i + 2)), int(fetch(i + 3)));
    // Four fully transparent source pixels leave the destination as it is; four opaque ones under
    // a full master alpha replace it.
    const __m128i sa = _mm_and_si128(s, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, _mm_setzero_si128())) == 0xFFFF) continue;
    __m128i* p = reinterpret_cast<__m128i*>(dst + i);
    if (kFullMaster && _mm_movemask_epi8(_mm_cmpeq_epi32(sa, alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(p, s);
      continue;
    }
    const __m128i d = _mm_loadu_si128(p);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaMask), alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(p, BlendOverOpaque4<kFullMaster>(s, d, masterX));
    } else {
      alignas(16) TColor32 sp[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(sp), s);
      for (int k = 0; k < 4; ++k) dst[i + k] = BlendOver(sp[k], dst[i + k], Coverage(AlphaOf(sp[k]), master));
    }
  }
  for (; i < n; ++i) {
    const TColor32 s = fetch(i);
    dst[i] = BlendOver(s, dst[i], Coverage(AlphaOf(s), master));
  }
}
#endif

template <class TFetch>
void BlendRow(TFetch fetch, TColor32* dst, int n, uint32_t master, bool simd) {
#if LF_BITMAP_SSE2
  if (simd) {
    if (master == 255)
      BlendRowSse2<true>(fetch, dst, n, master);
    else
      BlendRowSse2<false>(fetch, dst, n, master);
    return;
  }
#else
  (void)simd;
#endif
  BlendRowPlain(fetch, dst, n, master);
}

// Scratch maps of the stretched draw, kept per thread so that a draw allocates nothing.
thread_local std::vector<int> tColumnMap;
thread_local std::vector<int> tRowMap;

// Fills map with the source index of each destination index in [clip0, clip1) of a destination span
// starting at dstStart with dstLen pixels showing srcLen source pixels from srcStart (nearest
// neighbour: src = srcStart + (dst - dstStart) * srcLen div dstLen, the mapping hit tests use), and
// trims the ends that fall outside [0, srcSize). Returns the first destination index kept.
int64_t BuildMap(std::vector<int>& map, int64_t clip0, int64_t clip1, int64_t dstStart, int64_t dstLen,
                 int64_t srcStart, int64_t srcLen, int64_t srcSize) {
  map.clear();
  int64_t first = clip0;
  for (int64_t d = clip0; d < clip1; ++d) {
    // 0 <= d - dstStart < 2^32 and 0 < srcLen < 2^32: the product fits 64 unsigned bits.
    const int64_t s = srcStart + int64_t(uint64_t(d - dstStart) * uint64_t(srcLen) / uint64_t(dstLen));
    if (s < 0) {
      first = d + 1;  // the map is non-decreasing: only a leading run can be below 0
      continue;
    }
    if (s >= srcSize) break;
    map.push_back(int(s));
  }
  return first;
}

}  // namespace

void SetBitmapSimd(bool enabled) { gUseSimd.store(enabled, std::memory_order_relaxed); }

bool BitmapSimdAvailable() {
#if LF_BITMAP_SSE2
  return true;
#else
  return false;
#endif
}

TColor32 BlendPixel(TColor32 s, TColor32 d, uint8_t m) { return BlendOver(s, d, Coverage(AlphaOf(s), m)); }

void TBitmap32::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == 0 || height == 0) width = height = 0;
  FWidth = width;
  FHeight = height;
  FBits.assign(size_t(width) * size_t(height), 0);
}

TColor32 TBitmap32::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  return FBits[size_t(y) * size_t(FWidth) + size_t(x)];
}

void TBitmap32::SetPixel(int x, int y, TColor32 c) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  FBits[size_t(y) * size_t(FWidth) + size_t(x)] = c;
}

void TBitmap32::Clear(TColor32 c) {
  // Clearing to transparent (all bytes 0) is the common case: panels are cleared every frame.
  if (c == 0) {
    if (!FBits.empty()) std::memset(FBits.data(), 0, FBits.size() * sizeof(TColor32));
    return;
  }
  std::fill(FBits.begin(), FBits.end(), c);
}

void TBitmap32::FillRect(const TRect& r, TColor32 c) {
  const TRect clip = IntersectRect(r, BoundsRect());
  if (clip.IsEmpty()) return;
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    TColor32* row = ScanLine(y);
    std::fill(row + clip.Left, row + clip.Right, c);
  }
}

void TBitmap32::FillRectBlend(const TRect& r, TColor32 c) {
  const uint32_t a = AlphaOf(c);
  if (a == 0) return;
  if (a == 255) {
    FillRect(r, c);
    return;
  }
  const TRect clip = IntersectRect(r, BoundsRect());
  if (clip.IsEmpty()) return;
  // The blend of a drawing of c at master alpha 255 (whose coverage is c's alpha), by the same rows.
  const bool simd = gUseSimd.load(std::memory_order_relaxed);
  for (int y = clip.Top; y < clip.Bottom; ++y)
    BlendRow(TSolidFetch{c}, ScanLine(y) + clip.Left, clip.Width(), 255, simd);
}

void TBitmap32::FrameRect(const TRect& r, TColor32 c) {
  if (r.IsEmpty()) return;
  FillRect(TRect{r.Left, r.Top, r.Right, r.Top + 1}, c);
  FillRect(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  FillRect(TRect{r.Left, r.Top, r.Left + 1, r.Bottom}, c);
  FillRect(TRect{r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

namespace {
// The ellipse inscribed in a rectangle r, tested at pixel centres: a pixel is inside when its centre
// lies in the ellipse. In doubled coordinates (so that centres are whole numbers):
// (px / w)^2 + (py / h)^2 <= 1 with px = 2x + 1 - (L + R), py likewise, w = R - L, h = B - T.
// long double keeps the products exact for every real size. Pixels outside r are never inside.
struct TInscribedEllipse {
  long double WW, HH, Limit, CX, CY;
  explicit TInscribedEllipse(const TRect& r) {
    const long double w = (long double)r.Right - r.Left, h = (long double)r.Bottom - r.Top;
    WW = w * w;
    HH = h * h;
    Limit = WW * HH;
    CX = (long double)r.Left + r.Right;
    CY = (long double)r.Top + r.Bottom;
  }
  // The row's share of the test; above Limit the whole row lies outside.
  long double RowTerm(int y) const {
    const long double py = 2.0L * y + 1 - CY;
    return py * py * WW;
  }
  bool Inside(int x, long double rowTerm) const {
    const long double px = 2.0L * x + 1 - CX;
    return px * px * HH + rowTerm <= Limit;
  }
  bool Inside(int x, int y) const { return Inside(x, RowTerm(y)); }

  // The pixels [l, r) of row y inside the ellipse (the inside of a row is one run, as the test
  // only grows with the distance from the centre); l == r when none is. The run lies within
  // [Left, Right) of the rectangle: Inside asks px^2 <= w^2 at most.
  void RowRun(const TRect& rect, int y, int& l, int& r) const {
    const long double rowTerm = RowTerm(y);
    const int mid = static_cast<int>((static_cast<int64_t>(rect.Left) + rect.Right - 1) / 2);
    l = r = mid;
    if (rowTerm > Limit || !Inside(mid, rowTerm)) return;
    // The last inside pixel from mid on, and the first one up to mid, found by halving.
    int lo = mid, hi = rect.Right - 1;  // Inside(lo); the answer lies in [lo, hi]
    while (lo < hi) {
      const int m = lo + (hi - lo + 1) / 2;
      if (Inside(m, rowTerm)) lo = m; else hi = m - 1;
    }
    r = lo + 1;
    lo = rect.Left, hi = mid;  // Inside(hi)
    while (lo < hi) {
      const int m = lo + (hi - lo) / 2;
      if (Inside(m, rowTerm)) hi = m; else lo = m + 1;
    }
    l = hi;
  }
};
}  // namespace

void TBitmap32::FillEllipse(const TRect& r, TColor32 c) {
  const uint32_t a = AlphaOf(c);
  if (a == 0 || r.IsEmpty()) return;
  const TRect clip = IntersectRect(r, BoundsRect());
  if (clip.IsEmpty()) return;
  const TInscribedEllipse ellipse(r);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    int l, e;
    ellipse.RowRun(r, y, l, e);
    TColor32* row = ScanLine(y);
    for (int x = std::max(l, clip.Left), end = std::min(e, clip.Right); x < end; ++x) row[x] = BlendOver(c, row[x], a);
  }
}

void TBitmap32::Ellipse(const TRect& r, TColor32 outline, TColor32 fill) {
  if (r.IsEmpty()) return;
  const TRect clip = IntersectRect(r, BoundsRect());
  if (clip.IsEmpty()) return;
  const TInscribedEllipse ellipse(r);
  // The outline: inside pixels beside a pixel outside (left, right, above or below), also where
  // that neighbour lies beyond the bitmap. Row by row that is the run's two ends and whatever of
  // the run lies beyond the runs of the rows above and below; the rest is filled.
  int upL, upR, l, e, downL, downR;
  ellipse.RowRun(r, clip.Top - 1, upL, upR);
  ellipse.RowRun(r, clip.Top, l, e);
  for (int y = clip.Top; y < clip.Bottom; ++y) {
    ellipse.RowRun(r, y + 1, downL, downR);
    if (l < e) {
      int fillL = std::max({l + 1, upL, downL}), fillR = std::min({e - 1, upR, downR});
      if (upL == upR || downL == downR || fillL > fillR) fillL = fillR = e;  // a row with no fill
      TColor32* row = ScanLine(y);
      const int left = std::max(l, clip.Left), right = std::min(e, clip.Right);
      for (int x = left; x < right; ++x) row[x] = x >= fillL && x < fillR ? fill : outline;
    }
    upL = l, upR = e, l = downL, e = downR;
  }
}

namespace {
// Floor of a / b for b > 0; 128-bit so that the products of a line's far-away steps cannot overflow.
using TWide = __int128;
int64_t FloorDiv(TWide a, TWide b) { return int64_t(a >= 0 ? a / b : -((-a + b - 1) / b)); }
}  // namespace

void TBitmap32::Line(int x0, int y0, int x1, int y1, TColor32 c) {
  if (Empty()) return;
  // Walk the major axis one pixel at a time; the minor coordinate is the exact line rounded to the
  // nearest pixel (halves rounding up). Only the steps whose major coordinate lies inside the bitmap
  // are walked.
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const int64_t major0 = xMajor ? x0 : y0, minor0 = xMajor ? y0 : x0;
  const int64_t dMajor = xMajor ? dx : dy, dMinor = xMajor ? dy : dx;
  const int64_t n = dMajor < 0 ? -dMajor : dMajor;  // steps; 0 for a single point
  const int64_t dir = dMajor < 0 ? -1 : 1;
  const int64_t extent = xMajor ? FWidth : FHeight;
  // Steps t in 0..n with 0 <= major0 + dir * t < extent.
  int64_t t0 = 0, t1 = n;
  if (dir > 0) {
    t0 = std::max<int64_t>(t0, -major0);
    t1 = std::min<int64_t>(t1, extent - 1 - major0);
  } else {
    t0 = std::max<int64_t>(t0, major0 - (extent - 1));
    t1 = std::min<int64_t>(t1, major0);
  }
  for (int64_t t = t0; t <= t1; ++t) {
    const int64_t major = major0 + dir * t;
    const int64_t minor = n == 0 ? minor0 : minor0 + FloorDiv(TWide(2) * t * dMinor + n, TWide(2) * n);
    if (xMajor)
      SetPixel(int(major), int(std::clamp<int64_t>(minor, -1, FHeight)), c);
    else
      SetPixel(int(std::clamp<int64_t>(minor, -1, FWidth)), int(major), c);
  }
}

void TBitmap32::Draw(int x, int y, const TBitmap32& src) {
  // Clamp instead of overflowing: a picture placed that far away is outside the bitmap anyway.
  const int64_t right = std::min<int64_t>(int64_t(x) + src.Width(), INT32_MAX);
  const int64_t bottom = std::min<int64_t>(int64_t(y) + src.Height(), INT32_MAX);
  const TRect dst{x, y, int(right), int(bottom)};
  const TRect srcRect{0, 0, dst.Width(), dst.Height()};
  Draw(dst, srcRect, src);
}

void TBitmap32::Draw(const TRect& dstRect, const TRect& srcRect, const TBitmap32& src) {
  if (&src == this) {
    // Drawing a bitmap onto itself reads a copy, so overlapping rows never see their own output.
    TBitmap32 copy(src);
    Draw(dstRect, srcRect, copy);
    return;
  }
  if (Empty() || src.Empty() || dstRect.IsEmpty() || srcRect.IsEmpty()) return;
  const bool blend = src.DrawMode == TDrawMode::dmBlend;
  const uint32_t master = src.MasterAlpha;
  if (blend && master == 0) return;
  const bool simd = gUseSimd.load(std::memory_order_relaxed);

  const int64_t dw = int64_t(dstRect.Right) - dstRect.Left, dh = int64_t(dstRect.Bottom) - dstRect.Top;
  const int64_t sw = int64_t(srcRect.Right) - srcRect.Left, sh = int64_t(srcRect.Bottom) - srcRect.Top;

  if (dw == sw && dh == sh) {
    // Unstretched: a fixed offset from destination to source; clip to both bitmaps.
    const int64_t offX = int64_t(srcRect.Left) - dstRect.Left, offY = int64_t(srcRect.Top) - dstRect.Top;
    const int64_t x0 = std::max<int64_t>({dstRect.Left, 0, -offX});
    const int64_t x1 = std::min<int64_t>({dstRect.Right, FWidth, src.Width() - offX});
    const int64_t y0 = std::max<int64_t>({dstRect.Top, 0, -offY});
    const int64_t y1 = std::min<int64_t>({dstRect.Bottom, FHeight, src.Height() - offY});
    if (x0 >= x1 || y0 >= y1) return;
    const int n = int(x1 - x0);
    for (int64_t y = y0; y < y1; ++y) {
      const TColor32* s = src.ScanLine(int(y + offY)) + (x0 + offX);
      TColor32* d = ScanLine(int(y)) + x0;
      if (blend)
        BlendRow(TDirectFetch{s}, d, n, master, simd);
      else
        std::memcpy(d, s, size_t(n) * sizeof(TColor32));
    }
    return;
  }

  // Stretched: nearest-neighbour maps of columns and rows, clipped to this bitmap, then trimmed to
  // the destination pixels whose source pixel lies inside src.
  std::vector<int>& cols = tColumnMap;
  std::vector<int>& rows = tRowMap;
  const int64_t x0 = BuildMap(cols, std::max<int64_t>(dstRect.Left, 0), std::min<int64_t>(dstRect.Right, FWidth),
                              dstRect.Left, dw, srcRect.Left, sw, src.Width());
  if (cols.empty()) return;
  const int64_t y0 = BuildMap(rows, std::max<int64_t>(dstRect.Top, 0), std::min<int64_t>(dstRect.Bottom, FHeight),
                              dstRect.Top, dh, srcRect.Top, sh, src.Height());
  if (rows.empty()) return;
  const int n = int(cols.size());
  for (size_t j = 0; j < rows.size(); ++j) {
    const TColor32* s = src.ScanLine(rows[j]);
    TColor32* d = ScanLine(int(y0 + int64_t(j))) + x0;
    if (blend) {
      BlendRow(TMappedFetch{s, cols.data()}, d, n, master, simd);
    } else if (j > 0 && rows[j] == rows[j - 1]) {
      std::memcpy(d, d - FWidth, size_t(n) * sizeof(TColor32));  // same source row as the row above
    } else {
      for (int i = 0; i < n; ++i) d[i] = s[cols[i]];
    }
  }
}
