// The route field (distances to the castle by repeated relaxation sweeps over growing squares) and
// build mode's test of every buildable cell: would a tower there cut the far corner (13, 13) off?
//
// The sweeps are what enemies follow, so they are run exactly as they are defined, passes and all:
// on a long winding corridor they stop before every cell has settled, and a shortest-path search
// would give other distances. FindCuttingCells gives the answers of one sweep run per candidate
// cell without making those runs: which cells the sweeps reach at all, and when, follows a rule
// (see TArrivals) that a candidate's block changes only for the few cells that were reached by way
// of it. The sweeps themselves run only for the run without a candidate, which the rule is checked
// against, for the last candidate, whose field the grid is left with, and for any candidate the
// rule cannot answer.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "battle/GGQTD.h"

namespace {

constexpr int32_t kUnreached = 10000;  // distance of a cell no path has reached
constexpr int32_t kBlockedDistance = 20000;
constexpr int kFirstPass = 5, kLastPass = 70;
constexpr int kMaxSquare = 23;  // the sweeps never visit the outermost ring (24)
constexpr int kFarX = 13, kFarY = 13;  // the corner build mode keeps reachable

bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// ---- the route field on compact arrays: one row of 49 cells per y, x within the row ----
//
// Distances are a plain array; the unsettled flags of a row are the bits of one word (bit x + 24),
// so that a pass finds the few unsettled cells of a row without looking at the others.

constexpr int kRow = TQTDGame::kGridSize;
constexpr int kCells = kRow * kRow;
constexpr int kBit0 = -TQTDGame::kGridMin;  // bit of x = 0 in a row word
constexpr int Idx(int x, int y) { return (y - TQTDGame::kGridMin) * kRow + (x - TQTDGame::kGridMin); }
constexpr int kCentre = Idx(0, 0);
constexpr int kFar = Idx(kFarX, kFarY);

struct TField {
  std::array<int32_t, kCells> Distance;
  std::array<uint64_t, kRow> Unsettled;  // row y + 24, bit x + 24

