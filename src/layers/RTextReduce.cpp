#include "layers/RTextReduce.h"

#include <algorithm>
#include <atomic>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LF_REDUCE_SSE2 1
#endif

TPixelBuffer DescribeBitmap(TBitmap32& bitmap) {
  TPixelBuffer b;
  b.Width = bitmap.Width();
  b.Height = bitmap.Height();
  if (bitmap.Height() >= 2) {
    b.Bits = reinterpret_cast<uint8_t*>(bitmap.ScanLine(0));
    b.Stride = int32_t(reinterpret_cast<uint8_t*>(bitmap.ScanLine(1)) - b.Bits);
  }
  return b;
}

namespace {

std::atomic<bool> gUseSimd{true};

// The output pixels that lie inside dest and whose 3 x 3 block lies inside src: columns [I0, I1)
// and rows [J0, J1) of the (width div 3) x (height div 3) result.
struct TReduceArea {
  int64_t I0 = 0, I1 = 0, J0 = 0, J1 = 0;
  int BytesPerPixel = 0;
  bool Empty() const { return I0 >= I1 || J0 >= J1; }
};

// Smallest i >= 0 with 3 i + start >= 0.
int64_t FirstInside(int64_t start) { return start >= 0 ? 0 : (-start + 2) / 3; }

TReduceArea ReduceArea(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
                       int srcY, int width, int height) {
  TReduceArea a;
  if (dest.BitsPerPixel != src.BitsPerPixel || src.BitsPerPixel < 24 || src.BitsPerPixel % 8 != 0)
    return a;
  if (!dest.Bits || !src.Bits || width < 3 || height < 3) return a;
  a.BytesPerPixel = int(src.BitsPerPixel / 8);
  const int64_t cols = width / 3, rows = height / 3;
  // Column i writes dest x = destX + i and reads src x = srcX + 3 i .. srcX + 3 i + 2.
  a.I0 = std::max<int64_t>({0, -int64_t(destX), FirstInside(srcX)});
  a.I1 = std::min<int64_t>({cols, int64_t(dest.Width) - destX,
                            src.Width - int64_t(srcX) >= 3 ? (src.Width - int64_t(srcX) - 3) / 3 + 1 : 0});
  a.J0 = std::max<int64_t>({0, -int64_t(destY), FirstInside(srcY)});
  a.J1 = std::min<int64_t>({rows, int64_t(dest.Height) - destY,
                            src.Height - int64_t(srcY) >= 3 ? (src.Height - int64_t(srcY) - 3) / 3 + 1 : 0});
  return a;
}

// Row addresses of output row j: the three source rows of its blocks, first block, and the output.
struct TReduceRow {
  const uint8_t* R0;
  const uint8_t* R1;
  const uint8_t* R2;
  uint8_t* Out;
};

TReduceRow RowAt(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX, int srcY,
                 int64_t i0, int64_t j, int bpp) {
  const int64_t sy = srcY + 3 * j, sx = srcX + 3 * i0;
  const uint8_t* base = src.Bits + sy * src.Stride + sx * bpp;
  return TReduceRow{base, base + src.Stride, base + 2 * src.Stride,
                    dest.Bits + (destY + j) * dest.Stride + (destX + i0) * bpp};
}

void ReduceFastScalar(const TReduceRow& row, int64_t n, int bpp) {
  for (int64_t i = 0; i < n; ++i) {
    const int64_t o = 3 * i * bpp;
    for (int c = 0; c < bpp; ++c) {
      const unsigned sum = unsigned(row.R0[o + c]) + row.R0[o + bpp + c] + row.R0[o + 2 * bpp + c] +
                           row.R1[o + c] + row.R1[o + 2 * bpp + c] + row.R2[o + c] + row.R2[o + bpp + c] +
                           row.R2[o + 2 * bpp + c];
      row.Out[i * bpp + c] = uint8_t(sum >> 3);
    }
  }
}

#if LF_REDUCE_SSE2
// One output pixel per iteration, its four bytes in four 16-bit lanes. Loads never reach past the
// block's last pixel: two pixels by a 64-bit load and the third by a 32-bit load.
void ReduceFastSse2(const TReduceRow& row, int64_t n) {
  const __m128i zero = _mm_setzero_si128();
  const auto load2 = [&](const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  const auto load1 = [&](const uint8_t* p) {
    int v;
    __builtin_memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  for (int64_t i = 0; i < n; ++i) {
    const int64_t o = 12 * i;
    // Lanes 0-3: pixel 0, lanes 4-7: pixel 1 of the top and bottom rows.
    const __m128i pairs = _mm_add_epi16(load2(row.R0 + o), load2(row.R2 + o));
    __m128i sum = _mm_add_epi16(pairs, _mm_srli_si128(pairs, 8));
    sum = _mm_add_epi16(sum, _mm_add_epi16(load1(row.R0 + o + 8), load1(row.R2 + o + 8)));
    sum = _mm_add_epi16(sum, _mm_add_epi16(load1(row.R1 + o), load1(row.R1 + o + 8)));
    const __m128i packed = _mm_packus_epi16(_mm_srli_epi16(sum, 3), zero);
    const int v = _mm_cvtsi128_si32(packed);
    __builtin_memcpy(row.Out + 4 * i, &v, 4);
  }
}
#endif

void ReduceExactRow(const TReduceRow& row, int64_t n, int bpp) {
  for (int64_t i = 0; i < n; ++i) {
    const int64_t o = 3 * i * bpp;
    for (int c = 0; c < bpp; ++c) {
      unsigned sum = 0;
      for (int k = 0; k < 3; ++k)
        sum += unsigned(row.R0[o + k * bpp + c]) + row.R1[o + k * bpp + c] + row.R2[o + k * bpp + c];
      row.Out[i * bpp + c] = uint8_t((sum + 5) / 9);
    }
  }
}

using TReduceFn = void (*)(const TPixelBuffer&, int, int, const TPixelBuffer&, int, int, int, int);

// x86 and x86-64 processors all have MMX, which picks the fast variant; others use the exact one.
constexpr bool kProcessorHasMmx =
#if defined(__i386__) || defined(__x86_64__) || defined(_M_IX86) || defined(_M_X64)
    true;
#else
    false;
#endif

const TReduceFn kChosenReduce = kProcessorHasMmx ? &Reduce3x3Fast : &Reduce3x3Exact;

}  // namespace

void Reduce3x3Fast(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
                   int srcY, int width, int height) {
  const TReduceArea a = ReduceArea(dest, destX, destY, src, srcX, srcY, width, height);
  if (a.Empty()) return;
#if LF_REDUCE_SSE2
  const bool simd = gUseSimd.load(std::memory_order_relaxed);
#endif
  for (int64_t j = a.J0; j < a.J1; ++j) {
    const TReduceRow row = RowAt(dest, destX, destY, src, srcX, srcY, a.I0, j, a.BytesPerPixel);
#if LF_REDUCE_SSE2
    if (simd && a.BytesPerPixel == 4) {
      ReduceFastSse2(row, a.I1 - a.I0);
      continue;
    }
#endif
    ReduceFastScalar(row, a.I1 - a.I0, a.BytesPerPixel);
  }
}

void Reduce3x3Exact(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
                    int srcY, int width, int height) {
  const TReduceArea a = ReduceArea(dest, destX, destY, src, srcX, srcY, width, height);
  if (a.Empty()) return;
  for (int64_t j = a.J0; j < a.J1; ++j)
    ReduceExactRow(RowAt(dest, destX, destY, src, srcX, srcY, a.I0, j, a.BytesPerPixel), a.I1 - a.I0,
                   a.BytesPerPixel);
}

void Reduce3x3(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX, int srcY,
               int width, int height) {
  kChosenReduce(dest, destX, destY, src, srcX, srcY, width, height);
}

bool Reduce3x3IsFast() { return kChosenReduce == &Reduce3x3Fast; }

void SetReduceSimd(bool enabled) { gUseSimd.store(enabled, std::memory_order_relaxed); }

bool ReduceSimdAvailable() {
#if LF_REDUCE_SSE2
  return true;
#else
  return false;
#endif
}
