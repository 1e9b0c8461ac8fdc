#pragma once
// The named game variables of the campaign on the integer store: membership, affection and
// submission of the heroines, turns and actions, the high score with its check values, the areas'
// garrisons, progress and battle counts, and the owned items. All of them live in the store's
// slice j = 31, rows 0 to 7, indices 0 to 37 (the part a save file holds).
#include <cstdint>
#include <span>
#include <string_view>

class TCryptMaps;

// One named variable of the table that save files and state reports enumerate.
struct TGameVariable {
  std::string_view Name;  // the variable's name, e.g. "Affection"
  int Row;                // row of the store (0 to 7)
  int First, Last;        // index range within the row; First = Last for a single value
  bool IsArray;           // one value per heroine, area or item, numbered from First (= 1)
  bool IsFlag;            // reads true only for exactly 1
};

class TQTDGameDat {
 public:
  static constexpr int kVariableSlice = 31;  // j of every game variable
  static constexpr int kRows = 8;            // rows 0 to 7
  static constexpr int kIndexes = 38;        // indices 0 to 37
  static constexpr int kHeroines = 10;       // heroines 1 to 10
  static constexpr int kAreas = 14;          // areas 1 to 14
  static constexpr int kItems = 32;          // items 1 to 32
  static constexpr int kCheckValues = 5;     // high-score check values, row 3 indices 1 to 5
  static constexpr int kSpecialItemIndex = 6;  // SpecialItemSeen, row 3

  // Uses the store (which must outlive this object) and runs ResetAll.
  explicit TQTDGameDat(TCryptMaps& store);

  // Raw element (row, 31, index) for rows 0 to 7 and indices 0 to 37; others read 0 and are not
  // written.
  int32_t GetValue(int row, int index) const;
  void SetValue(int row, int index, int32_t value);

  // Per-heroine values take n = 1 to 10, per-area values a = 1 to 14, items n = 1 to 32. A number
  // outside its range reads 0 (false) and is not written. The setters store what they are given;
  // only Validate applies the ranges.
  bool IsMember(int n) const;
  void SetMember(int n, bool flag);
  int32_t Affection(int n) const;  // shown as "純愛度", 0 to 20
  void SetAffection(int n, int32_t v);
  int32_t Submission(int n) const;  // shown as "奴隷度", 0 to 20
  void SetSubmission(int n, int32_t v);
  int32_t Turn() const;
  void SetTurn(int32_t v);
  int32_t Actions() const;  // actions left in the current turn
  void SetActions(int32_t v);
  int32_t HighScore() const;
  void SetHighScore(int32_t v);  // also writes the five check values
  bool RouteHint() const;
  void SetRouteHint(bool flag);
  int32_t Garrison(int a) const;  // remaining defence level; 0 or less is conquered
  void SetGarrison(int a, int32_t v);
  bool RouteFlag() const;
  void SetRouteFlag(bool flag);
  int32_t AreaProgress(int a) const;
  void SetAreaProgress(int a, int32_t v);
  int32_t BattleCount(int a) const;
  void SetBattleCount(int a, int32_t v);
  bool HasItem(int n) const;
  void SetItem(int n, bool flag);
  // Whether item 13 has been taken or consumed at least once (row 3, index 6).
  bool SpecialItemSeen() const;
  void SetSpecialItemSeen(bool flag);

  // Whether heroine n commands her tower kind in battle and counts as a general.
  bool HeroineUsable(int n) const;
  // Areas 1 to 14 whose garrison is 0 or less.
  int ConqueredCount() const;
  // Heroines 1 to 10 that are usable (shown with "将軍").
  int GeneralCount() const;

  // A new round: turn 0, 2 actions, the high score's value 0 (its check values kept), route flags,
  // SpecialItemSeen and heroine values cleared, heroine 1 a member, area progress 0, garrisons at
  // their defaults. Items and battle counts are kept.
  void ResetRound();
  // A new game: ResetRound, SetHighScore(0), every item cleared. Battle counts are kept.
  void ResetAll();
  // After loading: clamps turn, actions, heroine values and garrisons into their ranges, and
  // discards a high score whose check values do not match.
  void Validate();

  // Starting defence level of area a (1 to 14); 0 for any other number.
  static int32_t DefaultGarrison(int a);
  // Check value n (1 to 5) of a high score.
  static int32_t HighScoreCheck(int32_t score, int n);

  // Every named variable, in row order.
  static std::span<const TGameVariable> Variables();
  // The value of a variable at an index of its range as its getter reads it (a flag as 0 or 1).
  int32_t ReadVariable(const TGameVariable& variable, int index) const;

 private:
  int32_t Get(int row, int index) const;
  void Set(int row, int index, int32_t value);
  bool GetFlag(int row, int index) const { return Get(row, index) == 1; }
  void SetFlag(int row, int index, bool flag) { Set(row, index, flag ? 1 : 0); }

  TCryptMaps& Store;
};
