// The save-slot and read-marks file formats, the slot captions and the read-mark list.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>

#include "ShellFixture.h"
#include "app/ReadMarks.h"
#include "app/SaveFile.h"
#include "app/TDMain.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "resources/Zlib.h"

namespace {

// The byte count is passed along with the pointer, so zero bytes inside the packed data do not cut
// it short.
std::string Inflate(const std::string& bytes) {
  const auto plain = InflateZlib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return std::string(plain.begin(), plain.end());
}

std::string Deflate(const std::string& bytes) {
  const auto packed = DeflateZlib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return std::string(packed.begin(), packed.end());
}

TSaveValues Decode(const std::string& bytes) {
  return DecodeSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Gives nearly every cell a value that depends on its row and index, so swapped rows or indexes
// show up: At(1, 0) is 2000, while At(0, 1) is 1000 because its factor (1 % 3) - 1 is 0. The three
// cells set afterwards add both int32 extremes, in the first and last cell, and a small negative
// number.
TSaveValues Sample() {
  TSaveValues v;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) v.At(r, k) = (r + 1) * 1000 + k * ((k % 3) - 1);
  v.At(0, 0) = INT_MIN;
  v.At(7, 37) = INT_MAX;
  v.At(3, 2) = -42;
  return v;
}

}  // namespace

