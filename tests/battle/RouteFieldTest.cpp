// The route field's sweeps on hand-made mazes, build mode's test of every candidate cell in its fast
// form against the literal one over random mazes, and the markers build mode shows from it.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <queue>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "BattleFixture.h"

namespace {

using TCells = std::vector<std::pair<int, int>>;

constexpr int kUnreached = 10000, kBlocked = 20000;

bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// A winding corridor inside the blocked square -10..10: from the castle west along y = 0, then in
// rows y = -3, -5, -7, -9 back and forth, and out through (-9, -10). Most of it runs west or north
// (towards smaller x or y), where the sweeps advance one cell a pass.
std::vector<std::pair<int, int>> CorridorObstacles() {
  std::array<std::array<bool, 21>, 21> open{};
  const auto dig = [&](int x, int y) { open[size_t(x + 10)][size_t(y + 10)] = true; };
  for (int x = -9; x <= -2; ++x) dig(x, 0);
  dig(-9, -1);
  dig(-9, -2);
  for (int row = 0; row < 4; ++row) {
    const int y = -3 - 2 * row;
    for (int x = -9; x <= 9; ++x) dig(x, y);
    if (y > -9) dig(row % 2 == 0 ? 9 : -9, y - 1);  // the bend into the next row
  }
  dig(-9, -10);  // the way out
  TCells cells;
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y)
      if (!open[size_t(x + 10)][size_t(y + 10)] && !InCastleBlock(x, y)) cells.push_back({x, y});
  return cells;
}

class RouteField : public BattleFixture {
 protected:
  void TearDown() override {
    ClearObstacles();
    BattleFixture::TearDown();
  }

  TBattleCell& Cell(int x, int y) { return Game->Cell(x, y); }

  // An obstacle as set-up places one: a structure, Kind -1, Level -1.
  void Obstacle(int x, int y) {
    TBattleCell& cell = Cell(x, y);
    cell.Structure = &Rock;
    cell.Kind = -1;
    cell.Level = -1;
  }
  void Obstacles(const TCells& cells) {
    for (const auto& [x, y] : cells) Obstacle(x, y);
  }
  void ClearObstacles() {
    for (int x = -13; x <= 13; ++x)
      for (int y = -13; y <= 13; ++y)
        if (Cell(x, y).Structure == &Rock) {
          Cell(x, y).Structure = nullptr;
          Cell(x, y).Level = 0;
        }
  }

  // The shortest route distances over free cells (10 straight, 14 diagonal past two free corners),
  // for comparison where the sweeps have settled: blocked cells 20000, unreached 10000.
  std::array<std::array<int, 49>, 49> ShortestDistances(int bx, int by) {
    std::array<std::array<int, 49>, 49> d;
    const auto blocked = [&](int x, int y) {
      if (x == bx && y == by) return true;
      return x >= -10 && x <= 10 && y >= -10 && y <= 10 && Cell(x, y).Structure && !InCastleBlock(x, y);
    };
    for (int x = -24; x <= 24; ++x)
      for (int y = -24; y <= 24; ++y) d[size_t(x + 24)][size_t(y + 24)] = blocked(x, y) ? kBlocked : kUnreached;
    using TItem = std::pair<int, std::pair<int, int>>;
    std::priority_queue<TItem, std::vector<TItem>, std::greater<>> queue;
    d[24][24] = 0;
    queue.push({0, {0, 0}});
    while (!queue.empty()) {
      const auto [dist, at] = queue.top();
      queue.pop();
      const auto [x, y] = at;
      if (dist != d[size_t(x + 24)][size_t(y + 24)]) continue;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const int nx = x + dx, ny = y + dy;
          if ((dx == 0 && dy == 0) || std::abs(nx) > 23 || std::abs(ny) > 23 || blocked(nx, ny)) continue;
          if (dx != 0 && dy != 0 && (blocked(x + dx, y) || blocked(x, y + dy))) continue;
          const int nd = dist + (dx != 0 && dy != 0 ? 14 : 10);
          int& old = d[size_t(nx + 24)][size_t(ny + 24)];
          if (nd < old) {
            old = nd;
            queue.push({nd, {nx, ny}});
          }
        }
    }
    return d;
  }

  TLayerItem Rock;  // the structure of every obstacle the test puts down
};

