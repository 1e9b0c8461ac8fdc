#pragma once
// TAImageCache: decoded pictures (PNG, JPEG) by file name, as 32-bit ARGB bitmaps in blend mode
// with the file's own alpha (255 for JPEG and PNG without alpha), colour never premultiplied.
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "resources/RCache.h"
#include "resources/RCacheFile.h"

constexpr int kMaxPictureSide = 16384;

class TAImageCache : public TCacheList<TBitmap32> {
 public:
  // files is used, not owned; limit is the byte budget of idle pictures.
  TAImageCache(TFileCache* files, int32_t limit);
  TBitmap32* GetImage(UStringView name) { return Get(name); }

 protected:
  // The decoded picture; nullptr when the file cache has no such file; an empty (0 x 0) bitmap for
  // a file that does not decode. The file's stream is given back in every case.
  std::unique_ptr<TBitmap32> LoadItem(UStringView name) override;
  int32_t ItemCost(const TBitmap32& b) const override { return b.Width() * b.Height() * 4 + 1024; }

 private:
  TFileCache* Files;
};

// Decodes PNG or JPEG bytes into bitmap (blend mode, master alpha 255). False, with bitmap left
// empty (0 x 0), for data that is neither, is damaged, or has a side above maxSide (refused before
// any pixel memory is taken; at most kMaxPictureSide). PNG keeps the file's alpha (tRNS included)
// and 16-bit samples are scaled to 8 bits; JPEG is opaque.
bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide = kMaxPictureSide);
// Writes a bitmap as an 8-bit RGBA PNG file (tests, screenshots, the content generator); false when
// the bitmap is empty or the file cannot be written.
bool WritePng(const TBitmap32& bitmap, const std::string& path);
// The PNG file image of a bitmap; empty for an empty bitmap.
std::vector<uint8_t> EncodePng(const TBitmap32& bitmap);
