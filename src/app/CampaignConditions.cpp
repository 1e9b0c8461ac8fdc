// The campaign's conditions: the condition words of choices, buttons and jumps that the story
// engine hands to the shell, their handlers and their table.
#include "app/CampaignConditions.h"

#include "app/Campaign.h"
#include "app/CampaignRules.h"
#include "app/GameData.h"
#include "battle/GGQTDGameDat.h"
#include "core/Random.h"
#include "novel/RNovelTokens.h"

namespace {

// text without its first n characters (empty when it is shorter).
UStringView Drop(UStringView text, size_t n) { return n < text.size() ? text.substr(n) : UStringView(); }

// Searching resumes behind each replaced word in text itself, so digits put in by an earlier step
// are not scanned again. word must not be empty: start would then stay where it is and the loop
// would not end.
UString ReplaceAll(UStringView text, UStringView word, UStringView by) {
  UString out;
  size_t start = 0;
  for (size_t at = text.find(word); at != UStringView::npos; at = text.find(word, start)) {
    out.append(text.substr(start, at - start)).append(by);
    start = at + word.size();
  }
  out.append(text.substr(start));
  return out;
}

// The condition with every keyword replaced by the number, compared as "left op right" (0 for an
// operand that is not a number); two items or fewer keep the answer.
void CompareReplaced(UStringView text, UStringView keyword, int32_t value, bool& answer) {
  // With keyword "ターン" and value 12, "ターン = 12" becomes "12 = 12" before it is split, so the
  // keyword may stand on either side of the operator.
  TStringList items;
  SplitCondition(ReplaceAll(text, keyword, IntToU(value)), items);
  if (items.Count() > 2) answer = CompareValues(items[1], StrToIntDef(items[0], 0), StrToIntDef(items[2], 0));
}

// Both ends are included. Callers test a script's number here before they use it to read the game
// variables.
bool InRange(int n, int last) { return n >= 1 && n <= last; }

// エリア: the rest is an area number (its progress is above 0), or "area = value".
bool AreaRule(const TQTDGameDat& dat, UStringView rest) {
  // A rest that is more than a number gives -1 here and goes on to the comparison form: "3" asks
  // whether area 3 has progress, "3 = 2" is split.
  const int n = StrToIntDef(rest, -1);
  if (n >= 1) return dat.AreaProgress(n) > 0;
  TStringList items;
  SplitCondition(rest, items);
  if (items.Count() <= 2) return false;
  const int a = StrToIntDef(items[0], -1), v = StrToIntDef(items[2], -1);
  // Equality, in half or full width, is the one comparison an area takes; another operator makes
  // the condition false.
  if (a < 0 || v < 0 || (items[1] != u"=" && items[1] != u"＝")) return false;
  if (!InRange(a, TQTDGameDat::kAreas)) return false;
  // A progress above 0 must match exactly and be backed by at least as many battles: "3 = 4" holds
  // with progress 4 and 4 battles, but not with 3 battles. For 0 the battles don't matter.
  if (v > 0) return dat.BattleCount(a) >= dat.AreaProgress(a) && dat.AreaProgress(a) == v;
  return dat.AreaProgress(a) == 0;
}

// ヒロイン: the rest is a heroine number (her membership), or "heroine 調教|愛情|アイテム op value".
bool HeroineRule(const TQTDGameDat& dat, UStringView rest) {
  const int n = StrToIntDef(rest, -1);
  if (n >= 1) return dat.IsMember(n);
  static constexpr const char16_t* kWords[] = {u"調教", u"愛情", u"アイテム"};
  int which = -1;
  size_t at = UStringView::npos;
  // The words are tried in table order, not by their place in the text. The loop ends on the first
  // hit, which keeps at on the position of that word for the erase below.
  for (int i = 0; i < 3 && which < 0; ++i) {
    at = rest.find(kWords[i]);
    if (at != UStringView::npos) which = i;
  }
  if (which < 0) return false;
  UString remainder(rest);
  // Taking the word out leaves heroine, operator and value: "1 アイテム = 21" becomes "1  = 21".
  remainder.erase(at, UStringView(kWords[which]).size());
  TStringList items;
  SplitCondition(remainder, items);
  if (items.Count() < 3) return false;
  const int h = StrToIntDef(items[0], -1), v = StrToIntDef(items[2], -1);
  if (h < 0 || v < 0 || !InRange(h, TQTDGameDat::kHeroines)) return false;
  switch (which) {
    case 0: return CompareValues(items[1], dat.Submission(h), v);
    case 1: return CompareValues(items[1], dat.Affection(h), v);
    default: {
      // For アイテム the value is a slot number and the operator is not looked at. Heroine 1 with slot
      // 21 needs item 8 owned and then Affection above 6; a slot without an item gives -1 and so
      // false.
      const int32_t item = HeroineItem(h, v);
      if (item < 1 || !dat.HasItem(item)) return false;
      return HeroineSlotValueTest(dat, h, v);
    }
  }
}

// --- the handlers of the table, one a condition ---

void ActionsLeft(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  // One remaining action is not enough, and turn 0 fails however many actions are left.
  answer = dat.Actions() >= 2 && dat.Turn() > 0;
}

void Conquered(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  CompareReplaced(text, u"制圧数", dat.ConqueredCount(), answer);
}

// Drop removes the four characters of the keyword. With fewer than three items the preset answer
// stays. An area that isn't a number counts as area 1, while one out of range gives false before
// BattleCount is asked.
void Battles(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  TStringList items;
  SplitCondition(Drop(text, 4), items);
  if (items.Count() > 2) {
    const int area = StrToIntDef(items[0], 1);
    answer = InRange(area, TQTDGameDat::kAreas) &&
             CompareValues(items[1], dat.BattleCount(area), StrToIntDef(items[2], 0));
  }
}

// Unlike the comparing handlers, a missing or unreadable number doesn't keep the preset answer: it
// becomes -1, fails the range test and gives false. Item 13 also counts as owned once
// SpecialItemSeen is set.
void OwnsItem(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  const int n = StrToIntDef(Drop(text, 6), -1);
  if (!InRange(n, TQTDGameDat::kItems)) answer = false;
  else if (n == 13) answer = dat.HasItem(13) || dat.SpecialItemSeen();
  else answer = dat.HasItem(n);
}

void ChosenItem(TCampaign& c, const TQTDGameDat&, UStringView text, bool& answer) {
  CompareReplaced(text, u"予約アイテム", c.CurrentItem, answer);
}

// The reservation is dropped even when the answer is false, so "予約アイテム" compares against -1 until
// CurrentItem is set again.
void ItemFound(TCampaign& c, const TQTDGameDat& dat, UStringView, bool& answer) {
  c.CurrentItem = -1;
  bool missing = false;
  for (int n = 1; n <= TQTDGameDat::kItems && !missing; ++n)
    if (n != 13 && !dat.HasItem(n)) missing = true;
  // The random number is drawn only if an item other than 13 is still unowned; with a full
  // collection the generator is left untouched.
  answer = missing && GameRandom().Below(1000) < 252;
}

// One heroine of the five with Affection 8 or less is enough to make this false, so each needs at
// least 9.
void HaremRoute(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = true;
  for (int n = 1; n <= 5; ++n)
    if (dat.Affection(n) <= 8) answer = false;
}

// The route flag is enough by itself; the hint counts only together with Affection 9 or more for
// heroine 3.
void RizelRoute(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.RouteFlag() || (dat.RouteHint() && dat.Affection(3) > 8);
}

// Whenever this holds, "暗殺未遂1" with its lower limit of 5 holds too, so a script that tells the two
// apart has to ask for this one first.
void Assassination2(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.Affection(1) >= 7 || dat.Affection(2) >= 7;
}

void Assassination1(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.Affection(1) >= 5 || dat.Affection(2) >= 5;
}

void AppearanceA(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.AreaProgress(3) >= 4 && !dat.IsMember(5);
}

// The test on area 12 ends the condition as soon as that area has progress; the other appearances
// tied to an area with progress 0 end the same way.
void DemonLord(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.ConqueredCount() >= 8 && dat.AreaProgress(12) == 0;
}

void DarkElf(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.Garrison(9) == 0 && dat.AreaProgress(9) >= 6 && dat.AreaProgress(11) == 0;
}

// This needs area 9 at progress 0 and "ダークエルフ登場" needs it at 6 or more, so the two can't hold at
// once.
void ElfW(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.Garrison(10) == 0 && dat.AreaProgress(10) >= 6 && dat.AreaProgress(9) == 0;
}

void AppearanceB(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.ConqueredCount() >= 2 && dat.AreaProgress(7) == 0;
}

void AppearanceC(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = dat.Turn() >= 10 && dat.AreaProgress(4) == 0;
}

// Either of areas 3 and 7 without a garrison will do.
void AppearanceD(TCampaign&, const TQTDGameDat& dat, UStringView, bool& answer) {
  answer = (dat.Garrison(3) == 0 || dat.Garrison(7) == 0) && dat.AreaProgress(5) == 0;
}

void TurnCompare(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  CompareReplaced(text, u"ターン", dat.Turn(), answer);
}

void Area(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  answer = AreaRule(dat, Drop(text, 3));
}

void Heroine(TCampaign&, const TQTDGameDat& dat, UStringView text, bool& answer) {
  answer = HeroineRule(dat, Drop(text, 4));
}

void ReadMark(TCampaign& c, const TQTDGameDat&, UStringView text, bool& answer) {
  // The keyword and the one character after it (a separator such as ":" or a space).
  answer = c.HasRead(Drop(text, 3));
}

}  // namespace

