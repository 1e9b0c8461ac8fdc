// One simulation step of a running wave: enemies appear and walk the route field towards the castle,
// wear down its durability next to it, towers pick the nearest enemy in range and shoot, shots fly
// and deal plain, area, lasting or slowing damage, defeated enemies burst into debris and pay their
// bounty; and the damage bonus of prayer towers. The route field itself is in GGQTDRoute.cpp.
//
// Every random draw comes from GameRandom() in a fixed order, so a seeded battle repeats itself.
#include <algorithm>
#include <cmath>

#include "battle/BattleText.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDLayer.h"
#include "battle/RRizelConst.h"
#include "core/Random.h"
#include "layers/RLayerList.h"
#include "layers/RLayerTrans.h"
#include "sound/ROggData.h"

namespace {

// Row of the enemy sheet for a heading (keypad directions 1 to 9; -1 standing).
int SheetRow(int32_t heading) {
  switch (heading) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 0;
    case 4: return 5;
    case 6: return 6;
    case 7: return 3;
    case 8: return 7;
    case 9: return 2;
    default: return 0;
  }
}

// Column of the enemy sheet while StepLeft units of a step are left: the frames cycle 0, 1, 2, 1
// every 50 units. A step overshot by more than 49 units shows frame 0 for that one step.
int SheetColumn(int32_t stepLeft) {
  const int32_t col = (stepLeft / 50) % 4;
  if (col < 0) return 0;
  return col == 3 ? 1 : int(col);
}

constexpr int32_t kBlocked = 20000;  // route value from which a cell is never entered
constexpr int32_t kShotHeight = 2048;   // height shots start at: the top of the tower
constexpr int32_t kDebrisHeight = 128;  // height debris starts at
constexpr int32_t kDebrisLife = 40;     // steps a debris particle lives
constexpr int32_t kEnemyHeight = 40;    // height the enemy sprite is projected at
constexpr int kDebrisPerEnemy = 24;
constexpr int32_t kDepthInFront = 32;   // sprites and shots lie this much in front of their point

void OpenAndPlay(TOggData* channel, UStringView name) {
  if (!channel) return;
  channel->Open(name);
  channel->Play(false);
}