TEST_F(RouteField, SettledMazesGiveTheShortestDistancesAndTheOuterRingKeeps10000) {
  struct TCase {
    const char* Name;
    TCells Cells;
    std::pair<int, int> Block;
  };
  TCells wall, pocket;
  for (int y = -5; y <= 5; ++y) wall.push_back({3, y});
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y)
      if (x != 5 || y != 5) pocket.push_back({x, y});
  const TCase cases[] = {
      {"open field", {}, {0, 0}},
      {"diagonal between two corners", {{3, 2}, {2, 3}}, {0, 0}},
      {"a wall to walk round", wall, {0, 0}},
      {"a pocket no path reaches", pocket, {0, 0}},
      {"obstacles outside -10..10 do not block", {{11, 0}, {12, 5}, {10, 4}}, {0, 0}},
      {"the tested cell is blocked", {}, {4, -4}},
  };
  // Both forms of the sweeps.
  for (auto sweeps : {&TQTDGame::BuildRouteField, &TQTDGame::BuildRouteFieldLiteral})
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      ClearObstacles();
      Obstacles(c.Cells);
      (Game.get()->*sweeps)(c.Block.first, c.Block.second);
      const auto expected = ShortestDistances(c.Block.first, c.Block.second);
      for (int x = -13; x <= 13; ++x)
        for (int y = -13; y <= 13; ++y)
          ASSERT_EQ(Cell(x, y).Distance, expected[size_t(x + 24)][size_t(y + 24)]) << x << "," << y;
      for (int i = -24; i <= 24; ++i) {
        EXPECT_EQ(Cell(i, 24).Distance, kUnreached);
        EXPECT_EQ(Cell(i, -24).Distance, kUnreached);
        EXPECT_EQ(Cell(24, i).Distance, kUnreached);
        EXPECT_EQ(Cell(-24, i).Distance, kUnreached);
      }
    }
  // Spot checks of the cases above by hand.
  ClearObstacles();
  Obstacles(pocket);
  Game->BuildRouteField(0, 0);
  EXPECT_EQ(Cell(5, 5).Distance, kUnreached);
  EXPECT_EQ(Cell(4, 4).Distance, kBlocked);
  EXPECT_EQ(Cell(-5, -5).Distance, 5 * 14);
  EXPECT_EQ(Cell(0, 0).Distance, 0);
}

TEST_F(RouteField, AWindingCorridorDoesNotSettleIn66Passes) {
  Obstacles(CorridorObstacles());
  const auto shortest = ShortestDistances(0, 0);
  ASSERT_LT(shortest[13 + 24][13 + 24], kUnreached) << "the corridor leads out";
  Game->BuildRouteField(0, 0);
  EXPECT_EQ(Cell(-2, 0).Distance, 20);     // the start of the corridor is reached
  EXPECT_EQ(Cell(-9, -3).Distance, 120);   // and its first rows
  EXPECT_EQ(Cell(-9, -10).Distance, kUnreached);  // but not its way out
  EXPECT_EQ(Cell(13, 13).Distance, kUnreached);
  // Every candidate of build mode then looks as if it cut the corner off.
  const TCutMap cuts = Game->FindCuttingCells();
  for (int x = -9; x <= 9; ++x)
    for (int y = -9; y <= 9; ++y)
      if (!Cell(x, y).Structure && !InCastleBlock(x, y)) {
        EXPECT_TRUE(cuts[size_t(x + 9)][size_t(y + 9)]) << x << "," << y;
      }
}

// Every field of the route computation in the grid.
std::vector<std::pair<int32_t, bool>> RouteState(TQTDGame& game) {
  std::vector<std::pair<int32_t, bool>> state;
  for (int x = -24; x <= 24; ++x)
    for (int y = -24; y <= 24; ++y) state.push_back({game.Cell(x, y).Distance, game.Cell(x, y).Unsettled});
  return state;
}

// Maze number `maze` on a battle with no other structures than the castle block's: half the mazes
// scatter obstacles (the layer rock) over -13..13 at a random density; the others open or close a
// few cells of the winding corridor, whose sweeps run out of passes.
void MakeMaze(TQTDGame& game, int maze, TLayerItem& rock, const TCells& corridor) {
  std::mt19937 random(uint32_t(20240611 + maze));
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y)
      if (!InCastleBlock(x, y)) game.Cell(x, y).Structure = nullptr;
  const auto put = [&](int x, int y) {
    game.Cell(x, y).Structure = &rock;
    game.Cell(x, y).Level = -1;
  };
  if (maze % 2 == 0) {
    const int density = int(random() % 60);
    for (int x = -13; x <= 13; ++x)
      for (int y = -13; y <= 13; ++y)
        if (!InCastleBlock(x, y) && int(random() % 100) < density) put(x, y);
    return;
  }
  for (const auto& [x, y] : corridor) put(x, y);
  const int flips = int(random() % 12);
  for (int i = 0; i < flips; ++i) {
    const int x = int(random() % 21) - 10, y = int(random() % 21) - 10;
    if (InCastleBlock(x, y)) continue;
    if (game.Cell(x, y).Structure) {
      game.Cell(x, y).Structure = nullptr;
    } else {
      put(x, y);
    }
  }
}

