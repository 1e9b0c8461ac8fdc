// "luminafort-cli lint", run as a program on small games written by the tests (and on the demo
// game): every kind of error and warning, line numbers of the file as written, archives, exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Text.h"
#include "core/UString.h"

namespace fs = std::filesystem;

namespace {
// What one run of the program left behind, copied out of its output files so that a later run can
// overwrite them.
struct TLintRun {
  // Stays -1 unless the process ended by exiting, so a crash by signal can't be taken for exit
  // status 0 or 1.
  int Status = -1;
  std::vector<std::string> Lines;  // stdout, one entry per line
  std::string Err;
};

// Reads the bytes unchanged. A file that can't be opened gives an empty string and no failure of
// its own, so a missing output shows up in the checks on its content.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Single quotes keep spaces and shell signs in a path from being interpreted. The text itself must
// not contain a single quote, which would end the quoting early.
std::string Sh(const std::string& s) { return "'" + s + "'"; }

const std::string kBom = "\xEF\xBB\xBF";
// A PNG signature is enough: the checker only asks whether a file exists.
const std::string kFakePng = "\x89PNG\r\n\x1A\n";

// Gives each test its own folder, helpers that write files into the game there, and a way to run
// the built program on it as a user would.
class LintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The running test's name makes the folder, so tests of this fixture don't share files.
    Dir = fs::path(LF_TEST_OUTPUT_DIR) / "lint" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run of the same test left, which could otherwise satisfy a lookup
    // that is meant to fail. It must come before the folders are made.
    fs::remove_all(Dir);
    Game = Dir / "game";
    // An output stream doesn't create folders, so Write depends on these being there.
    for (const char* f : {"scenario", "fgimage", "bgimage", "sound", "bgm"}) fs::create_directories(Game / f);
    // A game data file with just a comment. Tests that need entries write the file again.
    Write("scenario", "gamedata.txt", kBom + "; no entries\n");
  }

  // Replaces the whole file, so a test can write the same name repeatedly. The stream is a
  // temporary that closes at the end of the statement, which puts the bytes on disk before the
  // program is started.
  void Write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream(Game / folder / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // A script in UTF-8 with a byte-order mark.
  void Script(const std::string& name, const std::string& text) { Write("scenario", name, kBom + text); }

  // Runs the program through the shell and collects its exit status and both outputs. The files
  // "out" and "err" lie in Dir, beside the game folder and not in it, so the checker doesn't meet
  // them while it lints.
  TLintRun Run(const std::vector<std::string>& args) {
    std::string command = Sh(LF_CLI_PATH);
    for (const std::string& a : args) command += " " + Sh(a);
    command += " >" + Sh((Dir / "out").string()) + " 2>" + Sh((Dir / "err").string());
    // The result is a wait status, not the exit code, and has to be taken apart with the macros
    // below.
    const int raw = std::system(command.c_str());
    TLintRun run;
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(ReadAll(Dir / "out"));
    // Drops the newlines and adds no empty entry after the last one, so the size of Lines is the
    // number of lines printed.
    for (std::string line; std::getline(out, line);) run.Lines.push_back(line);
    run.Err = ReadAll(Dir / "err");
    return run;
  }
  TLintRun Lint() { return Run({"lint", Game.string()}); }
  void WriteCleanGame();

  // Dir is the test's own folder, Game the folder to lint inside it.
  fs::path Dir, Game;
};

// Puts the newlines back, for comparing a whole report and for showing it when a check fails.
std::string Joined(const TLintRun& run) {
  std::string all;
  for (const std::string& l : run.Lines) all += l + "\n";
  return all;
}

