// Battle set-up: the grid and its tags, the projection, the keys of the stage and battle files, the
// choice of the battle file, and what SetupBattle derives from the campaign variables.
#include "BattleFixture.h"

#include <string>

#include "battle/RRizelConst.h"

namespace {

using BattleSetup = BattleFixture;

// Ground tags are even and a cell's marker is its ground tag plus one, so TagCell has to ignore
// the lowest bit: both tags must lead back to the same x and y. The loops cover the 27 x 27 cells
// that carry ground.
TEST(CellTags, EveryGroundCellRoundTripsAndMarkersAreOdd) {
  for (int x = -13; x <= 13; ++x) {
    for (int y = -13; y <= 13; ++y) {
      const int32_t tag = TQTDGame::CellTag(x, y);
      EXPECT_EQ(tag % 2, 0);
      // 99 lies outside the tested range, so an output that TagCell left unwritten could not pass
      // by chance.
      int bx = 99, by = 99;
      TQTDGame::TagCell(tag, bx, by);
      EXPECT_EQ(bx, x);
      EXPECT_EQ(by, y);
      TQTDGame::TagCell(tag + 1, bx, by);  // the marker of the same cell
      EXPECT_EQ(bx, x);
      EXPECT_EQ(by, y);
    }
  }
}

TEST(Projection, CellCentresAndTruncationTowardsZero) {
  int32_t sx, sy, z;
  // Project takes fine units, 1024 to a cell. Cell (3, -2) comes out at x 416, y 300 and z 3920.
  TQTDGame::Project(0, 1024 * 3, 1024 * -2, sx, sy, z);
  EXPECT_EQ(sx, 16 * (3 - 2) + 400);
  EXPECT_EQ(sy, 8 * (3 + 2) + 260);
  EXPECT_EQ(z, 16 * (-2 - 3) + 4000);
  // (-100 + 0) / 64 is -1 when truncated towards zero (-2 when floored).
  TQTDGame::Project(0, -100, 0, sx, sy, z);
  EXPECT_EQ(sx, 399);
  EXPECT_EQ(sy, 260);  // -100 / 128 = 0
  EXPECT_EQ(z, 4001);  // 100 / 64 = 1
  TQTDGame::Project(40, 0, 0, sx, sy, z);
  // Floored division would give -1 here and for z below, moving the results to 259 and 3999.
  EXPECT_EQ(sy, 260);  // -80 / 128 = 0
  EXPECT_EQ(z, 4000);  // -40 / 64 = 0
}

TEST_F(BattleSetup, GridLayersSitWhereTheViewPutsThem) {
  Setup(1);
  const TBattleCell& c = Game->Cell(2, -3);
  ASSERT_NE(c.Ground, nullptr);
  ASSERT_NE(c.Marker, nullptr);
  EXPECT_EQ(c.Ground->Position->X, 16 * (2 - 3) + 400);
  EXPECT_EQ(c.Ground->Position->Y, 8 * (2 + 3) + 260);
  // Both layers start from the cell's projected z, 3920 here: the ground lies 512 above it at
  // 4432, the marker 256 below it at 3664.
  EXPECT_EQ(c.Ground->Position->Z, 16 * (-3 - 2) + 4000 + 512);
  EXPECT_EQ(c.Marker->Position->Z, 16 * (-3 - 2) + 4000 - 256);
  EXPECT_FALSE(c.Marker->Visible);
  EXPECT_EQ(c.Marker->Tag, TQTDGame::CellTag(2, -3) + 1);
  // Cells beyond the ground still exist and can be read; 14 is one step past the edge, so only the
  // ground pointer is null.
  EXPECT_EQ(Game->Cell(14, 0).Ground, nullptr);
  // The castle block: the castle and eight wall pieces, all tagged as the castle.
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) {
      ASSERT_NE(Game->Cell(x, y).Structure, nullptr);
      EXPECT_EQ(Game->Cell(x, y).Structure->Tag, TQTDGame::CellTag(0, 0));
      // The shared tag leads from any of the nine pieces to the centre, but only the centre has
      // kind 0, so the castle counts once by kind.
      EXPECT_EQ(Game->Cell(x, y).Kind, x == 0 && y == 0 ? 0 : -1);
    }
  EXPECT_EQ(Game->Cell(0, 0).Level, 1);
  EXPECT_EQ(Game->Cell(0, 0).Structure->Position->Z, 4000 - 44);
  // Fine cell coordinates are shifted by 24 cells so that they start at 0: x = 24 gives 48 * 1024
  // and y = -24 gives 0.
  EXPECT_EQ(Game->Cell(24, -24).FineX, 48 * 1024);
  EXPECT_EQ(Game->Cell(24, -24).FineY, 0);
}

