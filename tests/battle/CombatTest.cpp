// Combat: enemies appearing, walking, poisoned, slowed and wearing the castle down; towers choosing
// targets and firing; shots landing, splashing and running out of slots; debris; prayer bonuses.
#include <memory>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/GGQTDLayer.h"
#include "layers/RLayerTrans.h"

namespace {

class Combat : public BattleFixture {
 protected:
  // A battle of area 1 whose first wave runs, from the battle file text (UTF-8); no enemy appears
  // by itself unless the file's wave says so.
  void Begin(const std::string& battleFile = "WEC_00=1\nE_00_00_TM=60\n") {
    Setup(1);
    Game->SetDataFile(reinterpret_cast<const uint8_t*>(battleFile.data()), battleFile.size());
    Game->WaveSize = Game->DataValue(u"WEC_00", 10, 1, 250);
    Game->Spawned = 0;
    Game->ResetWave();
    Game->Preparing = false;
  }

  // Runs simulation steps as a running wave does.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      ++Game->Ticks;
      Game->Step();
    }
  }

  // A living enemy standing on cell (x, y), with a sprite in the scene.
  TBattleEnemy& Enemy(int slot, int x, int y, int32_t hp) {
    TBattleEnemy& e = Game->Enemies[size_t(slot)];
    e.X = e.NextX = x;
    e.Y = e.NextY = y;
    e.FineX = (x + 24) * 1024;
    e.FineY = (y + 24) * 1024;
    e.HP = e.MaxHP = hp;
    e.Bounty = 7 + slot;
    e.Sprite = Game->Layers->Add(std::make_unique<TLayerItem>());
    return e;
  }

  // A tower of kind and level on cell (x, y).
  TBattleCell& Tower(int x, int y, int kind, int level) {
    TBattleCell& cell = Game->Cell(x, y);
    cell.Structure = Game->Layers->Add(std::make_unique<TLayerItem>());
    cell.Kind = kind;
    cell.Level = level;
    return cell;
  }

  int FreeShotSlots() const {
    int n = 0;
    for (const TBattleShot& s : Game->Shots) n += s.Layer == nullptr;
    return n;
  }

  // The slot of the first shot in use of the given kind; -1 when none.
  int ShotOfKind(int kind) const {
    for (int i = 0; i < TQTDGame::kShotSlots; ++i)
      if (Game->Shots[size_t(i)].Layer && Game->Shots[size_t(i)].Kind == kind) return i;
    return -1;
  }

  // Steps one shot until it lands (its slot is freed); the number of steps it flew.
  int FlyUntilLanded(int slot) {
    int steps = 0;
    while (Game->Shots[size_t(slot)].Layer && steps < 1000) {
      Game->ShotStep(slot);
      ++steps;
    }
    return steps;
  }
};

