// Script preprocessing and the script cache.
#include <gtest/gtest.h>
#include "TestOutput.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/Text.h"
#include "novel/RCacheScr.h"
#include "resources/RCacheFile.h"

namespace {

using Lines = std::vector<UString>;

// Takes text that is already decoded, so the cases built on it test the line rules alone; bytes
// and their encoding are left to PreprocessScript below.
Lines Pre(const std::vector<std::string>& utf8Lines) {
  Lines in;
  for (const auto& l : utf8Lines) in.push_back(Utf8ToU(l));
  return PreprocessScriptLines(in);
}

Lines U(const std::vector<std::string>& utf8Lines) {
  Lines out;
  for (const auto& l : utf8Lines) out.push_back(Utf8ToU(l));
  return out;
}

struct TPreCase {
  // Becomes the last part of the test's name through the generator at the end of the table, so it
  // must be unique and hold only ASCII letters, digits and underscores.
  const char* Name;
  std::vector<std::string> Input;
  std::vector<std::string> Expected;
};

class PreprocessTable : public ::testing::TestWithParam<TPreCase> {};

TEST_P(PreprocessTable, GivesTheInterpreterLines) {
  const TPreCase& c = GetParam();
  EXPECT_EQ(Pre(c.Input), U(c.Expected));
}

// A line that begins with // vanishes together with its break, while an empty line stays. Further
// along a line, // is cut only if the line starts with a command: "[bg01] // change" loses the
// slashes and what follows but keeps the space before them, whereas "text // [a]" keeps its
// slashes and only has its brackets turned into marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessTable,
    ::testing::Values(
        TPreCase{"CommentLineFirst", {"//note", "text", ""}, {"text", ""}},
        TPreCase{"CommentLinesInARowLeaveNothing", {"a", "//1", "//2", "b"}, {"a", "b"}},
        TPreCase{"CommandCommentKeepsSpace", {"[bg01] // change"}, {"■bg01■ "}},
        TPreCase{"CommandMarkLineCommentCut", {"■待■//x"}, {"■待■"}},
        TPreCase{"TextKeepsSlashes", {"http://x"}, {"http://x"}},
        TPreCase{"LabelKeepsSlashes", {"*start//a"}, {"*start//a"}},
        TPreCase{"TabBecomesTwoFullWidthSpaces", {"a\tb"}, {"a\u3000\u3000b"}},
        TPreCase{"DoubledBracketsStayText", {"[[word]] here"}, {"[[word]] here"}},
        TPreCase{"BracketedCommand", {"[待/500]"}, {"■待/500■"}},
        TPreCase{"TwoCommandsSideBySide", {"[a][b]"}, {"■a■", "■b■"}},
        TPreCase{"ThreeCommandsSideBySide", {"[a][b][c]"}, {"■a■", "■b■", "■c■"}},
        TPreCase{"CommandInsideTextShowsMarks", {"say [a] now"}, {"say ■a■ now"}},
        TPreCase{"CommandWithTail", {"[選択/*x]Yes"}, {"■選択/*x■Yes"}},
        TPreCase{"EmptyLinesKept", {"a", "", "", "b"}, {"a", "", "", "b"}},
        TPreCase{"OnlyFirstSlashPairCounts", {"text // [a]"}, {"text // ■a■"}},
        TPreCase{"OnlyComments", {"//a", "//b"}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Preprocess, CommentCutRemovesAtMost1024Characters) {
  const std::string tail(1030, 'x');
  const Lines out = Pre({"[a]//" + tail});
  ASSERT_EQ(out.size(), 1u);
  // "//" and 1022 x go; 8 x remain after the command.
  EXPECT_EQ(out[0], Utf8ToU("■a■" + std::string(8, 'x')));
}

TEST(Preprocess, DecodesByMarkElseCodePage932) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Expected;  // lines joined by "|"
  };
  // The first and last cases carry no byte order mark and so go through code page 932. CR LF
  // counts as one break, and a break at the very end opens no further line: "a\rb\r" gives a|b,
  // not a|b|.
  const std::vector<TCase> cases = {
      {"Cp932", {0x83, 0x65, 0x83, 0x58, 0x83, 0x67, '\r', '\n', '[', 'a', ']', '\r', '\n'}, "テスト|■a■"},
      {"Utf8Bom", {0xEF, 0xBB, 0xBF, 0xE3, 0x81, 0x82, '\n', 'b'}, "あ|b"},
      {"Utf16Le", {0xFF, 0xFE, 'x', 0, '\r', 0, 'y', 0}, "x|y"},
      {"Utf16Be", {0xFE, 0xFF, 0, 'x', 0, '\n', 0, '[', 0, 'c', 0, ']'}, "x|■c■"},
      {"CrOnlyBreaks", {'a', '\r', 'b', '\r'}, "a|b"},
  };
  for (const auto& c : cases) {
    const Lines out = PreprocessScript(c.Bytes.data(), c.Bytes.size());
    UString joined;
    // The bar goes before every line but the first, so an unwanted empty line would show up as two
    // bars together or one at the end.
    for (size_t i = 0; i < out.size(); ++i) joined += (i ? u"|" : u"") + out[i];
    EXPECT_EQ(UToUtf8(joined), c.Expected) << c.Name;
  }
}

class ScriptCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = FreshTestOutputDir("novel", "scriptcache");
    Files = std::make_unique<TFileCache>(Dir, 1 << 20, &Log);
  }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and "\n" exactly as given. The temporary stream closes at the end
    // of the statement, so the file is complete before a test reads it.
    std::ofstream(Dir / name, std::ios::binary) << bytes;
  }
  std::filesystem::path Dir;
  TStringList Log;
  // Declared after Log, whose address it is given, so that it is destroyed first.
  std::unique_ptr<TFileCache> Files;
};

TEST_F(ScriptCacheTest, LoadsOnceAndHitsWhateverTheAsciiCase) {
  Write("first.txt", "//c\ntext\n\n[bg]\n");
  TScriptCache cache(Files.get(), 0x300000);
  TScriptLines* a = cache.Get(u"first.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a, U({"text", "", "■bg■"}));
  std::filesystem::remove(Dir / "first.txt");  // a hit must not read the file again
  TScriptLines* b = cache.Get(u"FIRST.TXT");
  EXPECT_EQ(a, b);
  EXPECT_EQ(cache.Count(), 1u);
  // Three lines are left of the four written, since "//c" is dropped before the cost is taken: 3 *
  // 256 + 512 = 1280.
  EXPECT_EQ(cache.Item(0).Cost, 3 * 256 + 512);
  EXPECT_EQ(cache.Item(0).RefCount, 2);
  // Both Gets returned the same pointer and each added a reference, so it has to be released twice
  // to reach 0.
  cache.Release(a);
  cache.Release(b);
  EXPECT_EQ(cache.Item(0).RefCount, 0);
}

TEST_F(ScriptCacheTest, MissingOrLinelessFilesGiveNothingAndCacheNothing) {
  Write("empty.txt", "");
  // This file does have lines, but preprocessing removes them all, which must end the same way as
  // the file of no bytes above.
  Write("comments.txt", "//only\r\n//comments\r\n");
  TScriptCache cache(Files.get(), 0x300000);
  EXPECT_EQ(cache.Get(u"none.txt"), nullptr);
  EXPECT_EQ(cache.Get(u"empty.txt"), nullptr);
  EXPECT_EQ(cache.Get(u"comments.txt"), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  bool logged = false;
  for (const auto& l : Log.Lines) logged = logged || l.find(u"none.txt") != UString::npos;
  EXPECT_TRUE(logged);
}

TEST_F(ScriptCacheTest, UnsafeNamesAreMissing) {
  Write("s.txt", "x");
  TScriptCache cache(Files.get(), 0x300000);
  EXPECT_EQ(cache.Get(u"../novel_scriptcache/s.txt"), nullptr);
  // The plain name loads, which shows that s.txt is present and readable and that the null above
  // is not due to a failed write.
  EXPECT_NE(cache.Get(u"s.txt"), nullptr);
}

}  // namespace
