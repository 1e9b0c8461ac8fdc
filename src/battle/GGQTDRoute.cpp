// The route field (distances to the castle by repeated relaxation sweeps over growing squares) and
// build mode's test of every buildable cell: would a tower there cut the far corner (13, 13) off?
//
// The sweeps are what enemies follow, so they are run exactly as they are defined, passes and all:
// on a long winding corridor they stop before every cell has settled, and a shortest-path search
// would give other distances. FindCuttingCells gives the answers of one full sweep run per
// candidate cell, but shares and skips work in ways that cannot change an answer:
//
// - Every candidate's run equals one run without the candidate's block, cell for cell except for
//   the candidate itself, up to the first visit at which the block matters: the candidate's own
//   visit lowering it, or a visit that lowers a cell through it (as the neighbour, or as a side of
//   a diagonal move). That run is made once, with a copy of the field at the start of every pass,
//   and noting for every cell the first pass in which it mattered. A candidate resumes from the
//   copy of that pass, with its block put in.
// - Distances only fall. Once (13, 13) is below 10000 it stays there: the candidate does not cut.
// - A distance below 10000 is only ever passed along a move between free cells, so when no chain
//   of moves leads from the castle to (13, 13) around the candidate, it cuts. Such a candidate
//   must lie on every path, so only the cells of one path are searched around.
// - After a pass over the whole square (c = 23) that changed nothing, nothing changes any more.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "battle/GGQTD.h"

namespace {

constexpr int32_t kUnreached = 10000;  // distance of a cell no path has reached
constexpr int32_t kBlockedDistance = 20000;
constexpr int kFirstPass = 5, kLastPass = 70;
constexpr int kPasses = kLastPass - kFirstPass + 1;
constexpr int kMaxSquare = 23;  // the sweeps never visit the outermost ring (24)
constexpr int kFarX = 13, kFarY = 13;  // the corner build mode keeps reachable

bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// ---- the route field on compact arrays: one row of 49 cells per y, x within the row ----

constexpr int kRow = TQTDGame::kGridSize;
constexpr int kCells = kRow * kRow;
constexpr int Idx(int x, int y) { return (y - TQTDGame::kGridMin) * kRow + (x - TQTDGame::kGridMin); }
constexpr int kCentre = Idx(0, 0);
constexpr int kFar = Idx(kFarX, kFarY);

struct TField {
  std::array<int32_t, kCells> Distance;
  std::array<uint8_t, kCells> Unsettled;
};

constexpr std::array<int, 4> kStraight{+1, -1, +kRow, -kRow};  // (x+1), (x-1), (y+1), (y-1)
struct TDiagonal {
  int To, Side1, Side2;
};
constexpr std::array<TDiagonal, 4> kDiagonals{{
    {kRow + 1, +1, +kRow},   // (x+1, y+1) beside (x+1, y) and (x, y+1)
    {kRow - 1, -1, +kRow},   // (x-1, y+1)
    {-kRow + 1, +1, -kRow},  // (x+1, y-1)
    {-kRow - 1, -1, -kRow},  // (x-1, y-1)
}};

// One visit of an unsettled cell i: the relaxation of the sweeps. onLower(i, from, side1, side2) is
// told of every lowering (the sides are -1 for a straight move). True when the cell changed.
template <class TOnLower>
inline bool Visit(TField& f, int i, TOnLower&& onLower) {
  int32_t* dist = f.Distance.data();
  int32_t d = dist[i];
  if (d >= kBlockedDistance) {
    f.Unsettled[size_t(i)] = 0;
    return false;
  }
  bool changed = false;
  for (int o : kStraight) {
    if (d - 10 > dist[i + o]) {
      d = dist[i + o] + 10;
      changed = true;
      onLower(i, i + o, -1, -1);
    }
  }
  for (const TDiagonal& g : kDiagonals) {
    if (dist[i + g.Side1] < kBlockedDistance && dist[i + g.Side2] < kBlockedDistance &&
        d - 14 > dist[i + g.To]) {
      d = dist[i + g.To] + 14;
      changed = true;
      onLower(i, i + g.To, i + g.Side1, i + g.Side2);
    }
  }
  dist[i] = d;
  if (changed) {
    for (int o : {-kRow, 0, kRow}) {
      uint8_t* u = f.Unsettled.data() + i + o;
      u[-1] = u[0] = u[1] = 1;
    }
  } else {
    f.Unsettled[size_t(i)] = 0;
  }
  return changed;
}

// Pass p over the square of half-side min(p / 3, 23), y outer, x inner. True when a cell changed.
template <class TOnLower>
bool RunPass(TField& f, int p, TOnLower&& onLower) {
  const int c = std::min(p / 3, kMaxSquare);
  bool changed = false;
  for (int y = -c; y <= c; ++y) {
    const int row = Idx(0, y);
    for (int x = -c; x <= c; ++x)
      if (f.Unsettled[size_t(row + x)] && Visit(f, row + x, onLower)) changed = true;
  }
  return changed;
}

struct TNoTrace {
  void operator()(int, int, int, int) const {}
};

// Runs passes from..70 on f. With stopWhenFarReached the run ends as soon as (13, 13) is below
// 10000 (its final answer is known then); otherwise it ends only when nothing can change any more,
// leaving f as the full run leaves it.
void RunFrom(TField& f, int from, bool stopWhenFarReached) {
  for (int p = from; p <= kLastPass; ++p) {
    if (stopWhenFarReached && f.Distance[kFar] < kUnreached) return;
    const bool changed = RunPass(f, p, TNoTrace{});
    if (!changed && p / 3 >= kMaxSquare) return;  // every visited cell settled, none marked
  }
}

// ---- reachability over free cells (the moves the sweeps can pass a distance along) ----

class TFreeCells {
 public:
  // blocked: the cells the sweeps hold at 20000 (besides a candidate).
  explicit TFreeCells(const std::array<uint8_t, kCells>& blocked) {
    Free.fill(0);
    for (int y = -kMaxSquare; y <= kMaxSquare; ++y)
      for (int x = -kMaxSquare; x <= kMaxSquare; ++x) Free[size_t(Idx(x, y))] = blocked[size_t(Idx(x, y))] ? 0 : 1;
  }

