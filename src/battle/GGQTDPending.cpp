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

// --- GGQTDFlow.cpp ---
bool TQTDGame::Update(int) { Pending("Update"); }
void TQTDGame::StartWave() { Pending("StartWave"); }
void TQTDGame::PrepareWave() { Pending("PrepareWave"); }
int32_t TQTDGame::Money() { Pending("Money"); }
int32_t TQTDGame::Score() { Pending("Score"); }
int32_t TQTDGame::EnemiesLeft() const { Pending("EnemiesLeft"); }
void TQTDGame::ShowCutIn(UStringView) { Pending("ShowCutIn"); }
void TQTDGame::DismissCutIn() { Pending("DismissCutIn"); }
void TQTDGame::PlayEffect(UStringView) { Pending("PlayEffect"); }
void TQTDGame::AddLedger(int, int, int32_t) { Pending("AddLedger"); }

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

// --- GGQTDControls.cpp ---
void TQTDGame::MouseDown(TMouseButton, TShiftState, int, int) { Pending("MouseDown"); }
void TQTDGame::MouseUp(TMouseButton, TShiftState, int, int) { Pending("MouseUp"); }
void TQTDGame::ButtonDown(TLayerItem*) { Pending("ButtonDown"); }
void TQTDGame::ButtonClick(TLayerItem*) { Pending("ButtonClick"); }
void TQTDGame::ButtonEnter(TLayerItem*) { Pending("ButtonEnter"); }
void TQTDGame::ButtonLeave(TLayerItem*) { Pending("ButtonLeave"); }
void TQTDGame::LayerEntered(TLayerItem*) { Pending("LayerEntered"); }
void TQTDGame::CellClick(TLayerItem*) { Pending("CellClick"); }
void TQTDGame::CellMouseUp(TLayerItem*, TMouseButton, TShiftState, int, int) { Pending("CellMouseUp"); }
void TQTDGame::SelectBuildKind(int) { Pending("SelectBuildKind"); }
void TQTDGame::CancelPlacement() { Pending("CancelPlacement"); }
void TQTDGame::BuildTower(int, int, int) { Pending("BuildTower"); }
void TQTDGame::UpgradeTower(int, int) { Pending("UpgradeTower"); }
void TQTDGame::CancelUpgrades(int, int) { Pending("CancelUpgrades"); }
void TQTDGame::RemoveTower(int, int) { Pending("RemoveTower"); }
std::unique_ptr<TLayerItem> TQTDGame::NewPlacementLayer(int) { Pending("NewPlacementLayer"); }
void TQTDGame::SetBuildMode(bool) { Pending("SetBuildMode"); }
void TQTDGame::ShowBuildButtons(bool) { Pending("ShowBuildButtons"); }
void TQTDGame::UpdatePanels() { Pending("UpdatePanels"); }
