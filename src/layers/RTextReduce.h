#pragma once
// The 3 x 3 reduction of supersampled text: every 3 x 3 block of a scratch picture becomes one pixel
// of the target, stored (not blended). The fast variant (x86 and x86-64) averages the eight pixels
// around the block's centre by a shift; the exact one elsewhere rounds the mean of all nine.
#include <cstdint>

#include "core/Bitmap32.h"

// Memory that a bitmap owns, described for the reduction. Valid until the bitmap is resized.
struct TPixelBuffer {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;        // bytes from row 0 to row 1; 0 when fewer than two rows
  uint8_t* Bits = nullptr;   // first byte of row 0; nullptr when fewer than two rows
  uint32_t BitsPerPixel = 32;
  uint32_t RedMask = 0xFF0000;
  uint32_t GreenMask = 0xFF00;
  uint32_t BlueMask = 0xFF;
};

TPixelBuffer DescribeBitmap(TBitmap32& bitmap);

// Reduces the width x height area at (srcX, srcY) of src into (width div 3) x (height div 3) pixels
// at (destX, destY) of dest, overwriting them (alpha included). Nothing unless both buffers have the
// same BitsPerPixel of at least 24. Output pixels whose block or destination lies outside a buffer
// are skipped. Uses the variant chosen once at start-up for this processor.
void Reduce3x3(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
               int srcY, int width, int height);
// The two variants, for tests: each byte = (sum of the 8 pixels around the centre) >> 3, or
// (sum of all 9 + 5) / 9.
void Reduce3x3Fast(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
                   int srcY, int width, int height);
void Reduce3x3Exact(const TPixelBuffer& dest, int destX, int destY, const TPixelBuffer& src, int srcX,
                    int srcY, int width, int height);
// True when Reduce3x3 uses the fast variant.
bool Reduce3x3IsFast();

// Whether the fast variant may use its SIMD form on four-byte pixels (default: yes, where the
// processor has one). Both forms give the same pixels; tests switch the SIMD form off to run the
// portable one, which other processors use.
void SetReduceSimd(bool enabled);
bool ReduceSimdAvailable();
