#pragma once
// PNG writing with a choice of row filters. EncodePng and WritePng of RCacheImg.h write with
// TPngFilters::Adaptive.
#include <cstdint>
#include <vector>

#include "core/Bitmap32.h"

// How the rows of a written file are filtered before they are compressed. Decoding undoes the filter
// of every row, and libpng's Average and Paeth filters cost many times the inflating itself.
enum class TPngFilters {
  Adaptive,  // libpng picks one of the five filters for each row (small files for photographs)
  None,      // every row stored as it is: nothing to undo when decoding, and for drawn pictures of flat
             // areas and sharp edges the file is mostly smaller than Adaptive makes it
};

// The 8-bit RGBA PNG file image of a bitmap with the given row filters; empty for an empty bitmap.
std::vector<uint8_t> EncodePng(const TBitmap32& bitmap, TPngFilters filters);