  bool IsUnsettled(int i) const { return (Unsettled[size_t(i / kRow)] >> (i % kRow)) & 1; }
  void Settle(int i) { Unsettled[size_t(i / kRow)] &= ~(uint64_t{1} << (i % kRow)); }
};

struct TDiagonal {
  int To, Side1, Side2;
};
constexpr std::array<TDiagonal, 4> kDiagonals{{
    {kRow + 1, +1, +kRow},   // (x+1, y+1) beside (x+1, y) and (x, y+1)
    {kRow - 1, -1, +kRow},   // (x-1, y+1)
    {-kRow + 1, +1, -kRow},  // (x+1, y-1)
    {-kRow - 1, -1, -kRow},  // (x-1, y-1)
}};

// One visit of the unsettled cell (x, y): the relaxation of the sweeps. Each comparison
// "distance - w > n" lowers the distance to n + w exactly when n + w is below it, so the visit ends
// at the least of the distance and every allowed n + w, in whatever order they are taken.
// onChange(i, old) is told of a lowering. True when the cell changed.
template <class TOnChange>
inline bool Visit(TField& f, int x, int y, TOnChange&& onChange) {
  const int i = Idx(x, y);
  const size_t row = size_t(y + kBit0);
  const int bit = x + kBit0;
  int32_t* dist = f.Distance.data();
  const int32_t d0 = dist[i];
  if (d0 >= kBlockedDistance) {
    f.Unsettled[row] &= ~(uint64_t{1} << bit);
    return false;
  }
  int32_t d = std::min({d0, dist[i + 1] + 10, dist[i - 1] + 10, dist[i + kRow] + 10, dist[i - kRow] + 10});
  for (const TDiagonal& g : kDiagonals) {
    const bool open = dist[i + g.Side1] < kBlockedDistance && dist[i + g.Side2] < kBlockedDistance;
    d = std::min(d, open ? dist[i + g.To] + 14 : d);
  }
  if (d == d0) {
    f.Unsettled[row] &= ~(uint64_t{1} << bit);
    return false;
  }
  onChange(i, d0);
  dist[i] = d;
  const uint64_t three = uint64_t{7} << (bit - 1);  // the cell and its two row neighbours
  f.Unsettled[row - 1] |= three;
  f.Unsettled[row] |= three;
  f.Unsettled[row + 1] |= three;
  return true;
}

// Pass p over the square of half-side min(p / 3, 23), y outer, x inner: every cell unsettled when
// the scan reaches it, including those a visit just before it in the row unsettled. True when a
// cell changed.
template <class TOnChange>
bool RunPass(TField& f, int p, TOnChange&& onChange) {
  const int c = std::min(p / 3, kMaxSquare);
  const uint64_t square = ((uint64_t{2} << (2 * c)) - 1) << (kBit0 - c);
  bool changed = false;
  for (int y = -c; y <= c; ++y) {
    const uint64_t& row = f.Unsettled[size_t(y + kBit0)];
    uint64_t pending = row & square;
    while (pending) {
      const int bit = std::countr_zero(pending);
      if (Visit(f, bit - kBit0, y, onChange)) changed = true;
      pending = row & square & ~((uint64_t{2} << bit) - 1);  // what lies after it in the row now
    }
  }
  return changed;
}

// Runs all passes on f. With stopWhenFarReached the run ends as soon as (13, 13) is below 10000
// (its final answer is known then, as distances only fall); otherwise it ends only when nothing
// can change any more, leaving f as the full run leaves it. onChange as for Visit, with the pass.
template <class TOnChange>
void Sweep(TField& f, bool stopWhenFarReached, TOnChange&& onChange) {
  for (int p = kFirstPass; p <= kLastPass; ++p) {
    if (stopWhenFarReached && f.Distance[kFar] < kUnreached) return;
    const bool changed = RunPass(f, p, [&](int i, int32_t old) { onChange(i, old, p); });
    if (!changed && p / 3 >= kMaxSquare) return;  // every visited cell settled, none marked
  }
}

void Sweep(TField& f, bool stopWhenFarReached) {
  Sweep(f, stopWhenFarReached, [](int, int32_t, int) {});
}

// ---- when the sweeps first reach each cell ----
//
// Whether (13, 13) ends below 10000 depends only on when cells are first reached (fall below
// 10000), and that follows a simple rule as long as every distance of a reached cell stays below
// 9986: an unreached cell is reached at its first visit after a neighbour it can move from (a
// straight neighbour, or a diagonal one past two unblocked corners) was reached. A reached
// neighbour always lowers it then, an unreached one never does, and the neighbour's change
// unsettled it, so it is visited at the next point of the scan where it lies inside the square:
// later in the same pass, or in the first later pass whose square holds it.
//
// So the first-reach times are earliest arrival times over the moves, where an arrival can only
// be later when moves are taken away. A candidate's block takes away its cell and the diagonals
// past it; the cells whose earliest arrivals all came that way are the only ones whose times can
// change, and only they are worked out again. Every first distance is at most the length of a
// chain of arrivals, which the model bounds; where a bound reaches 9986 the model is not used. Its
// times are the shared run's first reaches, checked to be the model's earliest arrivals.

constexpr int32_t kNever = INT32_MAX;
constexpr int32_t kDistanceBound = 9986;  // reached distances below this pass the rule on
constexpr size_t kMostLost = 256;  // cells a candidate's block may take arrivals from: beyond, sweep

// A point of the scan: pass p at cell i (cells are scanned in index order).
constexpr int32_t Slot(int p, int i) { return p * kCells + i; }
constexpr int PassOf(int32_t slot) { return slot / kCells; }

constexpr std::array<int, 8> kMoves{+1, -1, +kRow, -kRow, kRow + 1, kRow - 1, -kRow + 1, -kRow - 1};
constexpr std::array<int, 8> kMoveLength{10, 10, 10, 10, 14, 14, 14, 14};
constexpr std::array<int, 8> kReverse{1, 0, 3, 2, 7, 6, 5, 4};
// The corners a diagonal move passes (moves 4 to 7), as offsets from the cell it starts at.
constexpr std::array<std::array<int, 2>, 8> kCorners{{{0, 0}, {0, 0}, {0, 0}, {0, 0},
                                                      {+1, +kRow}, {-1, +kRow}, {+1, -kRow}, {-1, -kRow}}};

class TArrivals {
 public:
  // blocked: the cells held at 20000. firstPass[i]: the pass in which cell i fell below 10000 in
  // the shared run (0: never).
  //
  // The earliest arrivals are the one solution of their equations (a cell's time is the earliest
  // of the times its neighbours' arrivals give it, each later than the neighbour's, and never
  // without one): the shared run's first reaches are taken as the times and checked against the
  // equations, which they satisfy exactly when they are the model's earliest arrivals. Otherwise
  // the model is not used.
  TArrivals(const std::array<uint8_t, kCells>& blocked, const std::array<uint8_t, kCells>& firstPass)
      : Blocked(blocked) {
    static const std::array<uint8_t, kCells> kRings = [] {
      std::array<uint8_t, kCells> rings{};
      for (int i = 0; i < kCells; ++i) {
        const int x = i % kRow + TQTDGame::kGridMin, y = i / kRow + TQTDGame::kGridMin;
        rings[size_t(i)] = uint8_t(std::max(std::abs(x), std::abs(y)));
      }
      return rings;
    }();
    Ring = kRings;
    // The castle counts as reached before the first pass.
    for (int i = 0; i < kCells; ++i)
      Base[size_t(i)] = i == kCentre ? Slot(kFirstPass - 1, kCells - 1)
                        : firstPass[size_t(i)] ? Slot(firstPass[size_t(i)], i)
                                               : kNever;
    Parents.fill(0);
    Bound.fill(0);
    // Every cell the sweeps visit, in the order of its time (by pass, then by place in the scan):
    // its time checked, the moves its earliest arrivals could have come by, and the longest chain.
    std::array<int, kLastPass + 2> start{};
    for (int i = 0; i < kCells; ++i)
      if (Base[size_t(i)] != kNever && i != kCentre) ++start[size_t(firstPass[size_t(i)]) + 1];
    for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    std::vector<int> order(size_t(start.back()));
    for (int i = 0; i < kCells; ++i) {
      if (Ring[size_t(i)] > kMaxSquare || i == kCentre) continue;
      int32_t earliest = kNever;
      uint8_t parents = 0;
      for (int m = 0; m < 8; ++m) {
        const int n = i + kMoves[size_t(m)];
        if (Base[size_t(n)] == kNever || !CanMove(n, i, kReverse[size_t(m)], -1)) continue;
        const int32_t t = NextVisit(i, Base[size_t(n)]);
        if (t < earliest) {
          earliest = t;
          parents = 0;
        }
        if (t == earliest && t != kNever) parents |= uint8_t(1u << m);
      }
      if (earliest != Base[size_t(i)]) Usable = false;
      if (Base[size_t(i)] == kNever) continue;
      Parents[size_t(i)] = parents;
      order[size_t(start[size_t(firstPass[size_t(i)])]++)] = i;
    }
    if (!Usable) return;
    for (int c : order) {
      for (int m = 0; m < 8; ++m)
        if (Parents[size_t(c)] & (1u << m)) {
          const int n = c + kMoves[size_t(m)];
          Bound[size_t(c)] = std::max(Bound[size_t(c)], Bound[size_t(n)] + kMoveLength[size_t(m)]);
        }
      if (Bound[size_t(c)] >= kDistanceBound) Usable = false;
    }
    Affected.fill(0);
    Times.fill(kNever);
    Limits.fill(0);
  }