// A stage shaped like the demo's: a square wall on ring 6 to 10 (x or y = +-ring) with one to three
// gates of one to three cells, and obstacles scattered inside and outside it. The far corner is
// reached through the gates only, so that most of the field is reached by way of a few cells.
void MakeWalledStage(TQTDGame& game, uint32_t seed, TLayerItem& rock) {
  std::mt19937 random(seed);
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y)
      if (!InCastleBlock(x, y)) game.Cell(x, y).Structure = nullptr;
  const auto put = [&](int x, int y, bool on) {
    game.Cell(x, y).Structure = on ? &rock : nullptr;
    game.Cell(x, y).Level = on ? -1 : 0;
  };
  const int ring = 6 + int(random() % 5);
  for (int x = -ring; x <= ring; ++x)
    for (int y = -ring; y <= ring; ++y)
      if (std::max(std::abs(x), std::abs(y)) == ring) put(x, y, true);
  const int gates = 1 + int(random() % 3);
  for (int g = 0; g < gates; ++g) {
    const int side = int(random() % 4), width = 1 + int(random() % 3);
    const int from = int(random() % uint32_t(2 * ring - width)) - ring + 1;
    for (int t = from; t < from + width; ++t) {
      const int along = std::min(t, ring - 1);
      if (side == 0) put(-ring, along, false);
      if (side == 1) put(ring, along, false);
      if (side == 2) put(along, -ring, false);
      if (side == 3) put(along, ring, false);
    }
  }
  const int inside = int(random() % 20), outside = int(random() % 10);
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y) {
      const int r = std::max(std::abs(x), std::abs(y));
      if (InCastleBlock(x, y) || r == ring) continue;
      if (int(random() % 100) < (r < ring ? inside : outside)) put(x, y, true);
    }
}

// A winding corridor like CorridorObstacles' but shorter: two or three rows (one or two cells
// wide), then a last stretch west of 0 to 18 cells along the top row of the blocked square and out
// through its top, with a few cells of the square flipped. The far corner is reached in the last
// passes or not at all, so that the few passes a block delays it by decide whether it is cut off.
void MakeCorridorStage(TQTDGame& game, uint32_t seed, TLayerItem& rock) {
  std::mt19937 random(seed);
  const int width = 1 + int(random() % 2);
  const int rows = width == 1 ? 3 : 2;
  const int tail = int(random() % 19);
  std::array<std::array<bool, 21>, 21> open{};
  const auto dig = [&](int x, int y) { open[size_t(x + 10)][size_t(y + 10)] = true; };
  for (int x = -9; x <= -2; ++x) dig(x, 0);
  int y = -2;  // the lower line of the row being dug
  for (int to = y; to <= -1; ++to) dig(-9, to);
  for (int row = 0; row < rows; ++row) {
    for (int x = -9; x <= 9; ++x)
      for (int w = 0; w < width; ++w) dig(x, y - w);
    const int end = row % 2 == 0 ? 9 : -9;  // the rows run east, then west, then east
    for (int w = 0; w < width; ++w) dig(end - (end > 0 ? w : -w), y - width);  // the bend north
    y -= width + 1;
  }
  // The last row ran east to x = 9: the stretch west along y = -9 (and -8), and out at its end.
  for (int x = 9; x >= 9 - tail; --x)
    for (int w = 0; w < width; ++w) dig(x, -9 + w);
  for (int to = y; to >= -9; --to) dig(9, to);
  dig(9 - tail, -10);
  for (int x = -13; x <= 13; ++x)
    for (int v = -13; v <= 13; ++v) {
      if (InCastleBlock(x, v)) continue;
      const bool inside = std::abs(x) <= 10 && std::abs(v) <= 10;
      game.Cell(x, v).Structure = inside && !open[size_t(x + 10)][size_t(v + 10)] ? &rock : nullptr;
      game.Cell(x, v).Level = game.Cell(x, v).Structure ? -1 : 0;
    }
  const int flips = int(random() % 5);
  for (int i = 0; i < flips; ++i) {
    const int x = int(random() % 21) - 10, v = int(random() % 21) - 10;
    if (InCastleBlock(x, v)) continue;
    TBattleCell& cell = game.Cell(x, v);
    cell.Structure = cell.Structure ? nullptr : &rock;
    cell.Level = cell.Structure ? -1 : 0;
  }
}