// Fire(x, y, target) with the search for the lowest free shot slot starting at `from` (every slot
// below it in use); the slot taken, or kShotSlots when none was free or no shot was made.
int MakeShot(TQTDGame& g, int x, int y, int target, int from) {
  using G = TQTDGame;
  const bool debris = target < 0;
  int k = TQTDLayerArrow::kDebrisKind, level = 0;
  int32_t power = 100;
  if (!debris) {
    const TBattleCell& cell = g.Cell(x, y);
    k = cell.Kind;
    level = cell.Level;
    power = cell.Bonus + 100;
  }
  if (k == rizel::kKindPrayer) return G::kShotSlots;
  const int slot = g.TakeShotSlot(from);
  if (slot >= G::kShotSlots) return G::kShotSlots;  // every slot flies: the shot is not made
  g.ActiveShots += 1;
  TBattleShot& shot = g.Shots[size_t(slot)];

  std::unique_ptr<TQTDLayerArrow> layer;
  if (debris) {
    auto square = std::make_unique<TBitmap32>(TQTDLayerArrow::kDebrisSquare, TQTDLayerArrow::kDebrisSquare);
    square->DrawMode = TDrawMode::dmBlend;
    layer = std::make_unique<TQTDLayerArrow>(std::move(square));
  } else {
    const char16_t* sound = rizel::kShotSounds[size_t(k)];
    if (sound) g.PlayEffect(sound);
    if (k == 1 || k == 2 || k == 3 || k == 5) {
      layer = std::make_unique<TQTDLayerArrow>();
    } else {
      layer = g.PictureLayer<TQTDLayerArrow>(rizel::kShotPicture);
      const int32_t side = k == rizel::kKindCatapult ? 8 : 16;
      layer->SetSize(side, side);
    }
  }
  layer->Kind = k;
  shot.Kind = k;
  shot.Age = 0;
  shot.ResetTrail();

  if (debris) {
    const TBattleEnemy& e = g.Enemies[size_t(-target - 1)];
    shot.PX = e.FineX;
    shot.PY = e.FineY;
    shot.PZ = kDebrisHeight;
    shot.Damage = 0;
    shot.Lifetime = kDebrisLife;
    TRandom& random = GameRandom();
    const int a = random.Below(200), b = random.Below(200), c = random.Below(200), d = random.Below(200);
    const int lift = random.Below(400);
    shot.VX = c - d;
    shot.VY = a - b;
    shot.VZ = lift + 20;
    static constexpr int32_t kDebrisColours[] = {0x331111, 0x660000, 0x666666};
    layer->Tag = kDebrisColours[random.Below(3)];
  } else {
    const TBattleCell& cell = g.Cell(x, y);
    TBattleEnemy& e = g.Enemies[size_t(target)];
    shot.Damage = g.Stat(G::kStatDamage, level, k) * power / 100;
    const int32_t weight = k == rizel::kKindCatapult ? 3 : k == rizel::kKindPoison ? 5 : 1;
    g.DamageTally[size_t(k)] += shot.Damage * weight;
    shot.Lifetime = 0;
    shot.Target = target;
    shot.PX = cell.FineX;
    shot.PY = cell.FineY;
    shot.PZ = kShotHeight;
    // The straight flight from the tower's top to where the target stands, at the kind's speed.
    const int64_t vx = int64_t(e.FineX) - shot.PX, vy = int64_t(e.FineY) - shot.PY, vz = -kShotHeight;
    const int64_t n = std::llround(std::sqrt(double(vx * vx + vy * vy + vz * vz)));
    const int64_t s = rizel::kShotSpeeds[size_t(k)];
    shot.VX = int32_t(s * vx / n);
    shot.VY = int32_t(s * vy / n);
    shot.VZ = int32_t(s * vz / n);
    e.PendingDamage += shot.Damage;
  }
  shot.Layer = g.Layers->Add(std::move(layer));
  return slot;
}

}  // namespace

void TQTDGame::ResetWave() {
  Ticks = 0;
  BuildRouteField(0, 0);
  for (int x = kGridMin; x <= kGridMax; ++x)
    for (int y = kGridMin; y <= kGridMax; ++y) {
      TBattleCell& cell = Cell(x, y);
      cell.RouteValue = cell.Distance + (x + y) % 3;  // -2 to 2: the remainder keeps the sign
    }
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y) Cell(x, y).RouteValue += 10000;
  for (TBattleEnemy& enemy : Enemies) {
    if (enemy.Sprite) Layers->Remove(enemy.Sprite);
    enemy = TBattleEnemy{};
    enemy.Heading = -1;
    enemy.WalkSpeed = 10;
    enemy.HP = -1;
    enemy.MaxHP = 1;
  }
}

void TQTDGame::ListShootingTowers() {
  ShootingTowers.clear();
  for (int y = -10; y <= 10; ++y)
    for (int x = -10; x <= 10; ++x) {
      const int32_t kind = Cell(x, y).Kind;
      if (kind >= 0 && kind != rizel::kKindPrayer) ShootingTowers.emplace_back(int8_t(x), int8_t(y));
    }
}

void TQTDGame::Step() {
  ListShootingTowers();
  StepListed();
}

void TQTDGame::StepListed() {
  if (Ticks % 60 < 2) SpawnEnemies();
  LivingEnemies = 0;
  // The slots still alive after their walk, in slot order: no enemy comes alive while the towers
  // aim, so they need look at no other slot.
  std::array<uint8_t, kEnemySlots> alive;
  int aliveCount = 0;
  for (int slot = 0; slot < kEnemySlots; ++slot) {
    if (Enemies[size_t(slot)].HP <= 0) continue;
    EnemyStep(slot);
    ++LivingEnemies;
    if (Enemies[size_t(slot)].HP > 0) alive[size_t(aliveCount++)] = static_cast<uint8_t>(slot);
  }
  for (const auto& [x, y] : ShootingTowers) TowerStepAmong(x, y, alive.data(), aliveCount);
  ActiveShots = 0;
  for (int slot = 0; slot < ShotsEnd; ++slot) {  // no slot from ShotsEnd on is in use
    if (!Shots[size_t(slot)].Layer) continue;
    ShotStep(slot);
    ++ActiveShots;
  }
}