TEST_F(Combat, EnemiesAppearInFileOrderWhenTheirTimeHasCome) {
  struct TCase {
    const char* Name;
    std::vector<int> Times;  // the TM value of each enemy
    std::vector<int> Step;   // the step at which each appears
  };
  const TCase cases[] = {
      {"time 0 appears at step 1", {0, 0}, {1, 1}},
      {"time 3 appears at step 180", {3}, {180}},
      {"time 3 after time 5 waits for it", {5, 3}, {300, 300}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file = "WEC_00=" + std::to_string(c.Times.size()) + "\n";
    for (size_t i = 0; i < c.Times.size(); ++i)
      file += "E_00_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "_TM=" + std::to_string(c.Times[i]) + "\n";
    Begin(file);
    std::vector<int> appeared(c.Times.size(), 0);
    for (int step = 1; step <= 400; ++step) {
      Steps(1);
      for (size_t i = 0; i < c.Times.size(); ++i)
        if (!appeared[i] && Game->Enemies[i].HP > 0) appeared[i] = step;
    }
    EXPECT_EQ(appeared, c.Step);
    EXPECT_EQ(Game->Spawned, int(c.Times.size()));
  }
}

TEST_F(Combat, AnEnemyTakesItsValuesFromTheBattleFile) {
  Begin("WEC_00=1\nE_00_00_ID=7\nE_00_00_HP=55\nE_00_00_SP=12\nE_00_00_MN=30\nE_00_00_PX=-5\nE_00_00_PY=8\n");
  Steps(1);
  const TBattleEnemy& e = Game->Enemies[0];
  EXPECT_EQ(e.HP, 55);
  EXPECT_EQ(e.MaxHP, 55);
  EXPECT_EQ(e.WalkSpeed, 12);
  EXPECT_EQ(e.Bounty, 30);
  EXPECT_EQ(e.X, -5);
  EXPECT_EQ(e.Y, 8);
  ASSERT_NE(e.Sprite, nullptr);
  EXPECT_EQ(e.Sprite->Name, u"敵ユニット07.png");
  EXPECT_EQ(e.Sprite->Position->Anchor, 2);
  EXPECT_GE(Game->Layers->IndexOf(e.Sprite), 0);
}

TEST_F(Combat, LastingDamageTakesAHundredthOfThePoolAndOneMore) {
  Begin();
  TBattleEnemy& e = Enemy(0, 9, 9, 1000);
  e.Poison = 250;
  std::vector<int> taken;
  while (e.Poison > 0) {
    const int32_t before = e.HP, pool = e.Poison;
    Game->EnemyStep(0);
    ASSERT_EQ(before - e.HP, pool - e.Poison) << "HP falls by what the pool loses";
    taken.push_back(before - e.HP);
    if (pool < 100) {
      ASSERT_EQ(taken.back(), 1) << "pool " << pool;
    }
  }
  ASSERT_GE(taken.size(), 3u);
  EXPECT_EQ(taken[0], 3);
  EXPECT_EQ(taken[1], 3);
  EXPECT_EQ(taken[2], 3);
  EXPECT_EQ(e.HP, 1000 - 250);
}

TEST_F(Combat, PoisonThatKillsDefeatsTheEnemy) {
  Begin();
  TBattleEnemy& e = Enemy(0, 9, 9, 2);
  e.Poison = 250;
  Game->EnemyStep(0);
  EXPECT_LE(e.HP, 0);
  EXPECT_EQ(e.Sprite, nullptr);
  EXPECT_EQ(Game->Ledger(1, 0), 7);
}

TEST_F(Combat, SlowingCutsThisStepsSpeed) {
  struct TCase {
    int32_t Slow, Walked, SlowAfter;
  };
  const TCase cases[] = {{0, 100, 0}, {200, 50, 199}, {100, 75, 99}, {400, 0, 399}, {650, 0, 649}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Slow);
    Begin();
    TBattleEnemy& e = Enemy(0, 5, 0, 100);
    e.WalkSpeed = 100;
    e.Slow = c.Slow;
    e.NextX = 4;
    e.StepX = -1;
    e.Heading = 4;
    e.StepLength = e.StepLeft = 1000;
    Game->EnemyStep(0);
    EXPECT_EQ(1000 - e.StepLeft, c.Walked);
    EXPECT_EQ(e.Slow, c.SlowAfter);
  }
}

TEST_F(Combat, TheSpriteShowsTheFrameOfItsHeadingAndStep) {
  Begin();
  struct TCase {
    int32_t Heading, StepLeft, Speed;
    int Column, Row;
  };
  // StepLeft after the step: 990 -> (19 mod 4 = 3) column 1; 900 -> 2; 800 -> 0; 850 -> 1; an
  // overshoot beyond 49 shows column 0.
  const TCase cases[] = {{6, 1000, 10, 1, 6}, {2, 1000, 100, 2, 4}, {9, 1000, 200, 0, 2},
                         {1, 1400, 550, 1, 1}, {3, 1000, 100, 2, 0}, {7, 10, 100, 0, 3},
                         {8, 1000, 10, 1, 7}, {4, 1000, 10, 1, 5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "heading " << c.Heading);
    TBattleEnemy& e = Enemy(0, 0, 8, 100);
    e.Sprite->SetBitmap(std::make_unique<TBitmap32>(96, 256));  // frames of 32 x 32
    e.WalkSpeed = c.Speed;
    e.Heading = c.Heading;
    e.StepX = (c.Heading - 1) % 3 - 1;
    e.StepY = (c.Heading - 1) / 3 - 1;
    e.NextX = e.X + e.StepX;
    e.NextY = e.Y + e.StepY;
    e.StepLength = c.StepLeft > 1000 ? 1400 : 1000;
    e.StepLeft = c.StepLeft;
    Game->EnemyStep(0);
    EXPECT_EQ(e.Sprite->SourceRect, Rect(32 * c.Column, 32 * c.Row, 32 * c.Column + 32, 32 * c.Row + 32));
  }
}