  // Whether a chain of moves leads from the castle to (13, 13) with cell `without` (or none, -1)
  // taken out; with path set, the cells of one such chain are marked in it.
  bool Reaches(int without, std::array<uint8_t, kCells>* path) {
    std::array<int16_t, kCells> from;
    Seen.fill(0);
    int head = 0, tail = 0;
    Queue[size_t(tail++)] = int16_t(kCentre);
    Seen[size_t(kCentre)] = 1;
    from[size_t(kCentre)] = -1;
    const auto enter = [&](int n, int at) {
      if (!Free[size_t(n)] || Seen[size_t(n)] || n == without) return;
      Seen[size_t(n)] = 1;
      from[size_t(n)] = int16_t(at);
      Queue[size_t(tail++)] = int16_t(n);
    };
    while (head < tail) {
      const int at = Queue[size_t(head++)];
      if (at == kFar) {
        if (path) {
          path->fill(0);
          for (int c = at; c >= 0; c = from[size_t(c)]) (*path)[size_t(c)] = 1;
        }
        return true;
      }
      for (int o : kStraight) enter(at + o, at);
      for (const TDiagonal& g : kDiagonals) {
        const int s1 = at + g.Side1, s2 = at + g.Side2;
        if (Free[size_t(s1)] && Free[size_t(s2)] && s1 != without && s2 != without) enter(at + g.To, at);
      }
    }
    return false;
  }

 private:
  std::array<uint8_t, kCells> Free;  // inner cells (|x|, |y| <= 23) that are not blocked
  std::array<uint8_t, kCells> Seen;
  std::array<int16_t, kCells> Queue;
};

}  // namespace

void TQTDGame::BuildRouteField(int bx, int by) {
  for (auto& column : Grid)
    for (TBattleCell& cell : column) {
      cell.Distance = kUnreached;
      cell.Unsettled = true;
    }
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y) {
      TBattleCell& cell = Cell(x, y);
      if (cell.Structure && !InCastleBlock(x, y)) {
        cell.Distance = kBlockedDistance;
        cell.Unsettled = false;
      }
    }
  if (bx >= kGridMin && bx <= kGridMax && by >= kGridMin && by <= kGridMax)
    Cell(bx, by).Distance = kBlockedDistance;
  Cell(0, 0).Distance = 0;

  for (int p = kFirstPass; p <= kLastPass; ++p) {
    const int c = std::min(p / 3, kMaxSquare);
    for (int y = -c; y <= c; ++y)
      for (int x = -c; x <= c; ++x) {
        TBattleCell& cell = Cell(x, y);
        if (!cell.Unsettled) continue;
        if (cell.Distance >= kBlockedDistance) {
          cell.Unsettled = false;
          continue;
        }
        bool changed = false;
        // Straight moves cost 10.
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int32_t n = Cell(x + dx, y + dy).Distance;
          if (cell.Distance - 10 > n) {
            cell.Distance = n + 10;
            changed = true;
          }
        }
        // Diagonal moves cost 14, and only past two free corners.
        for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}) {
          if (Cell(x + dx, y).Distance >= kBlockedDistance || Cell(x, y + dy).Distance >= kBlockedDistance)
            continue;
          const int32_t n = Cell(x + dx, y + dy).Distance;
          if (cell.Distance - 14 > n) {
            cell.Distance = n + 14;
            changed = true;
          }
        }
        if (changed) {
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Cell(x + dx, y + dy).Unsettled = true;
        } else {
          cell.Unsettled = false;
        }
      }
  }
}