// A small game with one of everything the checker follows, all of it present.
void LintTest::WriteCleanGame() {
  // The last line reaches "*スタート" of the title script. A label that no jump leads to is a warning,
  // so each label in this game needs something that refers to it.
  Script("first.txt",
         "// start\n"
         "[初期値/文章枠/frame.png/0/460/40/26/40/8]\n"
         "[初期値/選択音/se_click.ogg/se_click.ogg]\n"
         "[初期値/差分効果音/x/se_click]\n"
         "[bg01/500/禁スキップ][se_click/ループ]\n"
         "[st_a/左端]\n"
         "[初期化]\n"
         "[ジャンプ/title.txt/*スタート]\n");
  // "*次" is reached by the button, a choice, the right click and the battle's defeat target, and
  // "*終わり" by the first choice. The "戻" has to stay: without one somewhere in the game, "終了" is an
  // error.
  Script("title.txt",
         "*スタート\n"
         "[bgm001]\n"
         "[ボタン/btn.png/既読:first/title.txt/*次/10/20/0/0/300/se_click.ogg/se_click.ogg]\n"
         "\n"
         "*次\n"
         "[差分X/bg01]\n"
         "[戻]\n"
         "どちらへ？\n"
         "[選択/*終わり]終わる\n"
         "[選択肢/title.txt/*次/ターン>=3/（まだ）]もう一度\n"
         "\n"
         "*終わり\n"
         "[右クリック/*次/title.txt]\n"
         "[戦闘開始/2/title.txt/*次]\n"
         "[終了]\n");
  Write("bgimage", "bg01.png", kFakePng);
  // The X difference needs two numbered pictures, x1 and x2. With x2 missing the checker reports
  // an error.
  Write("bgimage", "bg01x1.png", kFakePng);
  Write("bgimage", "bg01x2.png", kFakePng);
  Write("fgimage", "st_a.png", kFakePng);
  // These two pictures lie beside the scripts and not in a picture folder; they must be found
  // there as well.
  Write("scenario", "frame.png", kFakePng);
  Write("scenario", "btn.png", kFakePng);
  Write("sound", "se_click.ogg", "OggS");
  Write("bgm", "bgm001.ogg", "OggS");
  // Battle data and the game data are not scripts. The battle in area 2 has all its files.
  Write("scenario", "st02.txt", "MAP_30_30=1\n");
  // If one of the files for area 2's battles were missing, the checker would warn and the report
  // would no longer say 0 warnings.
  for (const char* battle : {"bt02-00.txt", "bt02-01.txt", "bt02-02.txt", "bt02-03.txt", "bt02-04.txt"})
    Write("scenario", battle, "WC=1\n");
  Write("fgimage", "敵ユニット01.png", kFakePng);  // the enemies' default picture
  Write("scenario", "gamedata.txt", kBom + "appear.A=ノエル登場\n");
}
}  // namespace

TEST_F(LintTest, CleanGamePassesFromFoldersAndFromTheArchive) {
  WriteCleanGame();
  TLintRun run = Lint();
  EXPECT_EQ(run.Status, 0) << Joined(run) << run.Err;
  // A clean game prints the summary and nothing else. The assertion also guards the access to the
  // first line below.
  ASSERT_EQ(run.Lines.size(), 1u) << Joined(run);
  // Two scripts are "first.txt" and "title.txt"; the stage file, the battle files and the game
  // data must not be counted.
  EXPECT_EQ(run.Lines[0], "lint: 2 scripts, 0 errors, 0 warnings");

  // The same game packed into dat.gdp (names lower-cased, ".txt" compressed) beside nothing else.
  const fs::path player = Dir / "player";
  fs::create_directories(player);
  const fs::path flat = Dir / "flat";
  fs::create_directories(flat);
  // Flattens the game's folders into one before packing. copy_file fails on a target that exists,
  // so no two files of the clean game may share a name, whatever folder they are in.
  for (const auto& entry : fs::recursive_directory_iterator(Game))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), flat / entry.path().filename());
  ASSERT_EQ(Run({"gdp", "pack", flat.string(), (player / "dat.gdp").string()}).Status, 0);
  // The player folder holds the archive alone, so whatever the checker finds here comes out of
  // "dat.gdp".
  run = Run({"lint", player.string()});
  EXPECT_EQ(run.Status, 0) << Joined(run);
  EXPECT_EQ(Joined(run), "lint: 2 scripts, 0 errors, 0 warnings\n");
}

