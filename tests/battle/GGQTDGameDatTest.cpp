/*
 * Checks the game variables that TQTDGameDat keeps in one slice of a TCryptMaps store: defaults,
 * placement, ranges, resets, and what survives a save and load. Most cases write through a setter
 * or the raw SetValue, then read back through the named getters, GetValue or the store itself, so
 * a value landing in the wrong cell shows up. SetValue puts in values that the game's own calls
 * would not leave there, and Validate is then expected to bring them back into range. The high
 * score is special: it shares its row with five check values, and Validate keeps it only while
 * they match.
 */
#include "battle/GGQTDGameDat.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "battle/RCryptMaps.h"

namespace {

constexpr int kSlice = TQTDGameDat::kVariableSlice;
// The smallest store that holds the game variables (rows 0 to 7 of slice 31, indices 0 to 37), for
// cases that need a fresh store each.
constexpr int kI = 8, kJ = 32, kK = 38;

// GoogleTest builds a new fixture for each test, so every case starts from the state the
// constructor leaves. The store is deliberately larger than the saved area: row 8 and index 38 are
// real cells here, so a write that strays past the limits can be seen.
class GameDat : public ::testing::Test {
 protected:
  TCryptMaps Store{64, 64, 128};
  // Must stay declared after Store: members are initialised in declaration order, and Dat writes
  // its defaults into Store while being built.
  TQTDGameDat Dat{Store};

  // Copies rows 0 to 7, indices 0 to 37 into a fresh store as a save file and its loading do.
  std::unique_ptr<TQTDGameDat> Reload(TCryptMaps& target) {
    // The returned object works on target, so the caller has to keep target alive for as long as
    // it uses the result.
    auto loaded = std::make_unique<TQTDGameDat>(target);
    loaded->ResetAll();
    // Values are copied raw, row 3 included, so the score and its check values arrive exactly as
    // they stood. Going through SetHighScore instead would write matching check values and hide a
    // mismatch. Battle counts, which ResetAll keeps, are overwritten here too.
    for (int k = 0; k < TQTDGameDat::kIndexes; ++k)
      for (int r = 0; r < TQTDGameDat::kRows; ++r) loaded->SetValue(r, k, Dat.GetValue(r, k));
    // Has to come after the whole copy: halfway through, the score and its check values could come
    // from different states, and the score would be dropped.
    loaded->Validate();
    return loaded;
  }
};

TEST_F(GameDat, ConstructionLeavesTheNewGameState) {
  EXPECT_EQ(Dat.Turn(), 0);
  EXPECT_EQ(Dat.Actions(), 2);
  EXPECT_EQ(Dat.HighScore(), 0);
  EXPECT_TRUE(Dat.IsMember(1));
  for (int n = 2; n <= 10; ++n) EXPECT_FALSE(Dat.IsMember(n)) << n;
  // Entry a - 1 belongs to area a, so area 8 starts at 7. The same numbers are the upper limits
  // Validate applies to each garrison.
  const int32_t defaults[] = {1, 4, 5, 4, 5, 1, 6, 7, 6, 5, 3, 7, 3, 7};
  for (int a = 1; a <= 14; ++a) {
    EXPECT_EQ(Dat.Garrison(a), defaults[a - 1]) << a;
    EXPECT_EQ(TQTDGameDat::DefaultGarrison(a), defaults[a - 1]) << a;
  }
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Dat.GetValue(3, n), TQTDGameDat::HighScoreCheck(0, n));
  EXPECT_EQ(Dat.ConqueredCount(), 0);
  EXPECT_EQ(Dat.GeneralCount(), 1);
  // Everything lives in slice 31.
  EXPECT_EQ(Store.Read(2, kSlice, 0), 2);
  EXPECT_EQ(Store.Read(2, 30, 0), 0);
}

// A named setter by table name, writing "value" (a flag: value == 1) at an index of its range.
using Setter = std::function<void(TQTDGameDat&, int, int32_t)>;

