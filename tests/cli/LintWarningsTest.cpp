// The checker's rules for games that would silently misbehave, one small broken game each, and the
// asset lookup it shares with the game (folder names without regard to ASCII case).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "TestOutput.h"
#include "cli/LintCommand.h"
#include "cli/LintEncoding.h"
#include "cli/LintPictureSize.h"
#include "cli/LintWarnings.h"
#include "core/Bitmap32.h"
#include "core/Text.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {

// Its presence is itself under test here: the same text without the mark must give a warning.
const std::string kBom = "\xEF\xBB\xBF";

// A game in a fresh folder laid out as a development installation.
class TLintGame {
 public:
  // The name chooses the folder, so games that must not mix need different names.
  explicit TLintGame(const std::string& name) : Dir(FreshTestOutputDir("lint_warnings", name)) {
    for (const char* folder : {"scenario", "fgimage", "bgimage", "sound", "bgm", "image"})
      fs::create_directories(Dir / folder);
  }
  // A file of the game, e.g. File("scenario/first.txt", bytes).
  void File(const std::string& relative, const std::string& bytes) const { WriteFile(Dir / relative, bytes); }
  // A script in UTF-8 with a byte-order mark.
  void Script(const std::string& name, const std::string& text) const { File("scenario/" + name, kBom + text); }
  // A one-colour picture of that size.
  void Picture(const std::string& relative, int width, int height) const {
    // Writes a real picture, because these rules judge by width and height; a bare PNG signature
    // has no size to read.
    TBitmap32 b(width, height);
    b.Clear(0xFF406080u);
    // A fatal assertion leaves just this method. The calling test runs on, with the failure
    // recorded.
    ASSERT_TRUE(WritePng(b, (Dir / relative).string()));
  }
  // Every message of the report, formatted as the command prints it.
  std::vector<std::string> Lint() const {
    // Calls the checker in this process and not through the program, so there is no summary line
    // and a clean game gives an empty list.
    std::vector<std::string> lines;
    for (const TLintMessage& m : LintGame(Dir).Messages) lines.push_back(FormatLintMessage(m));
    return lines;
  }
  // Open to the tests, one of which removes a file from the game again.
  fs::path Dir;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// Follows each character with a zero byte, low byte first, so "hi" becomes 68 00 69 00. This is
// right for ASCII input only. The braces matter: they build a string of these two characters,
// where parentheses would mean a count and a character.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// A picture to be made for a case: its path from the game folder, and its size in pixels.
struct TPicture {
  const char* Path;
  int Width, Height;
};

// One small game, with the single warning it must give. Nothing else may be reported for it, so
// the scripts are kept correct in every other respect.
struct TCase {
  const char* Why;
  // Paths start at the game folder, unlike in Script. The bytes are written as they are, which
  // lets a case leave out the byte-order mark or use another encoding.
  std::map<std::string, std::string> Files;  // relative path -> bytes (scripts with their mark)
  std::vector<TPicture> Pictures;
  const char* Expected;  // the whole warning line, or its start when it ends with "..."
};

std::string Bom(const std::string& text) { return kBom + text; }

// Counts repetitions, not bytes: forty times "あ" is forty characters but 120 bytes of UTF-8. Zero
// times gives an empty string.
std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Pictures most cases share: a background, a standing and a face picture of the right sizes.
const std::vector<TPicture> kScene = {
    {"bgimage/bg01.png", 800, 600}, {"fgimage/st_a.png", 320, 540}, {"fgimage/face_a.png", 160, 160}};

// Takes the first list by value and extends that copy, so the shared kScene stays the same for the
// other cases.
std::vector<TPicture> With(std::vector<TPicture> pictures, std::vector<TPicture> more) {
  pictures.insert(pictures.end(), more.begin(), more.end());
  return pictures;
}

const TCase kCases[] = {
    {"UTF-8 without a byte-order mark",
     {{"scenario/first.txt", "[bg01]\n最初の行です。\n\n"}},
     kScene,
     "first.txt:2: warning: the file is UTF-8 without a byte-order mark: the game reads it as code page 932 and shows "
     "it garbled; save with a byte-order mark"},
    {"UTF-16 without a byte-order mark",
     {{"scenario/first.txt", Utf16Le("hi")}},
     kScene,
     "first.txt:1: warning: the file holds control characters when read as code page 932 (UTF-16 without a "
     "byte-order mark?); save as UTF-8 with a byte-order mark, or code page 932"},
    {"another Japanese encoding",
     // "こんにちは、世界" in EUC-JP reads as half-width katakana in code page 932.
     {{"scenario/first.txt", "\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xA2\n\n"}},
     kScene,
     "first.txt:1: warning: the file reads as code page 932 mostly in half-width katakana, as text in another "
     "encoding does (EUC-JP?); save as UTF-8 with a byte-order mark, or code page 932"},
    {"a background larger than the screen",
     {{"scenario/first.txt", Bom("[bg_big]\n")}},
     With(kScene, {{"bgimage/bg_big.png", 1024, 768}}),
     "first.txt:1: warning: picture \"bg_big.png\" is 1024 x 768, which makes it a background: it is drawn from the "
     "top-left corner and cut at 800 x 600; make it 800 x 600"},
    {"a picture of bgimage that is no background",
     {{"scenario/first.txt", Bom("[bg_small/500]\n")}},
     With(kScene, {{"bgimage/bg_small.png", 640, 480}}),
     "first.txt:1: warning: picture \"bg_small.png\" is 640 x 480, which makes it a standing picture although it lies "
     "in \"bgimage\"; a background is 800 x 600"},
    {"a picture of fgimage that is a background",
     {{"scenario/first.txt", Bom("[st_wide]\n")}},
     With(kScene, {{"fgimage/st_wide.png", 800, 600}}),
     "first.txt:1: warning: picture \"st_wide.png\" is 800 x 600, which makes it a background although it lies in "
     "\"fgimage\"; standing and face pictures are smaller than the screen"},
    {"a position for a face picture",
     {{"scenario/first.txt", Bom("[face_a/左]\n")}},
     kScene,
     "first.txt:1: warning: picture \"face_a.png\" is 160 x 160, which makes it a face picture, which takes no "
     "position; only standing pictures do..."},
    {"a face picture command with three words",
     {{"scenario/first.txt", Bom("[face_a/右/300]\n")}},
     kScene,
     "first.txt:1: warning: picture \"face_a.png\" is 160 x 160, which makes it a face picture, and a face picture "
     "command with three or more words does nothing; a face takes only a time or \"消\""},
    {"a position for a background",
     {{"scenario/first.txt", Bom("[bg01/右端]\n")}},
     kScene,
     "first.txt:1: warning: picture \"bg01.png\" is 800 x 600, which makes it a background, which takes no "
     "position..."},
    {"no skipping for a standing picture",
     {{"scenario/first.txt", Bom("[st_a/500/禁スキップ]\n")}},
     kScene,
     "first.txt:1: warning: picture \"st_a.png\" is 320 x 540, which makes it a standing picture: \"禁スキップ\" goes "
     "with backgrounds (800 x 600) only and is taken as a position"},
    {"a difference picture of another size",
     {{"scenario/first.txt", Bom("[bg01]\n[差分B/bg01]\n")}},
     With(kScene, {{"bgimage/bg01b.png", 800, 500}}),
     "first.txt:2: warning: difference picture \"bg01b.png\" is 800 x 500; it replaces the background: make it "
     "800 x 600"},
    {"a button picture whose height is no multiple of 3",
     {{"scenario/first.txt", Bom("*a\n[ボタン/btn.png/./first.txt/*a/10/10]\n\n")}},
     With(kScene, {{"image/btn.png", 200, 100}}),
     "first.txt:2: warning: button picture \"btn.png\" is 200 x 100: its height is no multiple of 3, though it holds "
     "the normal, hover and pressed images stacked"},
    {"a page of four lines in a window of three",
     {{"scenario/first.txt", Bom("一行目。\n二行目。\n[se_a]\n三行目。\n四行目。\n\n")}, {"sound/se_a.ogg", "OggS"}},
     kScene,
     "first.txt:5: warning: the page holds more lines than the message window shows (3): this text is not shown; end "
     "the page with an empty line before it"},
    {"a long line that wraps below the window",
     // With a pitch of 50 the window holds two lines; forty characters are more than one line wide.
     {{"scenario/first.txt", Bom("[フォント/ＭＳ Ｐ明朝/22/50]\n一行目。\n" + Repeat("あ", 40) + "\n\n")}},
     kScene,
     "first.txt:3: warning: the page holds more lines than the message window shows (2): this text is not shown; end "
     "the page with an empty line before it"},
    {"a page longer than the frame that first.txt sets",
     {{"scenario/first.txt", Bom("[初期値/文章枠/frame.png/0/480/20/10/20/10]\n[ジャンプ/second.txt]\n")},
      {"scenario/second.txt", Bom("一行目。\n二行目。\n\n")}},
     With(kScene, {{"image/frame.png", 800, 60}}),
     "second.txt:2: warning: the page holds more lines than the message window shows (1): this text is not shown; end "
     "the page with an empty line before it"},
    {"text directly followed by a jump",
     {{"scenario/first.txt", Bom("*a\n読まれない行。\n[ジャンプ/*a]\n")}},
     kScene,
     "first.txt:2: warning: this text is cleared by the jump that follows it before anyone can read it; put an empty "
     "line (a click wait) or a wait between them"},
    {"saves without the place a load jumps to",
     {{"scenario/first.txt", Bom("[上部情報]\n")}},
     kScene,
     "first.txt:1: warning: the status line enables saving, and loading a save jumps to \"*行動フェイズ\" of "
     "\"行動.txt\", but there is no \"行動.txt\""},
    {"saves without the label a load jumps to",
     {{"scenario/first.txt", Bom("[上部情報]\n[ジャンプ/行動.txt]\n")}, {"scenario/行動.txt", Bom("行動の時間。\n\n")}},
     kScene,
     "first.txt:1: warning: the status line enables saving, and loading a save jumps to \"*行動フェイズ\" of "
     "\"行動.txt\", but \"行動.txt\" has no label \"*行動フェイズ\""},
    {"a battle without the default defeat target",
     {{"scenario/first.txt", Bom("[戦闘開始/1]\n")}, {"scenario/bt01-00.txt", "WC=1\n"},
      {"scenario/bt01-01.txt", "WC=1\n"}},
     With(kScene, {{"fgimage/敵ユニット01.png", 96, 256}}),
     "first.txt:1: warning: a battle without a defeat target jumps after a defeat to \"*スタート\" of \"敗北.txt\", but "
     "there is no \"敗北.txt\""},
    {"a title script without its start",
     {{"scenario/first.txt", Bom("[ジャンプ/title.txt/*はじめ]\n")}, {"scenario/title.txt", Bom("*はじめ\nタイトル。\n\n")}},
     kScene,
     "title.txt:1: warning: the menu item タイトルに戻る(&T) jumps to \"*スタート\" of \"title.txt\", but it has no "
     "such label"},
    {"a voice with the master volume's access key",
     {{"scenario/first.txt", Bom("一行。\n\n")},
      {"scenario/gamedata.txt", Bom("; voices\nvoice1=声 リーナ(&R)\nvoice2=声 ミオ(&M)\n")}},
     kScene,
     "gamedata.txt:3: warning: the access key M of voice2 \"声 ミオ(&M)\" is also that of \"マスター(&M)\" in the volume "
     "menu, so the key cannot reach both; give it a key of its own"},
    {"two voices with one access key",
     {{"scenario/first.txt", Bom("一行。\n\n")},
      {"scenario/gamedata.txt", Bom("voice1=声 リーナ(&r)\nvoice2=声 ミオ(&I)\nvoice4=声 ロイ(&R)\n")}},
     kScene,
     "gamedata.txt:3: warning: the access key R of voice4 \"声 ロイ(&R)\" is also that of \"声 リーナ(&r)\" in the "
     "volume menu, so the key cannot reach both; give it a key of its own"},
    {"campaign commands without the game data",
     {{"scenario/first.txt", Bom("[初期化]\n一行。\n\n")}, {"scenario/gamedata.txt", ""}},
     kScene,
     "gamedata.txt:1: warning: the game data file is missing, and the game uses campaign commands (first.txt:1): "
     "item, area and heroine names and the voice menus' captions come from it"},
};

// Builds each game of the table, lints it and demands the expected message once and no other.
TEST(LintWarnings, EachBrokenGameGivesItsWarning) {
  int index = 0;
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Why);
    // Numbered folders, "case0", "case1" and so on, keep the games apart; the trace above tells
    // which case a failure belongs to.
    const TLintGame game("case" + std::to_string(index++));
    // Written before the case's files so that a case can put its own game data in its place.
    game.File("scenario/gamedata.txt", Bom("; none\n"));
    for (const auto& [path, bytes] : c.Files) game.File(path, bytes);
    // An empty game data file stands for none.
    if (c.Files.count("scenario/gamedata.txt") && c.Files.at("scenario/gamedata.txt").empty())
      fs::remove(game.Dir / "scenario" / "gamedata.txt");
    // Pictures are made for every case, even those about text, since the scripts may name them and
    // a missing one would be an additional message.
    for (const TPicture& p : c.Pictures) game.Picture(p.Path, p.Width, p.Height);
    const std::vector<std::string> lines = game.Lint();
    std::string expected = c.Expected;
    // The length check keeps an expected text of just three dots from becoming an empty prefix,
    // which every line would match.
    const bool prefix = expected.size() > 3 && expected.ends_with("...");
    // Cuts off the three dots, which mark the prefix and are not part of the message.
    if (prefix) expected.resize(expected.size() - 3);
    // Both counts are needed: "found" shows that the message came once and not twice, "others"
    // that the game causes nothing besides it.
    int found = 0, others = 0;
    for (const std::string& l : lines) {
      if (prefix ? l.starts_with(expected) : l == expected) ++found;
      else ++others;
    }
    EXPECT_EQ(found, 1) << Joined(lines);
    EXPECT_EQ(others, 0) << Joined(lines);
  }
}

