// Picture decoding through TAImageCache against bare libpng, drawn battle pictures written with and
// without row filters, and the cost of a cache hit.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "BenchCommon.h"
#include "resources/PngCodec.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {
// An 800 x 600 RGBA picture with smooth areas, noise and varying alpha, as a scene picture has.
TBitmap32 ScenePicture() {
  TBitmap32 b(800, 600);
  uint32_t seed = 1;
  for (int y = 0; y < 600; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < 800; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 29);
      row[x] = Color32(uint8_t(x / 4 + noise), uint8_t(y / 3 + noise), uint8_t((x + y) / 6),
                       uint8_t(x < 400 ? 255 : (x * 255) / 800));
    }
  }
  return b;
}

struct TBenchFiles {
  fs::path Dir;
  std::vector<uint8_t> Png;
  TBenchFiles() {
    Dir = fs::temp_directory_path() / ("lf-bench-resources-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    Png = EncodePng(ScenePicture());
    std::ofstream(Dir / "scene.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(Png.data()), std::streamsize(Png.size()));
    const std::vector<uint8_t> tiny = EncodePng(TBitmap32(1, 1));
    for (int i = 0; i < 1000; ++i)
      std::ofstream(Dir / ("pic" + std::to_string(i) + ".png"), std::ios::binary)
          .write(reinterpret_cast<const char*>(tiny.data()), std::streamsize(tiny.size()));
  }
  ~TBenchFiles() {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
};

TBenchFiles& Files() {
  static TBenchFiles files;
  return files;
}

// Cache miss every time: limit 0 evicts the picture at its Release, while the file's bytes stay in
// the file cache, so only the decoding and the cache's own work are measured.
void BM_PngDecodeImageCache(benchmark::State& state) {
  TFileCache files(Files().Dir, 1 << 26, nullptr);
  TAImageCache images(&files, 0);
  for (auto _ : state) {
    TBitmap32* b = images.GetImage(u"scene.png");
    benchmark::DoNotOptimize(b->Bits());
    images.Release(b);
  }
}
BENCHMARK(BM_PngDecodeImageCache)->Unit(benchmark::kMicrosecond);

struct TPngMemory {
  const uint8_t* Data;
  size_t Size, Pos;
};

void BareRead(png_structp png, png_bytep dest, size_t length) {
  auto* m = static_cast<TPngMemory*>(png_get_io_ptr(png));
  if (length > m->Size - m->Pos) png_error(png, "short");
  std::memcpy(dest, m->Data + m->Pos, length);
  m->Pos += length;
}

bool BareDecodeRows(png_structp png, png_infop info, uint8_t* pixels, size_t capacity) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (rowBytes * height > capacity) return false;
  for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixels + rowBytes * y, nullptr);
  return true;
}

// The baseline: libpng alone, RGBA rows as the file holds them into a fresh buffer.
void BM_PngDecodeLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = Files().Png;
  for (auto _ : state) {
    std::vector<uint8_t> pixels(800 * 600 * 4);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    TPngMemory memory{file.data(), file.size(), 0};
    png_set_read_fn(png, &memory, BareRead);
    if (!BareDecodeRows(png, info, pixels.data(), pixels.size())) state.SkipWithError("decode failed");
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PngDecodeLibpng)->Unit(benchmark::kMicrosecond);
LF_RATIO("png_decode_vs_libpng", "BM_PngDecodeImageCache", "BM_PngDecodeLibpng");

// The pictures a battle decodes when it first shows them, drawn as the demo's generator draws them:
// three 800 x 160 announcement strips (a shaded band over transparency, a framed portrait, lines of
// strokes), three 96 x 256 enemy sheets (3 x 8 small figures) and six 32 x 48 tower sprites.
TBitmap32 AnnouncementStrip(int seed) {
  TBitmap32 b(800, 160);
  b.Clear(0);
  for (int y = 30; y < 130; ++y) {
    const int shade = 60 + (y - 30) * (y < 80 ? 2 : -1) + seed * 10;
    b.FillRect(TRect{0, y, 800, y + 1}, Color32(uint8_t(shade + 60), uint8_t(shade / 3), uint8_t(shade / 2), 255));
  }
  b.FillRect(TRect{0, 36, 800, 38}, 0xFFE0C080);
  b.FillRect(TRect{0, 122, 800, 124}, 0xFFE0C080);
  b.Ellipse(TRect{150, 8, 290, 152}, 0xFF402020, 0xFFF0C8B0);
  b.Ellipse(TRect{180, 60, 205, 90}, 0xFF301010, 0xFF905030);
  b.Ellipse(TRect{235, 60, 260, 90}, 0xFF301010, 0xFF905030);
  for (int i = 0; i < 40; ++i) {
    const int x = 150 + i * 17 % 140, y = 8 + i * 29 % 60;
    b.Line(x, y, x + 30, y + 50, Color32(uint8_t(200 + seed * 15), 60, 40, 255));
  }
  for (int glyph = 0; glyph < 12 + seed * 4; ++glyph)
    for (int stroke = 0; stroke < 4; ++stroke) {
      const int x = 380 + glyph * 22, y = 45 + stroke * 8;
      b.Line(x, y, x + 14 - stroke * 3, y + 10, 0xFFFFFFF0);
      b.Line(x, y + 60, x + 10, y + 62 + stroke, 0xFFF0F0F0);
    }
  return b;
}

TBitmap32 EnemySheet(int seed) {
  TBitmap32 b(96, 256);
  b.Clear(0);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 3; ++col) {
      const int x = col * 32, y = row * 32;
      b.Ellipse(TRect{x + 6, y + 24, x + 26, y + 31}, 0x00000000, 0x60000000);  // shadow
      b.Ellipse(TRect{x + 9, y + 10, x + 23, y + 28}, 0xFF203010, Color32(80, uint8_t(120 + seed * 30), 50, 255));
      b.Ellipse(TRect{x + 10, y + 2 + (row + col) % 3, x + 22, y + 14}, 0xFF203010, 0xFF70A050);
      b.Line(x + 22, y + 14, x + 28, y + 4 + row % 4, 0xFF604020);
    }
  return b;
}

