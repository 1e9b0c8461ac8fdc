// Operations of TQTDGame still being written. Each one stops the program with a message, so that
// nothing runs on a stand-in by accident; an operation's stand-in is deleted from this file when
// its real definition lands in its own file. This file is deleted once it is empty.
#include <cstdio>
#include <cstdlib>

#include "battle/GGQTD.h"
#include "layers/RLayerList.h"

namespace {
[[noreturn]] void Pending(const char* what) {
  std::fprintf(stderr, "TQTDGame::%s is not built yet\n", what);
  std::abort();
}
}  // namespace

// --- GGQTD.cpp (lead) ---
TQTDGame::TQTDGame(TFileCache* files, TSoundPlayer* sound) : Files(files), Sound(sound) { Pending("TQTDGame"); }
TQTDGame::~TQTDGame() = default;
void TQTDGame::SetupBattle(int) { Pending("SetupBattle"); }
int32_t TQTDGame::CellTag(int, int) { Pending("CellTag"); }
void TQTDGame::TagCell(int32_t, int&, int&) { Pending("TagCell"); }
void TQTDGame::Project(int32_t, int32_t, int32_t, int32_t&, int32_t&, int32_t&) { Pending("Project"); }
void TQTDGame::SetView(int32_t) { Pending("SetView"); }
int32_t TQTDGame::DataValue(UStringView, int32_t) const { Pending("DataValue"); }
int32_t TQTDGame::DataValue(UStringView, int32_t, int32_t, int32_t) const { Pending("DataValue"); }
void TQTDGame::SetDataFile(const uint8_t*, size_t) { Pending("SetDataFile"); }
void TQTDGame::ClearDataFile() { Pending("ClearDataFile"); }
TOggData* TQTDGame::Channel(int) { Pending("Channel"); }

// --- GGQTDCombat.cpp ---
void TQTDGame::Step() { Pending("Step"); }
void TQTDGame::ResetWave() { Pending("ResetWave"); }
void TQTDGame::ShotStep(int) { Pending("ShotStep"); }
void TQTDGame::ApplyPrayerBonus() { Pending("ApplyPrayerBonus"); }
void TQTDGame::SpawnEnemies() { Pending("SpawnEnemies"); }
void TQTDGame::EnemyStep(int) { Pending("EnemyStep"); }
void TQTDGame::TowerStep(int, int) { Pending("TowerStep"); }
void TQTDGame::Fire(int, int, int) { Pending("Fire"); }
void TQTDGame::Splash(int, int32_t) { Pending("Splash"); }
void TQTDGame::KillEnemy(int) { Pending("KillEnemy"); }

// --- GGQTDRoute.cpp ---
void TQTDGame::BuildRouteField(int, int) { Pending("BuildRouteField"); }
TCutMap TQTDGame::FindCuttingCells() { Pending("FindCuttingCells"); }
TCutMap TQTDGame::FindCuttingCellsLiteral() { Pending("FindCuttingCellsLiteral"); }
