#pragma once
// TQTDGame: the tower-defence battle. One object lives from start-up to shutdown; SetupBattle
// prepares a battle for one area from its stage file (the map) and battle file (the waves), Update
// runs it frame by frame, and the mouse handlers let the player build, upgrade and sell towers.
//
// Split by concern: GGQTD.cpp (construction, the grid, the projection, the battle files and
// SetupBattle), GGQTDFlow.cpp (Update, waves, the ledger, announcements and sounds),
// GGQTDCombat.cpp (the route field, enemies, towers and shots), GGQTDRoute.cpp (the build-mode
// test of every candidate cell), GGQTDControls.cpp (mouse, buttons, building and selling, build
// mode), GGQTDScreen.cpp (the panels' texts and figures, the tower menu, the range ellipse).
// GGQTDLayer.h is the shot layer.
//
// Units: fine positions are 1/1024 cell, stored shifted by 24 cells so they are never negative;
// times are simulation steps (60 steps are one unit of the battle file and one second of the wave
// clock) or frames of 20 ms; money and prices are whole units.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/RCryptMaps.h"
#include "battle/RRizelConst.h"
#include "core/Bitmap32.h"
#include "core/StringList.h"
#include "core/UString.h"
#include "layers/RLayerImg.h"
#include "layers/Scene.h"

class TFileCache;
class TFont;
class TLayerButton;
class TLayerList;
class TOggData;
class TQTDGameDat;
class TQTDLayerArrow;
class TQTDPanelLayer;
class TSoundPlayer;

// One cell of the battle map.
struct TBattleCell {
  bool Unsettled = false;   // work flag of the route computation: the cell may still change
  int32_t Distance = 0;     // route units to the castle (10 straight, 14 diagonal); 10000
                            // unreachable, 20000 blocked
  int32_t RouteValue = 0;   // Distance plus a tie-breaking term -2 to 2; what enemies follow
  int32_t Kind = -1;        // tower kind 0 to 8 on this cell; -1 for none (empty, wall, obstacle)
  int32_t Bonus = 0;        // damage bonus in percent from prayer towers
  int32_t Cooldown = 0;     // steps until the tower may fire again
  int32_t BuiltWave = 0;    // wave in which the tower was built; -1 after a sale
  int32_t Level = 0;        // tower level 1 to 5 (castle 1 to 5); -1 on an obstacle; 0 otherwise
  int32_t StartLevel = 0;   // level when the current wave began; 0 for a tower built since
  int32_t FineX = 0, FineY = 0;       // fine position of the cell centre
  TLayerItem* Structure = nullptr;    // castle, wall piece, obstacle or tower (owned by Layers)
  TLayerItem* Ground = nullptr;       // ground tile (cells -13 to 13)
  TLayerItem* Marker = nullptr;       // unbuildable marker of build mode (cells -13 to 13)
};

// One enemy slot; a slot holds a living enemy while HP > 0.
struct TBattleEnemy {
  int32_t X = 0, Y = 0;          // the cell being left (or stood on)
  int32_t NextX = 0, NextY = 0;  // the cell walked to
  int32_t StepX = 0, StepY = 0;  // step direction, each -1, 0 or 1
  int32_t FineX = 0, FineY = 0;  // current fine position
  int32_t Heading = -1;          // 5 + StepX + 3 * StepY (keypad 1 to 9, never 5); -1 standing
  int32_t StepLength = 0;        // 1000 straight, 1400 diagonal, 0 standing
  int32_t StepLeft = 0;          // distance still to walk in the current step
  int32_t WalkSpeed = 10;        // distance walked per step (1 to 200)
  int32_t HP = -1;
  int32_t MaxHP = 1;
  int32_t PendingDamage = 0;     // damage of shots on their way
  int32_t Poison = 0;            // lasting damage still to be taken
  int32_t Slow = 0;              // steps of slowing left
  int32_t Bounty = 0;            // money paid when defeated
  TLayerItem* Sprite = nullptr;  // owned by Layers
};