TBitmap32 TowerSprite(int seed) {
  TBitmap32 b(32, 48);
  b.Clear(0);
  b.Ellipse(TRect{2, 36, 30, 47}, 0x00000000, 0x50000000);
  b.FillRect(TRect{8, 12, 24, 42}, Color32(uint8_t(100 + seed * 20), 100, uint8_t(180 - seed * 15), 255));
  b.FrameRect(TRect{8, 12, 24, 42}, 0xFF202020);
  b.Ellipse(TRect{6, 2, 26, 18}, 0xFF202020, Color32(230, uint8_t(200 - seed * 20), 90, 255));
  return b;
}

std::vector<std::vector<uint8_t>> BattlePictureFiles(TPngFilters filters) {
  std::vector<TBitmap32> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(AnnouncementStrip(i));
  for (int i = 0; i < 3; ++i) pictures.push_back(EnemySheet(i));
  for (int i = 0; i < 6; ++i) pictures.push_back(TowerSprite(i));
  std::vector<std::vector<uint8_t>> files;
  for (const TBitmap32& p : pictures) files.push_back(EncodePng(p, filters));
  return files;
}

void DecodeBattlePictures(benchmark::State& state, TPngFilters filters) {
  const std::vector<std::vector<uint8_t>> files = BattlePictureFiles(filters);
  size_t bytes = 0;
  for (const std::vector<uint8_t>& f : files) bytes += f.size();
  TBitmap32 bitmap;
  for (auto _ : state)
    for (const std::vector<uint8_t>& f : files) {
      if (!DecodePicture(f.data(), f.size(), bitmap)) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(bitmap.Bits());
    }
  state.counters["file bytes"] = double(bytes);
}

// The baseline: the same pictures with libpng's adaptive row filters, as the generator once wrote them.
void BM_PngDecodeBattlePicturesAdaptive(benchmark::State& state) { DecodeBattlePictures(state, TPngFilters::Adaptive); }
BENCHMARK(BM_PngDecodeBattlePicturesAdaptive)->Unit(benchmark::kMicrosecond);
void BM_PngDecodeBattlePicturesUnfiltered(benchmark::State& state) { DecodeBattlePictures(state, TPngFilters::None); }
BENCHMARK(BM_PngDecodeBattlePicturesUnfiltered)->Unit(benchmark::kMicrosecond);
LF_RATIO("png_battle_pictures_unfiltered_vs_adaptive", "BM_PngDecodeBattlePicturesUnfiltered",
         "BM_PngDecodeBattlePicturesAdaptive");

// A hit among 1000 cached pictures, taking each name in turn (the lookup is linear).
void BM_ImageCacheHit(benchmark::State& state) {
  TFileCache files(Files().Dir, 1 << 26, nullptr);
  TAImageCache images(&files, 1 << 26);
  std::vector<UString> names;
  for (int i = 0; i < 1000; ++i) {
    names.push_back(u"pic" + IntToU(i) + u".png");
    images.Release(images.GetImage(names.back()));
  }
  if (images.Count() != 1000) state.SkipWithError("not all pictures cached");
  size_t next = 0;
  for (auto _ : state) {
    TBitmap32* b = images.GetImage(names[next]);
    benchmark::DoNotOptimize(b);
    images.Release(b);
    if (++next == names.size()) next = 0;
  }
}
BENCHMARK(BM_ImageCacheHit)->Unit(benchmark::kNanosecond);
}  // namespace