void TQTDGame::SpawnEnemies() {
  // Enemies appear strictly in file order: one whose time has not come holds back the rest.
  while (Spawned < WaveSize && Spawned < kEnemySlots) {
    const int s = Spawned;
    const int32_t t = 60 * DataValue(Formatted("E_%.2d_%.2d_TM", Wave, s), rizel::kEnemyTimeKey);
    if (t > Ticks) return;
    TBattleEnemy& enemy = Enemies[size_t(s)];
    const int32_t id = DataValue(Formatted("E_%.2d_%.2d_ID", Wave, s), rizel::kEnemyPictureKey);
    const int32_t hp = DataValue(Formatted("E_%.2d_%.2d_HP", Wave, s), rizel::kEnemyHpKey);
    enemy.WalkSpeed = DataValue(Formatted("E_%.2d_%.2d_SP", Wave, s), rizel::kEnemySpeedKey);
    enemy.Bounty = DataValue(Formatted("E_%.2d_%.2d_MN", Wave, s), rizel::kEnemyBountyKey);
    enemy.X = DataValue(Formatted("E_%.2d_%.2d_PX", Wave, s), rizel::kEnemyCellKey);
    enemy.Y = DataValue(Formatted("E_%.2d_%.2d_PY", Wave, s), rizel::kEnemyCellKey);
    enemy.HP = hp;
    enemy.MaxHP = hp;
    enemy.PendingDamage = 0;
    enemy.Poison = 0;
    enemy.Slow = 0;
    if (enemy.Sprite) Layers->Remove(enemy.Sprite);
    std::unique_ptr<TLayerItem> sprite = PictureLayer(Formatted("敵ユニット%.2d.png", id));
    const int frameW = sprite->Bitmap ? sprite->Bitmap->Width() / 3 : 0;
    const int frameH = sprite->Bitmap ? sprite->Bitmap->Height() / 8 : 0;
    sprite->SetSize(frameW, frameH);
    sprite->SetAnchor(2);
    sprite->SourceRect = TRect{0, 0, frameW, frameH};
    enemy.Sprite = Layers->Add(std::move(sprite));
    ++Spawned;
  }
}