// The same kinds of thing done right give no message at all.
TEST(LintWarnings, AGameThatDoesItRightGivesNone) {
  const TLintGame game("clean");
  // Uses each form that is right for its kind of picture: a background with "禁スキップ", a standing
  // picture with a named or numeric position and a time, a face with a time or "消". The page of
  // four lines fits because the script sets a taller frame, and the empty lines end each page
  // before the next command clears it.
  game.Script("first.txt",
              "[初期値/文章枠/frame.png/0/460/40/26/40/8]\n"
              "[bg01/500/禁スキップ]\n"
              "[st_a/左][st_a/中右/300][st_a/250/600][face_a/200][face_a/消][差分A/bg01]\n"
              "一行目。\n二行目。\n三行目。\n四行目は枠に入る。\n"
              "\n"
              "[フォント/ＭＳ ゴシック/20/26]\n"
              "読める行。\n"
              "\n"
              "[ジャンプ/title.txt/*スタート]\n");
  // The label "*スタート" has to be here, as the menu item for returning to the title jumps to it.
  game.Script("title.txt",
              "*スタート\n"
              "[ボタン/btn.png/./行動.txt/*行動フェイズ/10/10]\n"
              "\n");
  // The status line enables saving, and a load jumps to "*行動フェイズ" of this script, so both names
  // must exist exactly so. The battle names its own defeat target, which is why the game needs no
  // "敗北.txt".
  game.Script("行動.txt",
              "*行動フェイズ\n"
              "[上部情報]\n"
              "[戦闘開始/1/行動.txt/*行動フェイズ]\n"
              "[ジャンプ/*行動フェイズ]\n");
  // A battle in area 1 looks for this file and the next one; with either missing there would be a
  // warning.
  game.File("scenario/bt01-00.txt", "WC=1\n");
  game.File("scenario/bt01-01.txt", "WC=1\n");
  game.File("scenario/gamedata.txt", Bom("voice1=声 リーナ(&R)\nvoice2=声 ミオ(&I)\n"));
  for (const TPicture& p : kScene) game.Picture(p.Path, p.Width, p.Height);
  // A difference picture replaces the background and so must have its full size.
  game.Picture("bgimage/bg01a.png", 800, 600);
  game.Picture("image/frame.png", 800, 140);  // four lines with a top margin of 26
  // The button's three images are stacked, so the height must divide by 3: 144 / 3 = 48 pixels
  // each.
  game.Picture("image/btn.png", 200, 144);
  game.Picture("fgimage/敵ユニット01.png", 96, 256);  // the battles' enemies
  // Any message fails the test, a warning as well as an error.
  EXPECT_EQ(Joined(game.Lint()), "");

  // A story without campaign commands needs no game data file.
  const TLintGame plain("plain");
  // This folder gets no "gamedata.txt" at all. Its absence is a matter for a warning just when the
  // scripts use campaign commands.
  plain.Script("first.txt", "一行。\n\n");
  EXPECT_EQ(Joined(plain.Lint()), "");
}

