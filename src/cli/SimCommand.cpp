/*
 * Plays one tower battle without a window and prints a result line for each wave, then "won" or
 * "lost". RunSimCommand parses the options and hands them to a TSimulation. Its Run reads the
 * plan, sets up game and campaign values, and then for each wave waits out announcements, carries
 * out the planned actions, starts the wave and steps it to its end. The battle reports its end
 * through a callback that sets Ended, the flag both the battle loop and the wave loop watch. CSV
 * rows are written while waves run; the map is drawn after the battle.
 */
#include "cli/SimCommand.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "app/GameData.h"
#include "app/SaveFile.h"
#include "app/TDMain.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RRizelConst.h"
#include "cli/PlayInput.h"
#include "cli/SimPicture.h"
#include "cli/SimPlan.h"
#include "core/Random.h"
#include "core/StringList.h"
#include "layers/RLayerImg.h"
#include "layers/RLayerList.h"
#include "resources/GameAssets.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: luminafort-cli sim PROGRAM_DIR --area N [--plan FILE] [--campaign SAVEFILE] [--seed N] "
    "[--png PATH] [--csv PATH]";
constexpr int kExitWon = 0, kExitLost = 1, kExitError = 2, kExitStalled = 3;
constexpr int kFrameMs = 20;          // one frame of the game's 50 a second
constexpr int kFastSpeed = 16;        // steps a frame in fast mode
constexpr int kMaxWaitFrames = 1000;  // frames an announcement may hold the battle (10 without sound)
constexpr int kCsvEvery = 60;         // steps between rows of --csv
constexpr int32_t kPathThinning = 256;  // fine units an enemy moves before its path gets a point

struct TSimOptions {
  fs::path ProgramDir;
  int Area = 0;
  std::optional<fs::path> Plan, Campaign, Png, Csv;
  uint64_t Seed = 1;
};

// An option takes the next word as its value, even one that begins with "--", and a repeated
// option overwrites the earlier value, while a second folder is refused. On failure the message
// has already gone to err.
bool ParseOptions(const std::vector<std::string>& args, TSimOptions& o, std::ostream& err) {
  auto usage = [&](const std::string& detail) {
    err << "sim: " << detail << "\n" << kUsage << "\n";
    return false;
  };
  bool areaGiven = false, dirGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!a.starts_with("--")) {
      if (dirGiven) return usage("more than one PROGRAM_DIR: \"" + a + "\"");
      o.ProgramDir = a;
      dirGiven = true;
      continue;
    }
    if (i + 1 >= args.size()) return usage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--area") {
      if (!ParsePlayInt(v, 1, TQTDGameDat::kAreas, o.Area)) return usage("--area needs an area from 1 to 14");
      areaGiven = true;
    } else if (a == "--seed") {
      int64_t seed = 0;
      // The number is parsed as signed, so seeds end at INT64_MAX although the field is unsigned.
      if (!ParsePlayInt64(v, 0, INT64_MAX, seed)) return usage("--seed needs a number >= 0");
      o.Seed = static_cast<uint64_t>(seed);
    } else if (a == "--plan") {
      o.Plan = v;
    } else if (a == "--campaign") {
      o.Campaign = v;
    } else if (a == "--png") {
      o.Png = v;
    } else if (a == "--csv") {
      o.Csv = v;
    } else {
      return usage("unknown option " + a);
    }
  }
  if (!dirGiven) return usage("no PROGRAM_DIR given");
  if (!areaGiven) return usage("no --area given");
  std::error_code ec;
  // With the error code argument a missing or unreadable path gives false instead of an exception.
  if (!fs::is_directory(o.ProgramDir, ec)) {
    err << "sim: " << o.ProgramDir.string() << " is not a folder\n";
    return false;
  }
  return true;
}

// What one wave came to.
struct TWaveResult {
  int Wave = 0;  // from 1
  // Enemies, Kills and Ticks belong to this wave alone; Durability, Money and Score are the
  // battle's values at the moment the wave ended.
  int32_t Enemies = 0, Kills = 0, Ticks = 0, Durability = 0, Money = 0, Score = 0;
};

// Runs one battle and is then done with. The order of the members matters: they are destroyed from
// the last to the first, so GameDat goes before the Game whose Store it was built on, Game before
// the Files it reads, and Log outlives them all because they were given its address. The battle's
// callback captures this, so the object must stay where it is.
class TSimulation {
 public:
  TSimulation(const TSimOptions& options, std::ostream& out, std::ostream& err)
      : Options(options), Out(out), Err(err) {}
  int Run();