bool TCampaignCondition::Matches(UStringView text, const TGameData& data) const {
  switch (Match) {
    case TConditionMatch::Whole: return text == Word;
    case TConditionMatch::Start: return text.starts_with(Word);
    case TConditionMatch::AppearanceKey: {
      // Game content; a key the data leaves out matches nothing.
      const UString key = Word.empty() ? UString() : data.AppearanceKey(Word[0]);
      // Without the test for an empty key, an empty text would match a letter the game data does
      // not define.
      return !key.empty() && text == key;
    }
  }
  return false;
}

// Order matters because the first match wins: a Start word placed before a longer word that begins
// with it would hide that word. The appearance keys come from the data and stand ahead of ターン,
// エリア, ヒロイン and 既読, so a key beginning with one of those still reaches its own handler.
std::span<const TCampaignCondition> CampaignConditions() {
  using enum TConditionMatch;
  static constexpr TCampaignCondition kConditions[] = {
      {Whole, u"行動猶予", &ActionsLeft, u""},
      {Start, u"制圧数", &Conquered, u"制圧数 op value"},
      {Start, u"戦闘回数", &Battles, u"戦闘回数 area op value"},
      {Start, u"所持アイテム", &OwnsItem, u"所持アイテム item"},
      {Start, u"予約アイテム", &ChosenItem, u"予約アイテム op value"},
      {Whole, u"アイテム取得", &ItemFound, u""},
      {Whole, u"ハーレムルート", &HaremRoute, u""},
      {Whole, u"リゼルルート", &RizelRoute, u""},
      {Whole, u"暗殺未遂2", &Assassination2, u""},
      {Whole, u"暗殺未遂1", &Assassination1, u""},
      {AppearanceKey, u"A", &AppearanceA, u""},
      {Whole, u"魔王登場", &DemonLord, u""},
      {Whole, u"ダークエルフ登場", &DarkElf, u""},
      {Whole, u"エルフW登場", &ElfW, u""},
      {AppearanceKey, u"B", &AppearanceB, u""},
      {AppearanceKey, u"C", &AppearanceC, u""},
      {AppearanceKey, u"D", &AppearanceD, u""},
      {Start, u"ターン", &TurnCompare, u"ターン op value"},
      {Start, u"エリア", &Area, u"エリアarea | エリアarea = progress"},
      {Start, u"ヒロイン", &Heroine, u"ヒロインheroine | ヒロインheroine 調教|愛情|アイテム op value"},
      {Start, u"既読", &ReadMark, u"既読 mark"},
  };
  return kConditions;
}

// The pointer leads into the static table, so it stays valid and must not be freed.
const TCampaignCondition* FindCampaignCondition(UStringView text, const TGameData& data) {
  for (const TCampaignCondition& condition : CampaignConditions())
    if (condition.Matches(text, data)) return &condition;
  return nullptr;
}
