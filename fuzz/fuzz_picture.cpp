// Fuzz target: picture decoding of any bytes (PNG, JPEG or neither). Sides are held to 1024 so that
// a tiny file claiming a huge picture is refused before any pixel memory is taken.
#include <cstddef>
#include <cstdint>

#include "resources/RCacheImg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap32 bitmap;
  const bool ok = DecodePicture(data, size, bitmap, 1024);
  if (ok != !bitmap.Empty() || bitmap.Width() > 1024 || bitmap.Height() > 1024) __builtin_trap();
  if (bitmap.DrawMode != TDrawMode::dmBlend) __builtin_trap();
  return 0;
}
