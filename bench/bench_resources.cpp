// Picture decoding through TAImageCache against bare libpng, and the cost of a cache hit.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "BenchCommon.h"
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