// Puts one faulty line at a time into an otherwise sound script and expects exactly one message
// for that line, word for word, with the matching exit status.
TEST_F(LintTest, ReportsEachFaultAtItsLine) {
  struct TCase {
    const char* Line;      // the offending script line (line 3 of first.txt)
    const char* Expected;  // the whole report line
  };
  const TCase cases[] = {
      {"[ジャンプ/nothere.txt]", "first.txt:3: error: jump target script \"nothere.txt\" does not exist"},
      {"[ジャンプ/*なし]", "first.txt:3: error: jump target label \"*なし\" is not in \"first.txt\""},
      {"[ジャンプ/*あり/other.txt]", "first.txt:3: error: jump target label \"*あり\" is not in \"other.txt\""},
      {"[bgnone/500]", "first.txt:3: error: picture \"bgnone.png\" exists in no source, and \"bgnone\" is no command"},
      // A word beginning with "bgm" is a sound, not a picture.
      {"[bgmap]", "first.txt:3: error: sound \"bgmap.ogg\" exists in no source"},
      {"[cv_none]", "first.txt:3: error: sound \"cv_none.ogg\" exists in no source"},
      {"[待/100", "first.txt:3: error: command line without its closing mark"},
      {"[選択/*a]", "first.txt:3: error: choice without a caption (the text after the closing mark)"},
      {"[選択/nothere.txt/*a]行く", "first.txt:3: error: choice target script \"nothere.txt\" does not exist"},
      {"[初期値/背景速度/10]", "first.txt:3: error: \"初期値\" has no setting \"背景速度\""},
      // Buttons take script and label in that order, as written.
      {"[ボタン/b.png/./*a/first.txt/0/0]", "first.txt:3: error: button target script \"*a\" does not exist"},
      {"[ボタン/nob.png/./first.txt/*a/0/0]", "first.txt:3: error: button picture \"nob.png\" exists in no source"},
      {"[ボタン/b.png/./first.txt/*a/0/0/0/0/100/se_x/.]",
       "first.txt:3: error: button click sound \"se_x\" exists in no source (this command takes the name as written: "
       "add \".ogg\")"},
      {"[差分X/bg01]", "first.txt:3: error: difference picture \"bg01x2.png\" exists in no source"},
      {"[差分A/bg01b/se_none]", "first.txt:3: error: difference sound \"se_none.ogg\" exists in no source"},
      {"[戻/nothere.txt/*a]", "first.txt:3: error: return point target script \"nothere.txt\" does not exist"},
      {"[右クリック/*なし]", "first.txt:3: error: right-click target label \"*なし\" is not in \"first.txt\""},
      {"[戦闘開始/3/first.txt/*なし]", "first.txt:3: error: defeat target label \"*なし\" is not in \"first.txt\""},
      {"[終了]", "first.txt:3: error: \"終了\" target: no \"戻\" in the game sets a return point"},
      {"[ジャンプ/*a/first.txt/好感度>3]",
       "first.txt:3: warning: condition \"好感度>3\" has no keyword the campaign knows; it always holds"},
      {"[選択枠/nofr.png/0/0/2]", "first.txt:3: warning: choice frame picture \"nofr.png\" exists in no source"},
      {"[初期値/文章枠/nofr/0/460]",
       "first.txt:3: warning: message frame picture \"nofr\" exists in no source (this command takes the name as "
       "written: add its extension)"},
      {"[行動/散歩/1]", "first.txt:3: warning: action \"散歩\" is not one the campaign knows; it does nothing"},
      {"*孤立", "first.txt:3: warning: label \"*孤立\" is not reached by any jump"},
  };
  // These files exist so that each case has a single fault. "bg01x1.png" is there and "bg01x2.png"
  // is not, which leaves the X case one missing picture; "bg01a.png" leaves the A case just its
  // missing sound.
  Write("bgimage", "bg01.png", kFakePng);
  Write("bgimage", "bg01x1.png", kFakePng);
  Write("bgimage", "bg01a.png", kFakePng);
  Write("scenario", "b.png", kFakePng);
  // Holds one label, so a jump to "*あり" finds the script but not the label.
  Script("other.txt", "*スタート\n");
  for (const char* battle : {"bt03-00.txt", "bt03-01.txt", "bt03-02.txt", "bt03-03.txt", "bt03-04.txt", "bt03-05.txt"})
    Write("scenario", battle, "WC=1\n");  // the battle of area 3 has all its files
  Write("fgimage", "敵ユニット01.png", kFakePng);
  for (const TCase& c : cases) {
    Script("first.txt", std::string("[ジャンプ/*a]\n*a\n") + c.Line + "\n");
    const TLintRun run = Lint();
    std::vector<std::string> found;
    // Messages for other lines or files are left aside. The colon after the 3 keeps out lines such
    // as 30.
    for (const std::string& l : run.Lines)
      if (l.rfind("first.txt:3:", 0) == 0) found.push_back(l);
    ASSERT_EQ(found.size(), 1u) << c.Line << "\n" << Joined(run);
    EXPECT_EQ(found[0], c.Expected) << c.Line;
    const bool error = std::string(c.Expected).find(": error: ") != std::string::npos;
    // Errors make the program exit with 1, warnings alone leave it at 0. For a warning case this
    // also shows that the rest of the game has no error.
    EXPECT_EQ(run.Status, error ? 1 : 0) << c.Line << "\n" << Joined(run);
  }
}