void TQTDGame::EnemyStep(int slot) {
  TBattleEnemy& e = Enemies[size_t(slot)];
  // Lasting damage: a hundredth of the pool and one more each step.
  if (e.Poison > 0) {
    const int32_t d = e.Poison / 100 + 1;
    e.Poison -= d;
    e.HP -= d;
    if (e.HP <= 0) {
      KillEnemy(slot);
      return;
    }
  }
  // This step's speed; slowing of s leaves (400 - s) / 400 of it.
  int32_t v = e.WalkSpeed;
  if (e.Slow > 0) {
    v = std::max(0, v * (400 - e.Slow) / 400);
    e.Slow -= 1;
  }
  if (e.StepLeft > 0) {
    e.StepLeft -= v;
    if (e.Sprite && e.Sprite->Bitmap) {
      const int fw = e.Sprite->Bitmap->Width() / 3, fh = e.Sprite->Bitmap->Height() / 8;
      const int col = SheetColumn(e.StepLeft), row = SheetRow(e.Heading);
      e.Sprite->SourceRect = TRect{col * fw, row * fh, col * fw + fw, row * fh + fh};
      e.Sprite->Invalidate();
    }
  }
  if (e.StepLeft <= 0) {
    if (e.Heading > 0) {
      e.X = e.NextX;
      e.Y = e.NextY;
    }
    // The lowest route value around (the own cell included) that is not blocked and not more than
    // 19 above the own one; the first in reading order wins a tie.
    const int32_t w = Cell(e.X, e.Y).RouteValue;
    int bestDx = 0, bestDy = 0;
    bool found = false;
    int32_t best = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = e.X + dx, ny = e.Y + dy;
        if (nx < kGridMin || nx > kGridMax || ny < kGridMin || ny > kGridMax) continue;
        const int32_t value = Cell(nx, ny).RouteValue;
        if (value >= kBlocked || value <= w - 20) continue;
        if (!found || value < best) {
          found = true;
          best = value;
          bestDx = dx;
          bestDy = dy;
        }
      }
    e.StepX = bestDx;
    e.StepY = bestDy;
    e.Heading = 5 + bestDx + 3 * bestDy;
    if (e.Heading == 5) {
      e.Heading = -1;
      e.NextX = e.X;
      e.NextY = e.Y;
      e.StepLength = 0;
      e.StepLeft = 0;
    } else {
      e.NextX = e.X + bestDx;
      e.NextY = e.Y + bestDy;
      e.StepLength = bestDx != 0 && bestDy != 0 ? 1400 : 1000;
      e.StepLeft = e.StepLength;
    }
  }
  // Fine position: the part of the step walked, in 1/1024 of a cell.
  const int32_t f = e.StepLength == 0 ? kFine : kFine - e.StepLeft * kFine / e.StepLength;
  e.FineX = (e.X + 24) * kFine + e.StepX * f;
  e.FineY = (e.Y + 24) * kFine + e.StepY * f;
  // Next to the castle (x^2 + y^2 <= 5) the enemy wears the durability down by 1 a step.
  if (e.X * e.X + e.Y * e.Y <= 5) {
    const int32_t durability = Durability() - 1;
    Store->Write(kDurabilityRow, 0, 0, durability);
    const int alarm = durability == AlarmFirst ? 1 : durability == Alarm60 ? 2 : durability == Alarm30 ? 3 : 0;
    if (alarm > 0) {
      OpenAndPlay(Channel(4), Formatted("cv001-sys-0%d.ogg", 36 + GameRandom().Below(5)));
      VoiceChannel = 4;
      ShowCutIn(Formatted("ci被撃%d.png", alarm));
    }
    MarkPanel(2);
  }
  if (e.Sprite) {
    int32_t sx = 0, sy = 0, z = 0;
    Project(kEnemyHeight, e.FineX - kFineOffset, e.FineY - kFineOffset, sx, sy, z);
    e.Sprite->SetPosition(sx, sy, z - kDepthInFront);
  }
}

void TQTDGame::TowerStep(int x, int y) {
  static const std::array<uint8_t, kEnemySlots> kEverySlot = [] {
    std::array<uint8_t, kEnemySlots> slots{};
    for (int i = 0; i < kEnemySlots; ++i) slots[size_t(i)] = static_cast<uint8_t>(i);
    return slots;
  }();
  TowerStepAmong(x, y, kEverySlot.data(), kEnemySlots);
}

