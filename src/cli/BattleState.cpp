/*
 * Writes a snapshot of a battle as JSON fields into an object that the caller has already opened.
 * AppendBattleState writes the single figures itself, then hands the game and the writer to one
 * helper per group. Each helper adds its own key or keys and closes whatever it opens, so the next
 * key lands in the caller's object again. A missing range, placement or cut-in layer comes out as
 * false, zero or empty text instead of dropping its key.
 */
#include "cli/BattleState.h"

#include <cstdio>

#include "battle/GGQTD.h"
#include "cli/Json.h"
#include "layers/RLayerButton.h"

namespace {

// Writes a cell as a two-element array with x first: x 3, y 7 becomes [3,7].
void CellPair(TJsonWriter& j, int x, int y) { j.BeginArray().Value(x).Value(y).EndArray(); }

// Gives one inner array per wave, from 0 up to and including the current one, each holding rows 0
// to 5. With Wave at 2 that makes three arrays of six values, indexed by wave and then row, the
// reverse of the g.Ledger arguments.
void Ledger(TQTDGame& g, TJsonWriter& j) {
  j.Key("ledger").BeginArray();
  for (int w = 0; w <= g.Wave && w <= TQTDGame::kMaxWaves; ++w) {
    j.BeginArray();
    for (int row = 0; row <= 5; ++row) j.Value(g.Ledger(row, w));
    j.EndArray();
  }
  j.EndArray();
}

// Levels start at 1 but array positions at 0, so the figures of kind 3 at level 2 are found at
// stats[3][1].
void Stats(TQTDGame& g, TJsonWriter& j) {
  j.Key("stats").BeginArray();
  for (int kind = 0; kind <= 8; ++kind) {
    j.BeginArray();
    for (int level = 1; level <= 5; ++level) {
      j.BeginObject().Field("price", g.Stat(TQTDGame::kStatPrice, level, kind));
      j.Field("damage", g.Stat(TQTDGame::kStatDamage, level, kind));
      j.Field("range", g.Stat(TQTDGame::kStatRange, level, kind));
      j.Field("steps", g.Stat(TQTDGame::kStatSteps, level, kind));
      j.Field("total", g.Stat(TQTDGame::kStatTotal, level, kind)).EndObject();
    }
    j.EndArray();
  }
  j.EndArray();
}

// Towers (the castle included) and obstacles, each ordered by y, then x.
void Structures(const TQTDGame& g, TJsonWriter& j) {
  j.Key("towers").BeginArray();
  for (int y = TQTDGame::kGroundMin; y <= TQTDGame::kGroundMax; ++y)
    for (int x = TQTDGame::kGroundMin; x <= TQTDGame::kGroundMax; ++x) {
      const TBattleCell& c = g.Cell(x, y);
      if (!c.Structure || c.Kind < 0) continue;
      j.BeginObject().Field("x", x).Field("y", y).Field("kind", c.Kind).Field("level", c.Level);
      j.Field("startLevel", c.StartLevel).Field("builtWave", c.BuiltWave).Field("bonus", c.Bonus);
      j.Field("cooldown", c.Cooldown).EndObject();
    }
  j.EndArray();
  j.Key("obstacles").BeginArray();
  for (int y = TQTDGame::kGroundMin; y <= TQTDGame::kGroundMax; ++y)
    for (int x = TQTDGame::kGroundMin; x <= TQTDGame::kGroundMax; ++x) {
      const TBattleCell& c = g.Cell(x, y);
      // This pass tests Level where the tower pass tests Kind, so the two lists stay disjoint only
      // while a negative Level comes with a negative Kind.
      if (c.Structure && c.Level < 0) CellPair(j, x, y);
    }
  j.EndArray();
}

void Enemies(const TQTDGame& g, TJsonWriter& j) {
  j.Key("enemies").BeginArray();
  for (int slot = 0; slot < TQTDGame::kEnemySlots; ++slot) {
    const TBattleEnemy& e = g.Enemies[static_cast<size_t>(slot)];
    // Skipped slots leave no gap, so array position and slot can differ: with only slots 0 and 3
    // alive, the second element carries slot 3.
    if (e.HP <= 0) continue;
    j.BeginObject().Field("slot", slot).Field("x", e.X).Field("y", e.Y).Field("nextX", e.NextX);
    j.Field("nextY", e.NextY).Field("fineX", e.FineX).Field("fineY", e.FineY);
    j.Field("heading", e.Heading).Field("stepLeft", e.StepLeft).Field("hp", e.HP);
    j.Field("maxHp", e.MaxHP).Field("pending", e.PendingDamage).Field("poison", e.Poison);
    j.Field("slow", e.Slow).Field("bounty", e.Bounty).EndObject();
  }
  j.EndArray();
}

void Markers(const TQTDGame& g, TJsonWriter& j) {
  j.Key("markers").BeginArray();
  for (int y = TQTDGame::kGroundMin; y <= TQTDGame::kGroundMax; ++y)
    for (int x = TQTDGame::kGroundMin; x <= TQTDGame::kGroundMax; ++x) {
      const TLayerItem* marker = g.Cell(x, y).Marker;
      if (marker && marker->Visible) CellPair(j, x, y);
    }
  j.EndArray();
}

void Buttons(const TQTDGame& g, TJsonWriter& j) {
  j.Key("buttons").BeginArray();
  for (const TLayerButton* b : g.Buttons) {
    // Null entries get no placeholder, so a reader has to tell buttons apart by tag, not by
    // position.
    if (!b) continue;
    j.BeginObject().Field("tag", b->Tag).Field("visible", b->Visible).Field("enabled", b->Enabled);
    j.EndObject();
  }
  j.EndArray();
}

// Panels 0 to 5: shown or not, and the texts of their last redraw with position and colour.
void Panels(const TQTDGame& g, TJsonWriter& j) {
  j.Key("panels").BeginArray();
  for (int n = 0; n < TQTDGame::kTextPanels; ++n) {
    const TLayerItem* panel = g.Panels[static_cast<size_t>(n)];
    // A null panel still gets an element, with visible false, so position n in the array is panel
    // n. The texts are written whether or not the panel is shown.
    j.BeginObject().Field("visible", panel && panel->Visible);
    j.Key("texts").BeginArray();
    for (const TQTDGame::TPanelText& t : g.PanelTexts[static_cast<size_t>(n)]) {
      char colour[16];
      // Eight zero-padded hex digits, so 0xFF00 becomes "0000FF00"; the cast supplies the unsigned
      // argument that %X expects.
      std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(t.Color));
      j.BeginObject().Field("x", t.X).Field("y", t.Y).Field("text", t.Text).Field("colour", colour);
      j.EndObject();
    }
    j.EndArray().EndObject();
  }
  j.EndArray();
}