 private:
  bool ReadPlan();
  bool SetUpGame();
  bool LoadCampaign();
  void StartBattle();
  bool CheckPlanWaves();
  // Runs frames while an announcement, a voice or a jingle holds the battle.
  void AwaitAnnouncements();
  bool CarryOut(const TSimAction& action);
  bool Build(const TSimAction& action);
  bool Upgrade(const TSimAction& action);
  bool Sell(const TSimAction& action);
  bool PlanError(const TSimAction& action, const std::string& text);
  // Runs the wave just started until it ends or the castle falls; false when it never ends.
  bool RunWave(TWaveResult& result);
  void RecordFrame(int wave);
  void RecordSpawnCells();
  // The cell where enemy slot of wave (from 0) appears, as the battle file gives it.
  TSimPoint SpawnCell(int wave, int slot) const;
  void PrintLog();
  bool WriteOutputs();
  std::string Money() { return std::to_string(Game->Money()); }

  // Options and the two streams are held by reference and must outlive the simulation.
  const TSimOptions& Options;
  std::ostream& Out;
  std::ostream& Err;
  TSimPlan Plan;
  TStringList Log;  // missing files and the battle's data problems
  std::unique_ptr<TggDPFile> Archive;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TQTDGame> Game;
  std::unique_ptr<TQTDGameDat> GameDat;
  // Set from inside Game->Update, so it is tested after each frame.
  bool Ended = false;
  std::ofstream Csv;
  // The running wave is added only when it ends; until then the total is BattleSteps + Ticks.
  int64_t BattleSteps = 0;  // running steps of every wave so far
  int64_t LastCsvRow = 0;   // multiples of kCsvEvery written
  // --png: the map of the first wave and the enemies' paths ([slot] of the wave running).
  TSimMap Map;
  // Starts as zeros, which would be a valid path index, so it has to be filled with -1 before use.
  std::array<int, TQTDGame::kEnemySlots> PathOf{};  // index into Map.Paths, -1 none yet
};

// Without --plan this succeeds with an empty plan, and the waves run with no actions. Errors name
// the file and, for a bad line, its number.
bool TSimulation::ReadPlan() {
  if (!Options.Plan) return true;
  const std::string name = Options.Plan->string();
  std::string text;
  try {
    text = ReadFileBounded(*Options.Plan, kMaxSimPlanSize);
  } catch (const std::exception& e) {
    Err << name << ": error: the plan cannot be read: " << e.what() << "\n";
    return false;
  }
  TSimPlanError error;
  if (!ParseSimPlan(text, Plan, error)) {
    Err << name << ":" << error.Line << ": error: " << error.Text << "\n";
    return false;
  }
  return true;
}

// The order follows the dependencies: the file sources come first because game and names are read
// through them, then the game, then GameDat on the game's Store, and the campaign last because it
// overwrites the new game's values. An archive or save file that cannot be read ends the run.
bool TSimulation::SetUpGame() {
  // The sources as the program sets them up; the battle draws no pictures and plays no sound.
  Files = std::make_unique<TFileCache>(Options.ProgramDir / "image", TggTDMain::kFileCacheLimit, &Log);
  try {
    AddGameAssetSources(*Files, Options.ProgramDir, Archive);
  } catch (const std::exception& e) {
    Err << "sim: " << (Options.ProgramDir / "dat.gdp").string() << ": the archive cannot be read: " << e.what()
        << "\n";
    return false;
  }
  SetLayerImageCache(nullptr);
  SetLayerDrawingDeferred(true);  // nobody looks at the frames
  Game = std::make_unique<TQTDGame>(Files.get(), nullptr);
  Game->Log = &Log;
  // Only sets a flag, because it is called while the battle is still inside its own step; the
  // loops act on it once Update has returned.
  Game->OnBattleEnd = [this](TQTDGame*) { Ended = true; };
  TGameData data;
  try {
    data.Load(*Files);
  } catch (const std::exception& e) {
    // Not fatal: the problem goes to the log and the battle goes on with the names and banner that
    // data holds.
    Log.Add(u"gamedata.txt: " + Utf8ToU(e.what()));
  }
  // Areas and heroines are numbered from 1, the arrays from 0.
  for (int a = 1; a <= TQTDGameDat::kAreas; ++a) Game->AreaNames[static_cast<size_t>(a - 1)] = data.AreaName(a);
  for (int h = 1; h <= 9; ++h) Game->HeroineNames[static_cast<size_t>(h - 1)] = data.HeroineName(h);
  Game->Area1Banner = data.Banner();
  GameDat = std::make_unique<TQTDGameDat>(*Game->Store);  // a new game: ResetAll
  Game->GameDat = GameDat.get();
  return LoadCampaign();
}

