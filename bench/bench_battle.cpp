// The battle: entering build mode (the cut test of every candidate cell, fast and literal) on an
// open field, and one fast-mode frame (16 steps and the composition) of a crowded battle, against
// composing the same scene alone.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

#include "BenchCommon.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/GGQTDLayer.h"
#include "core/Random.h"
#include "core/StringList.h"
#include "layers/RLayerList.h"
#include "resources/RCacheImg.h"

namespace {

// A picture of w x h in blend mode: opaque colour inside an ellipse, transparent around it, so
// that sprites blend as the game's do.
TBitmap32 Sprite(int w, int h, TColor32 colour) {
  TBitmap32 b(w, h);
  b.FillEllipse(Rect(0, 0, w, h), colour);
  return b;
}

// A battle on a folder of generated pictures (the ones the scene shows most), no sound.
class TBattleScene {
 public:
  TBattleScene() {
    Folder = std::filesystem::temp_directory_path() / ("lf-bench-battle-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    TBitmap32 background(800, 600);
    background.Clear(0xFF304050);
    Write("bgi戦闘.png", background);
    TBitmap32 ground(320, 32);
    for (int s = 0; s < 10; ++s)
      for (int y = 0; y < 16; ++y) {
        const int half = y < 8 ? 2 * y + 2 : 2 * (15 - y) + 2;
        ground.FillRect(Rect(32 * s + 16 - half, y, 32 * s + 16 + half, y + 1), 0xFF508040 + TColor32(s));
      }
    Write("地面.png", ground);
    Write("城.png", Sprite(48, 46, 0xFFE0E0F0));
    Write("城壁.png", Sprite(192, 32, 0xFFA0A0B0));
    for (int k = 1; k <= 8; ++k) Write("塔" + std::to_string(k) + ".png", Sprite(32, 48, 0xFF806040 + TColor32(k)));
    Write("弾丸.png", Sprite(32, 32, 0xFFFFE080));
    Write("敵ユニット01.png", Sprite(96, 256, 0xFFC04040));
    // Stage 2: the demo's walled stage with its three narrow gates (the cut test's hard case).
    std::filesystem::copy_file(std::filesystem::path(LF_SOURCE_DIR) / "content/scenario/utf8bom/st13.txt",
                               Folder / "st02.txt");
    // Stage 3: the stage of the demo's first battle, a walled square with one gate of three cells.
    std::filesystem::copy_file(
        std::filesystem::path(LF_SOURCE_DIR) / "content/scenario/utf8bom/st06.txt",
        Folder / "st03.txt");
    Files = std::make_unique<TFileCache>(Folder, 0x4000000, &Log);
    Images = std::make_unique<TAImageCache>(Files.get(), 0x4000000);
    SetLayerImageCache(Images.get());
    Game = std::make_unique<TQTDGame>(Files.get(), nullptr);
    Dat = std::make_unique<TQTDGameDat>(*Game->Store);
    Game->GameDat = Dat.get();
    Game->StartGarrison = 1;
    Game->SetupBattle(1);
    Game->Layers->Compose(0);
  }
  ~TBattleScene() {
    Game.reset();
    SetLayerImageCache(nullptr);
    Images.reset();
    Files.reset();
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  // A running wave in fast mode with 128 living enemies, 150 towers of every kind and level and
  // about 4,000 shots and debris in flight, the same for every call.
  void Crowd() {
    TQTDGame& g = *Game;
    g.SetupBattle(1);
    GameRandom().Seed(11);
    std::mt19937 random(3);
    // Towers on every other buildable cell of a checkerboard's light squares, 150 of them.
    int towers = 0;
    for (int y = -9; y <= 9 && towers < 150; ++y)
      for (int x = -9; x <= 9 && towers < 150; ++x) {
        if ((x + y) % 2 != 0 || (x >= -1 && x <= 1 && y >= -1 && y <= 1)) continue;
        const int kind = 1 + towers % 8;
        g.BuildTower(x, y, kind);
        g.Cell(x, y).Level = 1 + towers / 8 % 5;
        ++towers;
      }
    g.ApplyPrayerBonus();
    g.ResetWave();
    g.Preparing = false;
    g.Speed = 16;
    if (g.CutIn) g.DismissCutIn();
    g.CutInCountdown = -1;
    g.VoiceChannel = -1;
    g.VoiceSpoken.fill(true);
    g.WaveSize = 0;
    g.Store->Write(TQTDGame::kDurabilityRow, 0, 0, 1000000000);
    // 128 enemies around the field, some about to fall.
    for (int slot = 0; slot < TQTDGame::kEnemySlots; ++slot) {
      TBattleEnemy& e = g.Enemies[size_t(slot)];
      e.X = e.NextX = int(random() % 27) - 13;
      e.Y = e.NextY = random() % 2 ? (random() % 2 ? 12 : -12) : int(random() % 27) - 13;
      e.FineX = (e.X + 24) * 1024;
      e.FineY = (e.Y + 24) * 1024;
      e.HP = e.MaxHP = 1 + int(random() % 400);
      e.WalkSpeed = 20 + int(random() % 100);
      e.Bounty = 5;
      auto sprite = TLayerItem::CreateFromImage(u"敵ユニット01.png");
      sprite->SetSize(32, 32);
      sprite->SetAnchor(2);
      sprite->SourceRect = Rect(0, 0, 32, 32);
      e.Sprite = g.Layers->Add(std::move(sprite));
    }
    // Shots from the towers, then debris of every age.
    for (int i = 0; i < 300; ++i) {
      const int x = int(random() % 19) - 9, y = int(random() % 19) - 9;
      if (g.Cell(x, y).Kind > 0) g.Fire(x, y, int(random() % 128));
    }
    while (g.ActiveShots < 4000) g.Fire(0, 0, -1 - int(random() % 128));
    for (int slot = 0; slot < TQTDGame::kShotSlots; ++slot) {
      if (!g.Shots[size_t(slot)].Layer) continue;
      const int age = int(random() % 36);
      for (int a = 0; a < age && g.Shots[size_t(slot)].Layer; ++a) g.ShotStep(slot);
    }
    g.SyncShotLayers();
    g.Layers->Compose(0);
  }

  std::filesystem::path Folder;
  TStringList Log;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TAImageCache> Images;
  std::unique_ptr<TQTDGame> Game;
  std::unique_ptr<TQTDGameDat> Dat;

 private:
  void Write(const std::string& name, const TBitmap32& picture) { WritePng(picture, (Folder / name).string()); }
};

TBattleScene& Scene() {
  static TBattleScene scene;
  return scene;
}

// --- build mode on an open field ---
//
// The same grid every time: the battle is told to forget what the last entry worked out, which it
// would answer from otherwise.

void BM_BuildModeFast(benchmark::State& state) {
  TQTDGame& g = *Scene().Game;
  g.SetupBattle(1);
  for (auto _ : state) {
    g.ForgetRouteMemo();
    benchmark::DoNotOptimize(g.FindCuttingCells());
  }
}
BENCHMARK(BM_BuildModeFast)->Unit(benchmark::kMillisecond);

void BM_BuildModeLiteral(benchmark::State& state) {
  TQTDGame& g = *Scene().Game;
  g.SetupBattle(1);
  for (auto _ : state) benchmark::DoNotOptimize(g.FindCuttingCellsLiteral());
}
BENCHMARK(BM_BuildModeLiteral)->Unit(benchmark::kMillisecond);
LF_RATIO("battle build mode fast vs literal", "BM_BuildModeFast", "BM_BuildModeLiteral");

// What pressing a build button costs: build mode on (markers and cut test) and off again.
void BM_EnterBuildMode(benchmark::State& state) {
  TQTDGame& g = *Scene().Game;
  g.SetupBattle(1);
  for (auto _ : state) {
    g.ForgetRouteMemo();
    g.SetBuildMode(true);
    g.SetBuildMode(false);
  }
}
BENCHMARK(BM_EnterBuildMode)->Unit(benchmark::kMillisecond);

// The same on the walled stage, where a block in a gate takes the arrivals of most of the field.
void BM_EnterBuildModeWalled(benchmark::State& state) {
  TQTDGame& g = *Scene().Game;
  g.SetupBattle(2);
  for (auto _ : state) {
    g.ForgetRouteMemo();
    g.SetBuildMode(true);
    g.SetBuildMode(false);
  }
  g.SetupBattle(1);
}
BENCHMARK(BM_EnterBuildModeWalled)->Unit(benchmark::kMillisecond);

void BM_BuildModeLiteralWalled(benchmark::State& state) {
  TQTDGame& g = *Scene().Game;
  g.SetupBattle(2);
  for (auto _ : state) benchmark::DoNotOptimize(g.FindCuttingCellsLiteral());
  g.SetupBattle(1);
}
BENCHMARK(BM_BuildModeLiteralWalled)->Unit(benchmark::kMillisecond);
LF_RATIO("battle build mode on the walled stage vs literal", "BM_EnterBuildModeWalled", "BM_BuildModeLiteralWalled");

// The demo's battle as the runner plays it: nine presses of a build button on its stage, each
// followed by the tower the player builds (the same cells and kinds, in the same order).
constexpr std::array<std::array<int, 3>, 9> kDemoTowers{{{-6, 2, 2},
                                                         {-4, 2, 2},
                                                         {-8, 1, 3},
                                                         {-4, -2, 4},
                                                         {-6, -2, 5},
                                                         {-8, -2, 3},
                                                         {-4, -4, 2},
                                                         {-6, 0, 7},
                                                         {-4, 4, 4}}};

// The nine preparations from the battle's set-up on: press(game) on each grid, then the tower.
template <class TPress>
void DemoPreparations(benchmark::State& state, TPress&& press) {
  TQTDGame& g = *Scene().Game;
  for (auto _ : state) {
    state.PauseTiming();
    g.SetupBattle(3);
    state.ResumeTiming();
    for (const auto& [x, y, kind] : kDemoTowers) {
      press(g);
      g.BuildTower(x, y, kind);
    }
  }
  g.SetupBattle(1);
}

// Build mode on (markers and cut test) and off.
void BM_EnterBuildModeDemo(benchmark::State& state) {
  DemoPreparations(state, [](TQTDGame& g) {
    g.SetBuildMode(true);
    g.SetBuildMode(false);
  });
}
BENCHMARK(BM_EnterBuildModeDemo)->Unit(benchmark::kMillisecond);

// Baseline: the literal sweeps for the same nine grids.
void BM_BuildModeLiteralDemo(benchmark::State& state) {
  DemoPreparations(state,
                   [](TQTDGame& g) { benchmark::DoNotOptimize(g.FindCuttingCellsLiteral()); });
}
BENCHMARK(BM_BuildModeLiteralDemo)->Unit(benchmark::kMillisecond);
LF_RATIO("battle build mode on the demo's stage (nine presses) vs literal", "BM_EnterBuildModeDemo",
         "BM_BuildModeLiteralDemo");

// --- a fast-mode frame of a crowded battle ---

void BM_FastFrameCrowded(benchmark::State& state) {
  TBattleScene& scene = Scene();
  int64_t shots = 0, living = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Crowd();
    for (const TBattleShot& shot : scene.Game->Shots) shots += shot.Layer != nullptr;
    state.ResumeTiming();
    benchmark::DoNotOptimize(scene.Game->Update(20));
    state.PauseTiming();
    living += scene.Game->LivingEnemies;
    state.ResumeTiming();
  }
  state.counters["shots in flight"] = benchmark::Counter(double(shots) / double(state.iterations()));
  state.counters["living enemies"] = benchmark::Counter(double(living) / double(state.iterations()));
}
BENCHMARK(BM_FastFrameCrowded)->Unit(benchmark::kMillisecond)->Iterations(40);

// Its 16 steps alone, without the panels and the composition.
void BM_FastStepsCrowded(benchmark::State& state) {
  TBattleScene& scene = Scene();
  for (auto _ : state) {
    state.PauseTiming();
    scene.Crowd();
    state.ResumeTiming();
    for (int i = 0; i < 16; ++i) {
      ++scene.Game->Ticks;
      scene.Game->Step();
    }
  }
}
BENCHMARK(BM_FastStepsCrowded)->Unit(benchmark::kMillisecond)->Iterations(40);

// Baseline: composing the same crowded scene alone (every layer drawn once).
void BM_ComposeCrowded(benchmark::State& state) {
  TBattleScene& scene = Scene();
  scene.Crowd();
  for (auto _ : state) {
    scene.Game->Layers->Dirty = true;
    benchmark::DoNotOptimize(scene.Game->Layers->Compose(0));
  }
}
BENCHMARK(BM_ComposeCrowded)->Unit(benchmark::kMillisecond);
LF_RATIO("battle fast frame vs composing its scene", "BM_FastFrameCrowded/iterations:40", "BM_ComposeCrowded");

}  // namespace