// Grid number n of the three families in turn: a random maze, a walled stage, a corridor stage
// (seed for the last two).
void MakeAnyStage(TQTDGame& game, int n, uint32_t seed, TLayerItem& rock, const TCells& corridor) {
  if (n % 3 == 0) {
    MakeMaze(game, n, rock, corridor);
  } else if (n % 3 == 1) {
    MakeWalledStage(game, seed, rock);
  } else {
    MakeCorridorStage(game, seed, rock);
  }
}

struct TCutTally {
  int Cuts = 0, Open = 0;
};

// Build mode's fast answers and the fields it leaves against the literal ones, on the grid as it
// stands. The fields are scrambled in between, so that the fast form has to leave them itself.
bool FastMatchesLiteral(TQTDGame& game, TCutTally& tally) {
  const TCutMap literal = game.FindCuttingCellsLiteral();
  const auto literalState = RouteState(game);
  for (int x = -24; x <= 24; ++x)
    for (int y = -24; y <= 24; ++y) {
      game.Cell(x, y).Distance = -7;
      game.Cell(x, y).Unsettled = (x + y) % 2 == 0;
    }
  const TCutMap fast = game.FindCuttingCells();
  for (const auto& column : literal)
    for (bool cut : column) (cut ? tally.Cuts : tally.Open) += 1;
  return fast == literal && RouteState(game) == literalState;
}

// check(game, rock, item, tally) for the items 0 to count - 1, shared out among threads (the
// literal sweeps take tens of milliseconds a grid), each with a battle of its own; false from check
// is a mismatch. Expects none, and both answers among the literal ones.
void CheckOnWorkers(int count,
                    const std::function<bool(TQTDGame&, TLayerItem&, int, TCutTally&)>& check) {
  SetLayerImageCache(nullptr);
  const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  struct TWorker {
    TLayerItem Rock;
    std::unique_ptr<TQTDGame> Game;
    int Mismatch = -1;  // the first item whose answers or fields differ
    TCutTally Tally;
  };
  std::vector<TWorker> work(static_cast<size_t>(workers));
  for (TWorker& w : work) w.Game = std::make_unique<TQTDGame>(nullptr, nullptr);
  std::vector<std::thread> threads;
  for (int n = 0; n < workers; ++n)
    threads.emplace_back([&, n] {
      TWorker& w = work[size_t(n)];
      for (int item = n; item < count && w.Mismatch < 0; item += workers)
        if (!check(*w.Game, w.Rock, item, w.Tally)) w.Mismatch = item;
    });
  for (std::thread& t : threads) t.join();
  TCutTally tally;
  for (TWorker& w : work) {
    EXPECT_EQ(w.Mismatch, -1) << "item " << w.Mismatch;
    tally.Cuts += w.Tally.Cuts;
    tally.Open += w.Tally.Open;
    w.Game.reset();  // before its rock
  }
  // The grids exercised both answers.
  EXPECT_GT(tally.Cuts, 0);
  EXPECT_GT(tally.Open, 0);
}

// Optimised builds try a few thousand grids; unoptimised (sanitizer) builds a sample of them.
#ifdef __OPTIMIZE__
constexpr int kScale = 30;
#else
constexpr int kScale = 1;
#endif

TEST(RouteFieldProperty, FastCuttingCellsEqualTheLiteralSweepsOnRandomMazes) {
  const TCells corridor = CorridorObstacles();
  CheckOnWorkers(100 * kScale, [&](TQTDGame& game, TLayerItem& rock, int maze, TCutTally& tally) {
    MakeMaze(game, maze, rock, corridor);
    return FastMatchesLiteral(game, tally);
  });
}

TEST(RouteFieldProperty, FastCuttingCellsEqualTheLiteralSweepsOnWalledStages) {
  CheckOnWorkers(20 * kScale, [](TQTDGame& game, TLayerItem& rock, int stage, TCutTally& tally) {
    MakeWalledStage(game, uint32_t(7700 + stage), rock);
    return FastMatchesLiteral(game, tally);
  });
}

