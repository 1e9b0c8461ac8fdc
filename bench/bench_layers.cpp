// Scene composition, message characters and the baselines they are measured against.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "BenchCommon.h"
#include "layers/RFont.h"
#include "layers/RLayerLabel.h"
#include "layers/RLayerList.h"
#include "layers/RLayerMessage.h"

namespace {

std::unique_ptr<TBitmap32> Picture(int w, int h, TColor32 fill, bool transparentBorder) {
  auto b = std::make_unique<TBitmap32>(w, h);
  if (transparentBorder) {
    b->FillEllipse(Rect(w / 8, h / 10, w - w / 8, h + h / 3), fill);  // a figure with soft surroundings
  } else {
    for (int y = 0; y < h; ++y) b->FillRect(Rect(0, y, w, y + 1), fill + TColor32(y & 0x3F));
  }
  b->DrawMode = TDrawMode::dmBlend;  // as pictures from the image cache are
  return b;
}

// The novel scene: 800 x 600 background, three 400 x 560 standing pictures, a 240 x 240 face, the
// message frame and window with three lines of text, three choice labels.
struct TNovelScene {
  TLayerList List{800, 600};
  TLayerMessage* Message = nullptr;
  TNovelScene() {
    List.AddBitmap(Picture(800, 600, 0xFF406080, false), 0, 0, 10000, 7);
    for (int i = 0; i < 3; ++i) List.AddBitmap(Picture(400, 560, 0xFFB03040, true), 150 + 250 * i, 600, 500 - i, 2);
    List.AddBitmap(Picture(240, 240, 0xFF8060C0, false), 0, 600, 70, 1);
    auto frame = std::make_unique<TBitmap32>(800, 120);
    frame->Clear(0xCC000000);
    frame->DrawMode = TDrawMode::dmBlend;
    List.AddBitmap(std::move(frame), 0, 480, 100, 7);
    Message = List.Add(std::make_unique<TLayerMessage>());
    Message->Bitmap->SetSize(800, 120);
    Message->SetSize(800, 120);
    Message->SetPosition(0, 480, 80);
    Message->SetAnchor(7);
    Message->ClearText();
    for (char16_t c : UString(u"ルナ「ようこそ、ルミナフォートへ。この城を守るために、どうかあなたの力を貸してください。」"))
      Message->PutChar(c);
    for (int i = 0; i < 3; ++i) {
      TLayerLabel* label = List.Add(std::make_unique<TLayerLabel>());
      label->Font = TFont(u"ＭＳ Ｐ明朝", 22);
      label->SetText(i == 0 ? u"力を貸す" : i == 1 ? u"話を聞く" : u"断る");
      label->SetPosition(216, 160 + 62 * i, 40);
    }
    List.Compose(0);
  }
};

void BM_ComposeNovelScene(benchmark::State& state) {
  TNovelScene scene;
  for (auto _ : state) {
    scene.Message->Invalidate();  // one changed layer redraws the whole frame
    benchmark::DoNotOptimize(scene.List.Compose(20));
  }
}
BENCHMARK(BM_ComposeNovelScene)->Unit(benchmark::kMicrosecond);

// The battle's ground: 1,500 tiles of 32 x 16 over its 800 x 600 background.
void BM_ComposeTiles1500(benchmark::State& state) {
  TLayerList list(800, 600);
  list.AddBitmap(Picture(800, 600, 0xFF305020, false), 0, 0, 99999, 7);
  for (int i = 0; i < 1500; ++i) {
    auto tile = std::make_unique<TBitmap32>(32, 16);
    // A diamond: opaque inside, transparent corners, as isometric ground tiles are.
    for (int y = 0; y < 16; ++y) {
      const int half = y < 8 ? 2 * y + 2 : 2 * (15 - y) + 2;
      tile->FillRect(Rect(16 - half, y, 16 + half, y + 1), 0xFF608040 + TColor32(i & 15));
    }
    tile->DrawMode = TDrawMode::dmBlend;
    const int col = i % 50, row = i / 50;
    list.AddBitmap(std::move(tile), col * 16 + (row % 2) * 8, row * 8 + 100, 5000 - row, 2);
  }
  list.Compose(0);
  TLayerItem* first = list.Item(1);
  for (auto _ : state) {
    first->Invalidate();
    benchmark::DoNotOptimize(list.Compose(20));
  }
}
BENCHMARK(BM_ComposeTiles1500)->Unit(benchmark::kMicrosecond);

// Baseline: copying one 800 x 600 frame.
void BM_CopyFrame(benchmark::State& state) {
  std::vector<TColor32> a(800 * 600, 0xFF102030), b(800 * 600);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * sizeof(TColor32));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

struct TMessageWindow {
  TLayerMessage M;
  explicit TMessageWindow(bool antiAlias) {
    M.Bitmap->SetSize(800, 120);
    M.SetSize(800, 120);
    M.ClearText();
    M.AntiAlias = antiAlias;
    M.PutChar(u'語');  // warms the glyph cache
  }
  void Put() {
    M.CursorX = 32;
    M.CursorY = 16;
    M.PutChar(u'語');
  }
};

void BM_PutCharAntiAlias22(benchmark::State& state) {
  TMessageWindow w(true);
  for (auto _ : state) w.Put();
}
BENCHMARK(BM_PutCharAntiAlias22)->Unit(benchmark::kMicrosecond);

void BM_PutCharPlain22(benchmark::State& state) {
  TMessageWindow w(false);
  for (auto _ : state) w.Put();
}
BENCHMARK(BM_PutCharPlain22)->Unit(benchmark::kMicrosecond);

// Baseline: FreeType loading and rendering the same glyph (monochrome, in the same face) into its
// buffer, at the anti-aliased path's size (66) and the plain one's (22).
void BM_FreeTypeGlyph(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  const std::string file = FindFontFile(u"ＭＳ Ｐ明朝");
  if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(state.range(0)));
  const FT_UInt index = FT_Get_Char_Index(face, U'語');
  for (auto _ : state) {
    FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeGlyph)->Arg(66)->Arg(22)->Unit(benchmark::kMicrosecond);

// A battle's layer list as the headless runner composes it (deferred drawing): the 27 x 27 ground
// cells' tile and marker, a structure on every eighth cell, the background and a few panels, about
// 1,500 layers with many equal depths. Each frame 30 enemies step in depth and, with shots, three
// shots are added and the three oldest removed.
constexpr int kBattleEnemies = 30, kBattleShotsPerFrame = 3, kBattleShotFrames = 8;

int32_t CellDepth(int x, int y) { return 16 * (y - x) + 4000; }

// The changes of one frame, made to the list or to the baseline's records alike.
struct TBattleFrames {
  std::mt19937 Random{11};
  std::vector<int32_t> EnemyDepths;
  TBattleFrames() {
    for (int i = 0; i < kBattleEnemies; ++i) EnemyDepths.push_back(3600 + int32_t(Random() % 800));
  }
  int32_t Step(int i) {  // the enemy's next depth
    int32_t& z = EnemyDepths[size_t(i)];
    z = std::clamp<int32_t>(z + int32_t(Random() % 17) - 8, 3550, 4450);
    return z;
  }
  int32_t ShotDepth() { return 3550 + int32_t(Random() % 900); }
};

template <class AddLayer>
void BuildBattleScene(AddLayer add) {
  add(99999);
  for (int x = -13; x <= 13; ++x) {
    for (int y = -13; y <= 13; ++y) {
      add(CellDepth(x, y) + 512);
      add(CellDepth(x, y) - 256);
      if ((x + 2 * y) % 8 == 0) add(CellDepth(x, y) - 44);
    }
  }
  for (int i = 0; i < 20; ++i) add(100 + 5 * i);
}

void BM_LayerOrderBattleFrame(benchmark::State& state) {
  const bool shots = state.range(0) != 0;
  const bool deferred = LayerDrawingDeferred();
  SetLayerDrawingDeferred(true);
  {
    TLayerList list(800, 600);
    const auto add = [&](int32_t z) {
      TLayerItem* layer = list.Add(std::make_unique<TLayerItem>());
      layer->SetPosition(0, 0, z);
      return layer;
    };
    BuildBattleScene(add);
    TBattleFrames frames;
    std::vector<TLayerItem*> enemies;
    for (int i = 0; i < kBattleEnemies; ++i) enemies.push_back(add(frames.EnemyDepths[size_t(i)]));
    std::deque<TLayerItem*> live;
    list.Compose(20);
    for (auto _ : state) {
      for (int i = 0; i < kBattleEnemies; ++i) enemies[size_t(i)]->SetPosition(0, 0, frames.Step(i));
      for (int i = 0; shots && i < kBattleShotsPerFrame; ++i) {
        live.push_back(add(frames.ShotDepth()));
        if (live.size() > size_t(kBattleShotsPerFrame * kBattleShotFrames)) {
          list.Remove(live.front());
          live.pop_front();
        }
      }
      benchmark::DoNotOptimize(list.Compose(20));
    }
    state.counters["layers"] = double(list.Count());
  }
  SetLayerDrawingDeferred(deferred);
}
BENCHMARK(BM_LayerOrderBattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: the same frames made to layers kept in a plain array, then the whole array sorted
// stably by depth (farther first), through (depth, layer) records gathered from the layers.
void BM_StableSortBattleFrame(benchmark::State& state) {
  const bool shots = state.range(0) != 0;
  std::vector<std::unique_ptr<TLayerItem>> layers;
  const auto add = [&](int32_t z) {
    layers.push_back(std::make_unique<TLayerItem>());
    layers.back()->SetPosition(0, 0, z);
    return layers.back().get();
  };
  BuildBattleScene(add);
  TBattleFrames frames;
  std::vector<TLayerItem*> enemies;
  for (int i = 0; i < kBattleEnemies; ++i) enemies.push_back(add(frames.EnemyDepths[size_t(i)]));
  std::deque<TLayerItem*> live;
  struct TRecord {
    int32_t Depth;
    TLayerItem* Layer;
  };
  std::vector<TRecord> records;
  std::vector<std::unique_ptr<TLayerItem>> sorted;
  const auto sortLayers = [&] {
    records.clear();
    for (const auto& layer : layers) records.push_back({layer->Depth, layer.get()});
    std::stable_sort(records.begin(), records.end(), [](const TRecord& a, const TRecord& b) { return a.Depth > b.Depth; });
    // The layers in their new order, as a list holding them would keep them.
    sorted.clear();
    for (auto& layer : layers) layer.release();
    for (const TRecord& record : records) sorted.emplace_back(record.Layer);
    layers.swap(sorted);
  };
  sortLayers();
  for (auto _ : state) {
    for (int i = 0; i < kBattleEnemies; ++i) enemies[size_t(i)]->SetPosition(0, 0, frames.Step(i));
    for (int i = 0; shots && i < kBattleShotsPerFrame; ++i) {
      live.push_back(add(frames.ShotDepth()));
      if (live.size() > size_t(kBattleShotsPerFrame * kBattleShotFrames)) {
        TLayerItem* gone = live.front();
        layers.erase(std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.get() == gone; }));
        live.pop_front();
      }
    }
    sortLayers();
    benchmark::DoNotOptimize(layers.data());
  }
  state.counters["layers"] = double(layers.size());
}
BENCHMARK(BM_StableSortBattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

LF_RATIO("layer_order_battle_moves_vs_stable_sort", "BM_LayerOrderBattleFrame/0", "BM_StableSortBattleFrame/0");
LF_RATIO("layer_order_battle_moves_and_shots_vs_stable_sort", "BM_LayerOrderBattleFrame/1",
         "BM_StableSortBattleFrame/1");
LF_RATIO("compose_novel_scene_vs_frame_copy", "BM_ComposeNovelScene", "BM_CopyFrame");
LF_RATIO("compose_tiles1500_vs_frame_copy", "BM_ComposeTiles1500", "BM_CopyFrame");
LF_RATIO("putchar_antialias_vs_freetype_glyph66", "BM_PutCharAntiAlias22", "BM_FreeTypeGlyph/66");
LF_RATIO("putchar_plain_vs_freetype_glyph22", "BM_PutCharPlain22", "BM_FreeTypeGlyph/22");
