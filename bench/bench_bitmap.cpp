// TBitmap32::Draw of a full 800 x 600 picture onto an opaque 800 x 600 back buffer, the case of every
// composed frame: blended at master alpha 200 against pixman's OVER composite of the same pixels
// (premultiplied source, solid 200/255 mask), and copied in opaque mode.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchCommon.h"
#include "core/Bitmap32.h"

#if LF_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr uint8_t kMaster = 200;

// A picture of varied alpha as layers have: transparent and opaque areas with soft edges between
// them (a pattern of discs), plus noise in the colours.
TBitmap32 MakePicture() {
  TBitmap32 b(kWidth, kHeight);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    TColor32* row = b.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int dx = (x % 100) - 50, dy = (y % 100) - 50;
      const int d = dx * dx + dy * dy;  // 0 to 5000
      const int a = d < 900 ? 255 : d > 2500 ? 0 : 255 - (d - 900) * 255 / 1600;
      row[x] = Color32(uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(x + y), uint8_t(a));
    }
  }
  return b;
}

TBitmap32 MakeBackground() {
  TBitmap32 b(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255));
  return b;
}

void BM_BlendDraw(benchmark::State& state) {
  TBitmap32 src = MakePicture();
  src.DrawMode = TDrawMode::dmBlend;
  src.MasterAlpha = kMaster;
  const TBitmap32 background = MakeBackground();
  TBitmap32 dst = background;
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlendDraw)->Unit(benchmark::kMicrosecond);

// The same draw through the scalar loop, to show what the SIMD form gains.
void BM_BlendDrawPlain(benchmark::State& state) {
  SetBitmapSimd(false);
  BM_BlendDraw(state);
  SetBitmapSimd(true);
}
BENCHMARK(BM_BlendDrawPlain)->Unit(benchmark::kMicrosecond);

// A stretched blend: the picture drawn at 1.5 times its size over the back buffer.
void BM_BlendDrawStretched(benchmark::State& state) {
  TBitmap32 src = MakePicture();
  src.DrawMode = TDrawMode::dmBlend;
  src.MasterAlpha = kMaster;
  TBitmap32 dst = MakeBackground();
  const TRect srcRect = Rect(0, 0, kWidth * 2 / 3, kHeight * 2 / 3);
  for (auto _ : state) {
    dst.Draw(dst.BoundsRect(), srcRect, src);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BlendDrawStretched)->Unit(benchmark::kMicrosecond);

void BM_OpaqueDraw(benchmark::State& state) {
  TBitmap32 src = MakePicture();
  src.DrawMode = TDrawMode::dmOpaque;
  TBitmap32 dst = MakeBackground();
  for (auto _ : state) {
    dst.Draw(0, 0, src);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_OpaqueDraw)->Unit(benchmark::kMicrosecond);

#if LF_HAVE_PIXMAN
void BM_PixmanOver(benchmark::State& state) {
  // pixman works on premultiplied pixels: the same picture, premultiplied once outside the loop.
  const TBitmap32 picture = MakePicture();
  std::vector<uint32_t> srcBits(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < srcBits.size(); ++i) {
    const TColor32 c = picture.Bits()[i];
    const uint32_t a = AlphaOf(c);
    auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
    srcBits[i] = (a << 24) | (pre(RedOf(c)) << 16) | (pre(GreenOf(c)) << 8) | pre(BlueOf(c));
  }
  TBitmap32 dst = MakeBackground();
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, srcBits.data(), kWidth * 4);
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, dst.Bits(), kWidth * 4);
  const pixman_color_t maskColor{0, 0, 0, uint16_t(kMaster * 257)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&maskColor);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(dst.Bits());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(target);
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMicrosecond);
LF_RATIO("blend_draw_vs_pixman", "BM_BlendDraw", "BM_PixmanOver");
#endif

}  // namespace