TEST_F(LintTest, KnownWordsAndConditionsPass) {
  // Campaign commands are not pictures; every campaign condition keyword is known, the appearance
  // keys through the game data.
  Write("scenario", "gamedata.txt", kBom + "appear.A=ノエル登場\nappear.B=セラ登場\n");
  // The jumps built below all go to this label, so it counts as reached.
  std::string text = "*a\n";
  // A bracketed word that is neither command nor sound is looked up as a picture. If one of these
  // were unknown, the report would hold an error about a missing picture.
  for (const char* command : {"初期化", "周回リセット", "アイテム情報/消", "戦場情報", "上部情報/消去", "リゼルルート",
                              "アイテム消費/7/リゼル", "アイテム取得/3", "取得アイテム選定", "ヒロイン登場/2",
                              "ヒロイン退場/2", "行動/進行", "行動/調教/1", "行動/求愛/2", "シャットダウン"})
    text += std::string("[") + command + "]\n";
  // An unknown keyword is just a warning and leaves the exit status at 0, so the comparison of the
  // whole report below is what catches it.
  for (const char* condition : {"行動猶予", "制圧数>=1", "戦闘回数3>=1", "所持アイテム13", "予約アイテム>=1",
                                "アイテム取得", "ハーレムルート", "リゼルルート", "暗殺未遂2", "暗殺未遂1", "ノエル登場",
                                "魔王登場", "ダークエルフ登場", "エルフW登場", "セラ登場", "ターン=10", "エリア5=0",
                                "ヒロイン1愛情>=4", "既読:first_a", "."})
    text += std::string("[ジャンプ/*a/first.txt/") + condition + "]\n";
  Script("first.txt", text);
  const TLintRun run = Lint();
  EXPECT_EQ(run.Status, 0) << Joined(run);
  EXPECT_EQ(Joined(run), "lint: 1 scripts, 0 errors, 0 warnings\n");
}

TEST_F(LintTest, LinesAreThoseOfTheFileAsWritten) {
  // Comment lines vanish and two bracketed commands on one line become two engine lines; the
  // report still names the author's line.
  Script("first.txt",
         "// a comment line\n"
         "*a\n"
         "// another\n"
         "[ジャンプ/*a][nopicture] // trailing comment\n"
         "\t[[text]] with a tab and doubled brackets\n"
         "[ジャンプ/*b]\n");
  const TLintRun run = Lint();
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Joined(run),
            "first.txt:4: error: picture \"nopicture.png\" exists in no source, and \"nopicture\" is no command\n"
            "first.txt:5: warning: this text is cleared by the jump that follows it before anyone can read it; put an "
            "empty line (a click wait) or a wait between them\n"
            "first.txt:6: error: jump target label \"*b\" is not in \"first.txt\"\n"
            "lint: 1 scripts, 2 errors, 1 warning\n");
}

