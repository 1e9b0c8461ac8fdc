/*
 * Makes, stores and loads the small pictures of the save slots. MakeThumbnail averages blocks of
 * the scene into a bitmap of fixed size, WriteThumbnail encodes it as PNG and writes the file, and
 * ReadThumbnail loads it back within limits on file size and picture side. ThumbnailPath names the
 * file for a slot.
 */
#include "app/SlotThumbnail.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/RegularFile.h"
#include "resources/RCacheImg.h"

std::filesystem::path ThumbnailFolder(const std::filesystem::path& saveFolder) {
  return saveFolder / "thumbnails";
}

std::filesystem::path ThumbnailPath(const std::filesystem::path& saveFolder, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "save%.2d.png", slot);
  return ThumbnailFolder(saveFolder) / name;
}

TBitmap32 MakeThumbnail(const TBitmap32& scene) {
  TBitmap32 picture(kThumbnailWidth, kThumbnailHeight);
  picture.Clear(0xFF000000);
  // 64-bit, so that the products with y and x below cannot overflow an int.
  const int64_t sw = scene.Width(), sh = scene.Height();
  if (sw <= 0 || sh <= 0) return picture;
  for (int y = 0; y < kThumbnailHeight; ++y) {
    // The block of scene rows [y0, y1) and columns [x0, x1) behind this pixel; never empty.
    const int y0 = static_cast<int>(y * sh / kThumbnailHeight);
    // A scene of 800 x 600 gives blocks of 5 x 5, so y = 1 covers rows 5 to 9. In a scene lower
    // than the thumbnail both quotients can be equal; the maximum then keeps one row, and with it
    // n above zero for the division.
    const int y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sh / kThumbnailHeight));
    TColor32* out = picture.ScanLine(y);
    for (int x = 0; x < kThumbnailWidth; ++x) {
      const int x0 = static_cast<int>(x * sw / kThumbnailWidth);
      const int x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sw / kThumbnailWidth));
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const TColor32* row = scene.ScanLine(sy);
        for (int sx = x0; sx < x1; ++sx) {
          r += RedOf(row[sx]);
          g += GreenOf(row[sx]);
          b += BlueOf(row[sx]);
          ++n;
        }
      }
      // Adding n / 2 rounds to the nearest value: a sum of 38 over 25 pixels gives (38 + 12) / 25
      // = 2, not 1.
      out[x] =
          Color32(uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n));
    }
  }
  return picture;
}

bool WriteThumbnail(const std::filesystem::path& path, const TBitmap32& picture) {
  const std::vector<uint8_t> png = EncodePng(picture);
  if (png.empty()) return false;
  std::error_code ec;
  // A failure here is neither thrown nor reported; the answer comes from the write below.
  std::filesystem::create_directories(path.parent_path(), ec);
  return WriteFileAtomic(path,
                         std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

std::shared_ptr<const TBitmap32> ReadThumbnail(const std::filesystem::path& path,
                                               UString* problem) {
  const UString name = Utf8ToU(reinterpret_cast<const char*>(path.filename().u8string().c_str()));
  std::string bytes;
  const TReadResult read = ReadRegularFile(path, kMaxThumbnailFileSize, bytes);
  // Having no picture is a normal case, so *problem stays as the caller left it.
  if (read == TReadResult::Missing) return nullptr;
  auto picture = std::make_shared<TBitmap32>();
  if (read != TReadResult::Ok || !DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                bytes.size(), *picture, kMaxThumbnailSide)) {
    if (problem) *problem = u"ファイル \"" + name + u"\" を読めません.";
    return nullptr;
  }
  return picture;
}