TEST(RouteFieldProperty, FastCuttingCellsEqualTheLiteralSweepsOnCorridorsReachedLate) {
  CheckOnWorkers(20 * kScale, [](TQTDGame& game, TLayerItem& rock, int stage, TCutTally& tally) {
    MakeCorridorStage(game, uint32_t(5300 + stage), rock);
    return FastMatchesLiteral(game, tally);
  });
}

// Build mode entered again and again while the grid changes as a battle's does: a tower built
// (mostly), one sold, two built, or nothing changed; each time against the literal sweeps.
TEST(RouteFieldProperty, FastCuttingCellsFollowTheGridFromOneEntryToTheNext) {
  const TCells corridor = CorridorObstacles();
  CheckOnWorkers(5 * kScale, [&](TQTDGame& game, TLayerItem& rock, int run, TCutTally& tally) {
    std::mt19937 random(uint32_t(31337 + run));
    MakeAnyStage(game, run, uint32_t(9100 + run), rock, corridor);
    const auto randomCell = [&](int lo, int hi, bool occupied) {
      for (int tries = 0; tries < 1000; ++tries) {
        const int x = lo + int(random() % uint32_t(hi - lo + 1)),
                  y = lo + int(random() % uint32_t(hi - lo + 1));
        if (!InCastleBlock(x, y) && (game.Cell(x, y).Structure != nullptr) == occupied)
          return std::pair{x, y};
      }
      return std::pair{100, 100};
    };
    const auto set = [&](std::pair<int, int> cell, bool on) {
      if (cell.first == 100) return;
      game.Cell(cell.first, cell.second).Structure = on ? &rock : nullptr;
      game.Cell(cell.first, cell.second).Level = on ? -1 : 0;
    };
    for (int entry = 0; entry < 8; ++entry) {
      if (!FastMatchesLiteral(game, tally)) return false;
      const int change = int(random() % 10);
      if (change < 6) {
        set(randomCell(-9, 9, false), true);
      } else if (change == 6) {
        set(randomCell(-10, 10, true), false);
      } else if (change == 7) {
        set(randomCell(-9, 9, false), true);
        set(randomCell(-9, 9, false), true);
      }
    }
    return true;
  });
}

TEST_F(RouteField, NoCandidateLeavesTheGridAlone) {
  for (int x = -9; x <= 9; ++x)
    for (int y = -9; y <= 9; ++y)
      if (!InCastleBlock(x, y)) Obstacle(x, y);
  for (int x = -24; x <= 24; ++x)
    for (int y = -24; y <= 24; ++y) Cell(x, y).Distance = 1234;
  const TCutMap none{};
  EXPECT_EQ(Game->FindCuttingCells(), none);
  EXPECT_EQ(Game->FindCuttingCellsLiteral(), none);
  EXPECT_EQ(Cell(5, 5).Distance, 1234);
}

TEST_F(RouteField, BuildModeMarksEveryCellATowerMayNotTake) {
  Setup(1);
  // The castle's side of the field is closed by obstacles but for one gap at (4, 6): a tower in
  // the gap, or just before or behind it, cuts (13, 13) off.
  TCells maze;
  for (int y = -10; y <= 10; ++y)
    if (y != 6) maze.push_back({4, y});
  for (int x = -10; x <= 3; ++x) {
    maze.push_back({x, 10});
    maze.push_back({x, -10});
  }
  for (int y = -9; y <= 9; ++y) maze.push_back({-10, y});
  Obstacles(maze);
  Game->SetBuildMode(true);
  int cutCells = 0;
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y) {
      const TBattleCell& cell = Cell(x, y);
      bool expected = true;
      if (x >= -9 && x <= 9 && y >= -9 && y <= 9 && !cell.Structure && !InCastleBlock(x, y)) {
        Game->BuildRouteFieldLiteral(x, y);
        expected = Cell(13, 13).Distance >= kUnreached;
        cutCells += expected;
      }
      SCOPED_TRACE(::testing::Message() << x << "," << y);
      ASSERT_NE(cell.Marker, nullptr);
      EXPECT_EQ(cell.Marker->Visible, expected);
    }
  EXPECT_GE(cutCells, 3);
  EXPECT_EQ(Rock.Position->Alpha, 96);
  Game->SetBuildMode(false);
  for (int x = -13; x <= 13; ++x)
    for (int y = -13; y <= 13; ++y) EXPECT_FALSE(Cell(x, y).Marker->Visible);
  EXPECT_EQ(Rock.Position->Alpha, 255);
}