// The campaign's values from a save file, as loading a slot sets them.
bool TSimulation::LoadCampaign() {
  // Without --campaign the values of a new game stay in force.
  if (!Options.Campaign) return true;
  TSaveValues values;
  try {
    const std::string bytes = ReadFileBounded(*Options.Campaign, kMaxSaveFileSize);
    values = DecodeSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  } catch (const std::exception& e) {
    Err << "sim: " << Options.Campaign->string() << ": the save file cannot be read: " << e.what() << "\n";
    return false;
  }
  // The file has been decoded completely by now, so a broken one never leaves half its values
  // here. Validate comes last, when the whole table is filled.
  GameDat->ResetAll();
  for (int k = 0; k < kSaveIndexes; ++k)
    for (int r = 0; r < kSaveRows; ++r) GameDat->SetValue(r, k, values.At(r, k));
  GameDat->Validate();
  return true;
}

// As the campaign command starts a battle in an area: the defence before this battle, one battle
// more, one defence level less.
void TSimulation::StartBattle() {
  const int area = Options.Area;
  TQTDGameDat& dat = *GameDat;
  // Read before it is lowered: with a defence of 3 the battle starts from 3 and the campaign keeps
  // 2. A defence of 0 stays 0.
  Game->StartGarrison = dat.Garrison(area);
  // Added as unsigned, because a signed count at INT32_MAX would overflow, which is undefined.
  dat.SetBattleCount(area, static_cast<int32_t>(static_cast<uint32_t>(dat.BattleCount(area)) + 1u));
  if (dat.Garrison(area) > 0) dat.SetGarrison(area, dat.Garrison(area) - 1);
  // Seeded before the set-up, so that random numbers drawn from there on repeat for the same seed.
  GameRandom().Seed(Options.Seed);
  Game->SetupBattle(area);
  Game->Speed = kFastSpeed;
  Map.Area = area;
  Map.Seed = Options.Seed;
  PathOf.fill(-1);
}

// Needs the wave count, so it runs after StartBattle; it refuses the whole plan before any wave is
// played. Plan waves count from 1: with 5 waves, wave 5 passes and wave 6 is an error.
bool TSimulation::CheckPlanWaves() {
  for (const TSimAction& a : Plan.Actions)
    if (a.Wave > Game->WaveCount)
      return PlanError(a, "wave " + std::to_string(a.Wave) + " never comes: the battle has " +
                              std::to_string(Game->WaveCount) + (Game->WaveCount == 1 ? " wave" : " waves"));
  return true;
}

// Reaching the limit is no error: after 1000 frames of 20 ms, 20 seconds of game time, the run
// simply goes on.
void TSimulation::AwaitAnnouncements() {
  for (int i = 0; i < kMaxWaitFrames && (Game->CutInCountdown > 0 || Game->VoiceChannel >= 0); ++i)
    Game->Update(kFrameMs);
}

// Returns false in every case, so callers can write "return PlanError(...)". Options.Plan is set
// whenever this runs, since actions come only from a plan file.
bool TSimulation::PlanError(const TSimAction& action, const std::string& text) {
  Err << Options.Plan->string() << ":" << action.Line << ": error: " << text << "\n";
  return false;
}