// Gives every setter one signature so that the table test can drive them all in a loop. Variables
// with a single element ignore the index, and flags turn the number into a bool.
std::map<std::string, Setter> NamedSetters() {
  return {
      {"IsMember", [](TQTDGameDat& d, int n, int32_t v) { d.SetMember(n, v == 1); }},
      {"Turn", [](TQTDGameDat& d, int, int32_t v) { d.SetTurn(v); }},
      {"Affection", [](TQTDGameDat& d, int n, int32_t v) { d.SetAffection(n, v); }},
      {"Actions", [](TQTDGameDat& d, int, int32_t v) { d.SetActions(v); }},
      {"Submission", [](TQTDGameDat& d, int n, int32_t v) { d.SetSubmission(n, v); }},
      {"HighScore", [](TQTDGameDat& d, int, int32_t v) { d.SetHighScore(v); }},
      {"SpecialItemSeen", [](TQTDGameDat& d, int, int32_t v) { d.SetSpecialItemSeen(v == 1); }},
      {"RouteHint", [](TQTDGameDat& d, int, int32_t v) { d.SetRouteHint(v == 1); }},
      {"Garrison", [](TQTDGameDat& d, int a, int32_t v) { d.SetGarrison(a, v); }},
      {"RouteFlag", [](TQTDGameDat& d, int, int32_t v) { d.SetRouteFlag(v == 1); }},
      {"AreaProgress", [](TQTDGameDat& d, int a, int32_t v) { d.SetAreaProgress(a, v); }},
      {"BattleCount", [](TQTDGameDat& d, int a, int32_t v) { d.SetBattleCount(a, v); }},
      {"HasItem", [](TQTDGameDat& d, int n, int32_t v) { d.SetItem(n, v == 1); }},
  };
}

TEST_F(GameDat, EveryNamedVariableSitsAtItsRowAndIndexAndNowhereElse) {
  const auto setters = NamedSetters();
  std::set<std::string> named;
  std::set<std::pair<int, int>> elements;
  TCryptMaps before(kI, kJ, kK);
  // Untouched baseline: each fresh object below starts out equal to it, so any difference comes
  // from the one setter call under test.
  const TQTDGameDat reference(before);
  for (const auto& var : TQTDGameDat::Variables()) {
    const std::string name(var.Name);
    named.insert(name);
    // Stops the test at once, because the later setters.at(name) would throw for a name without an
    // entry.
    ASSERT_TRUE(setters.count(name)) << name;
    EXPECT_EQ(var.IsArray, var.First == 1) << name;
    for (int index = var.First; index <= var.Last; ++index) {
      // insert reports false for a pair already in the set, which catches two variables claiming
      // the same element as well as a repeated index.
      EXPECT_TRUE(elements.insert({var.Row, index}).second) << name << " overlaps at " << index;
      TCryptMaps fresh(kI, kJ, kK);
      TQTDGameDat dat(fresh);
      // A flag gets the opposite of what it holds, so the write is always a visible change:
      // IsMember(1) starts as 1 and is written 0, IsMember(2) starts as 0 and is written 1.
      // Numbers get 1234, beyond several of the ranges, which also shows that the setters store
      // without clamping.
      const int32_t value = var.IsFlag ? (dat.ReadVariable(var, index) == 1 ? 0 : 1) : 1234;
      setters.at(name)(dat, index, value);
      EXPECT_EQ(dat.ReadVariable(var, index), value) << name << index;
      EXPECT_EQ(dat.GetValue(var.Row, index), value) << name << index;
      // No other element of the saved rows changed, except the high score's check values.
      for (int r = 0; r < TQTDGameDat::kRows; ++r)
        for (int k = 0; k < TQTDGameDat::kIndexes; ++k) {
          // SetHighScore rewrites the check values at indices 1 to 5 of row 3 as well, so those
          // cells may differ from the baseline for that setter alone.
          if ((r == var.Row && k == index) || (name == "HighScore" && r == 3 && k >= 1 && k <= 5)) continue;
          EXPECT_EQ(dat.GetValue(r, k), reference.GetValue(r, k)) << name << index << " touched " << r << "-" << k;
        }
    }
  }
  // Each table name was already found among the setters, so equal sizes mean the two sets of names
  // are the same and no setter is left untested.
  EXPECT_EQ(named.size(), setters.size());
  // The table gives what the layout promises.
  const std::map<std::string, std::tuple<int, int, int>> layout = {
      {"IsMember", {0, 1, 10}},   {"Turn", {1, 0, 0}},          {"Affection", {1, 1, 10}},
      {"Actions", {2, 0, 0}},     {"Submission", {2, 1, 10}},   {"HighScore", {3, 0, 0}},
      {"RouteHint", {4, 0, 0}},   {"Garrison", {4, 1, 14}},     {"RouteFlag", {5, 0, 0}},
      {"AreaProgress", {5, 1, 14}}, {"BattleCount", {6, 1, 14}}, {"HasItem", {7, 1, 32}},
  };
  for (const auto& var : TQTDGameDat::Variables()) {
    auto it = layout.find(std::string(var.Name));
    // SpecialItemSeen is the one variable not listed above; its index comes from
    // kSpecialItemIndex, and the loop before has already checked that it reads and writes there.
    if (it == layout.end()) continue;
    EXPECT_EQ(std::make_tuple(var.Row, var.First, var.Last), it->second) << var.Name;
  }
}