TEST(LintWarnings, AMisreadLineGivesNoFalseMissingClosingMark) {
  // UTF-8 without its mark: read as code page 932, the last byte of "あ" (E3 81 82) would take the
  // "]" after it as its second byte. The checker reads the file as written and warns of the mark.
  const TLintGame game("misread");
  // Written with File and not with Script, which would add the byte-order mark.
  game.File("scenario/first.txt", "[bgあ]\n\n");
  // The picture exists under its UTF-8 name, so the command is found only if the checker has read
  // the line as UTF-8.
  game.Picture("bgimage/bgあ.png", 800, 600);
  // Comparing the whole report shows that the warning about the mark stands alone, with no error
  // for a bracket or a picture.
  EXPECT_EQ(Joined(game.Lint()),
            "first.txt:1: warning: the file is UTF-8 without a byte-order mark: the game reads it as code page 932 "
            "and shows it garbled; save with a byte-order mark\n");
  // Code page 932 with bytes that are no character: the line is an error for that alone.
  const TLintGame broken("undecodable");
  // The line also lacks its closing bracket, yet that must not be reported: once a line can't be
  // decoded, nothing reliable can be said about its brackets.
  broken.File("scenario/first.txt", "[bg01\x82\x20\n\n");
  const std::string all = Joined(broken.Lint());
  EXPECT_NE(all.find("first.txt:1: error: the line cannot be decoded"), std::string::npos) << all;
  EXPECT_EQ(all.find("closing mark"), std::string::npos) << all;
  // A closing bracket missing for real, in a file read correctly, is still an error.
  const TLintGame wrong("unclosed");
  // The counterpart to the two games above: the text is decoded correctly, so the same missing
  // bracket must now be reported.
  wrong.Script("first.txt", "[bg01\n");
  EXPECT_NE(Joined(wrong.Lint()).find("first.txt:1: error: command line without its closing mark"), std::string::npos);
}