TCutMap TQTDGame::FindCuttingCellsLiteral() {
  TCutMap cut{};
  for (int y = kBuildMin; y <= kBuildMax; ++y)
    for (int x = kBuildMin; x <= kBuildMax; ++x) {
      if (Cell(x, y).Structure || InCastleBlock(x, y)) continue;
      BuildRouteField(x, y);
      cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = Cell(kFarX, kFarY).Distance >= kUnreached;
    }
  return cut;
}

TCutMap TQTDGame::FindCuttingCells() {
  TCutMap cut{};
  // The candidates, in the literal order (y outer, x inner).
  std::vector<int> candidates;
  for (int y = kBuildMin; y <= kBuildMax; ++y)
    for (int x = kBuildMin; x <= kBuildMax; ++x)
      if (!Cell(x, y).Structure && !InCastleBlock(x, y)) candidates.push_back(Idx(x, y));
  if (candidates.empty()) return cut;

  // The field every run starts from, without a candidate's block.
  std::array<uint8_t, kCells> blocked{};
  auto start = std::make_unique<TField>();
  start->Distance.fill(kUnreached);
  start->Unsettled.fill(1);
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y)
      if (Cell(x, y).Structure && !InCastleBlock(x, y)) {
        const int i = Idx(x, y);
        blocked[size_t(i)] = 1;
        start->Distance[size_t(i)] = kBlockedDistance;
        start->Unsettled[size_t(i)] = 0;
      }
  start->Distance[kCentre] = 0;

  // The shared run, with the field at the start of every pass and, for every cell, the first pass
  // in which a block there would have made a difference (0: never).
  std::vector<TField> atPass(kPasses);
  std::array<uint8_t, kCells> firstMatters{};
  TField base = *start;
  int farReachedIn = 0;  // the pass in which (13, 13) fell below 10000; 0: never
  for (int p = kFirstPass; p <= kLastPass; ++p) {
    atPass[size_t(p - kFirstPass)] = base;
    const auto matters = [&](int cell) {
      if (cell >= 0 && !firstMatters[size_t(cell)]) firstMatters[size_t(cell)] = uint8_t(p);
    };
    RunPass(base, p, [&](int at, int from, int side1, int side2) {
      matters(at);
      matters(from);
      matters(side1);
      matters(side2);
    });
    if (!farReachedIn && base.Distance[kFar] < kUnreached) farReachedIn = p;
  }

  TFreeCells free(blocked);
  std::array<uint8_t, kCells> onPath{};
  const bool reachable = free.Reaches(-1, &onPath);

  TField work;
  // The run of one candidate; full: to its end, leaving work as the literal run leaves it.
  const auto resume = [&](int b, bool full) {
    const int p = firstMatters[size_t(b)];
    if (p == 0) {
      work = base;
    } else {
      work = atPass[size_t(p - kFirstPass)];
    }
    work.Distance[size_t(b)] = kBlockedDistance;
    if (p != 0) RunFrom(work, p, !full);
  };

  for (int b : candidates) {
    bool cuts = false;
    const int p = firstMatters[size_t(b)];
    if (!reachable) {
      cuts = true;  // no chain of moves at all: (13, 13) keeps 10000
    } else if (p == 0) {
      cuts = base.Distance[kFar] >= kUnreached;  // the block never mattered
    } else if (farReachedIn != 0 && p > farReachedIn) {
      cuts = false;  // (13, 13) was reached before the block mattered
    } else if (onPath[size_t(b)] && !free.Reaches(b, nullptr)) {
      cuts = true;  // every chain passes the candidate
    } else {
      resume(b, false);
      cuts = work.Distance[kFar] >= kUnreached;
    }
    const int x = b % kRow + kGridMin, y = b / kRow + kGridMin;
    cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = cuts;
  }

  // The grid as the last candidate's run leaves it.
  resume(candidates.back(), true);
  for (int y = kGridMin; y <= kGridMax; ++y)
    for (int x = kGridMin; x <= kGridMax; ++x) {
      TBattleCell& cell = Cell(x, y);
      cell.Distance = work.Distance[size_t(Idx(x, y))];
      cell.Unsettled = work.Unsettled[size_t(Idx(x, y))] != 0;
    }
  return cut;
}