std::string CellText(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The kind must be an index of kKindNames.
std::string KindText(int kind) {
  return std::to_string(kind) + " (" + UToUtf8(rizel::kKindNames[static_cast<size_t>(kind)]) + ")";
}

// The 3 by 3 cells around the origin: (1, -1) is inside, (2, 0) is not.
bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// Kind 0 is accepted along with 1 to 8, unlike in Occupant; Sell turns cell (0, 0) away before
// asking this.
bool IsTower(const TBattleCell& cell) { return cell.Structure && cell.Kind >= 0 && cell.Kind <= 8 && cell.Level >= 1; }

// What stands on a cell a tower cannot be built on.
std::string Occupant(const TBattleCell& cell, int x, int y) {
  // Tested before the block, which contains this cell too and would call it a wall.
  if (x == 0 && y == 0) return "the castle";
  if (InCastleBlock(x, y)) return "a castle wall";
  if (cell.Kind >= 1 && cell.Kind <= 8) return "a tower of kind " + KindText(cell.Kind);
  return "an obstacle";
}

// Goes through the battle's own build mode, as its markers tell which cells are allowed. The money
// is checked first, while nothing has been changed yet; every later failure calls CancelPlacement
// before it reports, so no placement is left open.
bool TSimulation::Build(const TSimAction& a) {
  TQTDGame& g = *Game;
  const int32_t price = g.Stat(TQTDGame::kStatPrice, 1, a.TowerKind);
  if (g.Money() < price)
    return PlanError(a, "not enough money to build kind " + KindText(a.TowerKind) + ": it costs " +
                            std::to_string(price) + ", the money is " + Money());
  g.SelectBuildKind(a.TowerKind);
  if (!g.BuildMode || g.BuildKind != a.TowerKind || !g.PlacementLayer) {
    g.CancelPlacement();
    return PlanError(a, "the battle does not let kind " + KindText(a.TowerKind) + " be placed now");
  }
  // In build mode the marker of a cell tells whether a tower may stand there.
  TBattleCell& cell = g.Cell(a.X, a.Y);
  std::string refusal;
  // The order of the tests picks the reason. A standing structure comes first; then, for a marked
  // cell, (10, 0) is out of range, a cell next to the origin belongs to the castle, and what
  // remains, such as (3, 4), would block the way.
  if (cell.Structure) {
    refusal = "cell " + CellText(a.X, a.Y) + " is taken by " + Occupant(cell, a.X, a.Y);
  } else if (cell.Marker && cell.Marker->Visible) {
    if (a.X < TQTDGame::kBuildMin || a.X > TQTDGame::kBuildMax || a.Y < TQTDGame::kBuildMin ||
        a.Y > TQTDGame::kBuildMax)
      refusal = "cell " + CellText(a.X, a.Y) + " is marked: towers stand only on cells -9 to 9";
    else if (InCastleBlock(a.X, a.Y))
      refusal = "cell " + CellText(a.X, a.Y) + " is marked: it belongs to the castle";
    else
      refusal = "cell " + CellText(a.X, a.Y) + " is marked: a tower there would cut cell (13, 13) off from the castle";
  }
  if (!refusal.empty()) {
    g.CancelPlacement();
    return PlanError(a, refusal);
  }
  g.BuildTower(a.X, a.Y, a.TowerKind);
  g.SetBuildMode(false);
  // cell is a reference into the battle, so it shows what BuildTower did; the result is checked
  // here instead of being assumed.
  if (cell.Kind != a.TowerKind || cell.Level != 1) {
    g.CancelPlacement();
    return PlanError(a, "the battle did not build kind " + KindText(a.TowerKind) + " on " + CellText(a.X, a.Y));
  }
  return true;
}

bool TSimulation::Upgrade(const TSimAction& a) {
  TQTDGame& g = *Game;
  TBattleCell& cell = g.Cell(a.X, a.Y);
  if (!IsTower(cell)) return PlanError(a, "no tower stands on " + CellText(a.X, a.Y) + " to upgrade");
  if (cell.Level >= rizel::kLevels)
    return PlanError(a, "the tower on " + CellText(a.X, a.Y) + " is already at level 5");
  // The price is that of the level to be reached: a level 2 tower costs the level 3 price.
  const int32_t price = g.Stat(TQTDGame::kStatPrice, cell.Level + 1, cell.Kind);
  if (g.Money() < price)
    return PlanError(a, "not enough money to upgrade the tower on " + CellText(a.X, a.Y) + " to level " +
                            std::to_string(cell.Level + 1) + ": it costs " + std::to_string(price) +
                            ", the money is " + Money());
  // Copied, because cell is a reference and its level changes in the call below.
  const int32_t before = cell.Level;
  g.UpgradeTower(a.X, a.Y);
  if (cell.Level != before + 1) return PlanError(a, "the battle did not upgrade the tower on " + CellText(a.X, a.Y));
  return true;
}

// The refund is left to RemoveTower; success is judged by the cell having no structure afterwards.
bool TSimulation::Sell(const TSimAction& a) {
  TQTDGame& g = *Game;
  if (a.X == 0 && a.Y == 0) return PlanError(a, "the castle cannot be sold");
  TBattleCell& cell = g.Cell(a.X, a.Y);
  if (!IsTower(cell)) return PlanError(a, "no tower stands on " + CellText(a.X, a.Y) + " to sell");
  g.RemoveTower(a.X, a.Y);
  if (cell.Structure) return PlanError(a, "the battle did not sell the tower on " + CellText(a.X, a.Y));
  return true;
}

bool TSimulation::CarryOut(const TSimAction& a) {
  switch (a.Kind) {
    case TSimActionKind::Build: return Build(a);
    case TSimActionKind::Upgrade: return Upgrade(a);
    case TSimActionKind::Sell: return Sell(a);
  }
  return false;
}

// A battle file key formed with integers.
template <class... TArgs>
UString Key(const char* pattern, TArgs... args) {
  // The precision in "%.2d" pads to two digits: Key("WEC_%.2d", 3) gives "WEC_03". The arguments
  // are cast to int to match the format.
  char key[48];
  std::snprintf(key, sizeof key, pattern, static_cast<int>(args)...);
  return Utf8ToU(key);
}

TSimPoint TSimulation::SpawnCell(int wave, int slot) const {
  return TSimPoint{Game->DataValue(Key("E_%.2d_%.2d_PX", wave, slot), 9, -13, 13),
                   Game->DataValue(Key("E_%.2d_%.2d_PY", wave, slot), 9, -13, 13)};
}

// Collects the spawn cells of all waves, each cell once, in the order they first occur.
void TSimulation::RecordSpawnCells() {
  std::set<std::pair<int, int>> seen;
  for (int w = 0; w < Game->WaveCount; ++w) {
    // A wave larger than the slot array is cut to it, since slots are what the keys count.
    const int size = std::min(Game->DataValue(Key("WEC_%.2d", w), 10, 1, 250), TQTDGame::kEnemySlots);
    for (int e = 0; e < size; ++e) {
      const TSimPoint cell = SpawnCell(w, e);
      if (seen.emplace(cell.X, cell.Y).second) Map.SpawnCells.push_back(cell);
    }
  }
}

// After a frame: the --csv rows and the enemies' paths.
void TSimulation::RecordFrame(int wave) {
  TQTDGame& g = *Game;
  if (Csv.is_open()) {
    // Ticks covers only the running wave; the steps of finished waves are added to keep the column
    // rising over the whole battle.
    const int64_t steps = BattleSteps + g.Ticks;
    static_assert(kCsvEvery > kFastSpeed, "one row a frame at most");
    // A row is written in the first frame that reaches or passes a multiple of 60, with the real
    // step number: going from 112 to 128 steps changes the quotient from 1 to 2 and writes a row
    // for step 128.
    if (steps / kCsvEvery > LastCsvRow) {
      LastCsvRow = steps / kCsvEvery;
      Csv << steps << ',' << wave << ',' << g.Ticks << ',' << std::max(g.Durability(), 0) << ',' << g.Money() << ','
          << g.LivingEnemies << '\n';
    }
  }
  if (!Options.Png) return;
  for (int slot = 0; slot < TQTDGame::kEnemySlots; ++slot) {
    const TBattleEnemy& enemy = g.Enemies[static_cast<size_t>(slot)];
    if (enemy.HP <= 0) continue;
    // Taking the offset off puts the position in the same coordinates as the spawn cell times
    // kFine, so both can be points of one path.
    const TSimPoint at{enemy.FineX - TQTDGame::kFineOffset, enemy.FineY - TQTDGame::kFineOffset};
    int& path = PathOf[static_cast<size_t>(slot)];
    if (path < 0) {  // it appeared in this frame: its path begins at its spawn cell
      path = static_cast<int>(Map.Paths.size());
      Map.Paths.emplace_back();
      // RecordFrame counts waves from 1, SpawnCell from 0.
      const TSimPoint spawn = SpawnCell(wave - 1, slot);
      Map.Paths.back().push_back(TSimPoint{spawn.X * TQTDGame::kFine, spawn.Y * TQTDGame::kFine});
    }
    // Taken only after a new path may have been added, because growing Map.Paths can move its
    // elements.
    std::vector<TSimPoint>& points = Map.Paths[static_cast<size_t>(path)];
    const TSimPoint& last = points.back();
    // Measured from the last point kept, not from the last frame, so slow moves add up: at
    // distances of 100 and 200 nothing is added, at 300 a point is.
    if (std::abs(at.X - last.X) + std::abs(at.Y - last.Y) >= kPathThinning) points.push_back(at);
  }
}

bool TSimulation::RunWave(TWaveResult& result) {
  // The battle raises g.Wave itself when a wave is cleared; a wave number unchanged after Ended
  // means the castle fell.
  TQTDGame& g = *Game;
  const int wave = g.Wave;
  result.Wave = wave + 1;
  result.Enemies = g.WaveSize;
  // Slots are reused by the next wave, so the old path indexes must go or new enemies would
  // continue old paths.
  PathOf.fill(-1);
  int32_t spawned = 0, living = 0;
  while (!Ended && g.Wave == wave) {
    if (g.Ticks >= kSimMaxWaveSteps) return false;
    g.Update(kFrameMs);
    if (g.Wave != wave) break;  // the wave has ended: its slots are the next wave's now
    spawned = g.Spawned;
    living = g.LivingEnemies;
    RecordFrame(wave + 1);
  }
  result.Ticks = g.Ticks;
  // A cleared wave has defeated every enemy; a lost one those that appeared and are gone.
  result.Kills = g.Wave != wave ? result.Enemies : spawned - living;
  result.Durability = std::max(g.Durability(), 0);
  result.Money = g.Money();
  result.Score = g.Score();
  BattleSteps += g.Ticks;
  return true;
}

// Clears the log after printing, so no line is printed twice.
void TSimulation::PrintLog() {
  for (const UString& line : Log.Lines) Err << "sim: " << UToUtf8(line) << "\n";
  Log.Clear();
}

bool TSimulation::WriteOutputs() {
  if (Csv.is_open()) {
    // Rows may still sit in the buffer; flushing first makes a failed write show in the stream
    // state.
    Csv.flush();
    if (!Csv) {
      Err << "sim: " << Options.Csv->string() << ": cannot be written\n";
      return false;
    }
  }
  if (Options.Png && !WritePng(DrawSimMap(Map), Options.Png->string())) {
    Err << "sim: " << Options.Png->string() << ": cannot be written\n";
    return false;
  }
  return true;
}

// The outputs are checked and the map is written only for a battle that was decided; a plan error
// or a stalled wave returns earlier.
int TSimulation::Run() {
  if (!ReadPlan() || !SetUpGame()) return kExitError;
  if (Options.Csv) {
    // Opened before the battle, so an unusable path is reported at once and not after the whole
    // run.
    Csv.open(*Options.Csv, std::ios::binary | std::ios::trunc);
    if (!Csv) {
      Err << "sim: " << Options.Csv->string() << ": cannot be written\n";
      return kExitError;
    }
    // The column order must match the rows written in RecordFrame.
    Csv << "step,wave,ticks,durability,money,enemies\n";
  }
  StartBattle();
  if (!CheckPlanWaves()) return kExitError;
  if (Options.Png) RecordSpawnCells();
  while (!Ended) {
    AwaitAnnouncements();
    // The game counts waves from 0, the plan from 1. The first action that fails ends the run.
    for (const TSimAction& action : Plan.ForWave(Game->Wave + 1))
      if (!CarryOut(action)) return kExitError;
    Game->StartWave();
    // Set again for each wave, so fast mode does not depend on the speed StartWave leaves.
    Game->Speed = kFastSpeed;
    if (Game->Wave == 0 && Options.Png) RecordSimMapCells(*Game, Map);  // the route field of its start
    TWaveResult r;
    if (!RunWave(r)) {
      Err << "sim: wave " << Game->Wave + 1 << " is still running after " << kSimMaxWaveSteps
          << " steps (enemies that never reach the castle or come within range?); giving up\n";
      PrintLog();
      return kExitStalled;
    }
    Out << "wave " << r.Wave << ": enemies " << r.Enemies << " kills " << r.Kills << " ticks " << r.Ticks
        << " durability " << r.Durability << " money " << r.Money << " score " << r.Score << "\n";
  }
  Out << (Game->Lost ? "lost" : "won") << "\n";
  PrintLog();
  // A failed output file takes precedence over the result, so the status is then 2 even for a
  // battle that was won.
  if (!WriteOutputs()) return kExitError;
  return Game->Lost ? kExitLost : kExitWon;
}

}  // namespace

// Exceptions that get this far become a message and status 2, so callers deal only with the return
// value.
int RunSimCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TSimOptions options;
  if (!ParseOptions(args, options, err)) return kExitError;
  try {
    TSimulation simulation(options, out, err);
    return simulation.Run();
  } catch (const std::exception& e) {
    err << "sim: " << e.what() << "\n";
    return kExitError;
  }
}

int RunSimMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is not an option.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunSimCommand(args, std::cout, std::cerr);
}
