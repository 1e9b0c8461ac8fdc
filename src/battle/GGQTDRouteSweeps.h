#pragma once
// The route field's sweeps on compact arrays, for GGQTDRoute.cpp alone: one row of 49 cells per y,
// the moves each cell may take as one byte, the passes run exactly as the sweeps are defined, and
// a full run with one more cell blocked worked out from another run's changes.
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/GGQTD.h"

namespace route_sweeps {

constexpr int32_t kUnreached = 10000;  // distance of a cell no path has reached
constexpr int32_t kBlockedDistance = 20000;
constexpr int kFirstPass = 5, kLastPass = 70;
constexpr int kMaxSquare = 23;         // the sweeps never visit the outermost ring (24)
constexpr int kFarX = 13, kFarY = 13;  // the corner build mode keeps reachable

inline bool InCastleBlock(int x, int y) { return x >= -1 && x <= 1 && y >= -1 && y <= 1; }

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
inline const std::array<uint8_t, kCells>& Rings() {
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
inline const std::array<uint8_t, kCells>& EnterPasses() {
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

inline void FindOpenMoves(const std::array<uint8_t, kCells>& blocked, TOpenMoves& open) {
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
inline void RunBlocked(const std::array<int32_t, kCells>& start,
                       const std::vector<TChange>& changes, const TOpenMoves& open, int b,
                       TField& out, std::vector<TChange>* ownChanges) {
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

}  // namespace route_sweeps
