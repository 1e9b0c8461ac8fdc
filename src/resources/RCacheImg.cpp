#include "resources/RCacheImg.h"

#include <algorithm>
#include <new>

#include "resources/PictureCodecs.h"

TAImageCache::TAImageCache(TFileCache* files, int32_t limit) : Files(files) { SetLimit(limit); }

namespace {
// Gives a stream back to its file cache when the decoding is over, also when it throws.
class TStreamHold {
 public:
  TStreamHold(TFileCache* files, TMemoryStream* stream) : Files(files), Stream(stream) {}
  ~TStreamHold() { Files->Release(Stream); }
  TStreamHold(const TStreamHold&) = delete;
  TStreamHold& operator=(const TStreamHold&) = delete;

 private:
  TFileCache* Files;
  TMemoryStream* Stream;
};
}  // namespace

std::unique_ptr<TBitmap32> TAImageCache::LoadItem(UStringView name) {
  if (!Files) return nullptr;
  TMemoryStream* stream = Files->GetFile(name);
  if (!stream) return nullptr;  // the file cache has logged the missing file
  TStreamHold hold(Files, stream);
  auto bitmap = std::make_unique<TBitmap32>();
  // A file that does not decode leaves the bitmap empty; it is cached like any other picture, so
  // the line is written once per load.
  TPictureFault fault = TPictureFault::None;
  if (!DecodePicture(stream->Data(), stream->Size(), *bitmap, kMaxPictureSide, &fault)) {
    if (TStringList* log = Files->LogList()) {
      const UString quoted = u"画像 \"" + UString(name) + u"\" ";
      log->Add(quoted + (fault == TPictureFault::TooLarge ? u"は大きすぎます." : u"を読み込めません."));
    }
  }
  return bitmap;
}

bool DecodePicture(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide, TPictureFault* fault) {
  maxSide = std::clamp(maxSide, 0, kMaxPictureSide);
  bitmap.DrawMode = TDrawMode::dmBlend;
  bitmap.MasterAlpha = 255;
  TPictureFault result = TPictureFault::NotAPicture;
  if (data && maxSide <= 0) result = TPictureFault::TooLarge;
  if (data && maxSide > 0) {
    try {
      if (IsPngData(data, size))
        result = DecodePng(data, size, bitmap, maxSide);
      else if (IsJpegData(data, size))
        result = DecodeJpeg(data, size, bitmap, maxSide);
    } catch (const std::bad_alloc&) {
      result = TPictureFault::TooLarge;  // a picture too large for the memory left decodes as nothing
    }
  }
  if (result != TPictureFault::None) bitmap.SetSize(0, 0);
  if (fault) *fault = result;
  return result == TPictureFault::None;
}
