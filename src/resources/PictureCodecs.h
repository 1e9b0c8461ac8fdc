#pragma once
// The decoders behind DecodePicture, one per file format. Each fills bitmap (sized by it) with ARGB
// words and returns false for data it cannot decode or a side above maxSide; the bitmap's contents
// are then of no use and DecodePicture empties it.
#include <cstddef>
#include <cstdint>

#include "core/Bitmap32.h"

bool IsPngData(const uint8_t* data, size_t size);
bool IsJpegData(const uint8_t* data, size_t size);
bool DecodePng(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide);
bool DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide);
