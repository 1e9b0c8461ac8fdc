// The campaign's conditions (the condition words of choices, buttons and jumps that the story
// engine hands to the shell) and the read marks of scripts and labels.
#include "app/CampaignRules.h"
#include "app/ReadMarks.h"
#include "app/PlayerFeatures.h"
#include "app/TDMain.h"
#include "core/Random.h"
#include "novel/RNovelGame.h"
#include "novel/RNovelTokens.h"

namespace {

// text without its first n characters (empty when it is shorter).
UStringView Drop(UStringView text, size_t n) { return n < text.size() ? text.substr(n) : UStringView(); }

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
  TStringList items;
  SplitCondition(ReplaceAll(text, keyword, IntToU(value)), items);
  if (items.Count() > 2) answer = CompareValues(items[1], StrToIntDef(items[0], 0), StrToIntDef(items[2], 0));
}

bool InRange(int n, int last) { return n >= 1 && n <= last; }

// エリア: the rest is an area number (its progress is above 0), or "area = value".
bool AreaRule(const TQTDGameDat& dat, UStringView rest) {
  const int n = StrToIntDef(rest, -1);
  if (n >= 1) return dat.AreaProgress(n) > 0;
  TStringList items;
  SplitCondition(rest, items);
  if (items.Count() <= 2) return false;
  const int a = StrToIntDef(items[0], -1), v = StrToIntDef(items[2], -1);
  if (a < 0 || v < 0 || (items[1] != u"=" && items[1] != u"＝")) return false;
  if (!InRange(a, TQTDGameDat::kAreas)) return false;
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
  for (int i = 0; i < 3 && which < 0; ++i) {
    at = rest.find(kWords[i]);
    if (at != UStringView::npos) which = i;
  }
  if (which < 0) return false;
  UString remainder(rest);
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
      const int32_t item = HeroineItem(h, v);
      if (item < 1 || !dat.HasItem(item)) return false;
      return HeroineSlotValueTest(dat, h, v);
    }
  }
}

}  // namespace

void TggTDMain::NovelCondition(const UString& text, bool& answer) {
  const TQTDGameDat& dat = *GameDat;
  const TGameData& data = GameData();
  // Appearance keys: game content; a key the data leaves out matches nothing.
  auto isKey = [&](char16_t which) {
    const UString key = data.AppearanceKey(which);
    return !key.empty() && text == key;
  };
  if (text.empty() || text == u".") {
    answer = true;
  } else if (text == u"行動猶予") {
    answer = dat.Actions() >= 2 && dat.Turn() > 0;
  } else if (text.starts_with(u"制圧数")) {
    CompareReplaced(text, u"制圧数", dat.ConqueredCount(), answer);
  } else if (text.starts_with(u"戦闘回数")) {
    TStringList items;
    SplitCondition(Drop(text, 4), items);
    if (items.Count() > 2) {
      const int area = StrToIntDef(items[0], 1);
      answer = InRange(area, TQTDGameDat::kAreas) &&
               CompareValues(items[1], dat.BattleCount(area), StrToIntDef(items[2], 0));
    }
  } else if (text.starts_with(u"所持アイテム")) {
    const int n = StrToIntDef(Drop(text, 6), -1);
    if (!InRange(n, TQTDGameDat::kItems)) answer = false;
    else if (n == 13) answer = dat.HasItem(13) || dat.SpecialItemSeen();
    else answer = dat.HasItem(n);
  } else if (text.starts_with(u"予約アイテム")) {
    CompareReplaced(text, u"予約アイテム", CurrentItem, answer);
  } else if (text == u"アイテム取得") {
    CurrentItem = -1;
    bool missing = false;
    for (int n = 1; n <= TQTDGameDat::kItems && !missing; ++n)
      if (n != 13 && !dat.HasItem(n)) missing = true;
    answer = missing && GameRandom().Below(1000) < 252;
  } else if (text == u"ハーレムルート") {
    answer = true;
    for (int n = 1; n <= 5; ++n)
      if (dat.Affection(n) <= 8) answer = false;
  } else if (text == u"リゼルルート") {
    answer = dat.RouteFlag() || (dat.RouteHint() && dat.Affection(3) > 8);
  } else if (text == u"暗殺未遂2") {
    answer = dat.Affection(1) >= 7 || dat.Affection(2) >= 7;
  } else if (text == u"暗殺未遂1") {
    answer = dat.Affection(1) >= 5 || dat.Affection(2) >= 5;
  } else if (isKey(u'A')) {
    answer = dat.AreaProgress(3) >= 4 && !dat.IsMember(5);
  } else if (text == u"魔王登場") {
    answer = dat.ConqueredCount() >= 8 && dat.AreaProgress(12) == 0;
  } else if (text == u"ダークエルフ登場") {
    answer = dat.Garrison(9) == 0 && dat.AreaProgress(9) >= 6 && dat.AreaProgress(11) == 0;
  } else if (text == u"エルフW登場") {
    answer = dat.Garrison(10) == 0 && dat.AreaProgress(10) >= 6 && dat.AreaProgress(9) == 0;
  } else if (isKey(u'B')) {
    answer = dat.ConqueredCount() >= 2 && dat.AreaProgress(7) == 0;
  } else if (isKey(u'C')) {
    answer = dat.Turn() >= 10 && dat.AreaProgress(4) == 0;
  } else if (isKey(u'D')) {
    answer = (dat.Garrison(3) == 0 || dat.Garrison(7) == 0) && dat.AreaProgress(5) == 0;
  } else if (text.starts_with(u"ターン")) {
    CompareReplaced(text, u"ターン", dat.Turn(), answer);
  } else if (text.starts_with(u"エリア")) {
    answer = AreaRule(dat, Drop(text, 3));
  } else if (text.starts_with(u"ヒロイン")) {
    answer = HeroineRule(dat, Drop(text, 4));
  } else if (text.starts_with(u"既読")) {
    // The keyword and the one character after it (a separator such as ":" or a space).
    answer = HasReadMark(ReadMarks, Drop(text, 3));
  }
  // Any other text keeps the preset answer.
}

void TggTDMain::MarkScriptRead() {
  // A mark that was there already: the script is played again (skipping read text only).
  if (NovelGame) Player->SegmentEntered(!AddReadMark(ReadMarks, ScriptMark(NovelGame->ScriptName)));
}

void TggTDMain::MarkLabelRead() {
  if (NovelGame)
    Player->SegmentEntered(
        !AddReadMark(ReadMarks, LabelMark(NovelGame->ScriptName, NovelGame->LabelName)));
}
