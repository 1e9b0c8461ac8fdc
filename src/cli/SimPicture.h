#pragma once
// The picture of `luminafort-cli sim --png`: a battle's map seen from above, drawn from what the
// simulation recorded (the battle's own layers are isometric and need the game's pictures).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Bitmap32.h"

class TQTDGame;

constexpr int kSimMapMin = -13, kSimMapMax = 13;  // cells drawn
constexpr int kSimMapCells = kSimMapMax - kSimMapMin + 1;
constexpr int kSimCellPixels = 16;

enum class TSimCellThing : uint8_t { Empty, Obstacle, Castle, Wall, Tower };

struct TSimMapCell {
  TSimCellThing Thing = TSimCellThing::Empty;
  int Kind = -1;   // towers: 1 to 8
  int Level = 0;   // towers: 1 to 5
  int32_t Distance = 10000;  // route units to the castle; 10000 no route, 20000 blocked
};

// A point of an enemy's path: fine units (1/1024 cell) from the castle's centre.
struct TSimPoint {
  int32_t X = 0, Y = 0;
};

struct TSimMap {
  int Area = 1;
  uint64_t Seed = 1;
  std::array<std::array<TSimMapCell, kSimMapCells>, kSimMapCells> Cells{};  // [x + 13][y + 13]
  std::vector<TSimPoint> SpawnCells;  // cells (X, Y), each once
  std::vector<std::vector<TSimPoint>> Paths;
  TSimMapCell& Cell(int x, int y) {
    return Cells[static_cast<size_t>(x - kSimMapMin)][static_cast<size_t>(y - kSimMapMin)];
  }
  const TSimMapCell& Cell(int x, int y) const {
    return Cells[static_cast<size_t>(x - kSimMapMin)][static_cast<size_t>(y - kSimMapMin)];
  }
};

// The cells of a battle as they stand: structures, towers and the grid's route distances (the
// caller has the route field it wants in the grid, e.g. the one a wave's start computed).
void RecordSimMapCells(const TQTDGame& game, TSimMap& map);
// The picture: the map with a legend beside it.
TBitmap32 DrawSimMap(const TSimMap& map);