void TQTDGame::TowerStepAmong(int x, int y, const uint8_t* slots, int count) {
  TBattleCell& cell = Cell(x, y);
  if (cell.Cooldown > 0) {
    cell.Cooldown -= 1;
    return;
  }
  const int k = cell.Kind, level = cell.Level;
  const int32_t r = Stat(kStatRange, level, k);
  const int32_t h = r / 10 + 2;
  // The nearest enemy not yet covered by shots on their way, within h cells and a little beyond r
  // tenths of a cell (103 fine units per tenth); the first slot wins a tie.
  const int64_t reach = std::min<int64_t>(int64_t(103) * r * (int64_t(103) * r), 103000000);
  int target = -1;
  int64_t nearest = 0;
  for (int i = 0; i < count; ++i) {
    const int slot = slots[i];
    const TBattleEnemy& e = Enemies[size_t(slot)];
    if (e.HP <= 0 || e.HP - e.PendingDamage <= 0) continue;
    if (!(x - h < e.X && e.X < x + h && y - h < e.Y && e.Y < y + h)) continue;
    const int64_t dx = int64_t(cell.FineX) - e.FineX, dy = int64_t(cell.FineY) - e.FineY;
    const int64_t d = dx * dx + dy * dy;
    if (d >= reach) continue;
    if (target < 0 || d < nearest) {
      target = slot;
      nearest = d;
    }
  }
  if (target < 0) return;
  cell.Cooldown = Stat(kStatSteps, level, k);
  Fire(x, y, target);
  // The kind's heroine speaks once a wave, when its damage this wave passes 100.
  if (!CutIn && !VoiceSpoken[size_t(k)] && DamageTally[size_t(k)] > 100) {
    VoiceSpoken[size_t(k)] = true;
    const int n = k == 0 ? 1 : k;
    OpenAndPlay(Channel(n + 3), Formatted("cv00%d-sys-0%d.ogg", n, 31 + GameRandom().Below(5)));
    VoiceChannel = n + 3;
    ShowCutIn(Formatted("ci攻撃%d.png", k));
  }
}

void TQTDGame::Fire(int x, int y, int target) { MakeShot(*this, x, y, target, 0); }

void TQTDGame::ShotStep(int slot) {
  TBattleShot& shot = Shots[size_t(slot)];
  shot.Age += 1;
  if (shot.Kind < 0 && shot.Age > shot.Lifetime) {
    Layers->Remove(shot.Layer);
    shot.Layer = nullptr;
    FreeShotSlot(slot);
    return;
  }
  int32_t sx = 0, sy = 0, z = 0;
  Project(shot.PZ, shot.PX - kFineOffset, shot.PY - kFineOffset, sx, sy, z);
  shot.RecordPoint(sx, sy, z - kDepthInFront);
  shot.PX += shot.VX;
  shot.PY += shot.VY;
  shot.PZ += shot.VZ;
  if (shot.Kind < 0) {
    // Debris falls and bounces, losing a quarter of its height speed and an eighth of its speed.
    shot.VZ -= 32;
    if (shot.PZ < 0 && shot.VZ < 0) {
      shot.VZ = -(3 * shot.VZ / 4);
      shot.VX = 7 * shot.VX / 8;
      shot.VY = 7 * shot.VY / 8;
    }
    return;
  }
  if (shot.PZ >= 1) return;
  // Landed: on the target, wherever it has walked meanwhile.
  if (shot.Kind == rizel::kKindCatapult) Splash(shot.Target, shot.Damage);
  TBattleEnemy& e = Enemies[size_t(shot.Target)];
  if (e.HP > 0) {
    e.HP -= shot.Damage;
    e.PendingDamage -= shot.Damage;
    if (e.HP <= 0) {
      KillEnemy(shot.Target);
    } else if (shot.Kind == rizel::kKindPoison) {
      e.Poison += shot.Damage * 10;
    } else if (shot.Kind == rizel::kKindMagic) {
      e.Slow = std::max(e.Slow, shot.Damage * 20);
    }
  }
  Layers->Remove(shot.Layer);
  shot.Layer = nullptr;
  FreeShotSlot(slot);
}

void TBattleShot::ResetTrail() {
  TrailHead = 0;
  TrailX.fill(TQTDLayerArrow::kNoPoint);
  TrailY.fill(TQTDLayerArrow::kNoPoint);
}

void TQTDGame::SyncShotLayers() {
  for (int slot = 0; slot < ShotsEnd; ++slot) {  // no slot from ShotsEnd on is in use
    const TBattleShot& shot = Shots[size_t(slot)];
    TQTDLayerArrow* layer = shot.Layer;
    if (!layer || layer->Age == shot.Age) continue;  // not stepped since the last time
    layer->Age = shot.Age;
    for (int i = 0; i < TBattleShot::kTrailPoints; ++i) {
      layer->TrailX[size_t(i)] = shot.PointX(i);
      layer->TrailY[size_t(i)] = shot.PointY(i);
    }
    layer->SetPosition(shot.PointX(0), shot.PointY(0), shot.Z);
    layer->Invalidate();  // its trail and its fading changed with the age
  }
}

