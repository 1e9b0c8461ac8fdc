// Command words, condition items and comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "novel/RNovelTokens.h"

namespace {

// Were the stale entry kept, it would come first in every result, so each table row checks the
// clearing too, even the empty texts that expect no words.
std::vector<std::string> Words(const std::string& text, bool condition) {
  TStringList list;
  list.Add(u"stale");  // the list is emptied first
  if (condition)
    SplitCondition(Utf8ToU(text), list);
  else
    SplitCommand(Utf8ToU(text), list);
  std::vector<std::string> out;
  for (const auto& w : list.Lines) out.push_back(UToUtf8(w));
  return out;
}

struct TSplitCase {
  const char* Text;
  std::vector<std::string> Expected;
};

TEST(SplitCommand, Table) {
  // Plain spaces are trimmed at both ends of a word but kept inside it. An empty word counts when
  // a slash closes it, and is dropped when it is merely what remains after the last slash: "/"
  // gives one empty word, "a/" gives only "a".
  const std::vector<TSplitCase> cases = {
      {"bg01", {"bg01"}},
      {"待 / 500 / 禁スキップ", {"待", "500", "禁スキップ"}},
      {"  a b  /c", {"a b", "c"}},
      {"a//b", {"a", "", "b"}},
      {"a/ /b", {"a", "", "b"}},
      {"/a", {"", "a"}},
      {"/", {""}},
      {"a/", {"a"}},
      {"a/  ", {"a"}},
      {"", {}},
      {"   ", {}},
      {"\u3000a\u3000/b", {"\u3000a\u3000", "b"}},  // full-width spaces are ordinary characters
      {"a\t/b", {"a\t", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.Text, false), c.Expected) << c.Text;
}

TEST(SplitCondition, Table) {
  // Operator characters in a row form one item even across spaces, so "5 > = 3" gives ">=". The
  // split does not judge them: "≠＝" passes as an item, and the minus of "-12" is cut from its
  // number.
  const std::vector<TSplitCase> cases = {
      {"5>=3", {"5", ">=", "3"}},
      {"5 > = 3", {"5", ">=", "3"}},
      {" 5 >= 3 ", {"5", ">=", "3"}},
      {"-12", {"-", "12"}},
      {"a b == c", {"a b", "==", "c"}},
      {"x=!1", {"x", "=!", "1"}},
      {"x<>1", {"x", "<>", "1"}},
      {"1+2", {"1", "+", "2"}},
      {"x≧3", {"x", "≧", "3"}},
      {"x ＞ 3", {"x", "＞", "3"}},
      {"x≠＝3", {"x", "≠＝", "3"}},
      {">=", {">="}},
      {"5", {"5"}},
      {"5>", {"5", ">"}},
      {"1<2<3", {"1", "<", "2", "<", "3"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Words(c.Text, true), c.Expected) << c.Text;
}

TEST(SplitCondition, RecognisesExactlyTheTwelveOperatorCharacters) {
  const UString ops = u"+-><=\uFF1D\u2267\u2266\uFF1E\uFF1C!\u2260";
  for (char16_t c : ops) EXPECT_TRUE(IsConditionOperator(c)) << int(c);
  // The last two are ≤ and ≥ with a single bar, which are not the accepted ≦ and ≧.
  for (char16_t c : UString(u"*/%&|^~ 0a\u3000\u2264\u2265")) EXPECT_FALSE(IsConditionOperator(c)) << int(c);
}

TEST(CompareValues, Table) {
  struct TCase {
    const char* Op;
    bool Less, Equal, Greater;  // results for (1, 2), (2, 2), (3, 2)
  };
  // "=!" works like "!=", but "=>" does not stand for ">="; an operator that is not recognised is
  // false for all three pairs.
  const std::vector<TCase> cases = {
      {"=", false, true, false},   {"==", false, true, false}, {"＝", false, true, false},
      {"!=", true, false, true},   {"=!", true, false, true},  {"<>", true, false, true},
      {"≠", true, false, true},    {">", false, false, true},  {"＞", false, false, true},
      {"<", true, false, false},   {"＜", true, false, false}, {">=", false, true, true},
      {"≧", false, true, true},    {"<=", true, true, false},  {"≦", true, true, false},
      {"=>", false, false, false}, {"", false, false, false},  {"===", false, false, false},
      {"≤", false, false, false},
  };
  for (const auto& c : cases) {
    const UString op = Utf8ToU(c.Op);
    EXPECT_EQ(CompareValues(op, 1, 2), c.Less) << c.Op;
    EXPECT_EQ(CompareValues(op, 2, 2), c.Equal) << c.Op;
    EXPECT_EQ(CompareValues(op, 3, 2), c.Greater) << c.Op;
  }
  // Comparing by the sign of a 32-bit difference would fail here, as INT32_MIN - INT32_MAX does
  // not fit.
  EXPECT_TRUE(CompareValues(u"<", INT32_MIN, INT32_MAX));
}

}  // namespace
