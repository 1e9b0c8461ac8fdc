/*
 * Maps the campaign's named variables onto rows and indices of one slice of the integer store,
 * keeping no copy of its own. The named getters and setters check heroine, area and item numbers
 * and then reach the store through Get and Set, which check nothing; GetValue and SetValue are the
 * bounded raw way in. A high score is stored with five values computed from it, and Validate
 * compares them after a load. The constructor runs ResetAll, so loaded values have to be written
 * after construction and Validate called after them.
 */
#include "battle/GGQTDGameDat.h"

#include <algorithm>
#include <array>

#include "battle/RCryptMaps.h"

namespace {
// These numbers are part of the stored layout: changing one makes data already saved read as
// another variable.
constexpr int kRowMember = 0;
constexpr int kRowAffection = 1;  // index 0: Turn
constexpr int kRowSubmission = 2;  // index 0: Actions
constexpr int kRowHighScore = 3;   // index 0: the score, 1 to 5: its check values, 6: SpecialItemSeen
constexpr int kRowGarrison = 4;    // index 0: RouteHint
constexpr int kRowProgress = 5;    // index 0: RouteFlag
constexpr int kRowBattleCount = 6;
constexpr int kRowItem = 7;

// Area a is at position a - 1, so area 1 starts at 1 and area 8 at 7. Each entry is also the upper
// limit Validate allows for that area.
constexpr std::array<int32_t, TQTDGameDat::kAreas> kDefaultGarrison = {1, 4, 5, 4, 5, 1, 6,
                                                                       7, 6, 5, 3, 7, 3, 7};

// Numbering starts at 1 because index 0 of some rows holds an unrelated value: without this check
// SetAffection(0, v) would overwrite Turn.
constexpr bool Heroine(int n) { return n >= 1 && n <= TQTDGameDat::kHeroines; }
constexpr bool Area(int a) { return a >= 1 && a <= TQTDGameDat::kAreas; }
constexpr bool Item(int n) { return n >= 1 && n <= TQTDGameDat::kItems; }

// The ranges within a row must not overlap. Row 3's indices 1 to 5 have no entry, so enumerating
// the table gives the score without its check values.
constexpr TGameVariable kVariables[] = {
    {"IsMember", kRowMember, 1, TQTDGameDat::kHeroines, true, true},
    {"Turn", kRowAffection, 0, 0, false, false},
    {"Affection", kRowAffection, 1, TQTDGameDat::kHeroines, true, false},
    {"Actions", kRowSubmission, 0, 0, false, false},
    {"Submission", kRowSubmission, 1, TQTDGameDat::kHeroines, true, false},
    {"HighScore", kRowHighScore, 0, 0, false, false},
    {"SpecialItemSeen", kRowHighScore, TQTDGameDat::kSpecialItemIndex, TQTDGameDat::kSpecialItemIndex,
     false, true},
    {"RouteHint", kRowGarrison, 0, 0, false, true},
    {"Garrison", kRowGarrison, 1, TQTDGameDat::kAreas, true, false},
    {"RouteFlag", kRowProgress, 0, 0, false, true},
    {"AreaProgress", kRowProgress, 1, TQTDGameDat::kAreas, true, false},
    {"BattleCount", kRowBattleCount, 1, TQTDGameDat::kAreas, true, false},
    {"HasItem", kRowItem, 1, TQTDGameDat::kItems, true, true},
};
}  // namespace

TQTDGameDat::TQTDGameDat(TCryptMaps& store) : Store(store) { ResetAll(); }

int32_t TQTDGameDat::Get(int row, int index) const { return Store.Read(row, kVariableSlice, index); }
void TQTDGameDat::Set(int row, int index, int32_t value) { Store.Write(row, kVariableSlice, index, value); }

int32_t TQTDGameDat::GetValue(int row, int index) const {
  if (row < 0 || row >= kRows || index < 0 || index >= kIndexes) return 0;
  return Get(row, index);
}

// Writing row 3, index 0 here changes the score alone; its check values have to be written as
// well, or Validate resets the score to 0.
void TQTDGameDat::SetValue(int row, int index, int32_t value) {
  if (row < 0 || row >= kRows || index < 0 || index >= kIndexes) return;
  Set(row, index, value);
}