TEST_F(Combat, EnemiesFollowTheRouteToTheCastleAndWearItDown) {
  Begin();
  TBattleEnemy& e = Enemy(0, 4, 0, 100000);
  e.WalkSpeed = 200;
  Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, 2000);
  std::vector<std::pair<int, int>> cells;
  for (int i = 0; i < 40; ++i) {
    Game->EnemyStep(0);
    if (cells.empty() || cells.back() != std::pair{e.X, e.Y}) cells.push_back({e.X, e.Y});
  }
  // Straight down the route values to the castle's ring, where it stays.
  ASSERT_GE(cells.size(), 3u);
  EXPECT_EQ(cells[0], std::pair(4, 0));
  EXPECT_EQ(cells[1], std::pair(3, 0));
  EXPECT_EQ(cells[2], std::pair(2, 0));
  EXPECT_LE(e.X * e.X + e.Y * e.Y, 5);
  EXPECT_LT(Game->Durability(), 2000);
  // The sprite stands where the projection puts the enemy's fine position, 40 units up.
  int32_t sx, sy, z;
  TQTDGame::Project(40, e.FineX - 24 * 1024, e.FineY - 24 * 1024, sx, sy, z);
  EXPECT_EQ(e.Sprite->Position->X, sx);
  EXPECT_EQ(e.Sprite->Position->Y, sy);
  EXPECT_EQ(e.Sprite->Position->Z, z - 32);
}

TEST_F(Combat, CastleContactCostsOnePerStepAndEnemy) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Cells;
    int32_t Loss;  // in 10 steps
  };
  const TCase cases[] = {
      {"one enemy next to the castle", {{1, 2}}, 10},
      {"two enemies", {{1, 2}, {-2, 0}}, 20},
      {"two cells away diagonally is too far", {{2, 2}}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin();
    Game->WaveSize = 0;
    for (size_t i = 0; i < c.Cells.size(); ++i) Enemy(int(i), c.Cells[i].first, c.Cells[i].second, 100000).WalkSpeed = 1;
    Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, 2000);
    Game->PanelDirty.fill(false);
    Steps(10);
    EXPECT_EQ(2000 - Game->Durability(), c.Loss);
    EXPECT_EQ(Game->PanelDirty[2], c.Loss > 0);
  }
}

TEST_F(Combat, AFastFrameCostsSixteen) {
  Begin();
  Game->WaveSize = 0;
  Enemy(0, 1, 1, 100000).WalkSpeed = 1;
  Enemy(1, -1, 2, 100000).WalkSpeed = 1;
  Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, 2000);
  Game->Speed = 16;
  Game->CutInCountdown = -1;
  Game->VoiceChannel = -1;
  if (Game->CutIn) Game->DismissCutIn();
  Game->Update(20);
  EXPECT_EQ(2000 - Game->Durability(), 32);
}

TEST_F(Combat, CastleAlarmsShowTheirAnnouncementAndWaitForTheVoice) {
  struct TCase {
    int32_t (*Value)(const TQTDGame&);
    const char16_t* Picture;
  };
  const TCase cases[] = {
      {[](const TQTDGame& g) { return g.AlarmFirst; }, u"ci被撃1.png"},
      {[](const TQTDGame& g) { return g.Alarm60; }, u"ci被撃2.png"},
      {[](const TQTDGame& g) { return g.Alarm30; }, u"ci被撃3.png"},
  };
  for (const TCase& c : cases) {
    Begin();
    Game->WaveSize = 0;
    if (Game->CutIn) Game->DismissCutIn();
    Game->VoiceChannel = -1;
    Enemy(0, 1, 0, 100000).WalkSpeed = 1;
    Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, c.Value(*Game) + 1);
    Game->EnemyStep(0);
    EXPECT_EQ(Game->VoiceChannel, 4);
    ASSERT_NE(Game->CutIn, nullptr);
    EXPECT_EQ(Game->CutIn->Name, c.Picture);
  }
  // A hit that is no alarm value leaves the battle running.
  Begin();
  if (Game->CutIn) Game->DismissCutIn();
  Game->VoiceChannel = -1;
  Enemy(0, 1, 0, 100000).WalkSpeed = 1;
  Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, Game->Alarm60 + 2);
  Game->EnemyStep(0);
  EXPECT_EQ(Game->VoiceChannel, -1);
  EXPECT_EQ(Game->CutIn, nullptr);
}