// One shot or debris slot; in use while it has a layer.
//
// Each step projects the shot onto the screen and records the point in the slot's own trail; the
// layer takes the newest point, the trail and the age over once a frame (SyncShotLayers), since
// only drawing reads them: the thousands of steps of a fast frame touch the slots alone.
struct TBattleShot {
  static constexpr int kTrailPoints = 8;
  int32_t VX = 0, VY = 0, VZ = 0;  // fine units per step
  int32_t PX = 0, PY = 0, PZ = 0;  // fine x and y, and height
  TQTDLayerArrow* Layer = nullptr; // owned by Layers; nullptr: the slot is free
  int32_t Kind = 0;                // tower kind 0 to 8; -1 debris
  int32_t Target = 0;              // enemy slot the shot hits
  int32_t Damage = 0;              // 0 for debris
  int32_t Lifetime = 0;            // steps a debris particle lives (40); 0 for shots
  int32_t Age = 0;                 // steps since the shot was made
  int32_t Z = 0;                   // depth of the layer at the newest point
  int32_t TrailHead = 0;           // the newest point's place in the ring below
  // Screen points of the last steps, a ring; kNoPoint (the layer's) where none was recorded.
  std::array<int32_t, kTrailPoints> TrailX{}, TrailY{};

  // Empties the trail for a new shot in the slot.
  void ResetTrail();
  // Records the point (x, y) at depth z as the newest.
  void RecordPoint(int32_t x, int32_t y, int32_t z) {
    TrailHead = (TrailHead + 1) % kTrailPoints;
    TrailX[size_t(TrailHead)] = x;
    TrailY[size_t(TrailHead)] = y;
    Z = z;
  }
  // Point i of the trail, newest (0) first.
  int32_t PointX(int i) const { return TrailX[size_t((TrailHead - i + kTrailPoints) % kTrailPoints)]; }
  int32_t PointY(int i) const { return TrailY[size_t((TrailHead - i + kTrailPoints) % kTrailPoints)]; }
};

// The answer of build mode for the 19 x 19 buildable cells (x, y from -9 to 9; index x + 9, y + 9):
// whether a tower there would cut cell (13, 13) off from the castle.
using TCutMap = std::array<std::array<bool, 19>, 19>;

class TQTDGame final : public IScene {
 public:
  static constexpr int kGridMin = -24, kGridMax = 24;     // cells of the map
  static constexpr int kGridSize = 49;
  static constexpr int kGroundMin = -13, kGroundMax = 13;  // cells with ground and marker tiles
  static constexpr int kBuildMin = -9, kBuildMax = 9;      // cells where towers may stand
  static constexpr int kEnemySlots = 128;
  static constexpr int kShotSlots = 4096;
  static constexpr int kMaxWaves = 60;
  static constexpr int kPanels = 9;
  static constexpr int kButtons = 20;
  static constexpr int kFine = 1024;         // fine units per cell
  static constexpr int kFineOffset = 24 * 1024;  // fine position of cell 0's centre
  static constexpr int32_t kNoCell = -1024;  // SelectedCell x when nothing is selected
  // Store rows: tower statistics (stat, level 1 to 5, kind), ledger (row, 0, wave), durability.
  static constexpr int kStatPrice = 0, kStatDamage = 1, kStatRange = 2, kStatSteps = 3,
                       kStatTotal = 5;
  static constexpr int kDurabilityRow = 6;
  // Button tags.
  static constexpr int kTagStart = 0, kTagFast = 1, kTagPause = 2, kTagLevelUp = 128,
                       kTagCancel = 129, kTagSell = 130;
  static constexpr int kTagBuildFirst = 8;  // 8 to 15: build kinds 1 to 8
  // Button slots.
  static constexpr int kSlotLevelUp = 0, kSlotCancel = 1, kSlotSell = 2, kSlotStart = 4,
                       kSlotFast = 5, kSlotPause = 6, kSlotBuildFirst = 12;
  // Panels: 0 to 5 texts drawn into bitmaps of their own, 6 to 8 pictures.
  static constexpr int kPanelStatus = 0, kPanelInfo = 1, kPanelDurability = 2, kPanelMoney = 3,
                       kPanelScore = 4, kPanelMenu = 5, kPanelStatusFrame = 6, kPanelGauge = 7,
                       kPanelMenuFrame = 8;
  static constexpr int kTextPanels = 6;

  // The battle scene with its background, the grid's layers, panels and buttons. files gives the
  // stage and battle files, sound the channels (either may be nullptr: no files, silence).
  TQTDGame(TFileCache* files, TSoundPlayer* sound);
  ~TQTDGame() override;
  TQTDGame(const TQTDGame&) = delete;
  TQTDGame& operator=(const TQTDGame&) = delete;