int TQTDGame::TakeShotSlot(int from) {
  int slot = std::max(from, int(ShotsFreeFrom));
  while (slot < kShotSlots && Shots[size_t(slot)].Layer) ++slot;
  if (slot >= kShotSlots) return kShotSlots;
  // The caller puts its layer into the slot at once.
  if (slot == ShotsFreeFrom) ShotsFreeFrom = slot + 1;
  ShotsEnd = std::max(ShotsEnd, int32_t(slot + 1));
  return slot;
}

void TQTDGame::FreeShotSlot(int slot) {
  ShotsFreeFrom = std::min(ShotsFreeFrom, int32_t(slot));
  while (ShotsEnd > 0 && !Shots[size_t(ShotsEnd - 1)].Layer) --ShotsEnd;
}

void TQTDGame::Splash(int target, int32_t damage) {
  const TBattleEnemy& centre = Enemies[size_t(target)];
  const int64_t r = (int64_t(damage) + 9) * 60;
  for (int slot = 0; slot < kEnemySlots; ++slot) {
    if (slot == target) continue;
    TBattleEnemy& e = Enemies[size_t(slot)];
    if (e.HP <= 0) continue;
    const int64_t dx = int64_t(e.FineX) - centre.FineX, dy = int64_t(e.FineY) - centre.FineY;
    if (dx * dx + dy * dy >= r * r) continue;
    e.HP -= damage;
    if (e.HP < 1) KillEnemy(slot);
  }
}

void TQTDGame::KillEnemy(int slot) {
  TBattleEnemy& e = Enemies[size_t(slot)];
  PlayEffect(rizel::kDefeatedSound);
  // Debris takes the lowest free slots one after another: the next search starts past the last.
  for (int i = 0, from = 0; i < kDebrisPerEnemy; ++i) from = MakeShot(*this, e.NextX, e.NextY, -slot - 1, from) + 1;
  if (e.Sprite) {
    // It rises to the top edge and fades out in 900 ms; the list frees it at the end.
    TLayerItem* sprite = e.Sprite;
    sprite->SetAlpha(100);
    TTransitionItem* rise = Layers->Transitions().NewItem(sprite, true);
    rise->MoveFadeTo(900, sprite->Position->X, -48, sprite->Position->Z, 0);
    rise->Easing = 5;
    e.Sprite = nullptr;
  }
  e.Poison = 0;
  e.Slow = 0;
  AddLedger(1, Wave, e.Bounty);
  MarkPanel(0);
  MarkPanel(3);
  MarkPanel(4);
}

void TQTDGame::ApplyPrayerBonus() {
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y) {
      TBattleCell& cell = Cell(x, y);
      if (cell.Structure && cell.Kind >= 0) cell.Bonus = 0;
    }
  for (int y = -10; y <= 10; ++y)
    for (int x = -10; x <= 10; ++x) {
      const TBattleCell& prayer = Cell(x, y);
      if (prayer.Kind != rizel::kKindPrayer) continue;
      const int32_t r = Stat(kStatRange, prayer.Level, rizel::kKindPrayer);
      const int32_t bonus = Stat(kStatDamage, prayer.Level, rizel::kKindPrayer);
      const int c = std::max(1, r / 10);
      for (int u = x - c; u <= x + c; ++u)
        for (int v = y - c; v <= y + c; ++v) {
          TBattleCell& cell = Cell(u, v);
          if (!cell.Structure || cell.Kind < 0 || cell.Kind == rizel::kKindPrayer) continue;
          if (((u - x) * (u - x) + (v - y) * (v - y)) * 100 <= r * r) cell.Bonus += bonus;
        }
    }
}