TEST(SaveFileTest, TextHasVersionThen304ValueLinesIndexMajorInCp932CrLf) {
  const std::string text = Inflate(EncodeSaveFile(u"1.2.3", Sample()));
  ASSERT_GE(text.size(), 3u);
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  const std::vector<UString> lines = SplitLines(DecodeCp932(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  ASSERT_EQ(lines.size(), 305u);
  EXPECT_EQ(lines[0], u"ver=1.2.3");
  EXPECT_EQ(lines[1], u"d0-0=-2147483648");
  EXPECT_EQ(lines[2], u"d1-0=2000");
  EXPECT_EQ(lines[8], u"d7-0=8000");
  EXPECT_EQ(lines[9], u"d0-1=1000");
  EXPECT_EQ(lines[304], u"d7-37=2147483647");
  // Every line ends with CR LF, the last one too.
  size_t crlf = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
  EXPECT_EQ(crlf, 305u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // As many LF as CR LF pairs means that no line ends with a bare LF.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 305);
}

// The version text does not affect the values, even when it is empty, and an all-zero table
// survives the round trip too.
TEST(SaveFileTest, EncodedValuesDecodeBackTheSame) {
  EXPECT_EQ(Decode(EncodeSaveFile(u"0.1.0", Sample())), Sample());
  EXPECT_EQ(Decode(EncodeSaveFile(u"", TSaveValues{})), TSaveValues{});
}

TEST(SaveFileTest, Utf8WithBomAndShuffledLinesLoadsTheSame) {
  std::vector<UString> lines = SaveFileLines(u"0.1.0", Sample());
  // A fixed seed repeats the same order on each run, so a failure can be reproduced. The version
  // line is shuffled with the rest and may land anywhere.
  std::mt19937 shuffle(5);
  std::shuffle(lines.begin(), lines.end(), shuffle);
  const std::string utf8 = "\xEF\xBB\xBF" + UToUtf8(JoinLinesCrLf(lines));
  EXPECT_EQ(Decode(Deflate(utf8)), Sample());
  // UTF-16 with its mark, LF ends only.
  UString joined;
  for (const UString& line : lines) joined += line + u"\n";
  std::string utf16 = "\xFF\xFE";
  // The mark FF FE announces little-endian units, so the low byte goes first: 'd' becomes 64 00.
  for (char16_t c : joined) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  EXPECT_EQ(Decode(Deflate(utf16)), Sample());
}

TEST(SaveFileTest, NamesWithoutCaseFirstLineWinsMissingOrBadValuesAreZero) {
  struct TCase {
    const char16_t* Text;
    int Row, Index;
    int32_t Expected;
  };
  // Names must match exactly apart from case, so index "05" is not 5. A number must fill the whole
  // value and fit in int32, though a leading plus is accepted. Row 8 and index 38 are each one
  // past the end and are ignored without spoiling the valid line after them.
  const TCase cases[] = {
      {u"D3-5=17", 3, 5, 17},
      {u"d3-5=17\r\nd3-5=99", 3, 5, 17},
      {u"d3-5=", 3, 5, 0},
      {u"d3-5=12x", 3, 5, 0},
      {u"d3-5= 12", 3, 5, 0},
      {u"d3-5=99999999999", 3, 5, 0},
      {u"d3-05=12", 3, 5, 0},
      {u"d3-5", 3, 5, 0},
      {u"=5\r\nd3-5==5", 3, 5, 0},
      {u"d8-0=5\r\nd0-38=5\r\nd0-0=-7", 0, 0, -7},
      {u"ver=1\r\nd7-37=+3", 7, 37, 3},
  };
  for (const TCase& c : cases) {
    const TSaveValues v = ParseSaveText(c.Text);
    EXPECT_EQ(v.At(c.Row, c.Index), c.Expected) << UToUtf8(c.Text);
    // Clearing the expected cell in a copy leaves a table that must be all zero, which proves that
    // no line wrote to another cell.
    TSaveValues others = v;
    others.At(c.Row, c.Index) = 0;
    EXPECT_EQ(others, TSaveValues{}) << UToUtf8(c.Text);
  }
}

TEST(SaveFileTest, DamagedOrOversizedFilesAreRefused) {
  const std::string good = EncodeSaveFile(u"0.1.0", Sample());
  std::string flipped = good;
  // XOR with a nonzero value is certain to change the byte, whatever the compressor produced
  // there.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x55);
  std::string badChecksum = good;
  // A zlib stream ends with the Adler-32 checksum of the plain data. Changing its last byte leaves
  // the compressed data intact, so only the checksum comparison can refuse this case.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  // The run of 'a' packs into a small file, so its refusal depends on the limit for the inflated
  // size, not on the one for the input.
  const std::string cases[] = {
      "",
      "plain text, not compressed",
      good.substr(0, good.size() / 2),
      flipped,
      badChecksum,
      // Inflates past the limit.
      Deflate(std::string(kMaxSaveFileSize + 1, 'a')),
      // The compressed file itself is over the limit.
      std::string(kMaxSaveFileSize + 1, '\0'),
  };
  for (const std::string& bytes : cases) EXPECT_THROW(Decode(bytes), EError) << bytes.size();
  // The limit is inclusive: exactly kMaxSaveFileSize plain bytes still load, and blank lines are
  // no error.
  EXPECT_NO_THROW(Decode(Deflate(std::string(kMaxSaveFileSize, '\n'))));
}

TEST(SaveFileTest, ReadMarksFilesHoldTheLinesPlainAndCompressed) {
  TStringList marks;
  marks.Add(u"first");
  marks.Add(u"title_スタート");
  marks.Add(u"行動_行動フェイズ");
  const std::string text = ReadMarksText(marks);
  EXPECT_EQ(text, EncodeCp932(u"first\r\ntitle_スタート\r\n行動_行動フェイズ\r\n"));
  const std::string packed = EncodeReadMarksFile(marks);
  EXPECT_EQ(Inflate(packed), text);
  EXPECT_EQ(DecodeReadMarksFile(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()), marks.Lines);
  // The literal is split because a hex escape takes as many hex digits as follow, and 'a' would
  // become part of \xBF. Blank lines are dropped, and CR LF and LF may be mixed.
  const std::string withBlanks = Deflate("\xEF\xBB\xBF" "a\r\n\r\nb\n");
  EXPECT_EQ(DecodeReadMarksFile(reinterpret_cast<const uint8_t*>(withBlanks.data()), withBlanks.size()),
            (std::vector<UString>{u"a", u"b"}));
  EXPECT_THROW(DecodeReadMarksFile(reinterpret_cast<const uint8_t*>("xyz"), 3), EError);
}

TEST(SaveFileTest, NamesKeysAndCaptions) {
  EXPECT_EQ(SaveFileName(0), u"save00.dat");
  EXPECT_EQ(SaveFileName(3), u"save03.dat");
  EXPECT_EQ(SaveFileName(15), u"save15.dat");
  EXPECT_EQ(SaveCaptionKey(3), u"Item03");
  // Date and time fields are padded with zeros, the year to four digits, but the three counts are
  // not. The last argument becomes the menu's access key after '&'.
  EXPECT_EQ(SlotCaption(TDateTime{2026, 12, 21, 9, 5, 7}, 12, 3, 2, u'Q'),
            u"2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&Q)");
  EXPECT_EQ(SlotCaption(TDateTime{999, 1, 2, 23, 59, 0}, 0, 14, 10, u'1'),
            u"0999/01/02 23:59:00 0ターン 制圧14箇所 将軍10名(&1)");
}

TEST(SaveFileTest, ReadFileBoundedRefusesMissingAndOversizedFiles) {
  const std::filesystem::path dir = FreshTestDir("savefile_bounded");
  WriteFile(dir / "small", "12345");
  // A file of exactly the limit is accepted; one byte less of allowance refuses it.
  EXPECT_EQ(ReadFileBounded(dir / "small", 5), "12345");
  EXPECT_THROW(ReadFileBounded(dir / "small", 4), EFileError);
  EXPECT_THROW(ReadFileBounded(dir / "missing", 100), EFileError);
  // A folder exists but is no readable file, so it gives the same error as a missing one.
  EXPECT_THROW(ReadFileBounded(dir, 100), EFileError);
}

TEST(ReadMarksTest, MarksCompareWithoutCaseAndStaySortedWithoutDuplicates) {
  EXPECT_EQ(CompareMarks(u"Prologue_Intro", u"PROLOGUE_intro"), 0);
  EXPECT_EQ(CompareMarks(u"ＡＢＣ", u"ａｂｃ"), 0);
  EXPECT_EQ(CompareMarks(u"ÉTÉ", u"été"), 0);
  EXPECT_EQ(CompareMarks(u"ΑΒΓ", u"αβγ"), 0);
  EXPECT_EQ(CompareMarks(u"ДОМ", u"дом"), 0);
  // Comparing raw code units would put 'a' (0x61) after 'A' (0x41) and reverse this result; here
  // the case is folded first and c < d decides.
  EXPECT_LT(CompareMarks(u"abc", u"ABD"), 0);
  EXPECT_LT(CompareMarks(u"ab", u"ABC"), 0);
  EXPECT_NE(CompareMarks(u"あ", u"ア"), 0);

  TStringList marks;
  EXPECT_TRUE(AddReadMark(marks, u"title_スタート"));
  EXPECT_TRUE(AddReadMark(marks, u"Prologue_Intro"));
  EXPECT_TRUE(AddReadMark(marks, u"first"));
  // False means that an equal mark was already there; the list keeps the spelling added first.
  EXPECT_FALSE(AddReadMark(marks, u"FIRST"));
  EXPECT_FALSE(AddReadMark(marks, u"prologue_intro"));
  EXPECT_EQ(marks.Lines, (std::vector<UString>{u"first", u"Prologue_Intro", u"title_スタート"}));
  EXPECT_TRUE(HasReadMark(marks, u"PROLOGUE_intro"));
  // The whole mark must match; a prefix is not enough.
  EXPECT_FALSE(HasReadMark(marks, u"prologue"));

  TStringList loaded;
  for (const char16_t* m : {u"b", u"A", u"a", u"c", u"B"}) loaded.Add(m);
  // Of marks that differ only in case, the earliest in the list stays: A before a, b before B.
  SortReadMarks(loaded);
  EXPECT_EQ(loaded.Lines, (std::vector<UString>{u"A", u"b", u"c"}));
}

TEST(ReadMarksTest, ScriptAndLabelMarks) {
  EXPECT_EQ(ScriptMark(u"first.txt"), u"first");
  // Only the last extension is removed, so earlier dots stay in the mark.
  EXPECT_EQ(ScriptMark(u"a.b.txt"), u"a.b");
  EXPECT_EQ(ScriptMark(u"noext"), u"noext");
  EXPECT_EQ(LabelMark(u"title.txt", u"*スタート"), u"title_スタート");
  EXPECT_EQ(LabelMark(u"prologue.txt", u"*Intro"), u"prologue_Intro");
  // An empty label still leaves the underscore, which keeps this mark different from the script's
  // own mark "x".
  EXPECT_EQ(LabelMark(u"x.txt", u""), u"x_");
}