  // --- the scene seam of the shell ---
  TLayerList& SceneLayers() override { return *Layers; }
  // One frame: the simulation steps, the waits, the end of a wave and of the battle, the panels;
  // true when the back buffer changed.
  bool Update(int elapsedMs) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // --- set-up and grid (GGQTD.cpp) ---
  // Prepares a battle in area (clamped to 1 to 14). The caller first sets StartGarrison and GameDat.
  void SetupBattle(int area);
  // Even tag of a cell's layers: (y + 13) * 10000 + (x + 13) * 100, so every cell from -13 to 13
  // packs into non-negative parts and comes back exactly. Markers carry the tag + 1.
  static int32_t CellTag(int x, int y);
  static void TagCell(int32_t tag, int& x, int& y);
  // Screen point and depth of a point at height h above fine position (fx, fy) relative to the
  // castle's centre (fine units less kFineOffset). Divisions truncate towards zero.
  static void Project(int32_t h, int32_t fx, int32_t fy, int32_t& sx, int32_t& sy, int32_t& z) {
    sx = (fx + fy) / 64 + 400;
    sy = (fx - fy - 2 * h) / 128 + 260;
    z = (fy - fx - h) / 64 + 4000;
  }
  void SetView(int32_t v);
  TBattleCell& Cell(int x, int y) { return Grid[Index(y)][Index(x)]; }
  const TBattleCell& Cell(int x, int y) const { return Grid[Index(y)][Index(x)]; }
  // The integer value of key in DataFile (the first line whose text before its first "=" equals
  // the key without regard to ASCII case); def when missing or not a decimal integer.
  int32_t DataValue(UStringView key, int32_t def) const;
  // DataValue clamped: above hi becomes hi, then below lo becomes lo.
  int32_t DataValue(UStringView key, int32_t def, int32_t lo, int32_t hi) const;
  int32_t DataValue(UStringView key, const rizel::TKeyRule& rule) const {
    return DataValue(key, rule.Default, rule.Lo, rule.Hi);
  }
  // Replaces DataFile by the lines of a file's bytes (decoded as scripts are) and indexes its keys.
  void SetDataFile(const uint8_t* data, size_t size);
  void ClearDataFile();

  // --- flow (GGQTDFlow.cpp) ---
  void StartWave();
  void PrepareWave();
  int32_t Money();
  int32_t Score();
  int32_t EnemiesLeft() const;
  void ShowCutIn(UStringView picture);
  void DismissCutIn();
  void PlayEffect(UStringView sound);
  int32_t Durability() { return Store->Read(kDurabilityRow, 0, 0); }
  // Ledger row (0 to 5) of a wave (0 to 60).
  int32_t Ledger(int row, int wave) { return Store->Read(row, 0, wave); }
  void AddLedger(int row, int wave, int32_t amount);
  // Tower statistic (stat, level 1 to 5, kind 0 to 8) of the current battle.
  int32_t Stat(int stat, int level, int kind) { return Store->Read(stat, level, kind); }

  // --- combat (GGQTDCombat.cpp, GGQTDRoute.cpp) ---
  void Step();
  // The towers that shoot (kind 0 to 8 but prayer towers), in the scan order of the steps (y outer,
  // x inner, -10 to 10), for Steps(): no step builds or removes one.
  void ListShootingTowers();
  // One step with the towers listed last.
  void StepListed();
  std::vector<std::pair<int8_t, int8_t>> ShootingTowers;
  void ResetWave();
  void ShotStep(int slot);
  // Hands every shot's newest point, trail and age to its layer (Update does it before composing).
  void SyncShotLayers();
  void BuildRouteField(int bx, int by);
  void ApplyPrayerBonus();
  void SpawnEnemies();
  void EnemyStep(int slot);
  void TowerStep(int x, int y);
  void Fire(int x, int y, int target);
  void Splash(int target, int32_t damage);
  void KillEnemy(int slot);
  // Build mode's test of every buildable cell without a structure outside the castle block: the same
  // answers as BuildRouteField(x, y) followed by a look at cell (13, 13), for every such cell, and
  // the grid's route fields left as the last of those computations leaves them.
  TCutMap FindCuttingCells();
  // The literal form of FindCuttingCells (one full route field per candidate); the reference of the
  // tests and the benchmark.
  TCutMap FindCuttingCellsLiteral();