TEST_F(Combat, ATowerShootsTheNearestEnemyNotYetCoveredByShots) {
  Begin();
  TBattleCell& tower = Tower(3, 0, 2, 1);  // range 30: h = 5
  Enemy(0, 6, 0, 10);  // three cells away
  Enemy(1, 5, 1, 10);  // nearer
  Enemy(2, 8, 0, 10);  // outside h
  Game->TowerStep(3, 0);
  int slot = ShotOfKind(2);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Game->Shots[size_t(slot)].Target, 1);
  EXPECT_EQ(Game->Enemies[1].PendingDamage, Game->Shots[size_t(slot)].Damage);
  EXPECT_EQ(tower.Cooldown, Game->Stat(TQTDGame::kStatSteps, 1, 2));
  // Covered enemies are passed over; with every one covered no shot is made.
  Game->Enemies[0].PendingDamage = 10;
  Game->Enemies[1].PendingDamage = 10;
  tower.Cooldown = 0;
  const int32_t shots = Game->ActiveShots;
  Game->TowerStep(3, 0);
  EXPECT_EQ(Game->ActiveShots, shots);
  EXPECT_EQ(tower.Cooldown, 0);
  Game->Enemies[0].PendingDamage = 9;
  Game->TowerStep(3, 0);
  EXPECT_EQ(Game->ActiveShots, shots + 1);
  // A cooling tower only counts down.
  tower.Cooldown = 3;
  Game->TowerStep(3, 0);
  EXPECT_EQ(tower.Cooldown, 2);
}

TEST_F(Combat, ShotsFlyFromTheTowerTopAtTheirKindsSpeedAndLandOnTheTarget) {
  Begin();
  TBattleCell& castle = Game->Cell(0, 0);
  TBattleEnemy& e = Enemy(0, 0, 0, 100);
  e.FineX += 1536;  // (1536, 0, -2048) from the castle's top: length 2560
  Game->Fire(0, 0, 0);
  const int slot = ShotOfKind(0);
  ASSERT_GE(slot, 0);
  const TBattleShot& shot = Game->Shots[size_t(slot)];
  EXPECT_EQ(shot.PX, castle.FineX);
  EXPECT_EQ(shot.PZ, 2048);
  EXPECT_EQ(shot.VX, 300 * 1536 / 2560);
  EXPECT_EQ(shot.VY, 0);
  EXPECT_EQ(shot.VZ, -300 * 2048 / 2560);
  const int32_t damage = Game->Stat(TQTDGame::kStatDamage, 1, 0);
  EXPECT_EQ(shot.Damage, damage);
  EXPECT_EQ(Game->DamageTally[0], damage);
  EXPECT_EQ(shot.Layer->Width, 16);
  // 2048 - 240 k < 1 first at k = 9, wherever the target has gone meanwhile.
  e.FineX += 5000;
  for (int k = 1; k <= 8; ++k) Game->ShotStep(slot);
  EXPECT_EQ(e.HP, 100);
  Game->ShotStep(slot);
  EXPECT_EQ(e.HP, 100 - damage);
  EXPECT_EQ(e.PendingDamage, 0);
  EXPECT_EQ(shot.Layer, nullptr);
}

TEST_F(Combat, PoisonAndSlowingShotsLeaveTheirEffect) {
  Begin();
  Tower(2, 0, 5, 1);
  Tower(0, 2, 7, 1);
  TBattleEnemy& e = Enemy(0, 2, 2, 1000);
  Game->Fire(2, 0, 0);
  Game->Fire(0, 2, 0);
  const int poison = ShotOfKind(5), slow = ShotOfKind(7);
  ASSERT_GE(poison, 0);
  ASSERT_GE(slow, 0);
  const int32_t poisonDamage = Game->Shots[size_t(poison)].Damage, slowDamage = Game->Shots[size_t(slow)].Damage;
  EXPECT_EQ(Game->DamageTally[5], poisonDamage * 5);
  FlyUntilLanded(poison);
  FlyUntilLanded(slow);
  EXPECT_EQ(e.Poison, poisonDamage * 10);
  EXPECT_EQ(e.Slow, slowDamage * 20);
  EXPECT_EQ(e.HP, 1000 - poisonDamage - slowDamage);
}

