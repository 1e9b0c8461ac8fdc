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
// field the grid is left with, is worked out from the shared run where the two differ (the sweeps
// themselves and that way of running them are in GGQTDRouteSweeps.h).
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "battle/GGQTD.h"
#include "battle/GGQTDRouteSweeps.h"

namespace {

using namespace route_sweeps;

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
