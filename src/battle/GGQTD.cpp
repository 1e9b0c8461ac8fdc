// The battle object's construction, the grid with its layers, the isometric projection, the keys of
// the stage and battle files, and the set-up of one battle.
#include "battle/GGQTD.h"

#include <algorithm>

#include "battle/BattleText.h"
#include "battle/GGQTDGameDat.h"
#include "battle/GGQTDLayer.h"
#include "battle/RRizelConst.h"
#include "core/Text.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerList.h"
#include "resources/RCacheFile.h"
#include "sound/ROggData.h"
#include "sound/RSoundPlayer.h"

namespace {

constexpr int32_t kBackgroundZ = 99999;
// Waves index the ledger from 0 to kMaxWaves inclusive, with entry 0 holding the starting money,
// so the key's upper limit and the array bound have to change together.
static_assert(rizel::kWaveCountKey.Hi == TQTDGame::kMaxWaves, "the ledger holds every wave");

// One wall piece of the castle block: cell, size and source rectangle in "城壁.png".
struct TWallPiece {
  int X, Y, Width, Height;
  TRect Source;
};
// The eight cells around (0, 0). The centre is absent because CreateGrid puts the castle picture
// there itself, and the cells (-1, 1) and (1, -1) share one source rectangle.
constexpr TWallPiece kWallPieces[] = {
    {-1, -1, 24, 32, {32, 0, 56, 32}},  {-1, 0, 32, 32, {64, 0, 96, 32}},
    {-1, 1, 24, 32, {4, 0, 28, 32}},    {0, -1, 32, 32, {160, 0, 192, 32}},
    {0, 1, 32, 32, {96, 0, 128, 32}},   {1, -1, 24, 32, {4, 0, 28, 32}},
    {1, 0, 32, 32, {128, 0, 160, 32}},  {1, 1, 24, 32, {40, 0, 64, 32}},
};

// Covers the castle cell and its eight wall cells, the same cells as kWallPieces plus the centre.
// ReadStageFile relies on it to keep their layers from battle to battle.
bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// Ground style of an area: the column of its tiles in "地面.png".
int GroundStyle(int area) {
  // ReadStageFile multiplies the result by the tile width of 32: area 7 gives column 7, so its
  // tiles start at x = 224. Areas without a case of their own share column 4.
  switch (area) {
    case 3: return 5;
    case 4: case 5: case 6: return 6;
    case 7: return 7;
    case 10: case 11: return 8;
    case 12: return 9;
    default: return 4;
  }
}

// A layer around a bitmap of its own in blending mode (panels, the range ellipse).
std::unique_ptr<TLayerItem> BlendLayer(int width, int height) {
  auto bitmap = std::make_unique<TBitmap32>(width, height);
  // Set before the bitmap is moved into the layer, because the local pointer is null afterwards.
  bitmap->DrawMode = TDrawMode::dmBlend;
  auto layer = std::make_unique<TLayerItem>(std::move(bitmap));
  layer->SetSize(width, height);
  return layer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

TQTDGame::TQTDGame(TFileCache* files, TSoundPlayer* sound) : Files(files), Sound(sound) {
  // Only the containers, the callbacks and the cell table are made here. The layers with pictures
  // wait for CreateScene, which the first SetupBattle runs.
  Layers = std::make_unique<TLayerList>(800, 600);
  Store = std::make_unique<TCryptMaps>(64, 64, 128);
  RangeScratch = std::make_unique<TBitmap32>(1, 1);
  InitCells();
  Layers->OnLayerEnter = [this](TLayerItem* layer) { LayerEntered(layer); };
  Layers->OnLayerLeave = [](TLayerItem*) {};
}

bool TQTDGame::PictureKnownMissing(UStringView name) const {
  // Names are stored in lower case, so the search ignores ASCII case. The early return spares the
  // conversion while nothing is missing.
  if (MissingPictures.empty()) return false;
  const UString lower = AsciiLower(name);
  return std::find(MissingPictures.begin(), MissingPictures.end(), lower) != MissingPictures.end();
}

void TQTDGame::NotePictureMissing(UStringView name) {
  // Without an image cache nothing is noted. The second test keeps each name in the list once,
  // whatever its case.
  if (!LayerImageCache() || PictureKnownMissing(name)) return;
  MissingPictures.push_back(AsciiLower(name));
}

void TQTDGame::CreateScene() {
  // Runs once per object. Later battles reuse these layers, and SetupBattle only resets or
  // replaces what changes.
  if (SceneCreated) return;
  SceneCreated = true;
  auto background = PictureLayer(rizel::kBackgroundPicture);
  background->SetAnchor(7);
  background->SetPosition(0, 0, kBackgroundZ);
  Layers->Add(std::move(background));
  CreateScreen();
  CreateGrid();
}

TQTDGame::~TQTDGame() {
  // The layer list frees every layer; the cells, slots and screen fields only point into it.
  Layers.reset();
}

void TQTDGame::InitCells() {
  for (int x = kGridMin; x <= kGridMax; ++x) {
    for (int y = kGridMin; y <= kGridMax; ++y) {
      TBattleCell& cell = Cell(x, y);
      // The whole cell is overwritten, layer pointers included, so this has to run before
      // CreateGrid fills them. Afterwards it would lose track of layers that are still in the
      // list.
      cell = TBattleCell{};
      cell.Kind = -1;
      // The shift by 24 is the one the "MAP_x_y" keys of the stage files use, so cell (0, 0) lies
      // at 24 * kFine on both axes.
      cell.FineX = (x + 24) * kFine;
      cell.FineY = (y + 24) * kFine;
    }
  }
  // The castle is the tower of kind 0 on cell (0, 0).
  Cell(0, 0).Kind = rizel::kKindCastle;
  Cell(0, 0).Level = 1;
}

void TQTDGame::CreateGrid() {
  // Ground tiles, the castle and the walls share these handlers. The handlers get only the layer,
  // so its Tag has to identify the cell.
  auto bindCell = [this](TLayerItem& layer) {
    layer.OnClick = [this](TLayerItem* sender) { CellClick(sender); };
    layer.OnMouseUp = [this](TLayerItem* sender, TMouseButton button, TShiftState shift, int x,
                             int y) { CellMouseUp(sender, button, shift, x, y); };
  };
  auto tile = [this](const TRect& source, int32_t tag) {
    auto layer = PictureLayer(rizel::kGroundPicture);
    layer->SetSize(32, 16);
    layer->SetAnchor(2);
    layer->HitAlpha = 1;
    layer->SourceRect = source;
    layer->Tag = tag;
    return layer;
  };
  // No layer gets a position here. SetView places them all, which is why SetupBattle has to force
  // a SetView after the scene is made.
  for (int x = kGroundMin; x <= kGroundMax; ++x) {
    for (int y = kGroundMin; y <= kGroundMax; ++y) {
      TBattleCell& cell = Cell(x, y);
      // This source rectangle is only a start value, since ReadStageFile sets the column of the
      // area's ground style for every ground cell.
      auto ground = tile(Rect(288, 0, 320, 16), CellTag(x, y));
      bindCell(*ground);
      cell.Ground = Layers->Add(std::move(ground));
      // The marker's tag is the ground's plus 1. The two lowest digits of a cell tag are free, so
      // TagCell still finds the same cell from it.
      auto marker = tile(Rect(64, 0, 96, 16), CellTag(x, y) + 1);
      marker->SetVisible(false);
      cell.Marker = Layers->Add(std::move(marker));
    }
  }
  // The castle block: every piece carries the castle's tag, so a click on any of them selects it.
  auto castle = PictureLayer(rizel::kCastlePicture);
  castle->SetSize(48, 46);
  castle->SetAnchor(2);
  castle->Tag = CellTag(0, 0);
  bindCell(*castle);
  Cell(0, 0).Structure = Layers->Add(std::move(castle));
  for (const TWallPiece& piece : kWallPieces) {
    auto wall = PictureLayer(rizel::kWallPicture);
    wall->SetSize(piece.Width, piece.Height);
    wall->SetAnchor(2);
    wall->SourceRect = piece.Source;
    wall->Tag = CellTag(0, 0);
    bindCell(*wall);
    TBattleCell& cell = Cell(piece.X, piece.Y);
    cell.Structure = Layers->Add(std::move(wall));
    cell.Kind = -1;
  }
}

void TQTDGame::CreateScreen() {
  // Panels 0 to 5: texts drawn into bitmaps of their own.
  struct TPanelPlace {
    int Width, Height, Anchor, X, Y, Z;
    bool Visible;
  };
  constexpr TPanelPlace kTextPanels[6] = {
      {200, 130, 9, 800, 0, 103, true}, {296, 96, 7, 192, 504, 104, true},
      {24, 16, 7, 338, 484, 105, true}, {64, 16, 7, 118, 484, 106, true},
      {72, 16, 7, 720, 484, 107, true}, {142, 94, 7, 0, 0, 108, false},
  };
  for (int n = 0; n < 6; ++n) {
    const TPanelPlace& p = kTextPanels[n];
    auto panel = std::make_unique<TQTDPanelLayer>(p.Width, p.Height);
    panel->HitAlpha = 256;
    panel->Tag = -1;
    panel->SetAnchor(p.Anchor);
    panel->SetPosition(p.X, p.Y, p.Z);
    panel->SetVisible(p.Visible);
    // The same panel is kept twice, here with its own type and in Panels as a plain layer. The
    // typed pointer has to be taken before the move, which hands the panel to the layer list.
    TextPanels[static_cast<size_t>(n)] = panel.get();
    Panels[static_cast<size_t>(n)] = Layers->Add(std::move(panel));
  }
  // Panels 6 to 8: frames and the durability gauge.
  struct TFramePlace {
    const char16_t* Picture;
    int Anchor, X, Y, Z;
    bool Visible;
  };
  const TFramePlace kFrames[3] = {
      {rizel::kStatusFramePicture, 9, 800, 0, 203, true},
      {rizel::kGaugePicture, 7, 364, 485, 204, true},
      {rizel::kMenuFramePicture, 7, 0, 0, 201, false},
  };
  for (int n = 0; n < 3; ++n) {
    const TFramePlace& f = kFrames[n];
    auto frame = PictureLayer(f.Picture);
    frame->HitAlpha = 256;
    frame->Tag = -1;
    frame->SetAnchor(f.Anchor);
    frame->SetPosition(f.X, f.Y, f.Z);
    frame->SetVisible(f.Visible);
    Panels[static_cast<size_t>(6 + n)] = Layers->Add(std::move(frame));
  }
  // The panels' bitmaps hold no text yet, so all of them are marked for drawing.
  PanelDirty.fill(true);

  // Buttons.
  auto addButton = [this](int slot, const UString& picture, int32_t tag, int x, int y, int z,
                          bool visible) {
    // The slot is the index in Buttons, while the tag travels with the layer to the shared
    // handlers, which receive only the sender.
    auto button = std::make_unique<TLayerButton>(picture);
    button->Tag = tag;
    button->SetPosition(x, y, z);
    button->SetVisible(visible);
    button->OnClick = [this](TLayerItem* sender) { ButtonClick(sender); };
    button->OnMouseDown = [this](TLayerItem* sender, TMouseButton, TShiftState, int, int) {
      ButtonDown(sender);
    };
    button->OnMouseEnter = [this](TLayerItem* sender) { ButtonEnter(sender); };
    button->OnMouseLeave = [this](TLayerItem* sender) { ButtonLeave(sender); };
    Buttons[static_cast<size_t>(slot)] = Layers->Add(std::move(button));
  };
  // The three menu buttons share one picture and start hidden at (0, 0), so that position is only
  // a placeholder.
  addButton(kSlotLevelUp, rizel::kMenuButtonPicture, kTagLevelUp, 0, 0, 200, false);
  addButton(kSlotCancel, rizel::kMenuButtonPicture, kTagCancel, 0, 0, 200, false);
  addButton(kSlotSell, rizel::kMenuButtonPicture, kTagSell, 0, 0, 200, false);
  addButton(kSlotStart, rizel::kStartButtonPicture, kTagStart, 671, 504, 0, true);
  addButton(kSlotFast, rizel::kFastButtonPicture, kTagFast, 671, 536, 1, false);
  addButton(kSlotPause, rizel::kPauseButtonPicture, kTagPause, 671, 568, 2, false);
  for (int n = 1; n <= 8; ++n) {
    // Two rows of four buttons, 48 pixels apart. Button 6 has index 5, so it lands in column 1 of
    // row 1, at x = 48 and y = 552, with depth 13.
    addButton(kSlotBuildFirst + n - 1, Formatted("btn塔%d.png", n), kTagBuildFirst + n - 1,
              (n - 1) % 4 * 48, 504 + (n - 1) / 4 * 48, n + 7, false);
  }

  // The hovered cell's outline and the range ellipse.
  auto hover = PictureLayer(rizel::kGroundPicture);
  hover->SetSize(32, 17);
  hover->SourceRect = Rect(0, 0, 32, 17);
  hover->SetAnchor(2);
  hover->HitAlpha = 256;
  hover->Tag = -1;
  hover->SetPosition(-64, -64, 300);  // off the picture until a cell is hovered
  HoverMarker = Layers->Add(std::move(hover));
  // The bitmap of 1 by 1 is a placeholder, and the layer stays hidden until there is a range to
  // show.
  auto range = BlendLayer(1, 1);
  range->SetAnchor(5);
  range->HitAlpha = 256;
  range->Tag = 0;
  range->SetVisible(false);
  RangeLayer = Layers->Add(std::move(range));
}

// ---------------------------------------------------------------------------------------------
// Cells and the projection

int32_t TQTDGame::CellTag(int x, int y) { return (y + 13) * 10000 + (x + 13) * 100; }

void TQTDGame::TagCell(int32_t tag, int& x, int& y) {
  // Reverses CellTag by whole-number division. Cell (2, -3) has the tag 10 * 10000 + 15 * 100 =
  // 101500, and both 101500 and its marker's 101501 give back y = 10 - 13 and x = 15 - 13. This
  // holds while x + 13 stays within 0 to 99 and y is at least -13.
  y = tag / 10000 - 13;
  x = tag % 10000 / 100 - 13;
}

void TQTDGame::SetView(int32_t v) {
  // An unchanged view returns at once, so layers added since the last change stay unplaced. A
  // caller that added some has to invalidate View first, as SetupBattle does.
  if (v == View) return;
  View = v;
  for (int x = kGroundMin; x <= kGroundMax; ++x) {
    for (int y = kGroundMin; y <= kGroundMax; ++y) {
      int32_t sx, sy, z;
      Project(0, kFine * x, kFine * y, sx, sy, z);
      TBattleCell& cell = Cell(x, y);
      // The three layers of a cell share one screen point and differ only in depth: the marker has
      // the lowest value, then the structure, then the ground.
      if (cell.Ground) cell.Ground->SetPosition(sx, sy, z + 512);
      if (cell.Marker) cell.Marker->SetPosition(sx, sy, z - 256);
      if (cell.Structure) cell.Structure->SetPosition(sx, sy, z - 44);
    }
  }
  if (TLayerItem* castle = Cell(0, 0).Structure) castle->SourceRect = Rect(0, 0, 48, 46);
}

// ---------------------------------------------------------------------------------------------
// Stage and battle files

void TQTDGame::ClearDataFile() {
  DataFile.Clear();
  // The index is built from the lines, so both are emptied together. Otherwise keys of the
  // previous file would still be found.
  DataIndex.clear();
}

void TQTDGame::SetDataFile(const uint8_t* data, size_t size) {
  ClearDataFile();
  DataFile.AddText(DecodeText(data, size));
  // The first line of a key wins; keys compare without regard to ASCII case.
  for (const UString& line : DataFile.Lines) {
    const size_t eq = line.find(u'=');
    if (eq == UString::npos) continue;
    // The split is at the first "=", so "a=b=c" stores "b=c" under "a". Spaces are not trimmed
    // here, so a space before the "=" belongs to the key.
    DataIndex.try_emplace(AsciiLower(UStringView(line).substr(0, eq)), line.substr(eq + 1));
  }
}

int32_t TQTDGame::DataValue(UStringView key, int32_t def) const {
  const auto found = DataIndex.find(AsciiLower(key));
  if (found == DataIndex.end()) return def;
  // A key whose text is not a whole number counts like a missing one and gives the default.
  return StrToIntDef(found->second, def);
}

int32_t TQTDGame::DataValue(UStringView key, int32_t def, int32_t lo, int32_t hi) const {
  // The default passes through the limits too: with a default of -1 and limits 0 to 10, a missing
  // key gives 0. The lower limit is applied last, so it wins if the two ever cross.
  int32_t v = DataValue(key, def);
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

// Reads a file of the file cache into DataFile; false (DataFile empty) when it is missing.
static bool ReadDataFile(TQTDGame& game, TFileCache* files, const UString& name) {
  // Cleared before the first early return, so after a failure every key falls back to its default
  // and no value of the previous file is left.
  game.ClearDataFile();
  if (!files) return false;
  TMemoryStream* stream = files->GetFile(name);
  if (!stream) return false;
  // The text is decoded into DataFile before the stream goes back to the cache. The stream must
  // not be used after the release.
  game.SetDataFile(stream->Data(), stream->Size());
  files->Release(stream);
  return true;
}

TOggData* TQTDGame::Channel(int n) {
  // Null stands for both a missing sound player and a number out of range, so callers have to test
  // the result.
  if (!Sound || n < 0 || n >= TSoundPlayer::kChannelCount) return nullptr;
  return &Sound->Channel(n);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TQTDGame::SetupBattle(int area) {
  // The area and its ground style.
  CreateScene();
  // Limited before any use, because the ground style, the file names and the index into AreaNames
  // below all depend on it.
  area = std::clamp(area, 1, 14);
  Stage = area;
  ++SetupCount;
  const int groundStyle = GroundStyle(area);

  // The phase and the player's state; a placement left from an earlier battle is dropped.
  Preparing = true;
  Lost = false;
  Wave = 0;
  Speed = 1;
  HoverKind = -1;
  VoiceChannel = -1;
  CutInCountdown = -1;
  SelectedCellX = kNoCell;
  SavedMusic.clear();
  WaveCapLogged = false;
  if (PlacementLayer) {
    Layers->Remove(PlacementLayer);
    PlacementLayer = nullptr;
  }
  BuildKind = -1;

  // Enemies and shots of an earlier battle.
  for (TBattleEnemy& enemy : Enemies) {
    // Layers outlive a battle in the list, so each one is removed there and its pointer cleared. A
    // pointer left behind would be removed a second time at the next set-up.
    if (enemy.Sprite) Layers->Remove(enemy.Sprite);
    enemy.Sprite = nullptr;
  }
  for (TBattleShot& shot : Shots) {
    if (shot.Layer) Layers->Remove(shot.Layer);
    shot.Layer = nullptr;
  }
  ShotsFreeFrom = 0;
  ShotsEnd = 0;
  LivingEnemies = 0;
  ActiveShots = 0;

  // Running transitions end now; an announcement on screen goes.
  Layers->Transitions().Animate(20000);
  if (CutIn) {
    // The transition is cancelled while its layer still exists, and only then is the layer
    // removed.
    Layers->Transitions().Cancel(CutIn);
    Layers->Remove(CutIn);
    CutIn = nullptr;
  }

  // The castle's durability and the values that raise its alarms.
  MaxDurability = 3000;
  // With Garrison(7) at 0 and a Submission(1) of 7 the castle gets 3000 + 1000 + 700 = 4700. The
  // alarms are then 4699, 2820 and 1410. The part from Submission stops at 1000, which it reaches
  // at 10.
  if (GameDat && GameDat->Garrison(7) == 0) MaxDurability += 1000;
  if (GameDat && GameDat->HeroineUsable(1))
    MaxDurability += std::min(100 * GameDat->Submission(1), 1000);
  AlarmFirst = MaxDurability - 1;
  Alarm60 = MaxDurability * 6 / 10;
  Alarm30 = MaxDurability * 3 / 10;
  Store->Write(kDurabilityRow, 0, 0, MaxDurability);

  // The ledger, and the starting money in its first entry.
  for (int w = 0; w <= kMaxWaves; ++w)
    for (int row = 0; row <= 5; ++row) Store->Write(row, 0, w, 0);
  // Example: area 3 with four conquered areas, items 1 and 2 and item 31 starts with 400 + 200 + 2
  // + 100 = 702.
  int32_t money = area == 1 ? 500 : 400;
  if (GameDat) {
    money += 50 * GameDat->ConqueredCount();
    for (int item = 1; item <= 4; ++item)
      if (GameDat->HasItem(item)) money += 1;
    if (GameDat->HasItem(31)) money += 100;
  }
  // Has to follow the loop above, which sets this entry to 0 as well.
  Store->Write(0, 0, 0, money);

  ComputeTowerStatistics();

  // The enemy's banner.
  if (AreaBanner) {
    Layers->Remove(AreaBanner);
    AreaBanner = nullptr;
  }
  const UString bannerName =
      area == 1 ? Area1Banner : u"btn" + AreaNames[static_cast<size_t>(area - 1)] + u".png";
  auto banner = PictureLayer(bannerName);
  banner->SetSize(139, 44);
  banner->SourceRect = Rect(0, 0, 139, 44);
  banner->HitAlpha = 256;
  banner->SetAnchor(7);
  banner->SetPosition(604, 4, 199);
  AreaBanner = Layers->Add(std::move(banner));

  // Both readers use the one DataFile, so the order matters: the stage file is used up inside its
  // reader, and the battle file then replaces it. "WC" and later look-ups therefore see the battle
  // file.
  ReadStageFile(groundStyle);
  ReadBattleFile();
  WaveCount = DataValue(u"WC", rizel::kWaveCountKey);

  // SetView ignores a view that is already set, so View is made invalid first. This has to come
  // after ReadStageFile, whose new obstacles get their positions only here.
  View = -1;
  SetView(1);
  // Set to the opposite value first, so that the call below is a real change whatever the last
  // battle left.
  BuildMode = true;
  SetBuildMode(false);
  PrepareWave();
}

void TQTDGame::ComputeTowerStatistics() {
  TQTDGameDat* dat = GameDat;
  // These helpers stand in for missing game data: without it no heroine is usable, affection and
  // submission are 0 and no item is held.
  auto usable = [dat](int n) { return dat && dat->HeroineUsable(n); };
  auto affection = [dat](int n) { return dat ? dat->Affection(n) : 0; };
  auto submission = [dat](int n) { return dat ? dat->Submission(n) : 0; };
  const bool fortressHeld = dat && dat->Garrison(7) == 0;
  auto hasItem = [dat](int n) { return dat && dat->HasItem(n); };
  for (int k = 0; k < rizel::kKinds; ++k) {
    // The heroine who commands the kind: 1 to 10, 11 for the castle without its heroine, -1 none.
    int32_t heroine = -1;
    // Kind 1 and the kinds above 5 keep -1, so their three percentages stay at 100.
    if (k == 0) heroine = usable(1) ? 1 : 11;
    else if (k >= 2 && k <= 5) heroine = usable(k) ? k : -1;
    KindHeroine[static_cast<size_t>(k)] = heroine;
    // Damage, price and speed percentages.
    int32_t damage = 100, price = 100, speed = 100;
    if (heroine >= 1 && heroine <= 10) {
      // A heroine with affection 10 and submission 5 gives her kind 130 percent damage and,
      // outside the castle, a price of 85 percent.
      damage = 100 + 3 * affection(heroine);
      if (heroine == 1 && fortressHeld) damage += 35;
    } else if (heroine == 11) {
      damage = 80;
    }
    if (heroine >= 2 && heroine <= 10) price = 100 - 3 * submission(heroine);
    // Items: for the castle 16, 21, 26; for kinds 2 to 5 the items 15 + k, 20 + k, 25 + k.
    if (k == 0 || (k >= 2 && k <= 5)) {
      const int first = k == 0 ? 16 : 15 + k;
      if (hasItem(first)) damage += 10;
      if (hasItem(first + 5)) damage += 10;
      if (hasItem(first + 10)) speed += 10;
    }
    int32_t total = 0;
    for (int level = 1; level <= rizel::kLevels; ++level) {
      const size_t ki = static_cast<size_t>(k), li = static_cast<size_t>(level - 1);
      const int32_t p = rizel::kPriceTable[ki][li], r = rizel::kRangeTable[ki][li];
      const int32_t s = rizel::kSpeedTable[ki][li], d = rizel::kDamageTable[ki][li];
      // Table values are ten times the real ones, and the division by 10 comes before the
      // percentage. A table price of 1230 at 85 percent gives 123 * 85 / 100 = 104, rounded down.
      const int32_t levelPrice = price * (p / 10) / 100;
      total += levelPrice;
      Store->Write(kStatPrice, level, k, levelPrice);
      Store->Write(kStatDamage, level, k, damage * (d / 10) / 100);
      Store->Write(kStatRange, level, k, r / 10);
      // More speed means fewer steps: a table speed of 250 gives 101 steps at 100 percent and 91
      // at 110. A table speed of 0 is stored as 0 steps, which also avoids a division by zero.
      Store->Write(kStatSteps, level, k, s == 0 ? 0 : 2525000 / (speed * s));
      // The sum of the prices from level 1 up to this one, built from the rounded prices so that
      // it matches what the levels cost one by one.
      Store->Write(kStatTotal, level, k, total);
    }
  }
}

void TQTDGame::ReadStageFile(int groundStyle) {
  // The result can be ignored: without the file every "MAP" key gives -1, and the ground stays
  // free of obstacles.
  ReadDataFile(*this, Files, Formatted("st%.2d.txt", Stage));
  for (int x = kGroundMin; x <= kGroundMax; ++x) {
    for (int y = kGroundMin; y <= kGroundMax; ++y) {
      TBattleCell& cell = Cell(x, y);
      if (cell.Ground) cell.Ground->SourceRect = Rect(32 * groundStyle, 0, 32 * groundStyle + 32, 16);
      // The castle and its walls stay (and the castle is back at level 1); towers and obstacles of
      // an earlier battle go. Stage files do not place obstacles on the castle block.
      if (InCastleBlock(x, y)) {
        if (x == 0 && y == 0) {
          cell.Level = 1;
          cell.StartLevel = 1;
        }
        // Leaves before the removal below, which would otherwise take away the castle and its
        // walls. Only CreateGrid makes those, and it runs once.
        continue;
      }
      if (cell.Structure) {
        Layers->Remove(cell.Structure);
        cell.Structure = nullptr;
        cell.Kind = -1;
        cell.Level = 0;
      }
      // Cell (-2, 3) reads the key "MAP_22_27". A negative value, like a missing key, means no
      // obstacle.
      const int32_t n = DataValue(Formatted("MAP_%d_%d", x + 24, y + 24), -1);
      if (n < 0) continue;
      auto obstacle = PictureLayer(rizel::kObstaclePicture);
      obstacle->SetAnchor(2);
      obstacle->SetSize(32, 32);
      obstacle->Tag = CellTag(x, y);
      obstacle->HitAlpha = 256;
      // The picture holds 16 obstacles in a row, each 32 by 32. Number 35 is column 3 of row 2, so
      // its source starts at (96, 64).
      const int32_t sx = n % 16 * 32, sy = n / 16 * 32;
      obstacle->SourceRect = Rect(sx, sy, sx + 32, sy + 32);
      cell.Structure = Layers->Add(std::move(obstacle));
      cell.Kind = -1;
      // Kind -1 alone also fits an empty cell. The level tells them apart: -1 for an obstacle, 0
      // for a cell cleared above.
      cell.Level = -1;
    }
  }
}

void TQTDGame::ReadBattleFile() {
  bool found = false;
  // The files are tried from special to general. For stage 3 and a battle count of 2 these are
  // "bt03-02.txt", "bt03-00.txt" and "bt00-00.txt", and a StartGarrison below 1 skips the first.
  // If none exists, DataFile is empty and the defaults of the keys apply.
  if (StartGarrison >= 1) {
    const int32_t count = GameDat ? GameDat->BattleCount(Stage) : 0;
    found = ReadDataFile(*this, Files, Formatted("bt%.2d-%.2d.txt", Stage, count));
  }
  if (!found) found = ReadDataFile(*this, Files, Formatted("bt%.2d-00.txt", Stage));
  if (!found) ReadDataFile(*this, Files, u"bt00-00.txt");
}