  // --- controls (GGQTDControls.cpp) ---
  void ButtonDown(TLayerItem* button);
  void ButtonClick(TLayerItem* button);
  void ButtonEnter(TLayerItem* button);
  void ButtonLeave(TLayerItem* button);
  void LayerEntered(TLayerItem* layer);
  void CellClick(TLayerItem* layer);
  void CellMouseUp(TLayerItem* layer, TMouseButton button, TShiftState shift, int x, int y);
  void SelectBuildKind(int kind);
  void CancelPlacement();
  void BuildTower(int x, int y, int kind);
  void UpgradeTower(int x, int y);
  void CancelUpgrades(int x, int y);
  void RemoveTower(int x, int y);
  std::unique_ptr<TLayerItem> NewPlacementLayer(int kind);
  void SetBuildMode(bool on);
  void ShowBuildButtons(bool on);
  void MarkPanel(int n) { PanelDirty[static_cast<size_t>(n)] = true; }
  TLayerButton* Button(int slot) const { return Buttons[static_cast<size_t>(slot)]; }
  // The rules the tower menu shows and its buttons follow. A tower: a structure of kind 0 to 8 at
  // level 1 to 5 (the castle is one).
  static bool IsTower(const TBattleCell& cell);
  // Level up: a tower below level 5 whose next level's price the money reaches.
  bool LevelUpEnabled(int x, int y);
  // Cancel: a tower that stood when the wave began and has been upgraded since.
  static bool CancelEnabled(const TBattleCell& cell);

  // --- screen (GGQTDScreen.cpp) ---
  // Every frame: the status panel, then the panels 1 to 5 marked for redrawing.
  void UpdatePanels();
  // Panel 0: the defence boxes, the battle's name, the phase and, during a wave, the clock.
  void DrawStatusPanel();
  // Panel 1: the kind being placed, the build button's kind hovered, or the tower selected or
  // hovered, with its heroine's values and portrait and its figures.
  void DrawInfoPanel();
  // Panel 5 with its frame, the three menu buttons and the range ellipse, beside the selected tower.
  void DrawTowerMenu();
  // The range ellipse for a range in tenths of a cell: 3.2 x 1.6 pixels a tenth, pale yellow, faint
  // inside and stronger on its outline; drawn again only for another range.
  void SetRangeEllipse(int32_t range);
  // One text drawn into a text panel (0 to 5) in its last redraw: where, what and in which colour.
  struct TPanelText {
    int32_t X = 0, Y = 0;
    UString Text;
    TColor32 Color = 0;
  };
  std::array<std::vector<TPanelText>, kTextPanels> PanelTexts;
  // Panels 0 to 5 as the text panels they are (the same layers as Panels 0 to 5).
  std::array<TQTDPanelLayer*, kTextPanels> TextPanels{};

  // A layer of a battle picture from the image cache (TLayer: TLayerItem or the shot layer). A
  // picture found missing once is not asked for again in this run (the cache would log it for every
  // tile and every shot): later layers of that name are made without a bitmap at once.
  template <class TLayer = TLayerItem>
  std::unique_ptr<TLayer> PictureLayer(UStringView name) {
    if (PictureKnownMissing(name)) {
      auto layer = std::make_unique<TLayer>();
      layer->Name = AsciiLower(name);
      return layer;
    }
    auto layer = TLayer::CreateFromImage(name);
    if (!layer->Bitmap) NotePictureMissing(name);
    return layer;
  }

  // --- what the shell supplies ---
  TQTDGameDat* GameDat = nullptr;       // the campaign variables on Store (set by the shell)
  std::array<UString, 14> AreaNames;    // area names 1 to 14 (banner pictures "btn%s.png")
  std::array<UString, 9> HeroineNames;  // heroine names 1 to 9 (info panel)
  UString Area1Banner;                  // the banner picture of area 1
  TStringList* Log = nullptr;           // where problems of the battle's data are reported
  // Random numbers come from GameRandom(), the generator the shell seeds.