TEST_F(BattleSetup, AreaIsClampedAndPicksTheGroundStyle) {
  // Areas outside 1 to 14 are clamped first, and the style follows from the clamped stage: 0
  // becomes stage 1 and 20 becomes stage 14, both with style 4.
  struct Case {
    int area, stage, style;
  } cases[] = {{0, 1, 4}, {20, 14, 4}, {3, 3, 5}, {5, 5, 6}, {7, 7, 7}, {11, 11, 8}, {12, 12, 9}};
  for (const Case& c : cases) {
    Setup(c.area);
    EXPECT_EQ(Game->Stage, c.stage) << c.area;
    EXPECT_EQ(Game->Cell(5, 5).Ground->SourceRect.Left, 32 * c.style) << c.area;
  }
}

TEST_F(BattleSetup, BattleFileChoiceAndFallbacks) {
  // Each file has its own wave count, so the count read back shows which file was chosen.
  WriteGameFile("bt05-03.txt", "WC=3\n");
  WriteGameFile("bt05-00.txt", "WC=4\n");
  WriteGameFile("bt00-00.txt", "WC=5\n");
  // The file number follows the stored battle count, not Setup's second argument: with count 3,
  // Setup(5, 2) reads bt05-03.txt.
  Dat->SetBattleCount(5, 3);
  Setup(5, 0);  // a security battle always takes the area's 00 file
  EXPECT_EQ(Game->WaveCount, 4);
  Setup(5, 2);
  EXPECT_EQ(Game->WaveCount, 3);
  Dat->SetBattleCount(5, 4);  // no bt05-04.txt
  Setup(5, 2);
  EXPECT_EQ(Game->WaveCount, 4);
  Setup(6, 2);  // neither bt06-04.txt nor bt06-00.txt
  EXPECT_EQ(Game->WaveCount, 5);
}

TEST_F(BattleSetup, KeysAreFoundWithoutCaseFirstLineWinsAndValuesClamp) {
  // Numbers are clamped to 1 to 60, while a value that does not parse leaves the default of 2. So
  // -7 gives 1, but "abc" gives 2.
  struct Case {
    std::string file;
    int waves;
  } cases[] = {
      {"", 2},  // no battle file at all
      {"wc=7\n", 7},
      {"Wc=9\nWC=3\n", 9},  // the first line of the key wins
      {"WC=0\n", 1},
      {"WC=99\n", 60},
      {"WC=abc\n", 2},
      {"WC= 5\n", 2},  // not an integer
      {"WCX=5\nW=1\n", 2},
      {"WC=-7\n", 1},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(Folder / "bt00-00.txt");
    if (!c.file.empty()) WriteGameFile("bt00-00.txt", c.file);
    // The order matters: Dat refers to the old game's Store, so it goes before that game does. The
    // interim game without a file cache then lets the old cache be replaced while no game uses it.
    Dat.reset();
    Game = std::make_unique<TQTDGame>(nullptr, nullptr);
    Files = std::make_unique<TFileCache>(Folder, 0x1000000, &Log);  // forget the cached file
    Game = std::make_unique<TQTDGame>(Files.get(), nullptr);
    Dat = std::make_unique<TQTDGameDat>(*Game->Store);
    // The game gets a plain pointer while Dat keeps ownership, and it must be set again for every
    // new game before Setup reads the campaign variables.
    Game->GameDat = Dat.get();
    Setup(1);
    EXPECT_EQ(Game->WaveCount, c.waves) << c.file;
  }
}

TEST_F(BattleSetup, DefaultsWithoutAnyBattleFile) {
  Setup(2);
  EXPECT_EQ(Game->WaveCount, 2);
  EXPECT_EQ(Game->WaveSize, 10);
  EXPECT_EQ(Game->WaveDirection, 7);
  EXPECT_TRUE(Game->Preparing);
  EXPECT_FALSE(Game->Lost);
  EXPECT_EQ(Game->Wave, 0);
  EXPECT_EQ(Game->Speed, 1);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);
}