// The range ellipse (its centre and size) and the picture of the tower being placed.
void Range(const TQTDGame& g, TJsonWriter& j) {
  const TLayerItem* range = g.RangeLayer;
  j.Key("rangeEllipse").BeginObject().Field("visible", range && range->Visible);
  j.Field("x", range ? range->Position->X : 0).Field("y", range ? range->Position->Y : 0);
  j.Field("width", range ? range->Width : 0).Field("height", range ? range->Height : 0).EndObject();
  j.Field("placement", g.PlacementLayer ? g.PlacementLayer->Name : UString());
}

// Rows run by y and columns by x, both offset by kGroundMin: the distance of cell (x, y) is at [y
// - kGroundMin][x - kGroundMin].
void Distances(const TQTDGame& g, TJsonWriter& j) {
  j.Key("distance").BeginArray();
  for (int y = TQTDGame::kGroundMin; y <= TQTDGame::kGroundMax; ++y) {
    j.BeginArray();
    for (int x = TQTDGame::kGroundMin; x <= TQTDGame::kGroundMax; ++x) j.Value(g.Cell(x, y).Distance);
    j.EndArray();
  }
  j.EndArray();
}

}  // namespace

void AppendBattleState(TQTDGame& g, bool finished, bool grid, TJsonWriter& j) {
  j.Field("active", g.Active).Field("finished", finished).Field("stage", g.Stage);
  j.Field("wave", g.Wave).Field("waveCount", g.WaveCount).Field("preparing", g.Preparing);
  j.Field("lost", g.Lost).Field("speed", g.Speed).Field("ticks", g.Ticks);
  j.Field("spawned", g.Spawned).Field("waveSize", g.WaveSize).Field("waveDirection", g.WaveDirection);
  j.Field("startGarrison", g.StartGarrison).Field("money", g.Money()).Field("score", g.Score());
  j.Field("durability", g.Durability()).Field("maxDurability", g.MaxDurability);
  // Only their position tells these three apart, so their order is part of the format.
  j.Key("alarms").BeginArray().Value(g.AlarmFirst).Value(g.Alarm60).Value(g.Alarm30).EndArray();
  j.Field("enemiesLeft", g.EnemiesLeft()).Field("livingEnemies", g.LivingEnemies);
  j.Field("activeShots", g.ActiveShots);
  j.Field("cutIn", g.CutIn ? g.CutIn->Name : UString()).Field("cutInCountdown", g.CutInCountdown);
  j.Field("voiceChannel", g.VoiceChannel).Field("buildMode", g.BuildMode);
  j.Field("buildKind", g.BuildKind);
  j.Key("selectedCell");
  // Only the column is tested: -1024 gives null, while -1023 is still written as a pair. Either
  // branch writes exactly one value, which the key before it needs.
  if (g.SelectedCellX < -1023) j.Null();
  else CellPair(j, g.SelectedCellX, g.SelectedCellY);
  j.Key("hoverCell");
  // Unlike the selection, the hover cell has no null form and is written with whatever coordinates
  // it holds.
  CellPair(j, g.HoverCellX, g.HoverCellY);
  Ledger(g, j);
  Stats(g, j);
  Structures(g, j);
  Enemies(g, j);
  Markers(g, j);
  Buttons(g, j);
  Panels(g, j);
  Range(g, j);
  // Without grid the distance key is absent altogether, not null.
  if (grid) Distances(g, j);
}