bool TQTDGameDat::IsMember(int n) const { return Heroine(n) && GetFlag(kRowMember, n); }
void TQTDGameDat::SetMember(int n, bool flag) {
  if (Heroine(n)) SetFlag(kRowMember, n, flag);
}
int32_t TQTDGameDat::Affection(int n) const { return Heroine(n) ? Get(kRowAffection, n) : 0; }
void TQTDGameDat::SetAffection(int n, int32_t v) {
  if (Heroine(n)) Set(kRowAffection, n, v);
}
int32_t TQTDGameDat::Submission(int n) const { return Heroine(n) ? Get(kRowSubmission, n) : 0; }
void TQTDGameDat::SetSubmission(int n, int32_t v) {
  if (Heroine(n)) Set(kRowSubmission, n, v);
}
int32_t TQTDGameDat::Turn() const { return Get(kRowAffection, 0); }
void TQTDGameDat::SetTurn(int32_t v) { Set(kRowAffection, 0, v); }
int32_t TQTDGameDat::Actions() const { return Get(kRowSubmission, 0); }
void TQTDGameDat::SetActions(int32_t v) { Set(kRowSubmission, 0, v); }
int32_t TQTDGameDat::HighScore() const { return Get(kRowHighScore, 0); }
void TQTDGameDat::SetHighScore(int32_t v) {
  Set(kRowHighScore, 0, v);
  // n is both the number of the check value and its index in the row, which is why index 0 is left
  // to the score and SpecialItemSeen comes after them at 6.
  for (int n = 1; n <= kCheckValues; ++n) Set(kRowHighScore, n, HighScoreCheck(v, n));
}
bool TQTDGameDat::RouteHint() const { return GetFlag(kRowGarrison, 0); }
void TQTDGameDat::SetRouteHint(bool flag) { SetFlag(kRowGarrison, 0, flag); }
int32_t TQTDGameDat::Garrison(int a) const { return Area(a) ? Get(kRowGarrison, a) : 0; }
void TQTDGameDat::SetGarrison(int a, int32_t v) {
  if (Area(a)) Set(kRowGarrison, a, v);
}
bool TQTDGameDat::RouteFlag() const { return GetFlag(kRowProgress, 0); }
void TQTDGameDat::SetRouteFlag(bool flag) { SetFlag(kRowProgress, 0, flag); }
int32_t TQTDGameDat::AreaProgress(int a) const { return Area(a) ? Get(kRowProgress, a) : 0; }
void TQTDGameDat::SetAreaProgress(int a, int32_t v) {
  if (Area(a)) Set(kRowProgress, a, v);
}
int32_t TQTDGameDat::BattleCount(int a) const { return Area(a) ? Get(kRowBattleCount, a) : 0; }
void TQTDGameDat::SetBattleCount(int a, int32_t v) {
  if (Area(a)) Set(kRowBattleCount, a, v);
}
bool TQTDGameDat::HasItem(int n) const { return Item(n) && GetFlag(kRowItem, n); }
void TQTDGameDat::SetItem(int n, bool flag) {
  if (Item(n)) SetFlag(kRowItem, n, flag);
}
bool TQTDGameDat::SpecialItemSeen() const { return GetFlag(kRowHighScore, kSpecialItemIndex); }
void TQTDGameDat::SetSpecialItemSeen(bool flag) { SetFlag(kRowHighScore, kSpecialItemIndex, flag); }

// Heroines 2 to 5 each depend on one area's garrison being exactly 0, heroine 1 on membership
// alone. Heroines 6 to 10 are never usable, even as members, so GeneralCount is at most 5.
bool TQTDGameDat::HeroineUsable(int n) const {
  switch (n) {
    case 1: return IsMember(1);
    case 2: return IsMember(2) && Garrison(3) == 0;
    case 3: return IsMember(3) && Garrison(9) == 0;
    case 4: return IsMember(4) && Garrison(10) == 0;
    case 5: return IsMember(5) && Garrison(5) == 0;
    default: return false;
  }
}

// Gives 0 right after ResetRound, since every default garrison is at least 1.
int TQTDGameDat::ConqueredCount() const {
  int count = 0;
  for (int a = 1; a <= kAreas; ++a)
    if (Garrison(a) <= 0) ++count;
  return count;
}

