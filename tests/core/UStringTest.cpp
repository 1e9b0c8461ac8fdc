/*
 * Checks the text helpers: the name hash, strict integer parsing, conversion between UTF-8 and
 * UTF-16, and file extensions. The tests are independent of each other and keep no state. Tables
 * of cases report a failure by its index, taken from the entry's address within the array.
 */
#include "core/NameHash.h"
#include "core/UString.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NameHash, SumsUnitsTimesTheirPosition) {
  EXPECT_EQ(NameHash(u""), 0u);
  // Positions count from 1: 97 * 1 + 98 * 2 = 293.
  EXPECT_EQ(NameHash(u"ab"), 293u);
  EXPECT_EQ(NameHash(u"ル"), 0x30EBu);
  // Position 256 counts 0 (i mod 256), position 257 counts 1.
  UString name(257, u'\0');
  name[255] = u'x';
  name[256] = u'y';
  // The other units are zero and add nothing. The "x" at position 256 has weight 0, so only "y"
  // with weight 1 is left.
  EXPECT_EQ(NameHash(name), uint32_t(u'y'));
  // Wraps around on overflow: 600 units of FFFF weigh 2 * (1 + ... + 255) + (1 + ... + 88) = 69196.
  EXPECT_EQ(NameHash(UString(600, char16_t(0xFFFF))), uint32_t(0xFFFFull * 69196));
}

TEST(UString, StrToIntDef) {
  struct TCase {
    UString Text;
    int Want;
  };
  // The whole text must be a number in ASCII digits with at most one sign, so even a space at
  // either end gives the default. The limits of int are accepted, and one step beyond them is
  // refused instead of wrapping.
  const TCase cases[] = {
      {u"0", 0},           {u"42", 42},         {u"-17", -17},      {u"+5", 5},
      {u"007", 7},         {u"2147483647", INT_MAX},                {u"-2147483648", INT_MIN},
      {u"2147483648", -1}, {u"-2147483649", -1}, {u"99999999999999999999", -1},
      {u"", -1},           {u"-", -1},          {u"+", -1},         {u" 1", -1},
      {u"1 ", -1},         {u"1a", -1},         {u"１", -1},        {u"--1", -1},
      {u"0x10", -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(StrToIntDef(c.Text, -1), c.Want) << "case " << (&c - cases);
}

TEST(UString, Utf8Conversions) {
  struct TCase {
    std::string Utf8;
    UString Text;
  };
  // Valid text round-trips both ways.
  const TCase valid[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE3\x83\xAB\xE3\x83\x9F", u"ルミ"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
  };
  for (const TCase& c : valid) {
    EXPECT_EQ(Utf8ToU(c.Utf8), c.Text) << "case " << (&c - valid);
    EXPECT_EQ(UToUtf8(c.Text), c.Utf8) << "case " << (&c - valid);
  }
  // Invalid UTF-8: each bad byte becomes U+FFFD and the rest still decodes.
  const TCase invalid[] = {
      {"a\xFF" "b", u"a\uFFFDb"},
      {"\x80", u"\uFFFD"},
      {"\xC3", u"\uFFFD"},                          // truncated at the end
      {"\xC3(", u"\uFFFD("},                         // bad continuation
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                 // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE3\x83" "x", u"\uFFFD\uFFFDx"},
  };
  // Checked in one direction only, because the replaced bytes cannot be recovered. The count is
  // per byte and not per sequence: the cut-off E3 83 before "x" gives two U+FFFD.
  for (const TCase& c : invalid) EXPECT_EQ(Utf8ToU(c.Utf8), c.Text) << "case " << (&c - invalid);
  // Lone surrogates become U+FFFD in UTF-8.
  EXPECT_EQ(UToUtf8(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(UToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(UToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
}

// The dot is part of the result and the case is kept. A name ending in a dot gives ".", which
// differs from the empty result for a name without one.
TEST(FileExtension, FromTheLastDot) {
  EXPECT_EQ(FileExtension(u"a.png"), u".png");
  EXPECT_EQ(FileExtension(u"a.b.OGG"), u".OGG");
  EXPECT_EQ(FileExtension(u"a."), u".");
  EXPECT_EQ(FileExtension(u"noext"), u"");
}
