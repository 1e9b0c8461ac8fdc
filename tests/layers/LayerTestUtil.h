#pragma once
// Helpers of the layer tests: an image cache over a folder of PNG files written by the test, and
// small bitmaps.
#include <filesystem>
#include <memory>
#include <string>

#include "core/Bitmap32.h"
#include "core/UString.h"
#include "layers/RLayerImg.h"
#include "resources/RCacheFile.h"
#include "TestOutput.h"
#include "resources/RCacheImg.h"

// A fresh folder under the test output folder with its file and image caches, installed as the
// layers' image cache for the lifetime of the object.
class TTestPictures {
 public:
  explicit TTestPictures(const std::string& folderName)
      : Folder(FreshTestOutputDir("layers", folderName)) {
    Files = std::make_unique<TFileCache>(Folder, 1 << 24, &Log);
    Images = std::make_unique<TAImageCache>(Files.get(), 1 << 26);
    SetLayerImageCache(Images.get());
  }
  ~TTestPictures() { SetLayerImageCache(nullptr); }

  // Writes bitmap as Folder/name (UTF-8 name).
  void Write(const std::string& name, const TBitmap32& bitmap) const {
    WritePng(bitmap, (Folder / std::filesystem::u8path(name)).string());
  }
  // Reference count of a cached picture; -1 when not cached.
  int RefCount(UStringView name) const {
    const int i = Images->IndexOf(name);
    return i < 0 ? -1 : Images->Item(size_t(i)).RefCount;
  }

  std::filesystem::path Folder;
  TStringList Log;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TAImageCache> Images;
};

inline std::unique_ptr<TBitmap32> SolidBitmap(int w, int h, TColor32 c, bool blend = true) {
  auto b = std::make_unique<TBitmap32>(w, h);
  b->Clear(c);
  b->DrawMode = blend ? TDrawMode::dmBlend : TDrawMode::dmOpaque;
  return b;
}