TEST_F(LintTest, UndecodableFilesAndMissingPiecesAreErrors) {
  // Code page 932 without a mark: 0x82 followed by 0x20 is no character; invalid UTF-8 after a mark.
  Write("scenario", "first.txt", std::string("*a\n[ジャンプ/*a]\n") + "\x82\x20text\n");
  // In UTF-8, 0xC3 opens a two-byte character and needs a byte from 0x80 to 0xBF after it; 0x28 is
  // a plain "(".
  Write("scenario", "second.txt", kBom + "*b\nok\n\xC3\x28\n");
  Write("scenario", "empty.txt", "");
  // The game data names pictures as well, and a missing one is reported at its own line there.
  Write("scenario", "gamedata.txt", kBom + "areabutton1=btnnone.png\n");
  const TLintRun run = Lint();
  EXPECT_EQ(run.Status, 1);
  // Searches for the four messages one by one, so other messages for these scripts do no harm
  // here.
  const std::string all = Joined(run);
  EXPECT_NE(all.find("first.txt:3: error: the line cannot be decoded"), std::string::npos) << all;
  EXPECT_NE(all.find("second.txt:3: error: the line cannot be decoded"), std::string::npos) << all;
  EXPECT_NE(all.find("empty.txt:1: error: the script holds no lines"), std::string::npos) << all;
  EXPECT_NE(all.find("gamedata.txt:1: error: area button picture \"btnnone.png\" exists in no source"),
            std::string::npos)
      << all;
}

TEST_F(LintTest, DamagedArchiveEntryAndMissingFirstScript) {
  // An archive whose only script entry is not a zlib stream, and no "first.txt" at all.
  const fs::path flat = Dir / "flat";
  fs::create_directories(flat);
  // The script is sound when it is packed; the damage is done to the archive afterwards.
  std::ofstream(flat / "story.txt", std::ios::binary) << kBom << "*a\n";
  const fs::path player = Dir / "player";
  fs::create_directories(player);
  ASSERT_EQ(Run({"gdp", "pack", flat.string(), (player / "dat.gdp").string()}).Status, 0);
  // Overwrite the compressed bytes (the data follow the 64-byte header and one 112-byte entry).
  {
    // Opening for both reading and writing keeps the existing bytes. Opened for writing alone, the
    // file would be emptied and the header and entry lost.
    std::fstream f(player / "dat.gdp", std::ios::binary | std::ios::in | std::ios::out);
    // 64 + 112 = 176 is the first data byte, which holds just while the archive has a single
    // entry.
    f.seekp(64 + 112);
    // The first byte, "g", is 0x67. Its low four bits are 7, where a zlib stream must have 8, so
    // unpacking fails at once. The stream closes with the block, before the program reads the
    // archive.
    f << "garbage!";
  }
  const TLintRun run = Run({"lint", player.string()});
  EXPECT_EQ(run.Status, 1);
  const std::string all = Joined(run);
  EXPECT_NE(all.find("story.txt:1: error: the file cannot be read"), std::string::npos) << all;
  // Both messages are expected from one run: an entry that can't be read must not end the check
  // before the missing first script is noticed.
  EXPECT_NE(all.find("first.txt:1: error: the first script \"first.txt\" does not exist"), std::string::npos) << all;
}

TEST_F(LintTest, UsageProblemsExitWithOne) {
  EXPECT_EQ(Run({"lint"}).Status, 1);
  const TLintRun run = Run({"lint", (Dir / "absent").string()});
  EXPECT_EQ(run.Status, 1);
  // A wrong folder is a problem of usage, told on the error output and not as a line of the
  // report.
  EXPECT_NE(run.Err.find("is not a folder"), std::string::npos);
}

// Uses no fixture, since it lints a game that is already built and must not clear or write
// anything in it.
TEST(LintDemoGame, HasNoError) {
  // The development installation the build lays out beside the tests' output folder.
  const fs::path dev = fs::path(LF_TEST_OUTPUT_DIR).parent_path() / "install" / "dev";
  // Without a built demo game the test is skipped, not failed.
  if (!fs::exists(dev / "scenario" / "first.txt")) GTEST_SKIP() << "the demo game is not built at " << dev;
  const fs::path out = fs::path(LF_TEST_OUTPUT_DIR) / "lint" / "demo.out";
  // The shell's redirection creates no folders, and this test may run before any of the others has
  // made this one.
  fs::create_directories(out.parent_path());
  const std::string command = Sh(LF_CLI_PATH) + " lint " + Sh(dev.string()) + " >" + Sh(out.string());
  const int raw = std::system(command.c_str());
  const std::string report = ReadAll(out);
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << report;
  EXPECT_EQ(report.find(": error: "), std::string::npos) << report;
  // The space before the 0 matters: without it "10 errors" would match too. Warnings are allowed
  // in the demo game.
  EXPECT_NE(report.find(" 0 errors"), std::string::npos) << report;
}