TEST_F(GameDat, FlagsReadTrueOnlyForExactlyOne) {
  struct Flag {
    const char* name;
    int row, index;
    std::function<bool(const TQTDGameDat&)> read;
  };
  const Flag flags[] = {
      {"IsMember(4)", 0, 4, [](const TQTDGameDat& d) { return d.IsMember(4); }},
      {"RouteHint", 4, 0, [](const TQTDGameDat& d) { return d.RouteHint(); }},
      {"RouteFlag", 5, 0, [](const TQTDGameDat& d) { return d.RouteFlag(); }},
      {"HasItem(32)", 7, 32, [](const TQTDGameDat& d) { return d.HasItem(32); }},
      {"SpecialItemSeen", 3, TQTDGameDat::kSpecialItemIndex,
       [](const TQTDGameDat& d) { return d.SpecialItemSeen(); }},
  };
  // 2 and -1 would pass a plain test for non-zero, and 257 would pass if the value were cut to its
  // low byte (257 - 256 = 1).
  const std::pair<int32_t, bool> raws[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {257, false}};
  for (const auto& f : flags)
    for (auto [raw, expected] : raws) {
      Dat.SetValue(f.row, f.index, raw);
      EXPECT_EQ(f.read(Dat), expected) << f.name << " holding " << raw;
    }
  // Starts from a stored 2, which reads false, to show that setting the flag replaces the number
  // with exactly 1.
  Dat.SetValue(0, 4, 2);
  Dat.SetMember(4, true);
  EXPECT_EQ(Dat.GetValue(0, 4), 1);
  Dat.SetMember(4, false);
  EXPECT_EQ(Dat.GetValue(0, 4), 0);
}

TEST_F(GameDat, NumbersOutsideTheirRangesTouchNothing) {
  // Index 0 of a row can belong to a different variable than indices 1 and up. These three get
  // non-zero values so that a getter failing to reject number 0 would return 7, 3 or 1 instead of
  // 0.
  Dat.SetTurn(7);
  Dat.SetActions(3);
  Dat.SetRouteHint(true);
  EXPECT_EQ(Dat.Affection(0), 0);    // would be Turn
  EXPECT_EQ(Dat.Submission(0), 0);   // would be Actions
  EXPECT_FALSE(Dat.IsMember(0));
  EXPECT_EQ(Dat.Garrison(0), 0);     // would be RouteHint
  EXPECT_EQ(Dat.Affection(11), 0);
  EXPECT_FALSE(Dat.HasItem(33));
  EXPECT_FALSE(Dat.HasItem(-1));
  EXPECT_EQ(Dat.BattleCount(15), 0);
  Dat.SetAffection(0, 99);
  Dat.SetSubmission(0, 99);
  Dat.SetGarrison(0, 99);
  Dat.SetItem(33, true);
  Dat.SetBattleCount(-1, 5);
  Dat.SetValue(8, 0, 5);
  Dat.SetValue(0, 38, 5);
  EXPECT_EQ(Dat.Turn(), 7);
  EXPECT_EQ(Dat.Actions(), 3);
  EXPECT_TRUE(Dat.RouteHint());
  // Index 33 is within the saved 0 to 37 but past the last item, 32, so SetItem must refuse it by
  // the item range and not merely by the row's length.
  EXPECT_EQ(Store.Read(7, kSlice, 33), 0);
  EXPECT_EQ(Store.Read(8, kSlice, 0), 0);
  EXPECT_EQ(Store.Read(0, kSlice, 38), 0);
  EXPECT_EQ(Dat.GetValue(8, 0), 0);
  EXPECT_EQ(Dat.GetValue(-1, 0), 0);
  EXPECT_EQ(TQTDGameDat::DefaultGarrison(15), 0);
}