TEST_F(Combat, SplashSparesItsTargetAndAShotAtAnEnemyItKilledLandsWithoutEffect) {
  Begin();
  Tower(3, 0, 4, 1);  // catapult: damage 5
  Tower(0, 3, 1, 1);  // plain: damage 1
  const int32_t splash = Game->Stat(TQTDGame::kStatDamage, 1, 4);
  ASSERT_EQ(splash, 5);
  TBattleEnemy& target = Enemy(0, 5, 5, 8);
  TBattleEnemy& beside = Enemy(1, 5, 5, 3);
  beside.FineX += 100;
  Game->Fire(0, 3, 1);  // a plain shot on its way to the enemy beside
  Game->Fire(3, 0, 0);
  const int plain = ShotOfKind(1), stone = ShotOfKind(4);
  ASSERT_GE(plain, 0);
  ASSERT_GE(stone, 0);
  EXPECT_EQ(Game->DamageTally[4], splash * 3);
  FlyUntilLanded(stone);
  EXPECT_EQ(target.HP, 8 - splash) << "the splash does not hit its own target";
  EXPECT_LE(beside.HP, 0);
  EXPECT_EQ(beside.Sprite, nullptr);
  EXPECT_EQ(beside.PendingDamage, 1) << "splash damage is not pending damage";
  EXPECT_EQ(Game->Ledger(1, 0), 8);
  const int32_t hpAfterSplash = beside.HP;
  FlyUntilLanded(plain);
  EXPECT_EQ(beside.HP, hpAfterSplash);
  EXPECT_EQ(beside.PendingDamage, 1);
  EXPECT_EQ(Game->Ledger(1, 0), 8) << "the bounty is paid once";
}

TEST_F(Combat, SplashReachesDamagePlusNineTimesSixtyFineUnits) {
  Begin();
  Enemy(0, 0, 5, 100);
  TBattleEnemy& inside = Enemy(1, 0, 5, 100);
  TBattleEnemy& outside = Enemy(2, 0, 5, 100);
  inside.FineY += (5 + 9) * 60 - 1;
  outside.FineY += (5 + 9) * 60;
  Game->Splash(0, 5);
  EXPECT_EQ(Game->Enemies[0].HP, 100);
  EXPECT_EQ(inside.HP, 95);
  EXPECT_EQ(outside.HP, 100);
}

TEST_F(Combat, ADefeatedEnemyBurstsIntoDebrisRisesAndPays) {
  Begin();
  TBattleEnemy& e = Enemy(3, 2, 5, 10);
  e.NextX = 3;
  e.Poison = 50;
  e.Slow = 9;
  TLayerItem* sprite = e.Sprite;
  sprite->SetPosition(123, 200, 77);
  GameRandom().Seed(42);
  Game->PanelDirty.fill(false);
  Game->KillEnemy(3);
  EXPECT_EQ(FreeShotSlots(), TQTDGame::kShotSlots - 24);
  EXPECT_EQ(Game->ActiveShots, 24);
  // The first particle's draws, in order: a, b, c, d below 200, e below 400, the colour below 3.
  TRandom replay(42);
  const int a = replay.Below(200), b = replay.Below(200), c = replay.Below(200), d = replay.Below(200);
  const int lift = replay.Below(400);
  const int colour = replay.Below(3);
  const TBattleShot& first = Game->Shots[0];
  EXPECT_EQ(first.Kind, -1);
  EXPECT_EQ(first.Layer->Kind, -1);
  EXPECT_EQ(first.VX, c - d);
  EXPECT_EQ(first.VY, a - b);
  EXPECT_EQ(first.VZ, lift + 20);
  constexpr int32_t kColours[] = {0x331111, 0x660000, 0x666666};
  EXPECT_EQ(first.Layer->Tag, kColours[colour]);
  EXPECT_EQ(first.PX, e.FineX);
  EXPECT_EQ(first.PZ, 128);
  EXPECT_EQ(first.Lifetime, 40);
  EXPECT_EQ(first.Damage, 0);
  // The sprite rises to the top edge and fades out, then goes.
  EXPECT_EQ(e.Sprite, nullptr);
  EXPECT_EQ(sprite->Position->Alpha, 100);
  TTransitionList& transitions = Game->Layers->Transitions();
  ASSERT_GE(transitions.Count(), 1);
  const TTransitionItem* rise = transitions.Item(transitions.Count() - 1);
  EXPECT_EQ(rise->Layer, sprite);
  EXPECT_TRUE(rise->RemoveWhenDone);
  EXPECT_EQ(rise->Duration, 900);
  EXPECT_EQ(rise->Easing, 5);
  EXPECT_EQ(rise->Target[tvX], 123);
  EXPECT_EQ(rise->Target[tvY], -48);
  EXPECT_EQ(rise->Target[tvZ], 77);
  EXPECT_EQ(rise->Target[tvAlpha], 0);
  EXPECT_EQ(e.Poison, 0);
  EXPECT_EQ(e.Slow, 0);
  EXPECT_EQ(Game->Ledger(1, 0), 10);
  EXPECT_TRUE(Game->PanelDirty[0] && Game->PanelDirty[3] && Game->PanelDirty[4]);
  // Debris lives 40 steps.
  for (int i = 0; i < 40; ++i) Game->ShotStep(0);
  EXPECT_NE(Game->Shots[0].Layer, nullptr);
  Game->ShotStep(0);
  EXPECT_EQ(Game->Shots[0].Layer, nullptr);
}