  bool IsUsable() const { return Usable; }

  // Whether a block on cell b leaves (13, 13) unreached after the last pass; -1 when the model
  // cannot tell (a distance bound reaches 9986) or more than kMostLost cells lose their arrivals.
  int Cuts(int b) {
    // The cells whose every earliest arrival came by b or past it.
    std::vector<int>& lost = Lost;
    lost.clear();
    Affected[size_t(b)] = 1;
    lost.push_back(b);
    std::vector<int>& check = Pending;
    check.clear();
    const auto children = [&](int n) {
      for (int m = 0; m < 8; ++m) {
        const int c = n + kMoves[size_t(m)];
        if (Parents[size_t(c)] & (1u << kReverse[size_t(m)])) check.push_back(c);
      }
    };
    children(b);
    for (int a : {0, 1})  // the diagonals past b: between its straight neighbours
      for (int v : {2, 3}) {
        check.push_back(b + kMoves[size_t(a)]);
        check.push_back(b + kMoves[size_t(v)]);
      }
    while (!check.empty()) {
      const int c = check.back();
      check.pop_back();
      if (Affected[size_t(c)] || Base[size_t(c)] == kNever || c == kCentre) continue;
      bool kept = false;
      for (int m = 0; m < 8 && !kept; ++m)
        if ((Parents[size_t(c)] & (1u << m)) && !Affected[size_t(c + kMoves[size_t(m)])] &&
            CanMove(c + kMoves[size_t(m)], c, kReverse[size_t(m)], b))
          kept = true;
      if (kept) continue;
      Affected[size_t(c)] = 1;
      lost.push_back(c);
      if (lost.size() > kMostLost) {
        // A block that most of the field was reached by way of (a gap in a wall, a corridor): one
        // run of the sweeps answers it sooner than working out all those arrivals anew.
        for (int l : lost) Affected[size_t(l)] = 0;
        return -1;
      }
      children(c);
    }
    // Their arrivals anew, from the cells that kept theirs.
    for (int c : lost) Times[size_t(c)] = kNever;
    const auto time = [&](int c) { return Affected[size_t(c)] ? Times[size_t(c)] : Base[size_t(c)]; };
    Heap.clear();
    for (size_t k = 1; k < lost.size(); ++k) {
      const int c = lost[k];
      for (int m = 0; m < 8; ++m) {
        const int n = c + kMoves[size_t(m)];
        if (Affected[size_t(n)] || Base[size_t(n)] == kNever || !CanMove(n, c, kReverse[size_t(m)], b)) continue;
        Times[size_t(c)] = std::min(Times[size_t(c)], NextVisit(c, Base[size_t(n)]));
      }
      if (Times[size_t(c)] != kNever) PushHeap(Times[size_t(c)], c);
    }
    const int32_t farBase = Affected[kFar] ? kNever : Base[kFar];
    int answer = -2;
    while (!Heap.empty()) {
      const auto [t, c] = PopHeap();
      if (t != Times[size_t(c)]) continue;
      if (t > farBase) break;  // (13, 13) kept its arrival, before everything left
      // The first distance: at most a reached neighbour's bound and the move.
      int32_t bound = kNever;
      for (int m = 0; m < 8; ++m) {
        const int n = c + kMoves[size_t(m)];
        if (time(n) < t && CanMove(n, c, kReverse[size_t(m)], b))
          bound = std::min(bound, (Affected[size_t(n)] ? Limits[size_t(n)] : Bound[size_t(n)]) + kMoveLength[size_t(m)]);
      }
      Limits[size_t(c)] = bound;
      if (bound >= kDistanceBound) {
        answer = -1;
        break;
      }
      if (c == kFar) {
        answer = 0;
        break;
      }
      Relax(Times, c, b, [&](int n) { return Affected[size_t(n)] != 0; });
    }
    if (answer == -2) answer = farBase == kNever ? 1 : 0;
    for (int c : lost) Affected[size_t(c)] = 0;
    return answer;
  }

