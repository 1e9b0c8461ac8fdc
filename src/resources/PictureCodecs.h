#pragma once
// The decoders behind DecodePicture, one per file format. Each fills bitmap (sized by it) with ARGB
// words and returns TPictureFault::None, or the reason it could not: data it cannot decode, or a
// picture above maxSide a side or kMaxPictureArea in all, refused before the bitmap takes its
// memory. The bitmap's contents are then of no use and DecodePicture empties it.
#include <cstddef>
#include <cstdint>

#include "core/Bitmap32.h"
#include "resources/RCacheImg.h"

bool IsPngData(const uint8_t* data, size_t size);
bool IsJpegData(const uint8_t* data, size_t size);
TPictureFault DecodePng(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide);
TPictureFault DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide);