// Compares the checker's own list of volume menu captions with the menu of the running shell. The
// search for clashing access keys relies on that list, so a caption changed in one place and not
// in the other has to show up here.
TEST(LintWarnings, TheVolumeMenuCaptionsAreTheShells) {
  TShellRig rig("lint_volume_menu");
  rig.Start();
  const TMenuItem* master = rig.Main->Menu().Find(u"mmVMaster");
  ASSERT_NE(master, nullptr);
  // The volume menu is reached through one of its items, the master volume, as that item's parent.
  const TMenuItem* volume = master->Parent();
  ASSERT_NE(volume, nullptr);
  // The items before the first voice, in order.
  std::vector<UString> own;
  // Stops at the first voice item, whose name begins with "mmVChar", because voice captions come
  // from the game data and are not part of the fixed list. Separators have no caption to compare
  // and are skipped.
  for (int i = 0; i < volume->Count() && !volume->Item(i)->Name().starts_with(u"mmVChar"); ++i)
    if (!volume->Item(i)->IsSeparator()) own.push_back(volume->Item(i)->Caption());
  std::vector<UString> listed(VolumeMenuCaptions().begin(), VolumeMenuCaptions().end());
  // Compares order as well as content.
  EXPECT_EQ(own, listed);
  rig.Stop();
}