  // --- fields, in their order ---
  std::unique_ptr<TLayerList> Layers;
  TLayerItem* HoverMarker = nullptr;
  int32_t HoverCellX = 0, HoverCellY = 0;
  int32_t SelectedCellX = kNoCell, SelectedCellY = 0;
  TLayerItem* PlacementLayer = nullptr;
  TLayerItem* CutIn = nullptr;
  TLayerItem* RangeLayer = nullptr;
  std::unique_ptr<TBitmap32> RangeScratch;
  std::array<TLayerItem*, kPanels> Panels{};
  TLayerItem* AreaBanner = nullptr;
  TLayerItem* Portrait = nullptr;
  std::array<bool, kPanels> PanelDirty{};
  std::array<TLayerButton*, kButtons> Buttons{};  // slots 3 and 7 to 11 stay empty
  std::array<bool, 9> VoiceSpoken{};
  std::array<int32_t, 9> DamageTally{};
  int32_t BuildKind = -1;
  int32_t VoiceChannel = -1;
  int32_t CutInCountdown = -1;
  UString SavedMusic;
  bool IntroShowing = false;
  int32_t HoverKind = -1;
  bool HoverLevelUp = false;
  std::unique_ptr<TCryptMaps> Store;
  int32_t Stage = 1;
  int32_t Wave = 0;
  int32_t WaveCount = 2;
  int32_t Spawned = 0;
  int32_t WaveSize = 0;
  int32_t WaveDirection = 0;
  int32_t MaxDurability = 0;
  int32_t Alarm30 = 0, Alarm60 = 0, AlarmFirst = 0;
  // [y + 24][x + 24]: a row of cells lies together, as the steps scan them (y outer, x inner).
  std::array<std::array<TBattleCell, kGridSize>, kGridSize> Grid;
  std::array<TBattleEnemy, kEnemySlots> Enemies;
  int32_t LivingEnemies = 0;
  std::array<TBattleShot, kShotSlots> Shots;
  int32_t ActiveShots = 0;
  // Bounds of the shot slots in use, so that the scans of every step skip the free tail: every slot
  // below ShotsFreeFrom is in use and none from ShotsEnd on. Kept by TakeShotSlot and FreeShotSlot.
  int32_t ShotsFreeFrom = 0, ShotsEnd = 0;
  // The lowest free shot slot from `from` on (kShotSlots when all are in use), taken.
  int TakeShotSlot(int from);
  void FreeShotSlot(int slot);
  std::array<int32_t, 9> KindHeroine{};
  int32_t View = 0;
  int32_t Ticks = 0;
  int32_t Speed = 1;
  bool BuildMode = false;
  bool SkipCellClick = false;
  bool PressPassed = false;
  TStringList DataFile;
  std::function<void(TQTDGame* sender)> OnBattleEnd;
  bool Active = false;
  bool Preparing = false;
  bool Lost = false;
  int32_t StartGarrison = 1;
  // Battles set up so far (the runner reports the battle once there has been one).
  int32_t SetupCount = 0;

 private:
  static constexpr size_t Index(int c) { return static_cast<size_t>(c - kGridMin); }
  void InitCells();
  // The scene's layers (background, tiles, castle and walls, panels, buttons), made when the first
  // battle is set up: a game that never fights never loads a battle picture.
  void CreateScene();
  void CreateGrid();
  void CreateScreen();
  bool SceneCreated = false;
  std::vector<UString> MissingPictures;  // lower-case names
  bool PictureKnownMissing(UStringView name) const;
  // Records a picture the image cache did not give (nothing without an image cache: then no
  // picture was asked for).
  void NotePictureMissing(UStringView name);
  void ComputeTowerStatistics();
  void ReadStageFile(int groundStyle);
  void ReadBattleFile();
  // A text panel's bitmap cleared (and its recorded texts), its mark cleared, its layer recomposed.
  void ClearPanel(int n);
  // Text drawn into text panel n without smoothing, and recorded.
  void PanelText(int n, const TFont& font, int x, int y, const UString& text, TColor32 color);
  void ShowPortrait(int32_t heroine);
  // TowerStep aiming among the enemy slots given, in slot order (slots not alive are passed over).
  void TowerStepAmong(int x, int y, const uint8_t* slots, int count);
  // The channel n of the sound player; nullptr without one.
  TOggData* Channel(int n);
  // Lower-case key to the value text of its first line in DataFile.
  std::unordered_map<UString, UString> DataIndex;
  TFileCache* Files = nullptr;
  TSoundPlayer* Sound = nullptr;
  bool WaveCapLogged = false;  // a wave of more than 128 enemies was reported in this battle

  // --- the route field and build mode's cut test (GGQTDRoute.cpp) ---
 public:
  // The literal form of BuildRouteField, step by step on the cells (the reference of the tests).
  void BuildRouteFieldLiteral(int bx, int by);
  // Makes the next FindCuttingCells work everything out anew (for measuring it).
  void ForgetRouteMemo();

 private:
  // What the last FindCuttingCells worked out (the blocked cells, the route run without a
  // candidate, the answers and the field it left), for the next one: the same grid gives the same
  // again, and a grid with one cell more blocked (a tower built since) starts from that run.
  struct TRouteMemo;
  struct TRouteMemoDeleter {
    void operator()(TRouteMemo* memo) const;
  };
  std::unique_ptr<TRouteMemo, TRouteMemoDeleter> RouteMemo;
};
