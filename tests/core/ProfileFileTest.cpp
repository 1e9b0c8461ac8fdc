/*
 * Exercises reading, editing and saving of an INI-style profile, both in memory and through real
 * files. Most tests feed literal bytes through LoadFromBytes and compare what the Read calls or
 * SaveToBytes give back; those that need a path work in a folder made for the test. Writes change
 * only the object in memory until Save puts them on disk. The expected bytes pin down code page
 * 932 and CR LF as the output form whatever was read, so the literals here are the file format and
 * not mere samples.
 */
#include "core/ProfileFile.h"
#include "TestOutput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/Errors.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshFolder(const char* name) {
  return FreshTestOutputDir("profile", name);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are in the file before the caller goes on to open it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A profile made this way has no path. Its results are checked through the Read calls and
// SaveToBytes, since Save without a path throws EFileError.
TProfileFile FromText(const std::string& bytes) {
  TProfileFile profile;
  profile.LoadFromBytes(bytes);
  return profile;
}

// "データなし" in code page 932.
const std::string kNoDataCp932 = "\x83\x66\x81\x5B\x83\x5E\x82\xC8\x82\xB5";

// The writes deliberately visit Window twice with other sections in between. Y must still land
// under the first [Window], directly after X, while the sections keep the order in which they were
// first written.
TEST(ProfileFile, MissingFileIsEmptyAndSaveCreatesItInCp932WithCrLf) {
  const fs::path folder = FreshFolder("missing");
  const fs::path path = folder / "Config.ini";
  TProfileFile profile(path);
  EXPECT_TRUE(profile.Lines().empty());
  EXPECT_EQ(profile.ReadInteger(u"Sound", u"Volume", 60), 60);
  EXPECT_EQ(profile.ReadString(u"Save", u"Item00", u""), u"");
  EXPECT_TRUE(profile.ReadBool(u"Text", u"AA", true));
  EXPECT_FALSE(fs::exists(path));  // reading never creates the file

  profile.WriteInteger(u"Window", u"X", -700);
  profile.WriteString(u"Save", u"Item00", u"データなし");
  profile.WriteBool(u"Text", u"AA", false);
  profile.WriteInteger(u"Window", u"Y", 32);
  profile.Save();
  EXPECT_EQ(ReadBytes(path), "[Window]\r\nX=-700\r\nY=32\r\n[Save]\r\nItem00=" + kNoDataCp932 +
                                 "\r\n[Text]\r\nAA=0\r\n");
  // Only the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  TProfileFile again(path);
  // Section and key are asked for in another case than they were written in, so this also checks
  // that lookup ignores case after a trip through the disk.
  EXPECT_EQ(again.ReadString(u"save", u"ITEM00", u"x"), u"データなし");
  EXPECT_EQ(again.ReadInteger(u"Window", u"X", 0), -700);
  EXPECT_FALSE(again.ReadBool(u"Text", u"AA", true));
}