TEST(LintWarnings, AccessKeysAndPictureHeaders) {
  EXPECT_EQ(AccessKey(u"マスター(&M)"), u'M');
  // A lower-case key is given as a capital, so "(&m)" and "(&M)" count as the same key.
  EXPECT_EQ(AccessKey(u"声 ミオ(&m)"), u'M');
  // A doubled ampersand stands for the sign itself, so the D after it is not the key and the
  // search goes on to the X.
  EXPECT_EQ(AccessKey(u"R&&D(&X)"), u'X');
  // Zero means that there is no key, here for a caption without an ampersand and below for one
  // with nothing after it.
  EXPECT_EQ(AccessKey(u"声 1"), 0);
  EXPECT_EQ(AccessKey(u"末尾&"), 0);

  // Width and height differ so that a reader that swaps them is caught.
  TBitmap32 b(37, 21);
  const std::vector<uint8_t> png = EncodePng(b);
  const std::optional<TPictureSize> size = ReadPictureSize(png.data(), png.size());
  ASSERT_TRUE(size);
  EXPECT_EQ(size->Width, 37);
  EXPECT_EQ(size->Height, 21);
  // A PNG has its size in bytes 16 to 23: 8 bytes of signature, 4 of length, 4 of chunk type, then
  // 4 each for width and height. It takes 24 bytes to know both, and 23 are one too few.
  EXPECT_FALSE(ReadPictureSize(png.data(), 23));  // the header cut short
  // A JPEG's size from its frame header, after an application segment.
  const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46, 0xFF, 0xC0, 0x00, 0x0B,
                          0x08, 0x02, 0x58, 0x03, 0x20, 0x01, 0x01, 0x11, 0x00};
  const std::optional<TPictureSize> jsize = ReadPictureSize(jpeg, sizeof jpeg);
  ASSERT_TRUE(jsize);
  // A JPEG frame header stores the height before the width, the reverse of a PNG, so both values
  // are checked.
  EXPECT_EQ(jsize->Width, 800);
  EXPECT_EQ(jsize->Height, 600);
  // Fourteen bytes end inside the frame header, before the width. The reader must give no size and
  // not read past the length it was told.
  EXPECT_FALSE(ReadPictureSize(jpeg, 14));
  // With a length of 0 the pointer must not be followed.
  EXPECT_FALSE(ReadPictureSize(nullptr, 0));
}

