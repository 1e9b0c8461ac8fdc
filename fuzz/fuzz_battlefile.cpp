// Stage and battle files: the input is split into a stage file and a battle file (the first two
// bytes give the stage file's length), a battle is set up from them for the area of the third byte,
// towers are placed by a few more bytes, and the waves run in fast mode for a bounded number of
// frames. Whatever the files hold, the battle stays inside its tables.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "core/Random.h"
#include "layers/RLayerImg.h"
#include "resources/RCacheFile.h"

namespace {

constexpr int kFrames = 10;

// The two files from memory, under every name the set-up may ask for.
class TMemoryFiles : public TFileCache {
 public:
  TMemoryFiles() : TFileCache({}, 0, nullptr) {}
  // The files of the next input (the cache keeps nothing: its limit is 0).
  void Set(std::vector<uint8_t> stage, std::vector<uint8_t> battle) {
    Stage = std::move(stage);
    Battle = std::move(battle);
  }

 protected:
  std::unique_ptr<TMemoryStream> LoadItem(UStringView name) override {
    const bool stage = name.substr(0, 2) == u"st";
    const bool battle = name.substr(0, 2) == u"bt";
    if (!stage && !battle) return nullptr;
    auto stream = std::make_unique<TMemoryStream>();
    stream->Bytes = stage ? Stage : Battle;
    return stream;
  }

 private:
  std::vector<uint8_t> Stage, Battle;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  SetLayerImageCache(nullptr);
  GameRandom().Seed(size);
  const size_t stageLength = std::min<size_t>(size - 3, size_t(data[0]) << 8 | data[1]);
  const int area = data[2] % 16;
  const uint8_t* stage = data + 3;
  const uint8_t* battle = stage + stageLength;
  const size_t battleLength = size - 3 - stageLength;
  // One battle object for every input, as the program keeps one for every battle: each set-up
  // must clear what the previous battle left.
  static TMemoryFiles files;
  static TQTDGame game(&files, nullptr);
  static TQTDGameDat dat(*game.Store);
  files.Set(std::vector<uint8_t>(stage, stage + stageLength),
            std::vector<uint8_t>(battle, battle + battleLength));
  game.GameDat = &dat;
  dat.ResetAll();
  game.StartGarrison = area % 3;
  int ends = 0;
  game.OnBattleEnd = [&ends](TQTDGame*) { ++ends; };
  game.SetupBattle(area);
  if (game.WaveCount < 1 || game.WaveCount > 60) std::abort();

  // A few towers where the battle file's bytes say.
  for (size_t i = 0; i + 1 < std::min<size_t>(battleLength, 16); i += 2) {
    const int x = battle[i] % 19 - 9, y = battle[i + 1] % 19 - 9;
    game.SelectBuildKind(1 + battle[i] % 8);
    if (game.BuildMode && !game.Cell(x, y).Structure) {
      const TLayerItem* marker = game.Cell(x, y).Marker;
      if (marker && !marker->Visible) game.BuildTower(x, y, game.BuildKind);
      game.SetBuildMode(false);
    }
    game.CancelPlacement();
  }
  for (int frame = 0; frame < kFrames && ends == 0; ++frame) {
    if (game.Preparing && !game.Lost) {
      game.StartWave();
      game.Speed = 16;
    }
    game.Update(20);
    if (game.LivingEnemies > TQTDGame::kEnemySlots || game.ActiveShots > TQTDGame::kShotSlots) std::abort();
    if (game.WaveSize > TQTDGame::kEnemySlots || game.Spawned > game.WaveSize) std::abort();
  }
  if (ends > 1) std::abort();
  return 0;
}