struct ClampCase {
  const char* what;
  int row, index;
  int32_t stored, validated;
};

// Raw writes bypass the setters, and each case uses its own store so that one value cannot affect
// another. The cases sit on both sides of the limits: Actions 1 to 9, Turn 0 to 9999, Affection
// and Submission 0 to 20, and a garrison from 0 to its area's default, so 9 in area 8 becomes 7
// while 2 in area 1 becomes 1.
TEST_F(GameDat, ValidateClampsEveryRangedValue) {
  const ClampCase cases[] = {
      {"Actions 0", 2, 0, 0, 1},          {"Actions 12", 2, 0, 12, 9},
      {"Actions -5", 2, 0, -5, 1},        {"Actions 9", 2, 0, 9, 9},
      {"Actions 1", 2, 0, 1, 1},          {"Turn -1", 1, 0, -1, 0},
      {"Turn 10000", 1, 0, 10000, 9999},  {"Turn 9999", 1, 0, 9999, 9999},
      {"Garrison(8) 9", 4, 8, 9, 7},      {"Garrison(8) 7", 4, 8, 7, 7},
      {"Garrison(1) 2", 4, 1, 2, 1},      {"Garrison(6) -2", 4, 6, -2, 0},
      {"Affection(3) 25", 1, 3, 25, 20},  {"Affection(10) -1", 1, 10, -1, 0},
      {"Affection(1) 20", 1, 1, 20, 20},  {"Submission(10) 21", 2, 10, 21, 20},
      {"Submission(1) -9", 2, 1, -9, 0},  {"Submission(5) 13", 2, 5, 13, 13},
      // Values without a range are left alone.
      {"AreaProgress(2) 500", 5, 2, 500, 500}, {"BattleCount(14) -3", 6, 14, -3, -3},
      {"IsMember(2) 2", 0, 2, 2, 2},      {"HasItem(5) 9", 7, 5, 9, 9},
      {"unnamed 0-0", 0, 0, 77, 77},      {"unnamed 7-37", 7, 37, -77, -77},
  };
  for (const auto& c : cases) {
    TCryptMaps store(kI, kJ, kK);
    TQTDGameDat dat(store);
    dat.SetValue(c.row, c.index, c.stored);
    dat.Validate();
    EXPECT_EQ(dat.GetValue(c.row, c.index), c.validated) << c.what;
  }
}