TEST_F(Combat, DebrisFallsAndBounces) {
  Begin();
  Enemy(0, 0, 5, 1);
  Game->Fire(0, 5, -1);
  TBattleShot& d = Game->Shots[0];
  d.VX = 80;
  d.VY = -40;
  d.VZ = -100;
  d.PZ = 50;
  Game->ShotStep(0);  // to height -50, falling at 132: bounces
  EXPECT_EQ(d.PZ, -50);
  EXPECT_EQ(d.VZ, -(3 * -132 / 4));
  EXPECT_EQ(d.VX, 70);
  EXPECT_EQ(d.VY, -35);
  // The layer takes the step's point over when the frame is composed.
  int32_t sx = 0, sy = 0, z = 0;
  TQTDGame::Project(50, d.PX - 80 - TQTDGame::kFineOffset, d.PY + 40 - TQTDGame::kFineOffset, sx, sy, z);
  Game->SyncShotLayers();
  EXPECT_EQ(d.Layer->Position->X, sx);
  EXPECT_EQ(d.Layer->Position->Y, sy);
  EXPECT_EQ(d.Layer->TrailX[0], sx);
  EXPECT_EQ(d.Layer->TrailY[0], sy);
  EXPECT_EQ(d.Layer->Age, 1);
}

TEST_F(Combat, WithEveryShotSlotInUseNothingIsMadeButTheCooldownIsSpent) {
  Begin();
  Game->WaveSize = 0;
  TBattleCell& tower = Tower(2, 0, 2, 1);
  TBattleEnemy& e = Enemy(0, 3, 0, 10);
  for (TBattleShot& s : Game->Shots)
    s.Layer = Game->Layers->Add(std::make_unique<TQTDLayerArrow>());
  Game->ActiveShots = 0;
  GameRandom().Seed(5);
  Game->TowerStep(2, 0);
  EXPECT_EQ(tower.Cooldown, Game->Stat(TQTDGame::kStatSteps, 1, 2));
  EXPECT_EQ(e.PendingDamage, 0);
  EXPECT_EQ(Game->ActiveShots, 0);
  // Debris beyond the free slots is dropped, without drawing random numbers for it.
  Game->Layers->Remove(Game->Shots[100].Layer);
  Game->Shots[100].Layer = nullptr;
  Game->KillEnemy(0);
  EXPECT_EQ(Game->ActiveShots, 1);
  EXPECT_EQ(Game->Shots[100].Kind, -1);
  TRandom replay(5);
  for (int i = 0; i < 6; ++i) replay.Next();  // the one particle's six draws
  EXPECT_EQ(GameRandom().Next(), replay.Next());
}