 private:
  // The first visit of cell i after slot t: later in the same pass when its square holds i, else in
  // the first later pass whose square does; kNever after the last pass or on the outer ring.
  int32_t NextVisit(int i, int32_t t) const {
    const int ring = Ring[size_t(i)];
    if (ring > kMaxSquare) return kNever;
    const int p = PassOf(t), at = t % kCells;
    if (p >= kFirstPass && std::min(p / 3, kMaxSquare) >= ring && i > at) return Slot(p, i);
    const int next = std::max({p + 1, 3 * ring, kFirstPass});
    return next > kLastPass ? kNever : Slot(next, i);
  }

  // Whether the sweeps can pass a distance from n to c by move m (from n), with cell b blocked too
  // (-1: none): both free, and a diagonal past two free corners.
  bool CanMove(int n, int c, int m, int b) const {
    if (Blocked[size_t(n)] || Blocked[size_t(c)] || n == b || c == b) return false;
    if (m < 4) return true;
    const int s1 = n + kCorners[size_t(m)][0], s2 = n + kCorners[size_t(m)][1];
    return !Blocked[size_t(s1)] && !Blocked[size_t(s2)] && s1 != b && s2 != b;
  }

  void PushHeap(int32_t t, int c) {
    Heap.push_back({t, c});
    std::push_heap(Heap.begin(), Heap.end(), std::greater<>());
  }

