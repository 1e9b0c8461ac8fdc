// Fuzz target: the script checker's picture header reader on any bytes. A size it gives is positive,
// and for a picture the decoder takes whole it is the decoded size.
#include <cstddef>
#include <cstdint>

#include "cli/LintPictureSize.h"
#include "resources/RCacheImg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<TPictureSize> header = ReadPictureSize(data, size);
  if (header && (header->Width < 1 || header->Height < 1)) __builtin_trap();
  TBitmap32 bitmap;
  // Sides held to 1024, so that a tiny file claiming a huge picture costs nothing.
  if (DecodePicture(data, size, bitmap, 1024)) {
    if (!header || header->Width != bitmap.Width() || header->Height != bitmap.Height()) __builtin_trap();
  }
  return 0;
}