TEST_F(GameDat, ResetRoundKeepsItemsAndBattleCountsResetAllKeepsBattleCounts) {
  Dat.SetTurn(40);
  Dat.SetActions(0);
  Dat.SetHighScore(5000);
  Dat.SetRouteHint(true);
  Dat.SetRouteFlag(true);
  Dat.SetSpecialItemSeen(true);
  for (int n = 1; n <= 10; ++n) {
    // Every member flag is set to the opposite of its starting state: member 1 leaves and 2 to 10
    // join, so the reset has to change all ten.
    Dat.SetMember(n, n != 1);
    Dat.SetAffection(n, n);
    Dat.SetSubmission(n, n + 1);
  }
  for (int a = 1; a <= 14; ++a) {
    Dat.SetGarrison(a, 0);
    Dat.SetAreaProgress(a, a);
    // Three times the area number gives each area its own count, so a count that is lost or moved
    // to another area is noticed after both resets.
    Dat.SetBattleCount(a, a * 3);
  }
  Dat.SetItem(1, true);
  Dat.SetItem(13, true);
  Dat.SetItem(32, true);

  Dat.ResetRound();
  EXPECT_EQ(Dat.Turn(), 0);
  EXPECT_EQ(Dat.Actions(), 2);
  EXPECT_FALSE(Dat.RouteHint());
  EXPECT_FALSE(Dat.RouteFlag());
  EXPECT_FALSE(Dat.SpecialItemSeen());
  EXPECT_TRUE(Dat.IsMember(1));
  for (int n = 2; n <= 10; ++n) EXPECT_FALSE(Dat.IsMember(n)) << n;
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(Dat.Affection(n), 0) << n;
    EXPECT_EQ(Dat.Submission(n), 0) << n;
  }
  for (int a = 1; a <= 14; ++a) {
    EXPECT_EQ(Dat.Garrison(a), TQTDGameDat::DefaultGarrison(a)) << a;
    EXPECT_EQ(Dat.AreaProgress(a), 0) << a;
    EXPECT_EQ(Dat.BattleCount(a), a * 3) << a;
  }
  EXPECT_EQ(Dat.ConqueredCount(), 0);
  EXPECT_TRUE(Dat.HasItem(1));
  EXPECT_TRUE(Dat.HasItem(13));
  EXPECT_TRUE(Dat.HasItem(32));
  EXPECT_FALSE(Dat.HasItem(2));
  // The score reads 0 but its check values are those of 5000, so a save in this state loads 0.
  EXPECT_EQ(Dat.HighScore(), 0);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Dat.GetValue(3, n), TQTDGameDat::HighScoreCheck(5000, n)) << n;
  TCryptMaps target(kI, kJ, kK);
  EXPECT_EQ(Reload(target)->HighScore(), 0);

  Dat.ResetAll();
  for (int n = 1; n <= 32; ++n) EXPECT_FALSE(Dat.HasItem(n)) << n;
  for (int a = 1; a <= 14; ++a) EXPECT_EQ(Dat.BattleCount(a), a * 3) << a;
  // Unlike ResetRound, ResetAll also rewrites the check values, so score and check values agree
  // again at 0.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Dat.GetValue(3, n), TQTDGameDat::HighScoreCheck(0, n)) << n;
}

TEST_F(GameDat, HighScoreSurvivesOnlyWithItsOwnCheckValues) {
  Dat.SetHighScore(123456);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(Dat.GetValue(3, n), TQTDGameDat::HighScoreCheck(123456, n));
  Dat.Validate();
  EXPECT_EQ(Dat.HighScore(), 123456);
  {
    TCryptMaps target(kI, kJ, kK);
    EXPECT_EQ(Reload(target)->HighScore(), 123456);
  }

  // Each check value matters on its own.
  for (int n = 1; n <= 5; ++n) {
    TCryptMaps store(kI, kJ, kK);
    TQTDGameDat dat(store);
    dat.SetHighScore(123456);
    // The score itself stays 123456 and only one of its five check values is off by one; that
    // alone must cost the score.
    dat.SetValue(3, n, dat.GetValue(3, n) + 1);
    dat.Validate();
    EXPECT_EQ(dat.HighScore(), 0) << "check value " << n;
    // Dropping the score also writes the check values for 0, so the repaired state is consistent
    // and a further Validate has nothing to reject.
    EXPECT_EQ(dat.GetValue(3, n), TQTDGameDat::HighScoreCheck(0, n));
  }

  // A score written without its check values (an edited save), or a score of 0 or below.
  const int32_t forged[] = {123457, 1, 999999999};
  for (int32_t score : forged) {
    TCryptMaps store(kI, kJ, kK);
    TQTDGameDat dat(store);
    dat.SetHighScore(123456);
    // Writes only index 0 of row 3, leaving the check values of 123456 in place; 123457 shows that
    // being off by one is enough to fail.
    dat.SetValue(3, 0, score);
    dat.Validate();
    EXPECT_EQ(dat.HighScore(), 0) << score;
  }
  // SetHighScore stores matching check values even here, so it is the sign of the score that makes
  // Validate turn it into 0.
  Dat.SetHighScore(-40);
  Dat.Validate();
  EXPECT_EQ(Dat.HighScore(), 0);

  // Every check value follows the score: a copied set of another score's values never fits.
  const int32_t scores[] = {1, 2, 100, 65535, 65536, 99991, 99992, INT32_MAX, -1};
  for (int n = 1; n <= 5; ++n) {
    // A set drops duplicates, so its size equals the number of scores only if check value n
    // differs for every one of them.
    std::set<int32_t> seen;
    for (int32_t s : scores) seen.insert(TQTDGameDat::HighScoreCheck(s, n));
    EXPECT_EQ(seen.size(), std::size(scores)) << "check value " << n;
  }
}