TEST_F(BattleSetup, ObstaclesFromMapKeys) {
  // Map keys count from 0 with the castle at 24, so MAP_11_37 is cell (-13, 13) and map_30_30 is
  // (6, 6). Zero is a valid tile; negative or unreadable values place nothing.
  WriteGameFile("st01.txt", "MAP_11_37=17\nMAP_12_37=-3\nMAP_13_37=abc\nmap_30_30=0\nMAP_24_24=5\n");
  Setup(1);
  const TBattleCell& corner = Game->Cell(-13, 13);
  ASSERT_NE(corner.Structure, nullptr);
  // Tile 17 is column 1, row 1 of 32-pixel tiles, which fits 16 tiles to a row.
  EXPECT_EQ(corner.Structure->SourceRect, Rect(32, 32, 64, 64));
  EXPECT_EQ(corner.Kind, -1);
  // Level -1 tells an obstacle from free ground, which also has kind -1 but level 0.
  EXPECT_EQ(corner.Level, -1);
  EXPECT_EQ(corner.Structure->Tag, TQTDGame::CellTag(-13, 13));
  EXPECT_EQ(Game->Cell(-12, 13).Structure, nullptr);
  EXPECT_EQ(Game->Cell(-11, 13).Structure, nullptr);
  const TBattleCell& lower = Game->Cell(6, 6);  // written in lower case
  ASSERT_NE(lower.Structure, nullptr);
  EXPECT_EQ(lower.Structure->SourceRect, Rect(0, 0, 32, 32));
  // The castle keeps its place on the castle block.
  EXPECT_EQ(Game->Cell(0, 0).Kind, 0);
}

TEST_F(BattleSetup, AnEarlierBattlesObstaclesAndTowersAreGoneAndTheCastleIsBackAtLevel1) {
  WriteGameFile("st01.txt", "MAP_30_30=3\n");
  Setup(1);
  ASSERT_NE(Game->Cell(6, 6).Structure, nullptr);
  Game->BuildTower(4, -4, 1);
  // Raised by hand, so that the return to level 1 cannot be a value that was never changed.
  Game->Cell(0, 0).Level = 4;
  const int layers = Game->Layers->Count();
  Setup(2);  // no stage file for area 2
  EXPECT_EQ(Game->Cell(6, 6).Structure, nullptr);
  EXPECT_EQ(Game->Cell(4, -4).Structure, nullptr);
  EXPECT_EQ(Game->Cell(4, -4).Kind, -1);
  EXPECT_EQ(Game->Cell(4, -4).Level, 0);
  EXPECT_EQ(Game->Cell(0, 0).Level, 1);
  EXPECT_EQ(Game->Cell(0, 0).StartLevel, 1);
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) EXPECT_NE(Game->Cell(x, y).Structure, nullptr);
  // Exactly the obstacle's and the tower's layers are gone; any other difference would mean that a
  // second set-up leaks layers or drops some.
  EXPECT_EQ(Game->Layers->Count(), layers - 2);
}

TEST_F(BattleSetup, DurabilityAndAlarms) {
  Setup(1);
  EXPECT_EQ(Game->MaxDurability, 3000);  // area 7 holds out; heroine 1 has no submission yet
  Dat->SetGarrison(7, 0);
  Dat->SetSubmission(1, 15);
  Setup(1);
  EXPECT_EQ(Game->MaxDurability, 5000);
  EXPECT_EQ(Game->Durability(), 5000);
  // The first alarm is one point below the maximum, so any loss reaches it; the other two are 60
  // and 30 percent of 5000.
  EXPECT_EQ(Game->AlarmFirst, 4999);
  EXPECT_EQ(Game->Alarm60, 3000);
  EXPECT_EQ(Game->Alarm30, 1500);
  Dat->SetGarrison(7, 2);
  Dat->SetMember(1, false);
  Setup(1);
  EXPECT_EQ(Game->MaxDurability, 3000);
}

TEST_F(BattleSetup, StartingMoney) {
  for (int a : {3, 4, 8}) Dat->SetGarrison(a, 0);
  Dat->SetItem(2, true);
  Dat->SetItem(31, true);
  Setup(2);
  EXPECT_EQ(Game->Ledger(0, 0), 150 + 400 + 1 + 100);
  EXPECT_EQ(Game->Money(), 651);
  // Between these two set-ups only the area changes, and with it one part of the sum: 400 for area
  // 2, 500 for area 1, making 751.
  Setup(1);
  EXPECT_EQ(Game->Money(), 150 + 500 + 1 + 100);
}

