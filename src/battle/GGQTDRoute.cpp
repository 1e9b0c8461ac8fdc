// The route field (distances to the castle by repeated relaxation sweeps over growing squares) and
// build mode's test of every buildable cell: would a tower there cut the far corner (13, 13) off?
//
// The sweeps are what enemies follow, so they are run exactly as they are defined, passes and all:
// on a long winding corridor they stop before every cell has settled, and a shortest-path search
// would give other distances. FindCuttingCells gives the answers of one sweep run per candidate
// cell without making those runs: which cells the sweeps reach at all, and when, follows a rule
// (see TArrivals) under which a candidate's block changes the times of only the few cells it
// delays. The sweeps themselves run only for the run without a candidate, which the rule is
// checked against, and for any candidate the rule cannot answer. The last candidate's run, whose
// field the grid is left with, is worked out from the shared run where the two differ.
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
constexpr int kMaxSquare = 23;         // the sweeps never visit the outermost ring (24)
constexpr int kFarX = 13, kFarY = 13;  // the corner build mode keeps reachable

bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

// ---- the route field on compact arrays: one row of 49 cells per y, x within the row ----
//
// Distances are a plain array; the unsettled flags of a row are the bits of one word (bit x + 24),
// so that a pass finds the few unsettled cells of a row without looking at the others.

constexpr int kRow = TQTDGame::kGridSize;
constexpr int kCells = kRow * kRow;
constexpr int kBit0 = -TQTDGame::kGridMin;  // bit of x = 0 in a row word
constexpr int Idx(int x, int y) {
  return (y - TQTDGame::kGridMin) * kRow + (x - TQTDGame::kGridMin);
}
constexpr int kCentre = Idx(0, 0);
constexpr int kFar = Idx(kFarX, kFarY);

// A point of the scan: pass p at cell i (cells are scanned in index order).
constexpr int32_t Slot(int p, int i) { return p * kCells + i; }
constexpr int PassOf(int32_t slot) { return slot / kCells; }
constexpr int32_t kNever = INT32_MAX;  // a time after every point of the scan

struct TField {
  std::array<int32_t, kCells> Distance;
  std::array<uint64_t, kRow> Unsettled;  // row y + 24, bit x + 24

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

// The first pass whose square holds each cell: max(3 * ring, 5); 71 (after the last) on the outer
// ring.
const std::array<uint8_t, kCells>& EnterPasses() {
  static const std::array<uint8_t, kCells> enter = [] {
    std::array<uint8_t, kCells> e{};
    for (int i = 0; i < kCells; ++i) {
      const int ring = Rings()[size_t(i)];
      e[size_t(i)] = uint8_t(ring > kMaxSquare ? kLastPass + 1 : std::max(3 * ring, kFirstPass));
    }
    return e;
  }();
  return enter;
}

// The moves the route may take, bit m of a cell's byte for the move to cell + kMoves[m]: both cells
// free (below 20000) and inside the swept square (rings 0 to 23), and for a diagonal both corners
// beside it free. The sweeps test only the corners of a diagonal, but a move from or to a blocked
// or never visited cell never lowers a distance there, so the bytes give them the same results.
using TOpenMoves = std::array<uint8_t, kCells>;

void FindOpenMoves(const std::array<uint8_t, kCells>& blocked, TOpenMoves& open) {
  const auto& rings = Rings();
  std::array<uint8_t, kCells> free;  // 1: free and inside the swept square
  for (int i = 0; i < kCells; ++i)
    free[size_t(i)] = uint8_t(rings[size_t(i)] <= kMaxSquare) & uint8_t(!blocked[size_t(i)]);
  open.fill(0);
  // The outer ring is never free, so the cells with neighbours on every side are enough.
  for (int i = kRow + 1; i < kCells - kRow - 1; ++i) {
    const unsigned right = free[size_t(i + 1)], left = free[size_t(i - 1)];
    const unsigned down = free[size_t(i + kRow)], up = free[size_t(i - kRow)];
    const unsigned moves = right | left << 1 | down << 2 | up << 3 |
                           (free[size_t(i + kRow + 1)] & right & down) << 4 |
                           (free[size_t(i + kRow - 1)] & left & down) << 5 |
                           (free[size_t(i - kRow + 1)] & right & up) << 6 |
                           (free[size_t(i - kRow - 1)] & left & up) << 7;
    open[size_t(i)] = uint8_t(moves & (0u - free[size_t(i)]));
  }
}

// Closes, for as long as it lives, the moves a block on cell b takes away: those from and to b and
// the four diagonals with b as a corner (between two of its straight neighbours).
class TBlockMoves {
 public:
  TBlockMoves(TOpenMoves& open, int b) : Open(open), B(b) {
    for (int k = 0; k < 9; ++k) Saved[size_t(k)] = Open[size_t(b + kAround[size_t(k)])];
    for (int m = 0; m < 8; ++m)
      Open[size_t(b + kMoves[size_t(m)])] &= uint8_t(~(1u << kReverse[size_t(m)]));
    Open[size_t(b)] = 0;
    // (b + 1) and (b - 1) to (b + kRow) and (b - kRow), and back.
    Open[size_t(b + 1)] &= uint8_t(~((1u << 5) | (1u << 7)));
    Open[size_t(b - 1)] &= uint8_t(~((1u << 4) | (1u << 6)));
    Open[size_t(b + kRow)] &= uint8_t(~((1u << 6) | (1u << 7)));
    Open[size_t(b - kRow)] &= uint8_t(~((1u << 4) | (1u << 5)));
  }
  ~TBlockMoves() {
    for (int k = 0; k < 9; ++k) Open[size_t(B + kAround[size_t(k)])] = Saved[size_t(k)];
  }
  TBlockMoves(const TBlockMoves&) = delete;
  TBlockMoves& operator=(const TBlockMoves&) = delete;