// The flag lives in the same row as the score and its check values. Each is changed while the
// other is set, in both orders, to show that neither write disturbs the other and that Validate
// accepts the score with the flag on.
TEST_F(GameDat, SpecialItemSeenIsIndependentOfTheHighScoreAndTravelsWithASave) {
  Dat.SetHighScore(777);
  Dat.SetSpecialItemSeen(true);
  EXPECT_EQ(Dat.HighScore(), 777);
  Dat.SetHighScore(900);
  EXPECT_TRUE(Dat.SpecialItemSeen());
  Dat.SetSpecialItemSeen(false);
  EXPECT_EQ(Dat.HighScore(), 900);
  Dat.SetSpecialItemSeen(true);
  TCryptMaps target(kI, kJ, kK);
  auto loaded = Reload(target);
  EXPECT_TRUE(loaded->SpecialItemSeen());
  EXPECT_EQ(loaded->HighScore(), 900);
}

struct UsableCase {
  const char* what;
  int heroine;
  int member;    // heroine made a member (0: none)
  int area;      // area whose garrison is set (0: none)
  int32_t garrison;
  bool usable;
};

// Heroine 1 needs only membership, while 2, 3, 4 and 5 also need areas 3, 9, 10 and 5 at exactly
// 0. Numbers 6 and up are refused whatever the state.
TEST_F(GameDat, HeroineUsableConqueredCountAndGeneralCount) {
  const UsableCase cases[] = {
      {"1 member", 1, 0, 0, 0, true},
      {"2 joined, area 3 at 1", 2, 2, 3, 1, false},
      {"2 joined, area 3 taken", 2, 2, 3, 0, true},
      {"2 not joined, area 3 taken", 2, 0, 3, 0, false},
      {"2 joined, area 9 taken", 2, 2, 9, 0, false},
      {"3 joined, area 9 taken", 3, 3, 9, 0, true},
      {"4 joined, area 10 taken", 4, 4, 10, 0, true},
      {"4 joined, area 10 at -1", 4, 4, 10, -1, false},
      {"5 joined, area 5 taken", 5, 5, 5, 0, true},
      {"5 joined, area 5 at 2", 5, 5, 5, 2, false},
      {"6 joined, all taken", 6, 6, 0, 0, false},
      {"10 joined", 10, 10, 0, 0, false},
      {"0", 0, 0, 0, 0, false},
      {"11", 11, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    TCryptMaps store(kI, kJ, kK);
    TQTDGameDat dat(store);
    if (c.member) dat.SetMember(c.member, true);
    if (c.area) dat.SetGarrison(c.area, c.garrison);
    // Clears every area, so the refusal of heroine 6 cannot be blamed on a garrison that still
    // stands.
    if (c.heroine == 6)
      for (int a = 1; a <= 14; ++a) dat.SetGarrison(a, 0);
    EXPECT_EQ(dat.HeroineUsable(c.heroine), c.usable) << c.what;
  }

  // The cases above used their own stores, so Dat still has its default garrisons, all above 0,
  // and nothing counts as conquered.
  EXPECT_EQ(Dat.ConqueredCount(), 0);
  Dat.SetGarrison(6, 0);
  EXPECT_EQ(Dat.ConqueredCount(), 1);
  Dat.SetGarrison(9, -3);  // below 0 counts as conquered
  EXPECT_EQ(Dat.ConqueredCount(), 2);

  EXPECT_EQ(Dat.GeneralCount(), 1);
  for (int n = 1; n <= 10; ++n) Dat.SetMember(n, true);
  EXPECT_EQ(Dat.GeneralCount(), 1);  // area 9 below 0 is conquered but not exactly 0
  Dat.SetGarrison(9, 0);
  EXPECT_EQ(Dat.GeneralCount(), 2);  // 1 and 3; 6 to 10 never count
  for (int a = 1; a <= 14; ++a) Dat.SetGarrison(a, 0);
  EXPECT_EQ(Dat.GeneralCount(), 5);
  EXPECT_EQ(Dat.ConqueredCount(), 14);
  // Heroine 1 counts through her member flag like the others, so taking it away leaves 2 to 5.
  Dat.SetMember(1, false);
  EXPECT_EQ(Dat.GeneralCount(), 4);
}

}  // namespace