TEST(LintWarnings, EncodingsAreTold) {
  struct TEncodingCase {
    const char* Why;
    // A std::string, since the UTF-16 cases contain zero bytes that would end a C string early.
    // Those built by Utf16Le keep them because it returns a std::string too.
    std::string Bytes;
    // ASCII reads the same in UTF-8 and in code page 932, so it needs no mark and gives no
    // warning. Half-width katakana are suspicious only when they make up most of a text, so a few
    // among other characters pass.
    bool Warned;
  } cases[] = {
      {"UTF-8 with a mark", kBom + "台詞です。", false},
      {"code page 932", EncodeCp932(u"台詞です。[bg01]"), false},
      {"UTF-8 without a mark", "台詞です。", true},
      {"ASCII only", "[bg01]\nhello\n", false},
      {"UTF-16 with a mark", std::string("\xFF\xFE") + Utf16Le("hi"), false},
      {"UTF-16 without a mark", Utf16Le("hi\r\n"), true},
      {"a few half-width katakana in code page 932", EncodeCp932(u"ｶﾀｶﾅの台詞です。漢字も多い。"), false},
  };
  for (const TEncodingCase& c : cases) {
    // Pointer and length are passed together, so zero bytes inside the text reach the decoder.
    const TLintDecodedScript d = DecodeLintScript(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size());
    // Checks just whether there is a warning; the wording is covered by the table of broken games.
    EXPECT_EQ(bool(d.Warning), c.Warned) << c.Why;
  }
  // The three bytes of "あ", complete. The last check below passes the first two of them alone,
  // which must be refused.
  EXPECT_TRUE(IsValidUtf8(reinterpret_cast<const uint8_t*>("\xE3\x81\x82"), 3));
  EXPECT_FALSE(IsValidUtf8(reinterpret_cast<const uint8_t*>("\xC0\xAF"), 2));          // overlong
  EXPECT_FALSE(IsValidUtf8(reinterpret_cast<const uint8_t*>("\xED\xA0\x80"), 3));      // a surrogate
  EXPECT_FALSE(IsValidUtf8(reinterpret_cast<const uint8_t*>("\xF4\x90\x80\x80"), 4));  // above U+10FFFF
  EXPECT_FALSE(IsValidUtf8(reinterpret_cast<const uint8_t*>("\xE3\x81"), 2));          // cut short
}

TEST(LintAssets, FolderFilesAreFoundWhateverTheirAsciiCaseAsTheGameFindsThem) {
  TLintGame game("case");
  // The names differ in case from the files throughout: the checker starts from "first.txt" and
  // finds "First.TXT", BG01 finds "Bg01.PNG", bgm001 finds "BGM001.ogg", and "Title.txt" finds
  // "title.txt". On a file system that tells case apart, opening the names as written would fail
  // for each of them.
  game.Script("First.TXT", "[BG01]\n[bgm001]\n[ジャンプ/Title.txt/*スタート]\n");
  game.Script("title.txt", "*スタート\n一行。\n\n");
  game.Picture("bgimage/Bg01.PNG", 800, 600);
  game.File("bgm/BGM001.ogg", "OggS");
  game.File("scenario/gamedata.txt", kBom + "; none\n");
  // An empty report means that the files were found and that the difference in case isn't worth a
  // warning either.
  EXPECT_EQ(Joined(game.Lint()), "");
}

}  // namespace