TEST_F(BattleSetup, TowerStatisticsFromTheTables) {
  Dat->SetMember(1, false);  // the castle without its heroine: damage percent 80
  Setup(1);
  EXPECT_EQ(Game->KindHeroine[0], 11);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, 1, 0), 200);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatRange, 1, 0), 40);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatSteps, 1, 0), 50);
  // Stat takes the level before the kind. The product is formed before the integer division: 400 /
  // 100 = 4, whereas 80 / 100 first would give 0.
  EXPECT_EQ(Game->Stat(TQTDGame::kStatDamage, 1, 0), 80 * 5 / 100);
  Dat->SetMember(1, true);
  Setup(1);
  EXPECT_EQ(Game->KindHeroine[0], 1);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatDamage, 1, 0), 5);  // kind 0 at level 1 with g = 100
  // Kind 1 with every percentage at 100.
  const int32_t prices[] = {20, 20, 20, 40, 200}, damage[] = {1, 2, 3, 5, 15};
  int32_t total = 0;
  for (int level = 1; level <= 5; ++level) {
    total += prices[level - 1];
    EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, level, 1), prices[level - 1]);
    // The total is the running sum of prices up to that level: 20, 40, 60, 100, 300.
    EXPECT_EQ(Game->Stat(TQTDGame::kStatTotal, level, 1), total);
    EXPECT_EQ(Game->Stat(TQTDGame::kStatDamage, level, 1), damage[level - 1]);
    EXPECT_EQ(Game->Stat(TQTDGame::kStatSteps, level, 1), 50);
    EXPECT_EQ(Game->Stat(TQTDGame::kStatSteps, level, 6), 0);  // the prayer tower never shoots
  }
  EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, 1, 8), 600);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, 2, 8), 100);  // upgrades cost per step
  EXPECT_EQ(Game->Stat(TQTDGame::kStatSteps, 1, 2), 12);
}

TEST_F(BattleSetup, HeroineAndItemsAdjustTheirKind) {
  Dat->SetMember(2, true);
  Dat->SetSubmission(2, 10);
  Dat->SetAffection(2, 5);
  // A garrison above zero means the area still holds out. It blocks the heroine although she is a
  // member, leaving kind 2 with heroine -1 and the full price of 80.
  Dat->SetGarrison(3, 1);  // heroine 2 is not usable while area 3 holds out
  Setup(1);
  EXPECT_EQ(Game->KindHeroine[2], -1);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, 1, 2), 80);
  Dat->SetGarrison(3, 0);
  Dat->SetItem(27, true);  // kind 2's speed item
  Dat->SetItem(17, true);  // kind 2's first damage item
  Setup(1);
  EXPECT_EQ(Game->KindHeroine[2], 2);
  const int32_t table[] = {80, 60, 100, 200, 460};
  for (int level = 1; level <= 5; ++level)
    EXPECT_EQ(Game->Stat(TQTDGame::kStatPrice, level, 2), 70 * table[level - 1] / 100);
  EXPECT_EQ(Game->Stat(TQTDGame::kStatSteps, 1, 2), 11);  // speed percent 110
  // 125 * 15 / 100 is 18.75, truncated to 18.
  EXPECT_EQ(Game->Stat(TQTDGame::kStatDamage, 5, 2), (100 + 15 + 10) * 15 / 100);
}

TEST_F(BattleSetup, BannerOfTheArea) {
  // Set before Setup, which creates the banner layer. Area 1 takes its image name from this field,
  // while area 4 below gets a name built from its number.
  Game->Area1Banner = u"旗.png";
  Setup(1);
  ASSERT_NE(Game->AreaBanner, nullptr);
  EXPECT_EQ(Game->AreaBanner->Name, u"旗.png");
  Setup(4);
  EXPECT_EQ(Game->AreaBanner->Name, u"btnarea4.png");
  EXPECT_EQ(Game->AreaBanner->Position->X, 604);
  EXPECT_EQ(Game->AreaBanner->Position->Z, 199);
  EXPECT_EQ(Game->Layers->IndexOfName(u"旗.png"), -1);  // the old banner went
}

}  // namespace
