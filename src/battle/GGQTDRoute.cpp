// The route field (distances to the castle by repeated relaxation sweeps over growing squares) and
// build mode's test of every buildable cell: would a tower there cut the far corner (13, 13) off?
//
// The sweeps are what enemies follow, so they are run exactly as they are defined, passes and all:
// on a long winding corridor they stop before every cell has settled, and a shortest-path search
// would give other distances. FindCuttingCells gives the answers of one sweep run per candidate
// cell without making those runs: which cells the sweeps reach at all, and when, follows a rule
// (see TArrivals) under which a candidate's block changes the times of only the few cells it
// delays. The sweeps themselves run only for the run without a candidate, which the rule is
// checked against, for the last candidate, whose field the grid is left with (started from the
// shared run's state at the last pass the block cannot have changed yet), and for any candidate
// the rule cannot answer.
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

// The eight moves between neighbouring cells as index offsets: four straight ones (10), then the
// diagonals (14) in the order the sweeps take them. kReverse[m] is the move back.
constexpr std::array<int, 8> kMoves{+1, -1, +kRow, -kRow, kRow + 1, kRow - 1, -kRow + 1, -kRow - 1};
constexpr std::array<int, 8> kMoveLength{10, 10, 10, 10, 14, 14, 14, 14};
constexpr std::array<int, 8> kReverse{1, 0, 3, 2, 7, 6, 5, 4};
constexpr int kFirstDiagonal = 4;

// Ring of every cell: max(|x|, |y|), 0 to 24.
const std::array<uint8_t, kCells>& Rings() {
  static const std::array<uint8_t, kCells> rings = [] {
    std::array<uint8_t, kCells> r{};
    for (int i = 0; i < kCells; ++i) {
      const int x = i % kRow + TQTDGame::kGridMin, y = i / kRow + TQTDGame::kGridMin;
      r[size_t(i)] = uint8_t(std::max(std::abs(x), std::abs(y)));
    }
    return r;
  }();
  return rings;
}

// The moves the route may take, bit m of a cell's byte for the move to cell + kMoves[m]: both cells
// free (below 20000) and inside the swept square (rings 0 to 23), and for a diagonal both corners
// beside it free. The sweeps test only the corners of a diagonal, but a move from or to a blocked
// or never visited cell never lowers a distance there, so the bytes give them the same results.
using TOpenMoves = std::array<uint8_t, kCells>;

void FindOpenMoves(const std::array<uint8_t, kCells>& blocked, TOpenMoves& open) {
  const auto& rings = Rings();
  const auto free = [&](int i) { return rings[size_t(i)] <= kMaxSquare && !blocked[size_t(i)]; };
  open.fill(0);
  for (int i = 0; i < kCells; ++i) {
    if (!free(i)) continue;
    uint8_t moves = 0;
    for (int m = 0; m < 8; ++m) {
      const int n = i + kMoves[size_t(m)];
      if (!free(n)) continue;
      // A diagonal's corners are the cell's straight neighbours on its two sides.
      if (m >= kFirstDiagonal && (!free(i + (kMoves[size_t(m)] > 0 ? kRow : -kRow)) ||
                                  !free(i + kMoves[size_t(m)] - (kMoves[size_t(m)] > 0 ? kRow : -kRow))))
        continue;
      moves |= uint8_t(1u << m);
    }
    open[size_t(i)] = moves;
  }
}

// Closes, for as long as it lives, the moves a block on cell b takes away: those from and to b and
// the four diagonals with b as a corner (between two of its straight neighbours).
class TBlockMoves {
 public:
  TBlockMoves(TOpenMoves& open, int b) : Open(open), B(b) {
    for (int k = 0; k < 9; ++k) Saved[size_t(k)] = Open[size_t(Around(k))];
    for (int m = 0; m < 8; ++m) Open[size_t(b + kMoves[size_t(m)])] &= uint8_t(~(1u << kReverse[size_t(m)]));
    Open[size_t(b)] = 0;
    // (b + 1) and (b - 1) to (b + kRow) and (b - kRow), and back.
    Open[size_t(b + 1)] &= uint8_t(~((1u << 5) | (1u << 7)));
    Open[size_t(b - 1)] &= uint8_t(~((1u << 4) | (1u << 6)));
    Open[size_t(b + kRow)] &= uint8_t(~((1u << 6) | (1u << 7)));
    Open[size_t(b - kRow)] &= uint8_t(~((1u << 4) | (1u << 5)));
  }
  ~TBlockMoves() {
    for (int k = 0; k < 9; ++k) Open[size_t(Around(k))] = Saved[size_t(k)];
  }
  TBlockMoves(const TBlockMoves&) = delete;
  TBlockMoves& operator=(const TBlockMoves&) = delete;

