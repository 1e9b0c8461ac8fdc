#pragma once
// TAImageCache: decoded pictures (PNG, JPEG) by file name, as 32-bit ARGB bitmaps in blend mode
// with the file's own alpha (255 for JPEG and PNG without alpha), colour never premultiplied.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "resources/RCache.h"
#include "resources/RCacheFile.h"

// The largest picture decoded: 16384 pixels a side and 64 Mi pixels (a 256 MiB bitmap) in all, far
// above any scene picture of an 800 x 600 game.
constexpr int kMaxPictureSide = 16384;
constexpr uint64_t kMaxPictureArea = uint64_t{8192} * 8192;

// Why a picture gave no bitmap.
enum class TPictureFault {
  None,         // decoded
  NotAPicture,  // neither PNG nor JPEG data
  TooLarge,     // a side above the limit, an area above kMaxPictureArea, or too little memory
  Damaged,      // a PNG or JPEG that does not decode
};

class TAImageCache : public TCacheList<TBitmap32> {
 public:
  // files is used, not owned; limit is the byte budget of idle pictures.
  TAImageCache(TFileCache* files, int32_t limit);
  TBitmap32* GetImage(UStringView name) { return Get(name); }

 protected:
  // The decoded picture; nullptr when the file cache has no such file; an empty (0 x 0) bitmap for
  // a file that does not decode, with a line in the file cache's log. The file's stream is given
  // back in every case.
  std::unique_ptr<TBitmap32> LoadItem(UStringView name) override;
  int32_t ItemCost(const TBitmap32& b) const override { return b.Width() * b.Height() * 4 + 1024; }

 private:
  TFileCache* Files;
};

// Decodes PNG or JPEG bytes into bitmap (blend mode, master alpha 255). False, with bitmap left
// empty (0 x 0) and the reason in *fault (when given), for data that is neither, is damaged, or has
// a side above maxSide (at most kMaxPictureSide) or an area above kMaxPictureArea; such sizes are
// refused before any pixel memory is taken, and so is a PNG too short to hold the pixels its header
// announces. PNG keeps the file's alpha (tRNS included) and 16-bit samples are scaled to 8 bits;
// its ancillary chunks other than tRNS are skipped unread. JPEG is opaque.
bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide = kMaxPictureSide,
                   TPictureFault* fault = nullptr);
// Writes a bitmap as an 8-bit RGBA PNG file (tests, screenshots, the content generator); false when
// the bitmap is empty or the file cannot be written.
bool WritePng(const TBitmap32& bitmap, const std::string& path);
// The PNG file image of a bitmap; empty for an empty bitmap.
std::vector<uint8_t> EncodePng(const TBitmap32& bitmap);