TEST(ProfileFile, ReadsNamesWithoutCaseAndValuesTrimmed) {
  // The leading byte order mark makes the loader take the literals as UTF-8. Without it the
  // Japanese section at the end would be decoded as code page 932 and not be found.
  const TProfileFile profile = FromText(
      "\xEF\xBB\xBF"
      "Orphan=before any section\r\n"
      "; Window=comment, not a key\r\n"
      "[Window]\r\n"
      "  x =  120  \r\n"
      "X=999\r\n"            // a second line of the key: not seen
      "\tY\t=\t-5\r\n"
      "NoEquals\r\n"
      "Empty=\r\n"
      " [ Sound ] trailing text\r\n"
      "Volume=\"  45 \"\r\n"
      "Single='a'\r\n"
      "Mixed=\"a'\r\n"
      "Path=C:\\Games\\=odd=\r\n"
      "[Broken\r\n"
      "Broken=still in Sound\r\n"
      "[WINDOW]\r\n"
      "Z=in a second Window section\r\n"
      "[セーブ]\r\n"
      "項目=値\r\n");
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  // "(default)" tells an absent key from one that is present but empty: Empty gives "", while
  // NoEquals, having no "=", gives the default. "[Broken" has no closing bracket and so opens no
  // section, which leaves the line after it in Sound. Only a matching pair of quotes is removed,
  // so Mixed keeps both of its marks.
  const Case cases[] = {
      {u"window", u"X", u"120"},
      {u"WINDOW", u"y", u"-5"},
      {u"Window", u"NoEquals", u"(default)"},
      {u"Window", u"Empty", u""},
      {u"Window", u"Z", u"(default)"},          // only the first section of a name counts
      {u"Window", u"Orphan", u"(default)"},
      {u"Window", u"; Window", u"(default)"},
      {u"Sound", u"Volume", u"  45 "},          // quotes removed, what they enclose kept
      {u"Sound", u"Single", u"a"},
      {u"Sound", u"Mixed", u"\"a'"},
      {u"Sound", u"PATH", u"C:\\Games\\=odd="},  // split at the first "="
      {u"Sound", u"Broken", u"still in Sound"},
      {u"Broken", u"Broken", u"(default)"},
      {u"Text", u"AA", u"(default)"},
      {u"セーブ", u"項目", u"値"},
      {u"", u"Orphan", u"(default)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(profile.ReadString(c.section, c.key, u"(default)"), c.expected)
        << UToUtf8(c.section) << "/" << UToUtf8(c.key);
}

TEST(ProfileFile, IntegersAreDecimalAndAnythingElseGivesTheDefault) {
  const TProfileFile profile = FromText(
      "\xEF\xBB\xBF[N]\r\na=60\r\nb= -700 \r\nc=+5\r\nd=65abc\r\ne=\r\nf=abc\r\ng=99999999999\r\nh=0x10\r\n"
      "i=2147483647\r\nj=-2147483648\r\nk=\xEF\xBC\x91\r\nl=\"25\"\r\nm=1 2\r\n");
  struct Case {
    const char16_t* key;
    int expected;
  };
  // No valid entry holds -1, so that result shows the default was used. Trailing letters (d),
  // overflow (g), hex (h), a full-width digit (k) and an inner space (m) all fail as a whole
  // instead of giving a partial number. Surrounding quotes and spaces are gone before parsing, so
  // l gives 25.
  const Case cases[] = {{u"a", 60},         {u"b", -700},         {u"c", 5},     {u"d", -1},
                        {u"e", -1},         {u"f", -1},           {u"g", -1},    {u"h", -1},
                        {u"i", 2147483647}, {u"j", INT32_MIN},    {u"k", -1},    {u"l", 25},
                        {u"m", -1},         {u"missing", -1}};
  for (const auto& c : cases) EXPECT_EQ(profile.ReadInteger(u"N", c.key, -1), c.expected) << UToUtf8(c.key);
  EXPECT_FALSE(profile.ReadBool(u"N", u"missing", false));
  EXPECT_TRUE(profile.ReadBool(u"N", u"b", false));   // any integer other than 0
  EXPECT_TRUE(profile.ReadBool(u"N", u"f", true));    // not an integer: the default
  EXPECT_FALSE(profile.ReadBool(u"N", u"f", false));
  // The stored 0 must win over a default of true, which shows that the value was read and not
  // replaced by the default.
  EXPECT_FALSE(FromText("[T]\r\nAA=0\r\n").ReadBool(u"t", u"aa", true));
}

TEST(ProfileFile, WritingKeepsEveryOtherLine) {
  TProfileFile profile = FromText(
      "; settings\n"
      "[window]\n"
      "x = 1\n"
      "unknown line\n"
      "\n"
      "[Sound]\n"
      "Volume=60\n"
      "\n"
      "; end\n");
  // Only the name keeps its spelling: the line is rebuilt without the spaces around "=", so "x =
  // 1" becomes "x=300".
  profile.WriteInteger(u"Window", u"X", 300);       // in place, the file's spelling kept
  profile.WriteInteger(u"WINDOW", u"Y", 40);        // new key after the section's last line
  // A comment counts as a non-blank line of the section it follows. "; end" therefore belongs to
  // Sound, and Volume3 goes below it and not directly after Volume.
  profile.WriteInteger(u"Sound", u"Volume3", 45);   // after the section's last non-blank line
  // A section that is not there yet is appended at the end of the file. The spaces around the
  // value are written as given and trimmed only on reading, as the last check shows.
  profile.WriteString(u"Save", u"Item03", u"  caption  ");
  EXPECT_EQ(profile.SaveToBytes(),
            "; settings\r\n"
            "[window]\r\n"
            "x=300\r\n"
            "unknown line\r\n"
            "Y=40\r\n"
            "\r\n"
            "[Sound]\r\n"
            "Volume=60\r\n"
            "\r\n"
            "; end\r\n"
            "Volume3=45\r\n"
            "[Save]\r\n"
            "Item03=  caption  \r\n");
  EXPECT_EQ(profile.ReadString(u"save", u"item03", u""), u"caption");
}

TEST(ProfileFile, WrittenLineBreaksAndEmptyNamesCannotBreakTheFile) {
  TProfileFile profile;
  // Each CR or LF turns into one space, so the CR LF pair gives two: "a  b c". Kept as they are,
  // they would split the value into lines that no longer belong to the key.
  profile.WriteString(u"Save", u"Item00", u"a\r\nb\nc");
  profile.WriteString(u"Sa\nve", u"K", u"v");
  // An empty section name, or a key of nothing but spaces, makes the write do nothing. The four
  // lines counted below are two headers with one key each.
  profile.WriteString(u"", u"K", u"v");
  profile.WriteString(u"Save", u"  ", u"v");
  EXPECT_EQ(profile.SaveToBytes(), "[Save]\r\nItem00=a  b c\r\n[Sa ve]\r\nK=v\r\n");
  const TProfileFile reread = FromText(profile.SaveToBytes());
  EXPECT_EQ(reread.ReadString(u"Save", u"Item00", u""), u"a  b c");
  EXPECT_EQ(reread.Lines().size(), 4u);
}

TEST(ProfileFile, ReadsByByteOrderMarkAndAlwaysWritesCp932) {
  const std::string utf8 = "\xEF\xBB\xBF[Save]\nItem01=\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF\xE3\x81\xAA\xE3\x81\x97\n";
  std::string utf16le = "\xFF\xFE";
  // Builds UTF-16 by hand, low byte first to match the FF FE mark. Appending byte by byte keeps
  // the zero high bytes of the ASCII characters, at which a string literal would end.
  for (char16_t c : UString(u"[Save]\r\nItem01=データなし\r\n")) {
    utf16le.push_back(static_cast<char>(c & 0xFF));
    utf16le.push_back(static_cast<char>(c >> 8));
  }
  const std::string cp932 = "[Save]\r\nItem01=" + kNoDataCp932 + "\r\n";
  for (const std::string& bytes : {utf8, utf16le, cp932}) {
    const TProfileFile profile = FromText(bytes);
    EXPECT_EQ(profile.ReadString(u"Save", u"Item01", u""), u"データなし");
    EXPECT_EQ(profile.SaveToBytes(), cp932);
  }
}

TEST(ProfileFile, NamesCompareWithoutCaseBeyondAscii) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  };
  // The unequal pairs guard against shortcuts. "[" and "{", "@" and "`", and "×" and "÷" each lie
  // 0x20 apart like a letter's two cases, yet are no letters. "ÿ" and "Ÿ" are a pair although they
  // are not 0x20 apart. Width, small kana and "ß" against "ss" are not folded.
  const Case cases[] = {
      {u"Volume3", u"VOLUME3", true},  {u"ＡＢＣ", u"ａｂｃ", true},  {u"Ärger", u"äRGER", true},
      {u"ИМЯ", u"имя", true},         {u"ΣΟΦΙΑ", u"σοφια", true},  {u"ŁÓDŹ", u"łódź", true},
      {u"ÿ", u"Ÿ", true},              {u"Item1", u"Item01", false}, {u"ss", u"ß", false},
      {u"カ", u"ヵ", false},           {u"A", u"Ａ", false},          {u"[", u"{", false},
      {u"@", u"`", false},             {u"×", u"÷", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProfileNamesEqual(c.a, c.b), c.equal) << UToUtf8(c.a) << " / " << UToUtf8(c.b);
  const TProfileFile profile = FromText("\xEF\xBB\xBF[ＳＡＶＥ]\r\nＩｔｅｍ=1\r\n");
  EXPECT_EQ(profile.ReadInteger(u"ｓａｖｅ", u"ＩＴＥＭ", 0), 1);
}

TEST(ProfileFile, AFailedSaveLeavesTheOldFileWholeAndUnreadableFilesAreReported) {
  const fs::path folder = FreshFolder("failing");
  const fs::path path = folder / "Config.ini";
  WriteBytes(path, "[Sound]\r\nVolume=60\r\n");
  TProfileFile profile(path);
  profile.WriteInteger(u"Sound", u"Volume", 10);
  // Block the temporary file's name so that the replacement cannot be written.
  fs::path temp = path;
  // This must be the very name Save uses for its temporary file: the profile's path, ".tmp" and
  // the process id. If that scheme changes, the folder blocks nothing and the first Save succeeds.
  temp += ".tmp" + std::to_string(::getpid());
  fs::create_directory(temp);
  EXPECT_THROW(profile.Save(), EFileError);
  EXPECT_EQ(ReadBytes(path), "[Sound]\r\nVolume=60\r\n");
  fs::remove(temp);
  // The failed Save kept the change in memory, so once the name is free a second call writes
  // Volume=10 without setting it again.
  profile.Save();
  EXPECT_EQ(ReadBytes(path), "[Sound]\r\nVolume=10\r\n");

  // Opening a path in a folder that does not exist is no error, as the file merely counts as
  // missing. The failure comes at Save, which does not create the folder.
  TProfileFile nowhere(folder / "no such folder" / "Config.ini");
  nowhere.WriteInteger(u"A", u"B", 1);
  EXPECT_THROW(nowhere.Save(), EFileError);
  EXPECT_THROW(TProfileFile().Save(), EFileError);
  EXPECT_THROW(TProfileFile{folder}, EFileError);  // a folder where the file should be
}

}  // namespace