  std::pair<int32_t, int> PopHeap() {
    std::pop_heap(Heap.begin(), Heap.end(), std::greater<>());
    const auto top = Heap.back();
    Heap.pop_back();
    return top;
  }

  // One step of the earliest arrivals (a Dijkstra over scan points): the moves out of cell c, into
  // the cells `open` admits, with cell b blocked too (-1: none).
  template <class TOpen>
  void Relax(std::array<int32_t, kCells>& times, int c, int b, TOpen&& open) {
    for (int m = 0; m < 8; ++m) {
      const int n = c + kMoves[size_t(m)];
      if (!open(n) || !CanMove(c, n, m, b)) continue;
      const int32_t t = NextVisit(n, times[size_t(c)]);
      if (t < times[size_t(n)]) {
        times[size_t(n)] = t;
        PushHeap(t, n);
      }
    }
  }

  const std::array<uint8_t, kCells>& Blocked;
  std::array<uint8_t, kCells> Ring;
  std::array<int32_t, kCells> Base;     // earliest first reach without a candidate
  std::array<uint8_t, kCells> Parents;  // moves (by index, from the neighbour) of earliest arrivals
  std::array<int32_t, kCells> Bound;    // longest chain of earliest arrivals to the cell
  bool Usable = true;
  // Work of one candidate.
  std::array<uint8_t, kCells> Affected;
  std::array<int32_t, kCells> Times;
  std::array<int32_t, kCells> Limits;
  std::vector<int> Lost, Pending;  // cells that lost their arrivals; cells to look at
  std::vector<std::pair<int32_t, int>> Heap;
};

}  // namespace

void TQTDGame::BuildRouteField(int bx, int by) {
  for (auto& row : Grid)
    for (TBattleCell& cell : row) {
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
  start->Unsettled.fill(~uint64_t{0});
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y)
      if (Cell(x, y).Structure && !InCastleBlock(x, y)) {
        const int i = Idx(x, y);
        blocked[size_t(i)] = 1;
        start->Distance[size_t(i)] = kBlockedDistance;
        start->Settle(i);
      }
  start->Distance[kCentre] = 0;
  auto work = std::make_unique<TField>();
  // The run of one candidate cell b on work.
  const auto sweep = [&](int b, bool full) {
    *work = *start;
    work->Distance[size_t(b)] = kBlockedDistance;
    Sweep(*work, !full);
  };

  // The run without a candidate, noting the pass in which each cell was first reached.
  std::array<uint8_t, kCells> firstReached{};
  *work = *start;
  Sweep(*work, false, [&](int i, int32_t old, int p) {
    if (old >= kUnreached) firstReached[size_t(i)] = uint8_t(p);
  });
  auto arrivals = std::make_unique<TArrivals>(blocked, firstReached);

  for (int b : candidates) {
    const int answer = arrivals->IsUsable() ? arrivals->Cuts(b) : -1;
    bool cuts = answer == 1;
    if (answer < 0) {
      sweep(b, false);
      cuts = work->Distance[kFar] >= kUnreached;
    }
    const int x = b % kRow + kGridMin, y = b / kRow + kGridMin;
    cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = cuts;
  }

  // The grid as the last candidate's run leaves it.
  sweep(candidates.back(), true);
  for (int y = kGridMin; y <= kGridMax; ++y)
    for (int x = kGridMin; x <= kGridMax; ++x) {
      TBattleCell& cell = Cell(x, y);
      cell.Distance = work->Distance[size_t(Idx(x, y))];
      cell.Unsettled = work->IsUnsettled(Idx(x, y));
    }
  return cut;
}
