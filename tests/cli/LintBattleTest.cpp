// Lint's checks of stage and battle files on small games written by the test: a table of broken files,
// each with the message it must give, and a game whose battle data is clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/LintCommand.h"
#include "core/UString.h"
#include "TestOutput.h"

namespace fs = std::filesystem;

namespace {

// The UTF-8 byte-order mark, put before scripts and game data that hold Japanese text. The battle
// and stage files of the table go without it, as they are plain ASCII.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kFakePng = "\x89PNG\r\n\x1A\n";  // lint only asks whether a picture exists

// A ring of obstacles around cell (5, 5), as stage file lines.
std::string Ring() {
  // File coordinates are the cell plus 24, so cell (4, 4) becomes MAP_28_28 and cell (6, 6)
  // becomes MAP_30_30. MAP_29_29, the centre, is left out: the spawn cell itself stays free and
  // just the way out of it is closed. The value 0 is an obstacle here, while -1 means none.
  std::string text;
  for (int x = 4; x <= 6; ++x)
    for (int y = 4; y <= 6; ++y)
      if (x != 5 || y != 5) text += "MAP_" + std::to_string(x + 24) + "_" + std::to_string(y + 24) + "=0\n";
  // Each of the eight lines ends in a newline, so a caller can append more map lines directly.
  return text;
}

// Builds a small complete game, lays the case's files over it and lints the result in this
// process. The case's files must come last: a case that brings its own "first.txt" replaces the
// plain one, and its expected line numbers count in that file.
std::vector<TLintMessage> LintFiles(const fs::path& game, const std::map<std::string, std::string>& files) {
  for (const char* folder : {"scenario", "fgimage"}) fs::create_directories(game / folder);
  WriteFile(game / "scenario" / "gamedata.txt", kBom + "; nothing\n");
  // Picture of enemy ID 1, which enemies without an ID key use. With it in place, a case fails on
  // a missing picture just when it names another ID, such as 7.
  WriteFile(game / "fgimage" / "敵ユニット01.png", kFakePng);
  WriteFile(game / "scenario" / "first.txt", kBom + "こんにちは\n");
  WriteFile(game / "scenario" / "敗北.txt", kBom + "*スタート\n負けました\n");  // the default defeat target
  for (auto& [name, text] : files) WriteFile(game / "scenario" / name, text);
  return LintGame(game).Messages;
}

// Puts each message on a line of its own, closed by a newline. An expected text that itself ends
// in a newline therefore also fixes where the message ends.
std::string Listed(const std::vector<TLintMessage>& messages) {
  std::string all;
  for (const TLintMessage& m : messages) all += FormatLintMessage(m) + "\n";
  return all;
}

// One broken game. The name also names the case's output folder, so it has to be unique in the
// table and usable as a folder name.
struct TCase {
  const char* Name;
  // File name inside "scenario" to its content. The map sorts by name, so the order in which a row
  // lists its files has no effect.
  std::map<std::string, std::string> Files;
  const char* Expected;  // "FILE:LINE: error|warning: " and the start of the text
};

// Map keys in the messages count back by 24: MAP_5_30 is cell (5 - 24, 30 - 24) = (-19, 6), and
// MAP_24_25 is cell (0, 1). The default spawn cell (9, 9) is MAP_33_33, so the case about it
// closes the ring from 32 to 34 on both axes. A row may stop in the middle of a message, as after
// "(spaces count", because the test looks for a part of the report.
const TCase kCases[] = {
    {"unknown key", {{"bt01-00.txt", "WX=3\n"}}, "bt01-00.txt:1: warning: unknown key \"WX\"; the battle never reads it"},
    {"key with a space",
     {{"bt01-00.txt", "WEC_00=3\nWC =3\n"}},
     "bt01-00.txt:2: warning: unknown key \"WC \"; the battle never reads it (spaces count"},
    {"value that is not an integer",
     {{"bt01-00.txt", "WC=two\n"}},
     "bt01-00.txt:1: warning: value \"two\" of WC is not an integer; the battle takes the default 2 (number of waves)"},
    {"value with spaces",
     {{"bt01-00.txt", "WC= 3\n"}},
     "bt01-00.txt:1: warning: value \" 3\" of WC is not an integer; the battle takes the default 2 (number of waves) "
     "(spaces count"},
    {"value above its range",
     {{"bt01-00.txt", "wc=99\n"}},
     "bt01-00.txt:1: warning: wc=99 is outside 1 to 60 (number of waves); the battle takes 60"},
    {"value below its range",
     {{"bt01-00.txt", "E_00_03_HP=0\n"}},
     "bt01-00.txt:1: warning: E_00_03_HP=0 is outside 1 to 100000 (hit points); the battle takes 1"},
    {"spawn cell off the map",
     {{"bt01-00.txt", "E_00_00_PX=-20\n"}},
     "bt01-00.txt:1: warning: E_00_00_PX=-20 is outside -13 to 13 (spawn x); the battle takes -13"},
    {"wave of more than 128 enemies",
     {{"bt01-00.txt", "WC=1\nWEC_00=200\n"}},
     "bt01-00.txt:2: warning: WEC_00=200: the battle holds 128 enemies a wave; E_00_128 and beyond never appear"},
    {"key without its zero padding",
     {{"bt01-00.txt", "E_0_1_HP=5\n"}},
     "bt01-00.txt:1: warning: key \"E_0_1_HP\" is never read: the battle writes it E_00_01_HP"},
    {"key of a wave beyond WC",
     {{"bt01-00.txt", "WC=1\nWED_03=2\nWEC_03=2\n"}},
     "bt01-00.txt:2: warning: the keys of wave 03 (WED_03, WEC_03, E_03_...) are never read: the battle has 1 wave (WC)"},
    {"key of an enemy beyond the wave's count",
     {{"bt01-00.txt", "WEC_01=2\nE_01_05_HP=3\nE_01_06_HP=3\n"}},
     "bt01-00.txt:2: warning: the keys of enemies E_01_05 and beyond are never read: wave 01 has 2 enemies (WEC_01)"},
    {"key given twice",
     {{"bt01-00.txt", "WC=1\nwc=3\n"}},
     "bt01-00.txt:2: warning: key \"wc\" is also on line 1; the first one counts"},
    {"line without \"=\"",
     {{"bt01-00.txt", "WC=1\n\nwaves: 1\n"}},
     "bt01-00.txt:3: warning: the line is not KEY=VALUE; the battle ignores it"},
    {"missing enemy picture",
     {{"bt01-00.txt", "WC=1\nWEC_00=4\nE_00_02_ID=7\nE_00_03_ID=7\n"}},
     "bt01-00.txt:3: error: enemy picture \"敵ユニット07.png\" exists in no source (E_00_02 and 1 more enemy)"},
    {"default enemy picture present",
     {{"bt01-00.txt", "WC=1\nWEC_00=3\n"}, {"st01.txt", ""}},
     ""},  // 敵ユニット01.png exists: nothing to report
    {"obstacle on the castle block",
     {{"st01.txt", "MAP_24_25=3\n"}},
     "st01.txt:1: warning: an obstacle on cell (0, 1) of the castle block is ignored"},
    {"obstacle value that is not an integer",
     {{"st01.txt", "MAP_30_30=rock\n"}},
     "st01.txt:1: warning: value \"rock\" of MAP_30_30 is not an integer; the battle takes the default -1 (no obstacle)"},
    {"map key outside the map",
     {{"st01.txt", "MAP_5_30=1\n"}},
     "st01.txt:1: warning: key \"MAP_5_30\" is never read: it names cell (-19, 6), outside the map's -13 to 13"},
    {"map key with zero padding",
     {{"st01.txt", "MAP_030_30=1\n"}},
     "st01.txt:1: warning: key \"MAP_030_30\" is never read: the battle writes it MAP_30_30 (no zero padding)"},
    {"spawn cell on a blocking obstacle",
     {{"st01.txt", "MAP_29_29=0\n"}, {"bt01-00.txt", "WC=1\nWEC_00=2\nE_00_01_PX=5\nE_00_01_PY=5\n"}},
     "bt01-00.txt:3: error: spawn cell (5, 5) of E_00_01 lies on an obstacle of \"st01.txt\": enemies there never move"},
    {"spawn cell on an obstacle outside -10 to 10",
     {{"st01.txt", "MAP_36_36=0\n"}, {"bt01-00.txt", "WC=1\nWEC_00=1\nE_00_00_PX=12\nE_00_00_PY=12\n"}},
     "bt01-00.txt:3: warning: spawn cell (12, 12) of E_00_00 lies on an obstacle of \"st01.txt\" (outside -10 to 10"},
    {"spawn cell without a route",
     {{"st01.txt", Ring()}, {"bt01-00.txt", "WC=1\nWEC_00=3\nE_00_00_PY=5\nE_00_00_PX=5\n"}},
     "bt01-00.txt:4: error: spawn cell (5, 5) of E_00_00 has no route to the castle on the map of \"st01.txt\""},
    {"default spawn cell without a route",
     {{"st01.txt", "MAP_32_32=0\nMAP_32_33=0\nMAP_33_32=0\nMAP_34_33=0\nMAP_33_34=0\nMAP_34_34=0\nMAP_32_34=0\n"
                   "MAP_34_32=0\n"},
      {"bt01-00.txt", "WC=1\nWEC_00=3\n"}},
     "bt01-00.txt:2: error: spawn cell (9, 9) of E_00_00 and 2 more enemies has no route to the castle on the map of "
     "\"st01.txt\""},
    {"last fall-back checked on the maps of the areas that use it",
     {{"st03.txt", Ring()}, {"st01.txt", Ring()}, {"bt01-00.txt", "WC=1\n"},
      {"bt00-00.txt", "WC=1\nWEC_00=1\nE_00_00_PX=5\nE_00_00_PY=5\n"}},
     "bt00-00.txt:3: error: spawn cell (5, 5) of E_00_00 has no route to the castle on the map of \"st03.txt\"\n"},
    {"file no battle reads",
     {{"bt15-00.txt", "WC=1\n"}},
     "bt15-00.txt:1: warning: no battle reads this file"},
    {"stage file no battle reads",
     {{"st00.txt", "MAP_30_30=1\n"}},
     "st00.txt:1: warning: no battle reads this file: stage files are \"st01.txt\" to \"st14.txt\""},
    {"battle started without its area's files",
     {{"first.txt", kBom + "こんにちは\n[戦闘開始/6]\n"}},
     "first.txt:2: warning: battles in area 6: \"bt06-01.txt\" for the battle count of the first round and "
     "\"bt06-00.txt\" (a battle once the area is taken, and the fall-back) are missing; they use the battle's "
     "defaults (2 waves"},
    {"battle started without the fall-back of its area",
     {{"first.txt", kBom + "[戦闘開始/6]\n"}, {"bt06-01.txt", "WC=1\n"}, {"bt00-00.txt", "WC=1\n"}},
     "first.txt:1: warning: battles in area 6: \"bt06-00.txt\" (a battle once the area is taken, and the fall-back) "
     "is missing; it uses \"bt00-00.txt\"\n"},
    {"battle started without the file of its battle count",
     {{"first.txt", kBom + "[戦闘開始/6]\n"}, {"bt06-00.txt", "WC=1\n"}},
     "first.txt:1: warning: battles in area 6: \"bt06-01.txt\" for the battle count of the first round is missing; it "
     "uses \"bt06-00.txt\""},
    {"battle started with the last fall-back",
     {{"first.txt", kBom + "[戦闘開始/4]\n"}, {"bt00-00.txt", "WC=1\n"}, {"bt04-01.txt", "WC=1\n"},
      {"bt04-03.txt", "WC=1\n"}},
     "first.txt:1: warning: battles in area 4: \"bt04-02.txt\", \"bt04-04.txt\" for the battle counts of the first "
     "round and \"bt04-00.txt\" (a battle once the area is taken, and the fall-back) are missing; they use "
     "\"bt00-00.txt\"\n"},
    {"battle started beyond area 14",
     {{"first.txt", kBom + "[戦闘開始/20]\n"}},
     "first.txt:1: warning: area 20 is beyond 14: the battle is fought on area 14's map and files"},
};

TEST(LintBattleTest, BrokenBattleFilesGiveTheirMessages) {
  for (const TCase& c : kCases) {
    // A folder per case keeps one game's files out of the next. A "bt00-00.txt" left over from
    // another case, for example, would change which fall-back the battle messages name.
    const fs::path game = FreshTestOutputDir("lint-battle", c.Name);
    const std::vector<TLintMessage> messages = LintFiles(game, c.Files);
    const std::string all = Listed(messages);
    const std::string expected = c.Expected;
    // Counts the errors of the whole report, whatever file they are on, so the files that
    // LintFiles adds by itself must not cause one.
    int battleErrors = 0;
    for (const TLintMessage& m : messages) battleErrors += m.Error;
    // An empty text would be found in any report, so the search below would prove nothing. Such a
    // case is judged by its error count alone, and warnings are let through.
    if (expected.empty()) {
      EXPECT_EQ(battleErrors, 0) << c.Name << "\n" << all;
      continue;
    }
    // The message may stand anywhere in the report, with other warnings around it. Where the row
    // ends in a newline, nothing may follow on that line: the last fall-back case must name
    // "st03.txt" and not "st01.txt" after it, although both maps hold the same ring.
    EXPECT_NE(all.find(expected), std::string::npos) << c.Name << "\n" << all;
    // Exactly the one error the case is about, and none for a warning.
    EXPECT_EQ(battleErrors, expected.find(": error: ") != std::string::npos ? 1 : 0) << c.Name << "\n" << all;
  }
}

// Every battle file key the battle reads, at the edges of its range, on a map with obstacles; the
// battles the script starts all have their files.
TEST(LintBattleTest, CleanBattleDataGivesNoMessage) {
  const fs::path game = FreshTestOutputDir("lint-battle", "clean");
  // Wave 00 has the full 128 enemies, so E_00_127 is its last one, and wave 01 has the single
  // enemy E_01_00. WC and the WEC counts must cover the enemies written next, or their keys would
  // be reported as never read.
  std::string battle = "WC=2\nWED_00=0\nWEC_00=128\nWED_01=8\nWEC_01=1\n";
  // Seven keys for each of the two enemies, fourteen lines in all. Both spawn at cell (-13, 13), a
  // corner of the map.
  for (const char* key : {"TM=60", "ID=1", "HP=100000", "SP=200", "MN=20000", "PX=-13", "PY=13"})
    battle += std::string("E_00_127_") + key + "\nE_01_00_" + key + "\n";
  // MAP_11_36 is cell (-13, 12), right beside the spawn cell but not on it, and MAP_37_11 is set
  // to -1, so it holds no obstacle. The script starts battles in areas 1 and 6, which is why both
  // have their "-00" and "-01" files. The lower-case keys of "bt01-01.txt" must count as known
  // too.
  std::map<std::string, std::string> files{{"first.txt", kBom + "[戦闘開始/1]\n[戦闘開始/6]\n"},
                                           {"st01.txt", Ring() + "MAP_11_36=17\nMAP_37_11=-1\n"},
                                           {"bt01-00.txt", battle},
                                           {"bt01-01.txt", "wc=1\nwec_00=1\n"},
                                           {"bt06-00.txt", "WC=1\n"},
                                           {"bt06-01.txt", "WC=1\n"},
                                           {"bt00-00.txt", "WC=1\n"}};
  const std::vector<TLintMessage> messages = LintFiles(game, files);
  for (const TLintMessage& m : messages) {
    const std::string file = UToUtf8(m.File);
    // rfind with position 0 gives 0 exactly when the name begins with that text. The script, stage
    // files and battle files must be free of messages; one on "敗北.txt" or "gamedata.txt" would not
    // fail this test.
    EXPECT_TRUE(file.rfind("first.txt", 0) != 0 && file.rfind("st", 0) != 0 && file.rfind("bt", 0) != 0)
        << FormatLintMessage(m);
  }
}

}  // namespace
