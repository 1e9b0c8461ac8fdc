// The route field's sweeps on hand-made mazes, build mode's test of every candidate cell in its fast
// form against the literal one over random mazes, and the markers build mode shows from it.
#include <algorithm>
#include <array>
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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ClearObstacles();
    Obstacles(c.Cells);
    Game->BuildRouteField(c.Block.first, c.Block.second);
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

TEST(RouteFieldProperty, FastCuttingCellsEqualTheLiteralSweepsOnRandomMazes) {
  // Optimised builds try a few thousand mazes; unoptimised (sanitizer) builds a sample of them. The
  // literal sweeps take tens of milliseconds a maze, so the mazes are shared out among threads,
  // each with a battle of its own.
#ifdef __OPTIMIZE__
  constexpr int kMazes = 3000;
#else
  constexpr int kMazes = 100;
#endif
  SetLayerImageCache(nullptr);
  const int workers = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  const TCells corridor = CorridorObstacles();
  struct TWorker {
    TLayerItem Rock;
    std::unique_ptr<TQTDGame> Game;
    int Mismatch = -1;  // the first maze whose answers or fields differ
    int Cuts = 0, Open = 0;
  };
  std::vector<TWorker> work(static_cast<size_t>(workers));
  for (TWorker& w : work) w.Game = std::make_unique<TQTDGame>(nullptr, nullptr);
  std::vector<std::thread> threads;
  for (int n = 0; n < workers; ++n)
    threads.emplace_back([&, n] {
      TWorker& w = work[size_t(n)];
      TQTDGame& game = *w.Game;
      for (int maze = n; maze < kMazes && w.Mismatch < 0; maze += workers) {
        MakeMaze(game, maze, w.Rock, corridor);
        const TCutMap literal = game.FindCuttingCellsLiteral();
        const auto literalState = RouteState(game);
        // Scramble the fields so that the fast form has to leave them itself.
        for (int x = -24; x <= 24; ++x)
          for (int y = -24; y <= 24; ++y) {
            game.Cell(x, y).Distance = -7;
            game.Cell(x, y).Unsettled = (x + y) % 2 == 0;
          }
        const TCutMap fast = game.FindCuttingCells();
        if (fast != literal || RouteState(game) != literalState) w.Mismatch = maze;
        for (const auto& column : literal)
          for (bool cut : column) (cut ? w.Cuts : w.Open) += 1;
      }
    });
  for (std::thread& t : threads) t.join();
  int cuts = 0, open = 0;
  for (TWorker& w : work) {
    EXPECT_EQ(w.Mismatch, -1) << "maze " << w.Mismatch;
    cuts += w.Cuts;
    open += w.Open;
    w.Game.reset();  // before its rock
  }
  // The mazes exercised both answers.
  EXPECT_GT(cuts, 0);
  EXPECT_GT(open, 0);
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
        Game->BuildRouteField(x, y);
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

}  // namespace