// The run without a candidate is taken over from the last entry into build mode when one cell more
// is blocked: many grids, each with one cell more blocked (a tower, or a wall piece a gate closes),
// against the literal sweeps for the field left and for some of the candidates. The families where
// the sweeps move west or north along corridors (one cell a pass) are the hard ones.
TEST(RouteFieldProperty, OneCellMoreBlockedGivesTheLiteralFieldAndAnswers) {
  const TCells corridor = CorridorObstacles();
  CheckOnWorkers(200 * kScale, [&](TQTDGame& game, TLayerItem& rock, int run, TCutTally& tally) {
    std::mt19937 random(uint32_t(4242 + run));
    MakeAnyStage(game, run, uint32_t(6100 + run), rock, corridor);
    game.FindCuttingCells();
    std::vector<std::pair<int, int>> free;
    for (int x = -10; x <= 10; ++x)
      for (int y = -10; y <= 10; ++y)
        if (!InCastleBlock(x, y) && !game.Cell(x, y).Structure) free.push_back({x, y});
    if (free.empty()) return true;
    const auto [bx, by] = free[random() % free.size()];
    game.Cell(bx, by).Structure = &rock;
    game.Cell(bx, by).Level = -1;
    for (int x = -24; x <= 24; ++x)
      for (int y = -24; y <= 24; ++y) game.Cell(x, y).Distance = -7;
    const TCutMap fast = game.FindCuttingCells();
    const auto fastState = RouteState(game);
    std::vector<std::pair<int, int>> candidates;
    for (int y = -9; y <= 9; ++y)
      for (int x = -9; x <= 9; ++x)
        if (!InCastleBlock(x, y) && !game.Cell(x, y).Structure) candidates.push_back({x, y});
    if (candidates.empty()) return true;
    // The field the last candidate's run leaves, and a few candidates' answers.
    game.BuildRouteFieldLiteral(candidates.back().first, candidates.back().second);
    if (RouteState(game) != fastState) return false;
    for (int k = 0; k < 4; ++k) {
      const auto [x, y] = candidates[random() % candidates.size()];
      game.BuildRouteFieldLiteral(x, y);
      const bool cuts = game.Cell(13, 13).Distance >= kUnreached;
      if (fast[size_t(x + 9)][size_t(y + 9)] != cuts) return false;
      (cuts ? tally.Cuts : tally.Open) += 1;
    }
    return true;
  });
}

// BuildRouteField runs the sweeps on compact arrays; the literal form steps through the cells. Both
// leave every Distance and Unsettled alike, for blocks anywhere: a free cell, an obstacle, the
// castle block and the castle itself, the outer ring, and outside the grid.
TEST(RouteFieldProperty, TheSweepsOnCompactArraysLeaveTheLiteralField) {
  const TCells corridor = CorridorObstacles();
  CheckOnWorkers(100 * kScale, [&](TQTDGame& game, TLayerItem& rock, int run, TCutTally& tally) {
    std::mt19937 random(uint32_t(777 + run));
    MakeAnyStage(game, run, uint32_t(3300 + run), rock, corridor);
    const std::pair<int, int> fixed[] = {{0, 0}, {1, -1}, {24, 3}, {-24, -24}, {-100, 5}, {13, 13}};
    for (int k = 0; k < 8; ++k) {
      std::pair<int, int> block{int(random() % 49) - 24, int(random() % 49) - 24};
      if (k < 2) block = {int(random() % 21) - 10, int(random() % 21) - 10};  // often an obstacle
      if (k == 2) block = fixed[size_t(run) % std::size(fixed)];
      game.BuildRouteFieldLiteral(block.first, block.second);
      const auto literal = RouteState(game);
      for (int x = -24; x <= 24; ++x)
        for (int y = -24; y <= 24; ++y) {
          game.Cell(x, y).Distance = -7;
          game.Cell(x, y).Unsettled = (x + y) % 2 == 0;
        }
      game.BuildRouteField(block.first, block.second);
      if (RouteState(game) != literal) return false;
      (game.Cell(13, 13).Distance >= kUnreached ? tally.Cuts : tally.Open) += 1;
    }
    return true;
  });
}

}  // namespace