 private:
  int Around(int k) const { return B + (k / 3 - 1) * kRow + (k % 3 - 1); }
  TOpenMoves& Open;
  int B;
  std::array<uint8_t, 9> Saved;
};

// One visit of the unsettled cell (x, y): the relaxation of the sweeps. Each comparison
// "distance - w > n" lowers the distance to n + w exactly when n + w is below it, so the visit ends
// at the least of the distance and every allowed n + w, in whatever order they are taken.
// onChange(i, old) is told of a lowering. True when the cell changed.
template <class TOnChange>
inline bool Visit(TField& f, const TOpenMoves& open, int x, int y, TOnChange&& onChange) {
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
  const unsigned diagonals = open[size_t(i)];
  for (int m = kFirstDiagonal; m < 8; ++m) {
    const int32_t n = dist[i + kMoves[size_t(m)]] + 14;
    d = ((diagonals >> m) & 1) && n < d ? n : d;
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
bool RunPass(TField& f, const TOpenMoves& open, int p, TOnChange&& onChange) {
  const int c = std::min(p / 3, kMaxSquare);
  const uint64_t square = ((uint64_t{2} << (2 * c)) - 1) << (kBit0 - c);
  bool changed = false;
  for (int y = -c; y <= c; ++y) {
    const uint64_t& row = f.Unsettled[size_t(y + kBit0)];
    uint64_t pending = row & square;
    while (pending) {
      const int bit = std::countr_zero(pending);
      if (Visit(f, open, bit - kBit0, y, onChange)) changed = true;
      pending = row & square & ~((uint64_t{2} << bit) - 1);  // what lies after it in the row now
    }
  }
  return changed;
}

// Runs the passes from `first` on f, which holds the state a run has before that pass (the start
// field before pass 5). Before each pass, beforePass(p) may stop the run by returning false; the run
// also ends when nothing can change any more, leaving f as the full run leaves it. onChange as for
// Visit, with the pass.
template <class TBeforePass, class TOnChange>
void Sweep(TField& f, const TOpenMoves& open, int first, TBeforePass&& beforePass, TOnChange&& onChange) {
  for (int p = first; p <= kLastPass; ++p) {
    if (!beforePass(p)) return;
    const bool changed = RunPass(f, open, p, [&](int i, int32_t old) { onChange(i, old, p); });
    if (!changed && p / 3 >= kMaxSquare) return;  // every visited cell settled, none marked
  }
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
// past it; only cells whose earliest arrivals came that way, or from cells whose times it changed,
// can change, and they are looked at in the order of the scan. Most keep their times (a cell
// outside the square waits for the square to grow however late its neighbours were reached), so
// the change stays small even where most of the field was reached by way of the candidate. Every
// first distance is at most the length of a chain of arrivals, which the model bounds; where a
// bound reaches 9986 the model is not used. Its times are the shared run's first reaches, checked
// to be the model's earliest arrivals.

constexpr int32_t kNever = INT32_MAX;
constexpr int32_t kDistanceBound = 9986;  // reached distances below this pass the rule on
constexpr int kMostChanged = 256;  // cells whose times a block may change: beyond, sweep

// A point of the scan: pass p at cell i (cells are scanned in index order).
constexpr int32_t Slot(int p, int i) { return p * kCells + i; }
constexpr int PassOf(int32_t slot) { return slot / kCells; }

// Calls f(m) for every set bit m of moves, lowest first.
template <class TF>
inline void ForMoves(unsigned moves, TF&& f) {
  while (moves) {
    f(std::countr_zero(moves));
    moves &= moves - 1;
  }
}

class TArrivals {
 public:
  // open: the moves of the grid without a candidate (the caller closes a candidate's moves in it
  // for Cuts). firstPass[i]: the pass in which cell i fell below 10000 in the shared run (0: never).
  //
  // The earliest arrivals are the one solution of their equations (a cell's time is the earliest
  // of the times its neighbours' arrivals give it, each later than the neighbour's, and never
  // without one): the shared run's first reaches are taken as the times and checked against the
  // equations, which they satisfy exactly when they are the model's earliest arrivals. Otherwise
  // the model is not used.
  TArrivals(const TOpenMoves& open, const std::array<uint8_t, kCells>& firstPass) : Open(open) {
    const auto& rings = Rings();
    for (int i = 0; i < kCells; ++i) {
      const int ring = rings[size_t(i)];
      Enter[size_t(i)] = uint8_t(ring > kMaxSquare ? kLastPass + 1 : std::max(3 * ring, kFirstPass));
    }
    // The castle counts as reached before the first pass.
    for (int i = 0; i < kCells; ++i) Base[size_t(i)] = firstPass[size_t(i)] ? Slot(firstPass[size_t(i)], i) : kNever;
    Base[kCentre] = Slot(kFirstPass - 1, kCells - 1);
    Parents.fill(0);
    Children.fill(0);
    Bound.fill(0);
    // Every cell the sweeps reach, in the order of its time (by pass, then by place in the scan):
    // its time checked, the moves its earliest arrivals could have come by, and the longest chain.
    std::array<int, kLastPass + 2> start{};
    for (int i = 0; i < kCells; ++i)
      if (firstPass[size_t(i)]) ++start[size_t(firstPass[size_t(i)]) + 1];
    for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    std::vector<int> order(size_t(start.back()));
    for (int i = 0; i < kCells; ++i) {
      if (i == kCentre) continue;
      int32_t earliest = kNever;
      unsigned parents = 0;
      ForMoves(Open[size_t(i)], [&](int m) {
        const int32_t from = Base[size_t(i + kMoves[size_t(m)])];
        if (from == kNever) return;
        const int32_t t = NextVisit(i, from);
        if (t < earliest) {
          earliest = t;
          parents = 0;
        }
        if (t == earliest && t != kNever) parents |= 1u << m;
      });
      if (earliest != Base[size_t(i)]) {
        Usable = false;
        return;
      }
      if (Base[size_t(i)] == kNever) continue;
      Parents[size_t(i)] = uint8_t(parents);
      ForMoves(parents, [&](int m) { Children[size_t(i + kMoves[size_t(m)])] |= uint8_t(1u << kReverse[size_t(m)]); });
      order[size_t(start[size_t(firstPass[size_t(i)])]++)] = i;
    }
    for (int c : order) {
      int32_t bound = 0;
      ForMoves(Parents[size_t(c)], [&](int m) {
        bound = std::max(bound, Bound[size_t(c + kMoves[size_t(m)])] + kMoveLength[size_t(m)]);
      });
      Bound[size_t(c)] = bound;
      if (bound >= kDistanceBound) {
        Usable = false;
        return;
      }
    }
    State.fill(kClean);
    NewTime.fill(kNever);
    Limit.fill(0);
  }

  bool IsUsable() const { return Usable; }

  // Whether a block on cell b (whose moves the caller has closed in the open moves) leaves
  // (13, 13) unreached after the last pass; -1 when the model cannot tell (a distance bound
  // reaches 9986) or the block changes the times of more than kMostChanged cells.
  int Cuts(int b) {
    if (Base[kFar] == kNever) return 1;  // a block only delays: (13, 13) stays unreached
    Touched.clear();
    Heap.clear();
    Changed = 0;
    Waiting = 0;
    Mark(b, kFinal);  // never reached
    NewTime[size_t(b)] = kNever;
    // The cells b was an earliest arrival of, and its straight neighbours, which may have come by a
    // diagonal past it.
    ForMoves(Children[size_t(b)], [&](int m) { Schedule(b + kMoves[size_t(m)]); });
    for (int m = 0; m < kFirstDiagonal; ++m) Schedule(b + kMoves[size_t(m)]);
    int answer = 0;  // (13, 13) reached, unless the scan shows otherwise
    while (!Heap.empty()) {
      std::pop_heap(Heap.begin(), Heap.end(), std::greater<>());
      const int32_t t = Heap.back();
      Heap.pop_back();
      // (13, 13) kept its time: what follows cannot change it or come before it.
      if (State[kFar] <= kDelayed && t > Base[kFar]) break;
      const int c = t % kCells;
      if (State[size_t(c)] == kScheduled) {
        if (!Check(c)) {
          answer = -1;
          break;
        }
        if (c == kFar && State[kFar] <= kDelayed) break;
      } else if (State[size_t(c)] == kChanged && t == NewTime[size_t(c)]) {
        // Its time anew, now final: the first distance is at most a neighbour's reached before.
        State[size_t(c)] = kFinal;
        --Waiting;
        const int32_t limit = LimitBefore(c, t);
        Limit[size_t(c)] = limit;
        if (limit >= kDistanceBound) {
          answer = -1;
          break;
        }
        if (c == kFar) break;
        RelaxFrom(c, t);
      }
      if (Changed > kMostChanged) {
        // A block that delays much of the field (a gap in a wall, a corridor): one run of the
        // sweeps answers it sooner than working out all those arrivals anew.
        answer = -1;
        break;
      }
    }
    // The heap ran out: (13, 13) kept its time, or its time anew is final, or it has none.
    if (answer == 0 && State[kFar] == kChanged) answer = 1;
    for (int c : Touched) {
      State[size_t(c)] = kClean;
      NewTime[size_t(c)] = kNever;
    }
    return answer;
  }

 private:
  // What a candidate's scan knows of a cell. kClean: untouched, its time and bound as without the
  // candidate (or checked to be so); kDelayed: its time kept, its first distance bound raised to
  // Limit; kScheduled: to be checked at its time; kChanged: later than before, NewTime the earliest
  // time found so far; kFinal: NewTime is its time (kNever: none) and Limit its bound.
  enum : uint8_t { kClean, kDelayed, kScheduled, kChanged, kFinal };

  // The first visit of cell i after slot t (a time, not kNever): later in the same pass when its
  // square holds i, else in the first later pass whose square does; kNever after the last pass or
  // on the outer ring.
  int32_t NextVisit(int i, int32_t t) const {
    const int enter = Enter[size_t(i)];
    const int p = PassOf(t);
    if (p >= enter && i > t - p * kCells) return Slot(p, i);
    const int next = std::max(p + 1, enter);
    return next > kLastPass ? kNever : Slot(next, i);
  }

  void Mark(int c, uint8_t state) {
    if (State[size_t(c)] == kClean) Touched.push_back(c);
    State[size_t(c)] = state;
  }

  void Push(int32_t t) {
    Heap.push_back(t);
    std::push_heap(Heap.begin(), Heap.end(), std::greater<>());
  }

  // A cell to be checked at its time (when nothing decided it yet; the castle never changes).
  void Schedule(int c) {
    if (State[size_t(c)] != kClean || Base[size_t(c)] == kNever || c == kCentre) return;
    Mark(c, kScheduled);
    Push(Base[size_t(c)]);
  }

  // The time and first distance bound of neighbour n if it is reached before slot s as far as the
  // scan has come (every cell reached before s is decided by then).
  bool ReachedBefore(int n, int32_t s, int32_t& t, int32_t& limit) const {
    switch (State[size_t(n)]) {
      case kClean:
        t = Base[size_t(n)];
        limit = Bound[size_t(n)];
        return t < s;
      case kDelayed:
        t = Base[size_t(n)];
        limit = Limit[size_t(n)];
        return t < s;
      case kFinal:
        t = NewTime[size_t(n)];
        limit = Limit[size_t(n)];
        return t < s;
      default:
        return false;
    }
  }

  // The least bound plus move over the open neighbours of c reached before slot s.
  int32_t LimitBefore(int c, int32_t s) const {
    int32_t limit = kNever;
    ForMoves(Open[size_t(c)], [&](int m) {
      int32_t t = 0, l = 0;
      if (ReachedBefore(c + kMoves[size_t(m)], s, t, l)) limit = std::min(limit, l + kMoveLength[size_t(m)]);
    });
    return limit;
  }

  // A scheduled cell u at its time s = Base[u]: whether it is still reached then, and with what
  // bound. False when a bound reaches 9986.
  bool Check(int u) {
    const int32_t s = Base[size_t(u)];
    // An earliest arrival from a clean neighbour by a move still open keeps time and bound.
    bool kept = false;
    ForMoves(Parents[size_t(u)] & Open[size_t(u)], [&](int m) {
      kept = kept || State[size_t(u + kMoves[size_t(m)])] == kClean;
    });
    if (kept) {
      State[size_t(u)] = kClean;
      RelaxFrom(u, s);
      return true;
    }
    int32_t best = kNever, limit = kNever;
    ForMoves(Open[size_t(u)], [&](int m) {
      int32_t t = 0, l = 0;
      if (!ReachedBefore(u + kMoves[size_t(m)], s, t, l)) return;
      best = std::min(best, NextVisit(u, t));
      limit = std::min(limit, l + kMoveLength[size_t(m)]);
    });
    if (best == s) {
      // Reached in time by other moves; a bound above the old one is passed on to its children.
      if (limit > Bound[size_t(u)]) {
        if (limit >= kDistanceBound) return false;
        State[size_t(u)] = kDelayed;
        Limit[size_t(u)] = limit;
        ForMoves(Children[size_t(u)], [&](int m) { Schedule(u + kMoves[size_t(m)]); });
      } else {
        State[size_t(u)] = kClean;
      }
      RelaxFrom(u, s);
      return true;
    }
    // Later than before (never, when no neighbour is reached before it). Its children may be later
    // too, and the neighbours reached between the old time and this one may bring it earlier.
    State[size_t(u)] = kChanged;
    ++Changed;
    ++Waiting;
    NewTime[size_t(u)] = best;
    if (best != kNever) Push(best);
    ForMoves(Children[size_t(u)], [&](int m) { Schedule(u + kMoves[size_t(m)]); });
    ForMoves(Open[size_t(u)], [&](int m) {
      const int n = u + kMoves[size_t(m)];
      if (Base[size_t(n)] > s && Base[size_t(n)] < best) Schedule(n);
    });
    return true;
  }

  // Cell c is reached at slot t: the cells it is open to whose new times are not final yet may come
  // earlier by it.
  void RelaxFrom(int c, int32_t t) {
    if (Waiting == 0) return;
    ForMoves(Open[size_t(c)], [&](int m) {
      const int n = c + kMoves[size_t(m)];
      if (State[size_t(n)] != kChanged) return;
      const int32_t next = NextVisit(n, t);
      if (next < NewTime[size_t(n)]) {
        NewTime[size_t(n)] = next;
        Push(next);
      }
    });
  }

  const TOpenMoves& Open;
  std::array<uint8_t, kCells> Enter;     // first pass whose square holds the cell; 71: none
  std::array<int32_t, kCells> Base;      // earliest first reach without a candidate
  std::array<uint8_t, kCells> Parents;   // moves (by index, to the neighbour) of earliest arrivals
  std::array<uint8_t, kCells> Children;  // moves to the cells this one is an earliest arrival of
  std::array<int32_t, kCells> Bound;     // longest chain of earliest arrivals to the cell
  bool Usable = true;
  // Work of one candidate.
  std::array<uint8_t, kCells> State;
  std::array<int32_t, kCells> NewTime;
  std::array<int32_t, kCells> Limit;
  std::vector<int> Touched;    // cells whose state is not clean
  std::vector<int32_t> Heap;   // times of the scan still to come (the slot names the cell)
  int Changed = 0;             // cells found later than before
  int Waiting = 0;             // of those, the ones whose new time is not final yet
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
  auto open = std::make_unique<TOpenMoves>();
  FindOpenMoves(blocked, *open);
  auto work = std::make_unique<TField>();

  // The run without a candidate, noting the pass in which each cell was first reached. Until the
  // last candidate or one of its straight neighbours changes, the last candidate's run is this run
  // with the candidate at 20000: nothing reads its distance but as a corner of its neighbours'
  // diagonals or plus a move (never below 10000 then), and its visits only settle it. The state
  // before the first pass where that can differ is kept for that run.
  const int last = candidates.back();
  std::array<uint8_t, kCells> firstReached{};
  auto lastStart = std::make_unique<TField>();
  int lastPass = kFirstPass;
  bool lastDiverged = false;
  *work = *start;
  Sweep(
      *work, *open, kFirstPass,
      [&](int p) {
        if (!lastDiverged) {
          *lastStart = *work;
          lastPass = p;
        }
        return true;
      },
      [&](int i, int32_t old, int p) {
        if (old >= kUnreached) firstReached[size_t(i)] = uint8_t(p);
        if (i == last || i == last + 1 || i == last - 1 || i == last + kRow || i == last - kRow) lastDiverged = true;
      });
  auto arrivals = std::make_unique<TArrivals>(*open, firstReached);

  for (int b : candidates) {
    const TBlockMoves closed(*open, b);
    const int answer = arrivals->IsUsable() ? arrivals->Cuts(b) : -1;
    bool cuts = answer == 1;
    if (answer < 0) {
      // One run of the sweeps, ended as soon as (13, 13) is reached (distances only fall).
      *work = *start;
      work->Distance[size_t(b)] = kBlockedDistance;
      Sweep(*work, *open, kFirstPass, [&](int) { return work->Distance[kFar] >= kUnreached; },
            [](int, int32_t, int) {});
      cuts = work->Distance[kFar] >= kUnreached;
    }
    const int x = b % kRow + kGridMin, y = b / kRow + kGridMin;
    cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = cuts;
  }

  // The grid as the last candidate's run leaves it.
  {
    const TBlockMoves closed(*open, last);
    lastStart->Distance[size_t(last)] = kBlockedDistance;
    Sweep(*lastStart, *open, lastPass, [](int) { return true; }, [](int, int32_t, int) {});
  }
  for (int y = kGridMin; y <= kGridMax; ++y)
    for (int x = kGridMin; x <= kGridMax; ++x) {
      TBattleCell& cell = Cell(x, y);
      cell.Distance = lastStart->Distance[size_t(Idx(x, y))];
      cell.Unsettled = lastStart->IsUnsettled(Idx(x, y));
    }
  return cut;
}