TEST_F(Combat, PrayerTowersNeverShootAndTheirBonusesAddUp) {
  Begin();
  Game->WaveSize = 0;
  Tower(3, 3, 6, 1);  // bonus 10 within range 15: the eight cells around
  Tower(5, 3, 6, 2);  // bonus 20 within range 16
  TBattleCell& both = Tower(4, 4, 8, 1);
  TBattleCell& one = Tower(2, 2, 1, 1);
  TBattleCell& none = Tower(7, 3, 1, 1);
  both.Bonus = 999;
  Game->ApplyPrayerBonus();
  EXPECT_EQ(both.Bonus, 30);
  EXPECT_EQ(one.Bonus, 10);
  EXPECT_EQ(none.Bonus, 0);
  EXPECT_EQ(Game->Cell(3, 3).Bonus, 0) << "prayer towers raise others only";
  EXPECT_EQ(Game->Cell(0, 0).Bonus, 0);
  // The castle receives them like any tower: level 5 reaches two cells straight (20 tenths).
  Tower(2, 0, 6, 5);
  Game->ApplyPrayerBonus();
  EXPECT_EQ(Game->Cell(0, 0).Bonus, 50);
  EXPECT_EQ(one.Bonus, 60);
  EXPECT_EQ(both.Bonus, 30);
  // A bonus raises the damage of the tower's shots.
  Enemy(0, 4, 5, 100);
  Game->Fire(4, 4, 0);
  EXPECT_EQ(Game->Shots[size_t(ShotOfKind(8))].Damage, Game->Stat(TQTDGame::kStatDamage, 1, 8) * 130 / 100);
  // With an enemy in range for many steps, a prayer tower never makes a shot.
  for (TBattleCell* c : {&both, &one, &none}) c->Kind = -1;
  Game->Cell(0, 0).Kind = -1;
  Enemy(1, 3, 4, 100000);
  const int freeBefore = FreeShotSlots();
  Steps(30);
  EXPECT_EQ(FreeShotSlots(), freeBefore + 1) << "only the shot fired above has landed";
  Game->Fire(3, 3, 1);
  EXPECT_EQ(FreeShotSlots(), freeBefore + 1);
}

TEST_F(Combat, AHeroineSpeaksWhenHerKindsDamagePassesOneHundred) {
  Begin();
  Game->WaveSize = 0;
  if (Game->CutIn) Game->DismissCutIn();
  Game->VoiceChannel = -1;
  Game->VoiceSpoken.fill(false);
  Tower(3, 0, 3, 1);
  Enemy(0, 4, 0, 100000);
  Game->DamageTally[3] = 100;
  Game->TowerStep(3, 0);
  EXPECT_EQ(Game->VoiceChannel, 6);
  ASSERT_NE(Game->CutIn, nullptr);
  EXPECT_EQ(Game->CutIn->Name, u"ci攻撃3.png");
  EXPECT_TRUE(Game->VoiceSpoken[3]);
}

TEST_F(Combat, ResettingAWaveSetsRouteValuesAndEmptiesTheEnemySlots) {
  Begin();
  Enemy(5, 3, 3, 40);
  TLayerItem* sprite = Game->Enemies[5].Sprite;
  Game->Ticks = 77;
  Game->ResetWave();
  EXPECT_EQ(Game->Ticks, 0);
  EXPECT_EQ(Game->Layers->IndexOf(sprite), -1);
  const TBattleEnemy& e = Game->Enemies[5];
  EXPECT_EQ(e.HP, -1);
  EXPECT_EQ(e.MaxHP, 1);
  EXPECT_EQ(e.WalkSpeed, 10);
  EXPECT_EQ(e.Heading, -1);
  EXPECT_EQ(e.Sprite, nullptr);
  struct TCase {
    int X, Y, Term;
  };
  const TCase cases[] = {{2, -4, -2}, {-5, 0, -2}, {4, 0, 1}, {3, 2, 2}, {-1, 0, -1 + 10000}, {0, 0, 10000}, {1, 1, 2 + 10000}};
  for (const TCase& c : cases) {
    const TBattleCell& cell = Game->Cell(c.X, c.Y);
    EXPECT_EQ(cell.RouteValue, cell.Distance + c.Term) << c.X << "," << c.Y;
  }
}

TEST_F(Combat, AnEnemyOnTheOuterRingNeverLooksPastTheGrid) {
  // Unreachable cells all hold about 10000, and an enemy among them drifts towards the lowest tie
  // term, which can lead it onto the ring at the grid's edge; its neighbours there beyond the grid
  // are no choice.
  Begin();
  for (const auto& [x, y] : {std::pair{24, 0}, {-24, 5}, {3, 24}, {24, -24}}) {
    TBattleEnemy& e = Enemy(0, x, y, 100);
    e.WalkSpeed = 200;
    for (int i = 0; i < 40; ++i) Game->EnemyStep(0);
    EXPECT_TRUE(e.X >= -24 && e.X <= 24 && e.Y >= -24 && e.Y <= 24) << e.X << "," << e.Y;
  }
}

}  // namespace
