#pragma once
// The size of a PNG or JPEG picture read from its header alone, for the script checker, which needs
// the sizes that decide a picture's role without decoding every picture of a game.
#include <cstddef>
#include <cstdint>
#include <optional>

struct TPictureSize {
  int Width = 0, Height = 0;  // pixels, 1 or more
};

// The size a PNG's IHDR chunk or a JPEG's first frame header (SOF) gives; nothing for any other
// data, a header cut short or a side of 0 (or above 2^31 - 1 for PNG). Reads only within
// data[0, size).
std::optional<TPictureSize> ReadPictureSize(const uint8_t* data, size_t size);
