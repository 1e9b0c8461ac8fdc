#pragma once
// TAImageCache: decoded pictures (PNG, JPEG) by file name, as 32-bit ARGB bitmaps in blend mode
// with the file's own alpha (255 for JPEG and PNG without alpha), colour never premultiplied.
#include <memory>

#include "core/Bitmap32.h"
#include "resources/RCache.h"
#include "resources/RCacheFile.h"

constexpr int kMaxPictureSide = 16384;

class TAImageCache : public TCacheList<TBitmap32> {
 public:
  TAImageCache(TFileCache* files, int32_t limit);
  TBitmap32* GetImage(UStringView name) { return Get(name); }

 protected:
  std::unique_ptr<TBitmap32> LoadItem(UStringView name) override;
  int32_t ItemCost(const TBitmap32& b) const override { return b.Width() * b.Height() * 4 + 1024; }

 private:
  TFileCache* Files;
};

// Decodes PNG or JPEG bytes into bitmap (blend mode). False, with bitmap left empty (0 x 0), for
// data that is neither, is damaged, or has a side above kMaxPictureSide.
bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& bitmap);
// Writes a bitmap as an 8-bit RGBA PNG file (tests, screenshots, the content generator).
bool WritePng(const TBitmap32& bitmap, const std::string& path);
std::vector<uint8_t> EncodePng(const TBitmap32& bitmap);
