#include "core/Text.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// "ルミナフォート" in code page 932.
const std::string kLuminafortCp932 = "\x83\x8B\x83\x7E\x83\x69\x83\x74\x83\x48\x81\x5B\x83\x67";

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(char(b));
  return s;
}

}  // namespace

TEST(Text, DecodeByByteOrderMark) {
  struct TCase {
    std::string Bytes;
    UString Want;
  };
  const TCase cases[] = {
      {"\xEF\xBB\xBF" "a\xC3\xA9\xE6\x97\xA5", u"a\u00E9\u65E5"},
      {"\xEF\xBB\xBF", u""},
      {"\xEF\xBB\xBF" "a\xFF" "b", u"a\uFFFDb"},  // invalid UTF-8 byte
      {Bytes({0xFF, 0xFE, 'a', 0, 0xE5, 0x65}), u"a\u65E5"},
      {Bytes({0xFE, 0xFF, 0, 'a', 0x65, 0xE5}), u"a\u65E5"},
      {Bytes({0xFF, 0xFE}), u""},
      {Bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), u"\U0001F600"},  // a surrogate pair stays
      {Bytes({0xFF, 0xFE, 'a', 0, 'b'}), u"a\uFFFD"},                  // odd last byte
      {Bytes({0xFE, 0xFF, 0xD8, 0x3D, 0, 'x'}), u"\uFFFDx"},          // lone high surrogate
      {Bytes({0xFF, 0xFE, 0x00, 0xDC, 'y', 0}), u"\uFFFDy"},           // lone low surrogate
      // No mark: code page 932, whose 5C and 7E are the ASCII characters.
      {kLuminafortCp932 + "\\~", u"ルミナフォート\\~"},
      {"", u""},
      // A UTF-8 mark cut short is no mark: its bytes are code page 932 (EF BB is a valid pair).
      {"\xEF", u"\uFFFD"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeText(c.Bytes), c.Want) << "case " << (&c - cases);
}

TEST(Text, Cp932RoundTrip) {
  // Full-width tilde, circled one and half-width katakana tell code page 932 from plain Shift-JIS.
  const UString text = u"ルミナフォート A1～①ｱ漢字\r\n";
  const std::string bytes = EncodeCp932(text);
  EXPECT_EQ(bytes, kLuminafortCp932 + " A1\x81\x60\x87\x40\xB1\x8A\xBF\x8E\x9A\r\n");
  EXPECT_EQ(DecodeCp932(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);

  // Longer than the converters' buffers.
  UString longText;
  for (int i = 0; i < 3000; ++i) longText += u"ルミナフォートabc";
  const std::string longBytes = EncodeCp932(longText);
  EXPECT_EQ(longBytes.size(), 3000u * 17);
  EXPECT_EQ(DecodeText(longBytes), longText);
}

TEST(Text, InvalidCp932BecomesReplacementAndTheRestDecodes) {
  struct TCase {
    std::string Bytes;
    UString Want;
  };
  const TCase cases[] = {
      {"A\x80" "B", u"A\uFFFDB"},
      {"A\xFF" "B\xA0", u"A\uFFFDB\uFFFD"},
      {"\x81 B", u"\uFFFD B"},                       // lead byte before an ASCII byte keeps it
      {"\x85\x40" "C", u"\uFFFD@C"},                 // unassigned pair with an ASCII trail
      {"\x85\x85" "C", u"\uFFFDC"},                  // unassigned pair with a non-ASCII trail
      {kLuminafortCp932 + "\x82", u"ルミナフォート\uFFFD"},  // truncated lead byte at the end
      {"\x82", u"\uFFFD"},
      {"\xFD\xFE" + kLuminafortCp932, u"\uFFFD\uFFFDルミナフォート"},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecodeText(c.Bytes), c.Want) << "case " << (&c - cases);
}

TEST(Text, EncodeReplacesWhatCp932CannotHold) {
  EXPECT_EQ(EncodeCp932(u"a\u00E9b"), "a?b");
  EXPECT_EQ(EncodeCp932(u"a\U0001F600b"), "a?b");  // one '?' for the surrogate pair
  EXPECT_EQ(EncodeCp932(u"\xD800x\xDC00"), "?x?");   // lone surrogates
  EXPECT_EQ(EncodeCp932(u"\xD800"), "?");
  EXPECT_EQ(EncodeCp932(u""), "");
  EXPECT_EQ(EncodeCp932(u"ト\u00E9ト"), "\x83\x67?\x83\x67");
}

TEST(Text, ConvertersWorkOnSeveralThreads) {
  auto work = [] {
    for (int i = 0; i < 200; ++i) {
      const std::string b = EncodeCp932(u"ルミナフォート\u00E9");
      if (DecodeText(b) != u"ルミナフォート?") return false;
    }
    return true;
  };
  bool ok1 = false, ok2 = false;
  std::thread t1([&] { ok1 = work(); });
  std::thread t2([&] { ok2 = work(); });
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

TEST(Text, SplitLines) {
  struct TCase {
    UString Text;
    std::vector<UString> Want;
  };
  const TCase cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\rb\nc", {u"a", u"b", u"c"}},
      {u"a\n", {u"a"}},            // a break at the very end adds no line
      {u"a\r\n", {u"a"}},
      {u"a\r", {u"a"}},
      {u"a\n\n", {u"a", u""}},     // only the last break is ignored
      {u"\n", {u""}},
      {u"\r\n\r\n", {u"", u""}},
      {u"a\n\rb", {u"a", u"", u"b"}},  // LF CR is two breaks
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"ルミ\r\nナ", {u"ルミ", u"ナ"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SplitLines(c.Text), c.Want) << "case " << (&c - cases);
}

TEST(Text, JoinLinesCrLf) {
  EXPECT_EQ(JoinLinesCrLf({}), u"");
  EXPECT_EQ(JoinLinesCrLf({u""}), u"\r\n");
  const std::vector<UString> lines{u"a", u"", u"ルミ"};
  EXPECT_EQ(JoinLinesCrLf(lines), u"a\r\n\r\nルミ\r\n");
  EXPECT_EQ(SplitLines(JoinLinesCrLf(lines)), lines);
}