 private:
  // The cell and its eight neighbours.
  static constexpr std::array<int, 9> kAround{
      -kRow - 1, -kRow, -kRow + 1, -1, 0, 1, kRow - 1, kRow, kRow + 1};
  TOpenMoves& Open;
  int B;
  std::array<uint8_t, 9> Saved;
};

// The relaxation of one visit of cell i: the least of its distance d0 and every allowed neighbour's
// distance plus the move (dist(n) gives a neighbour's). Each comparison "distance - w > n" of the
// sweeps lowers the distance to n + w exactly when n + w is below it, so the visit ends at that
// least value, in whatever order the moves are taken.
template <class TDist>
inline int32_t Relaxed(int i, int32_t d0, unsigned open, TDist&& dist) {
  int32_t d =
      std::min({d0, dist(i + 1) + 10, dist(i - 1) + 10, dist(i + kRow) + 10, dist(i - kRow) + 10});
  for (int m = kFirstDiagonal; m < 8; ++m) {
    const int32_t n = dist(i + kMoves[size_t(m)]) + 14;
    d = ((open >> m) & 1) && n < d ? n : d;
  }
  return d;
}

// One visit of the unsettled cell (x, y). onChange(i, old, new) is told of a lowering. True when
// the cell changed.
template <class TOnChange>
inline bool Visit(TField& f, const TOpenMoves& open, int x, int y, TOnChange&& onChange) {
  const int i = Idx(x, y);
  const size_t row = size_t(y + kBit0);
  const int bit = x + kBit0;
  const int32_t* dist = f.Distance.data();
  const int32_t d0 = dist[i];
  const int32_t d =
      d0 >= kBlockedDistance ? d0 : Relaxed(i, d0, open[size_t(i)], [&](int n) { return dist[n]; });
  if (d == d0) {
    f.Unsettled[row] &= ~(uint64_t{1} << bit);
    return false;
  }
  onChange(i, d0, d);
  f.Distance[size_t(i)] = d;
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
// field before pass 5). Before each pass, beforePass(p) may stop the run by returning false; the
// run also ends when nothing can change any more, leaving f as the full run leaves it. onChange as
// for Visit, with the pass.
template <class TBeforePass, class TOnChange>
void Sweep(TField& f, const TOpenMoves& open, int first, TBeforePass&& beforePass,
           TOnChange&& onChange) {
  for (int p = first; p <= kLastPass; ++p) {
    if (!beforePass(p)) return;
    const bool changed =
        RunPass(f, open, p, [&](int i, int32_t old, int32_t d) { onChange(i, old, d, p); });
    if (!changed && p / 3 >= kMaxSquare) return;  // every visited cell settled, none marked
  }
}

// ---- a full run with one more cell blocked, worked out from the shared run ----
//
// A run with cell b blocked differs from the shared run (the same start field without the block)
// only where the two runs' distances differ at the same point of the scan: at first b alone
// (20000 against 10000). A visit of a cell none of whose eight neighbours nor itself differs reads
// the same distances in both runs and finds the same, so it is the shared run's visit, whatever
// the unsettled flags say: a visit of a settled cell changes nothing (no neighbour changed since
// its last visit found nothing to lower), and a cell unsettled in one run only finds nothing to
// lower in either. So only the cells beside a difference are visited anew, when the blocked run
// may have them unsettled (a neighbour changed since they were last visited anew, or they were
// never), the rest of the blocked run being the shared run's changes replayed in scan order.
// After the last pass a cell of rings 0 to 23 is unsettled exactly when it or a neighbour scanned
// after it changed in pass 70 (marks by earlier neighbours are cleared by its own visit), and the
// outer ring keeps its flags.

// A change of a run: the point of the scan, the cell and its new distance (always below 10000).
struct TChange {
  int32_t Slot;  // pass * kCells + cell
  uint16_t Cell;
  uint16_t Distance;
};

// The full run with cell b blocked, from the shared run's start distances and its changes in scan
// order, into out, and its own changes in scan order into ownChanges (when not nullptr). open: the
// moves with b's closed.
void RunBlocked(const std::array<int32_t, kCells>& start, const std::vector<TChange>& changes,
                const TOpenMoves& open, int b, TField& out, std::vector<TChange>* ownChanges) {
  std::array<int32_t, kCells>& own = out.Distance;  // the blocked run's distances so far
  own = start;
  std::array<int32_t, kCells> shared = start;  // the shared run's
  std::array<uint8_t, kCells> near{};          // differing cells among the cell and its neighbours
  // The differing cells as bits of rows (and one spare row), and the cells the blocked run changes
  // in pass 70, the same way.
  std::array<uint64_t, kRow + 1> rows{};
  std::array<uint64_t, kRow + 1> last{};
  // Cells the blocked run may have unsettled: all at the start, marked around every change, cleared
  // by a visit that finds nothing (more than the blocked run's flags: a visit of a settled cell is
  // harmless).
  std::array<uint64_t, kRow + 1> maybe;
  maybe.fill(~uint64_t{0});
  const auto mark = [&](int i) {
    const int r = i / kRow;
    const uint64_t three = uint64_t{7} << (i - r * kRow - 1);
    maybe[size_t(r - 1)] |= three;
    maybe[size_t(r)] |= three;
    maybe[size_t(r + 1)] |= three;
  };
  uint64_t rowsDiffering = 0;  // bit r: rows[r] is not empty
  unsigned diffChanges = 0;    // changes of rows so far (a row's scan redoes what it derives then)
  // Cell i differs now, or no longer.
  const auto setDiffers = [&](int i, bool on) {
    const int r = i / kRow;
    const uint64_t bit = uint64_t{1} << (i - r * kRow);
    if (bool(rows[size_t(r)] & bit) == on) return;
    rows[size_t(r)] ^= bit;
    rowsDiffering =
        rows[size_t(r)] ? rowsDiffering | uint64_t{1} << r : rowsDiffering & ~(uint64_t{1} << r);
    ++diffChanges;
    const uint8_t step = on ? 1 : uint8_t(-1);
    for (int k = -kRow; k <= kRow; k += kRow)
      for (int n = i + k - 1; n <= i + k + 1; ++n)
        near[size_t(n)] = uint8_t(near[size_t(n)] + step);
  };
  own[size_t(b)] = kBlockedDistance;
  setDiffers(b, true);
  constexpr int32_t kLastSlots = Slot(kLastPass, 0);
  const TChange* next = changes.data();
  const TChange* const end = next + changes.size();
  // A change of the shared run at a cell not visited anew there: the same change in the blocked
  // run, but beside a difference the cell is settled in the blocked run and keeps its distance.
  const auto replay = [&](const TChange& change) {
    const int i = change.Cell;
    shared[size_t(i)] = change.Distance;
    if (near[size_t(i)]) {
      setDiffers(i, own[size_t(i)] != change.Distance);
    } else {
      own[size_t(i)] = change.Distance;
      if (ownChanges) ownChanges->push_back(change);
      if (change.Slot >= kLastSlots) last[size_t(i / kRow)] |= uint64_t{1} << (i % kRow);
    }
    mark(i);
  };
  const auto around = [](uint64_t r) { return r | r << 1 | r >> 1; };
  const int32_t* const distance = own.data();
  for (int p = kFirstPass; p <= kLastPass; ++p) {
    const int c = std::min(p / 3, kMaxSquare);
    // The square's bits x + 24 in a row, and its rows y + 24.
    const uint64_t square = ((uint64_t{2} << (2 * c)) - 1) << (kBit0 - c);
    // The rows of the square beside a differing cell, in scan order (cells come to differ only in
    // the row scanned).
    for (uint64_t rowsDone = 0;;) {
      const uint64_t rowsNear = around(rowsDiffering) & square & ~rowsDone;
      if (!rowsNear) break;
      const size_t r = size_t(std::countr_zero(rowsNear));
      rowsDone = (uint64_t{2} << r) - 1;
      const int32_t rowStart = Slot(p, int(r) * kRow);
      while (next != end && next->Slot < rowStart) replay(*next++);
      uint64_t done = 0;  // the row's cells the scan has passed
      unsigned known = diffChanges - 1;
      uint64_t nearRow = 0;  // the row's cells beside a differing cell
      for (;;) {
        if (known != diffChanges) {
          known = diffChanges;
          nearRow = (around(rows[r - 1]) | around(rows[r]) | around(rows[r + 1])) & square;
        }
        const uint64_t pending = nearRow & maybe[r] & ~done;
        const int bit = pending ? std::countr_zero(pending) : kRow;
        const int32_t slot = rowStart + bit;
        // The shared run's changes before it (their marks may make it unsettled, or a cell before
        // it); the scan has passed the cells of this row up to a change's.
        if (next != end && next->Slot < slot) {
          if (next->Slot >= rowStart) done |= (uint64_t{2} << (next->Slot - rowStart)) - 1;
          replay(*next++);
          continue;
        }
        if (!pending) break;
        const int i = int(r) * kRow + bit;
        const int32_t d0 = distance[i];
        const int32_t d = d0 >= kBlockedDistance
                              ? d0
                              : Relaxed(i, d0, open[size_t(i)], [&](int n) { return distance[n]; });
        if (next != end && next->Slot == slot)
          shared[size_t(i)] = (next++)->Distance;  // the shared run's visit
        const uint64_t mask = uint64_t{1} << bit;
        if (d != d0) {
          own[size_t(i)] = d;
          if (ownChanges) ownChanges->push_back({slot, uint16_t(i), uint16_t(d)});
          mark(i);
        } else {
          maybe[r] &= ~mask;
        }
        if (p == kLastPass) last[r] = d != d0 ? last[r] | mask : last[r] & ~mask;
        setDiffers(i, d != shared[size_t(i)]);
        done |= (mask << 1) - 1;
      }
    }
  }
  while (next != end) replay(*next++);
  const uint64_t inner = ((uint64_t{2} << (2 * kMaxSquare)) - 1) << (kBit0 - kMaxSquare);
  for (int r = 0; r < kRow; ++r) {
    const uint64_t marked = last[size_t(r)] | last[size_t(r)] >> 1 | around(last[size_t(r + 1)]);
    out.Unsettled[size_t(r)] = r == 0 || r == kRow - 1 ? ~uint64_t{0} : (~inner) | (marked & inner);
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

constexpr int32_t kDistanceBound = 9986;  // reached distances below this pass the rule on
constexpr int kMostChanged = 256;         // cells whose times a block may change: beyond, sweep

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
  // for Cuts). firstPass[i]: the pass in which cell i fell below 10000 in the shared run (0:
  // never).
  //
  // The earliest arrivals are the one solution of their equations (a cell's time is the earliest
  // of the times its neighbours' arrivals give it, each later than the neighbour's, and never
  // without one): the shared run's first reaches are taken as the times and checked against the
  // equations, which they satisfy exactly when they are the model's earliest arrivals. Otherwise
  // the model is not used.
  TArrivals(const TOpenMoves& open, const std::array<uint8_t, kCells>& firstPass)
      : Open(open), Enter(EnterPasses()) {
    // The pass of each cell's first reach (kNoPass: never); the castle counts as reached before the
    // first pass, at the end of the scan's pass 4.
    std::array<uint8_t, kCells> pass;
    for (int i = 0; i < kCells; ++i) {
      pass[size_t(i)] = firstPass[size_t(i)] ? firstPass[size_t(i)] : uint8_t(kNoPass);
      Base[size_t(i)] = firstPass[size_t(i)] ? Slot(firstPass[size_t(i)], i) : kNever;
    }
    pass[kCentre] = kFirstPass - 1;
    Base[kCentre] = Slot(kFirstPass - 1, kCells - 1);
    // Per move, for every cell at once (bytes, so that the loops run many cells at a time): the
    // pass the move's neighbour gives the cell, the earliest of them, the moves that give it, and
    // the cells each cell gives its earliest arrival.
    std::array<std::array<uint8_t, kCells>, 8> gives;
    MovePasses<0>(pass, gives[0]);
    MovePasses<1>(pass, gives[1]);
    MovePasses<2>(pass, gives[2]);
    MovePasses<3>(pass, gives[3]);
    MovePasses<4>(pass, gives[4]);
    MovePasses<5>(pass, gives[5]);
    MovePasses<6>(pass, gives[6]);
    MovePasses<7>(pass, gives[7]);
    std::array<uint8_t, kCells> earliest;
    for (int i = 0; i < kCells; ++i) {
      uint8_t e = gives[0][size_t(i)];
      for (size_t m = 1; m < 8; ++m) e = std::min(e, gives[m][size_t(i)]);
      earliest[size_t(i)] = e;
    }
    earliest[kCentre] = pass[kCentre];
    unsigned differ = 0;
    for (int i = 0; i < kCells; ++i) differ |= unsigned(earliest[size_t(i)] != pass[size_t(i)]);
    if (differ) {
      Usable = false;
      return;
    }
    for (int i = 0; i < kCells; ++i) {
      const uint8_t e = earliest[size_t(i)];
      uint8_t parents = 0;
      for (int m = 0; m < 8; ++m)
        parents |=
            uint8_t(uint8_t(1u << m) & uint8_t(0 - uint8_t(gives[size_t(m)][size_t(i)] == e)));
      Parents[size_t(i)] =
          uint8_t(parents & uint8_t(0 - uint8_t(e != kNoPass)));  // none when never reached
    }
    Parents[kCentre] = 0;
    Children.fill(0);
    for (int i = kRow + 1; i < kCells - kRow - 1; ++i) {
      unsigned children = 0;
      for (int r = 0; r < 8; ++r)
        children |= unsigned((Parents[size_t(i + kMoves[size_t(r)])] >> kReverse[size_t(r)]) & 1)
                    << r;
      Children[size_t(i)] = uint8_t(children);
    }
    // Every cell the sweeps reach, in the order of its time (by pass, then by place in the scan),
    // and the longest chain of earliest arrivals to it.
    std::array<int, kLastPass + 2> start{};
    for (int i = 0; i < kCells; ++i)
      if (firstPass[size_t(i)]) ++start[size_t(firstPass[size_t(i)]) + 1];
    for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
    std::vector<int> order(size_t(start.back()));
    for (int i = 0; i < kCells; ++i)
      if (firstPass[size_t(i)]) order[size_t(start[firstPass[size_t(i)]]++)] = i;
    Bound.fill(0);
    for (int c : order) {
      int32_t bound = 0;
      ForMoves(Parents[size_t(c)], [&](int m) {
        bound = std::max(bound, Bound[size_t(c + kMoves[size_t(m)])] + kMoveLength[size_t(m)]);
      });
      Bound[size_t(c)] = bound;
      MaxBound = std::max(MaxBound, bound);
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
    Heaped = false;
    Changed = 0;
    Waiting = 0;
    Excess = 0;
    Mark(b, kFinal);  // never reached
    NewTime[size_t(b)] = kNever;
    // The cells an earliest arrival of came by a move the block closed: from b, or a diagonal past
    // it. Nothing can change before the earliest of their times, so one that keeps an earliest
    // arrival from a cell reached before that keeps its time and bound, and needs no look.
    std::array<int, 8> first;
    int count = 0;
    int32_t start = kNever;
    for (int m = 0; m < 8; ++m) {
      const int u = b + kMoves[size_t(m)];
      if (!(Parents[size_t(u)] & ~Open[size_t(u)]) || Base[size_t(u)] == kNever || u == kCentre)
        continue;
      first[size_t(count++)] = u;
      start = std::min(start, Base[size_t(u)]);
    }
    for (int k = 0; k < count; ++k) {
      const int u = first[size_t(k)];
      bool kept = false;
      ForMoves(Parents[size_t(u)] & Open[size_t(u)],
               [&](int m) { kept = kept || Base[size_t(u + kMoves[size_t(m)])] < start; });
      if (!kept) Schedule(u);
    }
    int answer = 0;  // (13, 13) reached, unless the scan shows otherwise
    while (!Heap.empty()) {
      const int32_t t = Pop();
      // (13, 13) kept its time: what follows cannot change it or come before it.
      if (State[kFar] == kClean && t > Base[kFar]) break;
      const int c = t % kCells;
      if (State[size_t(c)] == kScheduled) {
        Check(c);
        if (c == kFar && State[kFar] == kClean) break;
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
    // The heap ran out: (13, 13) kept its time, or its time anew is final, or it has none. The
    // model never reaches a cell later than the sweeps (they need a reached neighbour too), so none
    // is an answer whatever the bounds; reached needs every first distance before it below 9986.
    if (answer == 0 && State[kFar] == kChanged) answer = 1;
    if (answer == 0 && MaxBound + Excess >= kDistanceBound) answer = -1;
    for (int c : Touched) {
      State[size_t(c)] = kClean;
      NewTime[size_t(c)] = kNever;
    }
    return answer;
  }

 private:
  // What a candidate's scan knows of a cell. kClean: untouched, or checked to keep its time, which
  // is then as without the candidate, and its first distance at most Bound + Excess; kScheduled: to
  // be checked at its time; kChanged: later than before, NewTime the earliest time found so far;
  // kFinal: NewTime is its time (kNever: none) and Limit its bound.
  //
  // A cell keeping its time keeps an earliest arrival from a cell reached before it, whose first
  // distance it is at most a move more than, and that cell's bound is at most its own less the move
  // (Bound is the longest chain). So Bound + Excess bounds every kept cell's first distance once
  // Excess covers every kept cell that came by another way than its earliest arrivals.
  enum : uint8_t { kClean, kScheduled, kChanged, kFinal };
  static constexpr uint8_t kNoPass = 255;

  // The pass in which move M from each cell's neighbour gives the cell its arrival, by the pass of
  // the neighbour's (kNoPass: none, or the move is closed): the same pass when the cell comes after
  // the neighbour in the scan (a move from a smaller index, the neighbour's offset negative) and
  // that pass's square holds the cell, else the first later pass whose square does.
  template <int M>
  void MovePasses(const std::array<uint8_t, kCells>& pass, std::array<uint8_t, kCells>& out) const {
    constexpr int kOffset = kMoves[size_t(M)];
    out.fill(kNoPass);
    for (int i = kRow + 1; i < kCells - kRow - 1; ++i) {
      // Without branches (& for &&), so that the loop runs many cells at a time.
      const uint8_t q = pass[size_t(i + kOffset)], enter = Enter[size_t(i)];
      const uint8_t next = uint8_t(q + uint8_t(q != kNoPass));  // kNoPass stays
      const uint8_t later = next > enter ? next : enter;
      const uint8_t t = ((kOffset < 0) & (q >= enter)) ? q : later;
      const uint8_t open =
          uint8_t(-((Open[size_t(i)] >> M) & 1)) & uint8_t(-(t <= kLastPass));  // 0 or 255
      out[size_t(i)] = uint8_t((t & open) | (kNoPass & ~open));
    }
  }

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
    if (Heaped) {
      std::push_heap(Heap.begin(), Heap.end(), std::greater<>());
    } else if (Heap.size() > kFewEvents) {
      std::make_heap(Heap.begin(), Heap.end(), std::greater<>());
      Heaped = true;
    }
  }

  // The earliest time still to come, taken out.
  int32_t Pop() {
    if (Heaped)
      std::pop_heap(Heap.begin(), Heap.end(), std::greater<>());
    else
      std::iter_swap(std::min_element(Heap.begin(), Heap.end()), Heap.end() - 1);
    const int32_t t = Heap.back();
    Heap.pop_back();
    return t;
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
        limit = Bound[size_t(n)] + Excess;
        return t < s;
      case kFinal:
        t = NewTime[size_t(n)];
        limit = Limit[size_t(n)];
        return t < s;
      default: return false;
    }
  }

  // The least bound plus move over the open neighbours of c reached before slot s.
  int32_t LimitBefore(int c, int32_t s) const {
    int32_t limit = kNever;
    ForMoves(Open[size_t(c)], [&](int m) {
      int32_t t = 0, l = 0;
      if (ReachedBefore(c + kMoves[size_t(m)], s, t, l))
        limit = std::min(limit, l + kMoveLength[size_t(m)]);
    });
    return limit;
  }

  // A scheduled cell u at its time s = Base[u]: whether it is still reached then, and with what
  // bound. False when a bound reaches 9986.
  void Check(int u) {
    const int32_t s = Base[size_t(u)];
    // An earliest arrival from a clean neighbour by a move still open keeps the time, and the
    // bound within Excess.
    bool kept = false;
    ForMoves(Parents[size_t(u)] & Open[size_t(u)],
             [&](int m) { kept = kept || State[size_t(u + kMoves[size_t(m)])] == kClean; });
    if (kept) {
      State[size_t(u)] = kClean;
      RelaxFrom(u, s);
      return;
    }
    int32_t best = kNever, limit = kNever;
    ForMoves(Open[size_t(u)], [&](int m) {
      int32_t t = 0, l = 0;
      if (!ReachedBefore(u + kMoves[size_t(m)], s, t, l)) return;
      best = std::min(best, NextVisit(u, t));
      limit = std::min(limit, l + kMoveLength[size_t(m)]);
    });
    if (best == s) {
      // Reached in time by other moves: Excess grows to cover its first distance.
      State[size_t(u)] = kClean;
      Excess = std::max(Excess, limit - Bound[size_t(u)]);
      RelaxFrom(u, s);
      return;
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
  const std::array<uint8_t, kCells>& Enter;  // first pass whose square holds the cell; 71: none
  std::array<int32_t, kCells> Base;          // earliest first reach without a candidate
  std::array<uint8_t, kCells> Parents;   // moves (by index, to the neighbour) of earliest arrivals
  std::array<uint8_t, kCells> Children;  // moves to the cells this one is an earliest arrival of
  std::array<int32_t, kCells> Bound;     // longest chain of earliest arrivals to the cell
  int32_t MaxBound = 0;                  // the longest of all
  bool Usable = true;
  // Work of one candidate.
  std::array<uint8_t, kCells> State;
  std::array<int32_t, kCells> NewTime;
  std::array<int32_t, kCells> Limit;
  std::vector<int> Touched;  // cells whose state is not clean
  // Times of the scan still to come (the slot names the cell): a few in no order, more as a heap.
  static constexpr size_t kFewEvents = 24;
  std::vector<int32_t> Heap;
  bool Heaped = false;
  int Changed = 0;     // cells found later than before
  int Waiting = 0;     // of those, the ones whose new time is not final yet
  int32_t Excess = 0;  // what kept cells' first distances may exceed their Bound by
};

// The start field of the grid's route runs (every cell 10000 and unsettled, but the structures
// of -10 to 10 outside the castle block at 20000 and settled, the castle at 0), and the blocked
// cells.
void StartField(const TQTDGame& game, std::array<uint8_t, kCells>& blocked, TField& start) {
  blocked.fill(0);
  start.Distance.fill(kUnreached);
  start.Unsettled.fill(~uint64_t{0});
  for (int x = -10; x <= 10; ++x)
    for (int y = -10; y <= 10; ++y)
      if (game.Cell(x, y).Structure && !InCastleBlock(x, y)) {
        const int i = Idx(x, y);
        blocked[size_t(i)] = 1;
        start.Distance[size_t(i)] = kBlockedDistance;
        start.Settle(i);
      }
  start.Distance[kCentre] = 0;
}

// The field into the grid's cells.
void LeaveField(TQTDGame& game, const TField& field) {
  for (int y = TQTDGame::kGridMin; y <= TQTDGame::kGridMax; ++y) {
    const int row = y - TQTDGame::kGridMin;
    const uint64_t unsettled = field.Unsettled[size_t(row)];
    const int32_t* distance = &field.Distance[size_t(row * kRow)];
    for (int x = TQTDGame::kGridMin; x <= TQTDGame::kGridMax; ++x) {
      TBattleCell& cell = game.Cell(x, y);
      cell.Distance = distance[x - TQTDGame::kGridMin];
      cell.Unsettled = (unsettled >> (x - TQTDGame::kGridMin)) & 1;
    }
  }
}

}  // namespace

// The sweeps on the compact field: cell (bx, by) at 20000 but left unsettled, as the literal form
// leaves it (its visits only clear the flag; on the outer ring, never visited, it keeps it), its
// moves closed unless it is the castle, which gets 0 after it, or lies on the outer ring, whose
// cells no visit reads but plus a move.
void TQTDGame::BuildRouteField(int bx, int by) {
  std::array<uint8_t, kCells> blocked;
  auto field = std::make_unique<TField>();
  StartField(*this, blocked, *field);
  if (bx >= kGridMin && bx <= kGridMax && by >= kGridMin && by <= kGridMax) {
    const int b = Idx(bx, by);
    field->Distance[size_t(b)] = kBlockedDistance;
    if (b != kCentre && std::max(std::abs(bx), std::abs(by)) <= kMaxSquare) blocked[size_t(b)] = 1;
  }
  field->Distance[kCentre] = 0;
  auto open = std::make_unique<TOpenMoves>();
  FindOpenMoves(blocked, *open);
  Sweep(*field, *open, kFirstPass, [](int) { return true; }, [](int, int32_t, int32_t, int) {});
  LeaveField(*this, *field);
}

// The literal form of BuildRouteField, step by step on the grid's cells.
void TQTDGame::BuildRouteFieldLiteral(int bx, int by) {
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
          if (Cell(x + dx, y).Distance >= kBlockedDistance ||
              Cell(x, y + dy).Distance >= kBlockedDistance)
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
      BuildRouteFieldLiteral(x, y);
      cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = Cell(kFarX, kFarY).Distance >= kUnreached;
    }
  return cut;
}

struct TQTDGame::TRouteMemo {
  bool Valid = false;
  std::array<uint8_t, kCells> Blocked{};
  std::vector<TChange> Changes;  // of the run without a candidate, in scan order
  TCutMap Cut{};
  TField Final{};  // the field the last candidate's run left
};

void TQTDGame::TRouteMemoDeleter::operator()(TRouteMemo* memo) const { delete memo; }

void TQTDGame::ForgetRouteMemo() {
  if (RouteMemo) RouteMemo->Valid = false;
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
  StartField(*this, blocked, *start);

  // Everything follows from the blocked cells: the same grid as last time gives the same answers
  // and leaves the same field.
  if (!RouteMemo) RouteMemo.reset(new TRouteMemo);
  TRouteMemo& memo = *RouteMemo;
  if (memo.Valid && memo.Blocked == blocked) {
    LeaveField(*this, memo.Final);
    return memo.Cut;
  }
  auto open = std::make_unique<TOpenMoves>();
  FindOpenMoves(blocked, *open);
  auto work = std::make_unique<TField>();

  // The run without a candidate and every change it makes, in scan order. On the last grid with
  // one cell more blocked it is the last run with that cell blocked: the cell's unsettled flag is
  // the only other difference at the start, and a visit of a blocked cell only clears it.
  std::vector<TChange> changes;
  changes.reserve(memo.Changes.size() + 1024);
  int added = -2;  // the one cell blocked since the last grid; -2: none such
  if (memo.Valid) {
    int differ = 0, more = 0;
    for (int i = 0; i < kCells; ++i) {
      differ += blocked[size_t(i)] != memo.Blocked[size_t(i)];
      more += blocked[size_t(i)] > memo.Blocked[size_t(i)];
    }
    if (differ == 1 && more == 1)
      added = int(std::mismatch(blocked.begin(), blocked.end(), memo.Blocked.begin()).first -
                  blocked.begin());
  }
  if (added >= 0) {
    std::array<int32_t, kCells> before = start->Distance;
    before[size_t(added)] = kUnreached;
    RunBlocked(before, memo.Changes, *open, added, *work, &changes);
  } else {
    *work = *start;
    Sweep(
        *work, *open, kFirstPass, [](int) { return true; },
        [&](int i, int32_t, int32_t d, int p) {
          changes.push_back({Slot(p, i), uint16_t(i), uint16_t(d)});
        });
  }
  // Its first reaches: a cell's first change takes it below 10000 (the castle and blocked cells
  // never change).
  std::array<uint8_t, kCells> firstReached{};
  for (const TChange& change : changes) {
    uint8_t& first = firstReached[change.Cell];
    if (!first) first = uint8_t(PassOf(change.Slot));
  }
  auto arrivals = std::make_unique<TArrivals>(*open, firstReached);

  for (int b : candidates) {
    const TBlockMoves closed(*open, b);
    const int answer = arrivals->IsUsable() ? arrivals->Cuts(b) : -1;
    bool cuts = answer == 1;
    if (answer < 0) {
      // One run of the sweeps, ended as soon as (13, 13) is reached (distances only fall).
      *work = *start;
      work->Distance[size_t(b)] = kBlockedDistance;
      Sweep(
          *work, *open, kFirstPass, [&](int) { return work->Distance[kFar] >= kUnreached; },
          [](int, int32_t, int32_t, int) {});
      cuts = work->Distance[kFar] >= kUnreached;
    }
    const int x = b % kRow + kGridMin, y = b / kRow + kGridMin;
    cut[size_t(x - kBuildMin)][size_t(y - kBuildMin)] = cuts;
  }

  // The grid as the last candidate's run leaves it.
  const int last = candidates.back();
  {
    const TBlockMoves closed(*open, last);
    RunBlocked(start->Distance, changes, *open, last, *work, nullptr);
  }
  LeaveField(*this, *work);
  memo.Valid = true;
  memo.Blocked = blocked;
  memo.Changes = std::move(changes);
  memo.Cut = cut;
  memo.Final = *work;
  return cut;
}