int TQTDGameDat::GeneralCount() const {
  int count = 0;
  for (int n = 1; n <= kHeroines; ++n)
    if (HeroineUsable(n)) ++count;
  return count;
}

void TQTDGameDat::ResetRound() {
  SetTurn(0);
  SetActions(2);
  Set(kRowHighScore, 0, 0);  // the check values stay, so the score reads 0 until the next SetHighScore
  SetRouteHint(false);
  SetRouteFlag(false);
  SetSpecialItemSeen(false);
  for (int n = 1; n <= kHeroines; ++n) {
    SetMember(n, false);
    SetAffection(n, 0);
    SetSubmission(n, 0);
  }
  // Has to follow the loop above, which clears heroine 1 too.
  SetMember(1, true);
  for (int a = 1; a <= kAreas; ++a) SetAreaProgress(a, 0);
  for (int a = 1; a <= kAreas; ++a) SetGarrison(a, DefaultGarrison(a));
}

void TQTDGameDat::ResetAll() {
  ResetRound();
  // ResetRound zeroes only the score, so this call is what brings the check values into line with
  // it.
  SetHighScore(0);
  for (int n = 1; n <= kItems; ++n) SetItem(n, false);
}

void TQTDGameDat::Validate() {
  SetTurn(std::clamp(Turn(), 0, 9999));
  // The lower limit is 1, so a loaded 0 becomes 1 action.
  SetActions(std::clamp(Actions(), 1, 9));
  for (int n = 1; n <= kHeroines; ++n) {
    SetAffection(n, std::clamp(Affection(n), 0, 20));
    SetSubmission(n, std::clamp(Submission(n), 0, 20));
  }
  // The upper limit differs by area: a loaded 9 becomes 1 in area 1 but 7 in area 8.
  for (int a = 1; a <= kAreas; ++a) SetGarrison(a, std::clamp(Garrison(a), 0, DefaultGarrison(a)));
  const int32_t score = HighScore();
  // A score of 0 or less skips the comparison and goes to SetHighScore(0), which also replaces
  // check values ResetRound left from an earlier score.
  bool valid = score > 0;
  for (int n = 1; valid && n <= kCheckValues; ++n)
    if (Get(kRowHighScore, n) != HighScoreCheck(score, n)) valid = false;
  if (!valid) SetHighScore(0);
}

int32_t TQTDGameDat::DefaultGarrison(int a) {
  return Area(a) ? kDefaultGarrison[static_cast<size_t>(a - 1)] : 0;
}

// Changing a constant or shift here makes scores saved before fail Validate. The multipliers are
// odd, which keeps multiplication modulo 2^32 one-to-one.
int32_t TQTDGameDat::HighScoreCheck(int32_t score, int n) {
  // Five unrelated one-to-one 32-bit functions of the score, computed without signed overflow.
  const uint32_t u = static_cast<uint32_t>(score);
  uint32_t c = 0;
  switch (n) {
    case 1: c = u ^ 0x5A17C3E9u; break;
    case 2: c = u * 2654435761u + 0x01234567u; break;
    // Rotates left by 13 bits, then inverts: score 1 becomes 0x2000 and then 0xFFFFDFFF, stored as
    // -8193.
    case 3: c = ~((u << 13) | (u >> 19)); break;
    case 4: c = (u ^ (u >> 11)) * 0x2C1B3C6Du + 0x3C6EF372u; break;
    case 5:
      c = u ^ 0x9E3779B9u;
      c ^= c >> 16;
      c *= 0x85EBCA6Bu;
      c ^= c >> 13;
      c *= 0xC2B2AE35u;
      c ^= c >> 16;
      break;
    default: return 0;
  }
  return static_cast<int32_t>(c);
}

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const TGameVariable> TQTDGameDat::Variables() { return kVariables; }

// The variable's own range is tested first because GetValue accepts any index of the row:
// Affection at index 0 gives 0, not the turn. A flag stored as 2 reads 0, as GetFlag would have
// it.
int32_t TQTDGameDat::ReadVariable(const TGameVariable& variable, int index) const {
  if (index < variable.First || index > variable.Last) return 0;
  const int32_t value = GetValue(variable.Row, index);
  return variable.IsFlag ? (value == 1 ? 1 : 0) : value;
}
