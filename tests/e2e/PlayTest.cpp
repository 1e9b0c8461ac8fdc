// `luminafort-cli play` on small games made by the test: the story plays and follows clicks and
// choices, state lines, screenshots and sound come out, the same input gives the same output,
// settings survive runs, closing asks, and unusable arguments are refused.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "core/Text.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

// The story shared by the tests that need no special script. A blank line ends a page, so one
// click leaves the first page for the standing picture and the second page, and another click
// brings up the two choices, which jump to the labels *yes and *no. The tests rely on its exact
// layout: a line added above the first page's end would move the line number 3 expected while that
// page waits.
const char* kStory =
    "[bg_blue]\n"
    "[bgm001]\n"
    "はじめのページです。\n"
    "\n"
    "[st_girl]\n"
    "二ページ目です。\n"
    "\n"
    "[選択/*yes]はい\n"
    "[選択/*no]いいえ\n"
    "\n"
    "*yes\n"
    "はいを選びました。\n"
    "\n"
    "*no\n"
    "いいえを選びました。\n"
    "\n";

// Parses stdout into one value per line, kept in output order, so a test finds a state by its
// position among the requested frames and not by frame number. A bad line fails the test without
// stopping it and still adds an entry, so the later positions do not shift.
std::vector<TJson> States(const TRunResult& r) {
  std::vector<TJson> states;
  for (const std::string& line : r.Lines) {
    TJson j;
    EXPECT_TRUE(ParseJson(line, j)) << line.substr(0, 200);
    states.push_back(std::move(j));
  }
  return states;
}

// Builds the arguments with an explicit save folder, so a test decides which runs share settings:
// the same folder carries them from one run to the next, a different one starts apart. The options
// in more go last.
std::vector<std::string> PlayArgs(const TTestGame& game, const std::string& save, std::vector<std::string> more) {
  std::vector<std::string> args = {"play", game.Dir.string(), "--save-dir", save};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Plays the story twice because the position of the choices is known only from a state line. The
// first run stops at the choices and reports their coordinates, and the second repeats the same
// input from the start and adds a click computed from them.
TEST(Play, StoryFollowsClicksAndChoices) {
  TTestGame game("play_story");
  game.Script("first.txt", kStory);
  const std::string save = (game.Dir.parent_path() / "save").string();
  // First run: through two pages to the choices.
  const std::string input =
      "# frame event args\n"
      "100 click left 400 300\n"
      "200 click left 400 300   # second page\n";
  WriteFile(game.Dir.parent_path() / "input.txt", input);
  // A state line already shows the input of its own frame, so frames 99 and 199 are taken one
  // before the clicks at 100 and 200, while each page still waits. Four requested frames must give
  // four lines, and the positions 0 to 3 below depend on that.
  TRunResult r = RunCli(PlayArgs(game, save, {"--frames", "260", "--state-at", "0,99,199,260", "--input",
                                              (game.Dir.parent_path() / "input.txt").string()}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0]["frame"].Number, 0);
  EXPECT_EQ(s[0]["script"].String, "first.txt");
  // Frame 99: the background has faded in, music plays, the first page waits for a click.
  EXPECT_EQ(s[1]["background"].String, "bg_blue.png");
  EXPECT_TRUE(s[1]["waiting"].Bool);
  EXPECT_EQ(s[1]["line"].Number, 3);
  const TJson& music = s[1]["channels"][0];
  EXPECT_EQ(music["file"].String, "bgm001.ogg");
  EXPECT_TRUE(music["playing"].Bool);
  // Frame 199: the standing picture is up and the second page waits.
  EXPECT_EQ(s[2]["standing"].Size(), 8u);
  bool standing = false;
  // Looks through all eight places for the picture, so the test does not depend on which of them
  // the script command fills.
  for (const TJson& name : s[2]["standing"].Items) standing |= name.String == "st_girl.png";
  EXPECT_TRUE(standing);
  EXPECT_TRUE(s[2]["waiting"].Bool);
  // Frame 260: two choices.
  const TJson& choices = s[3]["choices"];
  ASSERT_EQ(choices.Size(), 2u);
  EXPECT_EQ(choices[0]["caption"].String, "はい");
  EXPECT_EQ(choices[1]["caption"].String, "いいえ");
  EXPECT_TRUE(choices[0]["enabled"].Bool);

  // Second run, same input plus a click on the second choice (the runs are the same up to there).
  const int x = static_cast<int>(choices[1]["x"].Number) + 20;
  // The offsets of 20 and 8 move the click from the reported position into the choice. The click
  // comes at frame 261, right after the state at 260 that showed the choices.
  const int y = static_cast<int>(choices[1]["y"].Number) + 8;
  WriteFile(game.Dir.parent_path() / "input2.txt",
            input + "261 click left " + std::to_string(x) + " " + std::to_string(y) + "\n");
  r = RunCli(PlayArgs(game, save, {"--frames", "330", "--state-at", "330", "--input",
                                   (game.Dir.parent_path() / "input2.txt").string()}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  // This replaces the values that music and choices refer to, so neither may be used from here on.
  // The coordinates were copied into plain integers beforehand for that reason.
  s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["label"].String, "*no");
  EXPECT_EQ(s[0]["choices"].Size(), 0u);
  EXPECT_EQ(s[0]["pointer"][0].Number, x);
}

TEST(Play, StateLineCarriesEveryField) {
  TTestGame game("play_fields");
  game.Script("first.txt", kStory);
  const TRunResult r = RunCli(PlayArgs(game, (game.Dir.parent_path() / "save").string(),
                                       {"--frames", "3", "--state-every"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 4u);  // after start-up and after each frame
  // The check uses Has because indexing with an absent key yields a null value, which reads as 0,
  // false or empty and could pass for a real field.
  for (const char* key : {"frame", "mode", "script", "label", "line", "charPos", "waiting", "waitLeft",
                          "windowHidden", "textSpeed", "antiAlias", "pointer", "pictureRect", "background",
                          "face", "standing", "choices", "buttons", "layers", "channels", "menus",
                          "questions", "debugLog"})
    EXPECT_TRUE(s[3].Has(key)) << key;
  EXPECT_EQ(s[3]["frame"].Number, 3);
  EXPECT_EQ(s[3]["mode"].String, "novel");
  EXPECT_EQ(s[3]["channels"].Size(), 22u);
  const TJson& layer = s[3]["layers"].Find("name", "statusstrip");
  // The height also proves that the layer was found: a missing entry would give 0 here, while its
  // visible flag would read false just like a hidden layer's.
  EXPECT_EQ(layer["height"].Number, 38);
  EXPECT_FALSE(layer["visible"].Bool);
  const TJson& aa = s[3]["menus"].Find("name", "mmCAA");
  EXPECT_EQ(aa["caption"].String, "アンチエイリアス");
  EXPECT_TRUE(aa["checked"].Bool);
  EXPECT_FALSE(s[3]["menus"].Find("name", "mmSave")["enabled"].Bool);
}

// Runs the same input and seed twice and compares the raw bytes of stdout, picture and sound. Each
// run has its own save folder, so nothing the first one writes on closing can influence the
// second.
TEST(Play, SameInputGivesTheSameStateScreenshotsAndSound) {
  TTestGame game("play_repeat");
  game.Script("first.txt", kStory);
  const std::filesystem::path root = game.Dir.parent_path();
  WriteFile(root / "in.txt", "60 click left 100 100\n70 key ctrl-down\n90 key ctrl-up\n120 char 32\n");
  std::string outputs[2], pictures[2], sounds[2];
  for (int run = 0; run < 2; ++run) {
    const std::string n = std::to_string(run);
    const TRunResult r =
        RunCli(PlayArgs(game, (root / ("save" + n)).string(),
                        {"--frames", "150", "--seed", "42", "--state-every", "--input", (root / "in.txt").string(),
                         "--screenshot", "150:" + (root / ("shot" + n + ".png")).string(), "--audio",
                         (root / ("sound" + n + ".wav")).string()}));
    ASSERT_EQ(r.Status, 0) << r.Err;
    outputs[run] = r.Out;
    pictures[run] = ReadFile(root / ("shot" + n + ".png"));
    sounds[run] = ReadFile(root / ("sound" + n + ".wav"));
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // Two empty strings would compare equal, so the picture must have content before the comparison
  // below means anything.
  EXPECT_FALSE(pictures[0].empty());
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(sounds[0], sounds[1]);
}

TEST(Play, ScreenshotIsTheSceneAndAudioTheFramesTime) {
  TTestGame game("play_outputs");
  game.Script("first.txt", kStory);
  const std::filesystem::path root = game.Dir.parent_path();
  // The two screenshots are requested with the later frame first, and both files must be written
  // whatever the order on the command line.
  const TRunResult r = RunCli(PlayArgs(
      game, (root / "save").string(),
      {"--frames", "100", "--screenshot", "100:" + (root / "shot.png").string(), "--screenshot",
       "0:" + (root / "start.png").string(), "--audio", (root / "sound.wav").string()}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::string png = ReadFile(root / "shot.png");
  TBitmap32 shot;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), shot));
  ASSERT_EQ(shot.Width(), 800);
  ASSERT_EQ(shot.Height(), 600);
  // The mask drops the alpha byte, so only the colour is compared with the background's.
  EXPECT_EQ(shot.Pixel(10, 10) & 0xFFFFFFu, 0x2040C0u);
  // The message frame (CC000000) darkens the background below it.
  const TColor32 frame = shot.Pixel(790, 590);
  // Alpha CC is 204 of 255, which leaves a fifth of the background: blue C0 is 192, and 192 x 0.2
  // is about 38, or 0x26. The two bounds leave room for rounding but rule out both the plain
  // background and solid black.
  EXPECT_LT(BlueOf(frame), 0x40);
  EXPECT_GT(BlueOf(frame), 0x10);
  const std::string start = ReadFile(root / "start.png");
  TBitmap32 first;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(start.data()), start.size(), first));
  EXPECT_EQ(first.Pixel(10, 10) & 0xFFFFFFu, 0u);  // black before the first frame

  // 44100 Hz, 16-bit stereo, exactly the 100 frames' 2 seconds, with the music in it.
  const std::string wav = ReadFile(root / "sound.wav");
  // The 44 bytes are the WAV header. A stereo 16-bit sample frame takes 4 bytes, so 2 seconds make
  // 2 x 44100 x 4 = 352800 bytes of sound and a file of 352844.
  ASSERT_EQ(wav.size(), 44u + 2u * 44100u * 4u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // WAV numbers are little-endian: the bytes 44 AC give 0xAC44, which is 44100. The cast to
  // uint8_t matters because a plain char may be signed, and AC would then spread its sign bit over
  // the high byte.
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(wav[at]) | (uint8_t(wav[at + 1]) << 8)); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
  EXPECT_EQ(u16(22), 2);       // channels
  EXPECT_EQ(u32(24), 44100u);  // frames per second
  EXPECT_EQ(u16(34), 16);      // bits per sample
  int peak = 0;
  // Goes through the samples of both channels after the header. Each is read as signed 16-bit and
  // widened to int before abs, so that -32768 has a positive counterpart.
  for (size_t at = 44; at + 1 < wav.size(); at += 2) peak = std::max(peak, std::abs(int(int16_t(u16(at)))));
  // 8000 x 0.6 x 0.6 is 2880, so the bounds tell music at the default volumes from silence and
  // from a tone at full level.
  EXPECT_GT(peak, 1000);  // the 8000-peak tone at 60 % and 60 %
  EXPECT_LT(peak, 8000);
}

// Three runs share one save folder. The first changes settings through the menu and stores them on
// closing, the second changes the text speed but skips the shutdown, and the third shows what was
// stored.
TEST(Play, MenusChangeSettingsThatTheNextRunReads) {
  TTestGame game("play_settings");
  game.Script("first.txt", kStory);
  const std::string save = (game.Dir.parent_path() / "save").string();
  TRunResult r = RunCli(PlayArgs(game, save, {"--frames", "5", "--input", "-", "--state-at", "5"}),
                        "2 menu mmCSSlow\n2 menu mmCAA\n3 menu mmV0_3\n4 menu mmV13_10\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["textSpeed"].Number, 50);
  EXPECT_FALSE(s[0]["antiAlias"].Bool);
  EXPECT_EQ(s[0]["channels"][0]["volume"].Number, 30);
  // The item mmV13_10 shows up as the master volume of channel 21, so the first number in an
  // item's name is not always the channel's index.
  EXPECT_EQ(s[0]["channels"][21]["master"].Number, 100);
  EXPECT_TRUE(s[0]["menus"].Find("name", "mmV0_3")["checked"].Bool);

  // A run that is told not to shut down leaves the file alone.
  r = RunCli(PlayArgs(game, save, {"--frames", "3", "--no-shutdown", "--input", "-"}), "1 menu mmCSFast\n");
  ASSERT_EQ(r.Status, 0) << r.Err;

  // With zero frames and no input the only state line comes right after start-up, so these values
  // can come only from the stored settings. A text speed other than 50 would mean that the second
  // run had written its mmCSFast.
  r = RunCli(PlayArgs(game, save, {"--frames", "0", "--state-at", "0"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["textSpeed"].Number, 50);
  EXPECT_FALSE(s[0]["antiAlias"].Bool);
  EXPECT_TRUE(s[0]["menus"].Find("name", "mmCSSlow")["checked"].Bool);
  EXPECT_FALSE(s[0]["menus"].Find("name", "mmCAA")["checked"].Bool);
  EXPECT_EQ(s[0]["channels"][0]["volume"].Number, 30);
  EXPECT_TRUE(s[0]["menus"].Find("name", "mmV0_3")["checked"].Bool);
  EXPECT_TRUE(s[0]["menus"].Find("name", "mmV13_10")["checked"].Bool);
}

// The answer line stands before the quit it belongs to, so the reply is ready when the question
// comes. The quit at frame 10 has no prepared answer and is taken as an OK.
TEST(Play, QuitAsksAndOnlyAnOkEndsTheRun) {
  TTestGame game("play_quit");
  game.Script("first.txt", kStory);
  const std::filesystem::path save = game.Dir.parent_path() / "save";
  const TRunResult r = RunCli(PlayArgs(game, save.string(), {"--frames", "50", "--state-at", "8,20,40", "--input", "-"}),
                              "5 answer cancel\n5 quit\n10 quit\n10 menu mmCSSlow\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<TJson> s = States(r);
  // The states asked for at frames 20 and 40 are never printed, which is how the test sees that
  // the run ended early although 50 frames were requested.
  ASSERT_EQ(s.size(), 1u);  // the run ended before frame 10
  EXPECT_EQ(s[0]["frame"].Number, 8);
  // The question from frame 5 is still listed at frame 8, after it was answered with cancel.
  ASSERT_EQ(s[0]["questions"].Size(), 1u);
  EXPECT_EQ(s[0]["questions"][0].String, "終了しますか");
  // The close went through the shutdown: the settings were written.
  EXPECT_TRUE(std::filesystem::exists(save / "Config.ini"));
}

// Closes the program by the menu item and then by a script command. The first mmExit is refused by
// the prepared "no" and the run goes on to frame 6; the second, without an answer, ends it before
// the state at frame 9.
TEST(Play, ExitItemAndTheScriptsShutdownCloseAfterTheirHandler) {
  TTestGame game("play_exit");
  game.Script("first.txt", kStory);
  const std::filesystem::path save = game.Dir.parent_path() / "save";
  TRunResult r = RunCli(PlayArgs(game, save.string(), {"--frames", "50", "--state-at", "6,9", "--input", "-"}),
                        "5 answer no\n5 menu mmExit\n8 menu mmExit\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0]["frame"].Number, 6);
  EXPECT_EQ(s[0]["questions"].Size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(save / "Config.ini"));

  // The campaign command "シャットダウン" asks the same question from inside the story engine.
  TTestGame scripted("play_shutdown");
  // The text after the command must never be shown. No input is given, so the question gets the
  // default answer, which closes the program.
  scripted.Script("first.txt", "[シャットダウン]\n閉じられなかった行です。\n\n");
  const std::filesystem::path save2 = scripted.Dir.parent_path() / "save";
  r = RunCli(PlayArgs(scripted, save2.string(), {"--frames", "50", "--state-at", "0,1,2"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = States(r);
  ASSERT_EQ(s.size(), 1u);  // the first frame ran the command and the run ended with it
  EXPECT_EQ(s[0]["frame"].Number, 0);
  EXPECT_TRUE(std::filesystem::exists(save2 / "Config.ini"));
}

TEST(Play, PointerAndLayoutAtScaleOneAndAHalf) {
  TTestGame game("play_scale");
  game.Script("first.txt", kStory);
  const TRunResult r =
      RunCli(PlayArgs(game, (game.Dir.parent_path() / "save").string(),
                      {"--frames", "4", "--client", "1400x1000", "--state-at", "3,4", "--input", "-"}),
             "3 move 700 500\n4 focus off\n4 move 10 10\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 2u);
  const TJson& rect = s[0]["pictureRect"];
  // The rectangle is left, top, right, bottom. At scale 1.5 the 800 x 600 picture becomes 1200 x
  // 900, and centring it in 1400 x 1000 leaves margins of 100 and 50. The height alone would allow
  // 1.66, so the scale does not simply fill the window.
  EXPECT_EQ(rect[0].Number, 100);
  EXPECT_EQ(rect[1].Number, 50);
  EXPECT_EQ(rect[2].Number, 1300);
  EXPECT_EQ(rect[3].Number, 950);
  // The pointer is reported in picture coordinates: (700 - 100) / 1.5 = 400 and (500 - 50) / 1.5 =
  // 300.
  EXPECT_EQ(s[0]["pointer"][0].Number, 400);
  EXPECT_EQ(s[0]["pointer"][1].Number, 300);
  // In the background the stored position stays.
  EXPECT_EQ(s[1]["pointer"][0].Number, 400);
}

// Compares whole lines, not parts of them. A state without a debugLog gives a null value with no
// items, and so false.
bool LogHas(const TJson& state, const std::string& line) {
  for (const TJson& item : state["debugLog"].Items)
    if (item.String == line) return true;
  return false;
}

// Plays a script with a missing picture from two layouts of the same game. The report appears in
// the state line both times, but the file debug.txt is written only when the game runs from loose
// files.
TEST(Play, DebugLogIsWrittenOnlyForLooseAssets) {
  TTestGame game("play_debuglog");
  game.Script("first.txt", "[nothere]\n絵のない行です。\n\n");
  const std::filesystem::path root = game.Dir.parent_path();
  const UString report = u"ファイル \"nothere.png\" は存在しません.";
  TRunResult r = RunCli(PlayArgs(game, (root / "save").string(), {"--frames", "20", "--state-at", "20"}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::vector<TJson> s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(LogHas(s[0], UToUtf8(report)));
  EXPECT_TRUE(s[0]["waiting"].Bool);  // the story went on after the missing picture
  const std::string file = ReadFile(game.Dir / "debug.txt");
  // The file holds the report in CP932 with a CR LF line end, while the state line carries the
  // same text as UTF-8, so the one string is encoded separately for each check.
  EXPECT_NE(file.find(EncodeCp932(report) + "\r\n"), std::string::npos);

  // The same game as a player's installation: one archive beside the program, no log file.
  const std::filesystem::path flat = root / "flat", player = root / "player";
  std::filesystem::create_directories(flat);
  std::filesystem::create_directories(player);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(game.Dir)) {
    // The first run left debug.txt in the game folder. It must stay out of the copy so that it
    // does not get into the archive.
    if (!entry.is_regular_file() || entry.path().filename() == "debug.txt") continue;
    // Only the file name is kept, so the subfolders collapse into one flat folder for packing.
    // Files of the same name in different subfolders would overwrite each other here.
    std::filesystem::copy_file(entry.path(), flat / entry.path().filename(),
                               std::filesystem::copy_options::overwrite_existing);
  }
  r = RunCli({"gdp", "pack", flat.string(), (player / "dat.gdp").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The arguments are written out because PlayArgs would pass the loose game folder. A fresh save
  // folder keeps this run apart from the first.
  r = RunCli({"play", player.string(), "--save-dir", (root / "save2").string(), "--frames", "20", "--state-at", "20"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = States(r);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_TRUE(LogHas(s[0], UToUtf8(report)));
  EXPECT_TRUE(s[0]["waiting"].Bool);
  EXPECT_FALSE(std::filesystem::exists(player / "debug.txt"));
}

TEST(Play, UnusableArgumentsExitWithTwoAndOneLine) {
  TTestGame game("play_usage");
  game.Script("first.txt", kStory);
  const std::string dir = game.Dir.string();
  const std::string badInput = (game.Dir.parent_path() / "bad.txt").string();
  // A click needs two coordinates and this line has one, so the file can be read but its first
  // line cannot be used.
  WriteFile(badInput, "5 click left 1\n");
  const std::vector<std::vector<std::string>> cases = {
      {"play"},
      {"play", (game.Dir / "missing").string()},
      {"play", dir, "--frames", "ten"},
      {"play", dir, "--frames"},
      {"play", dir, "--bogus"},
      {"play", dir, "--client", "800"},
      {"play", dir, "--screenshot", "5"},
      {"play", dir, "--now", "2026-13-01 00:00:00"},
      {"play", dir, "--state-at", "1,x"},
      {"play", dir, "--input", badInput},
      {"play", dir, "--input", (game.Dir / "no-input.txt").string()},
  };
  // Each case must fail the same way: status 2, a single line on stderr and nothing on stdout, so
  // that a caller reading state lines never meets an error text among them. The joined arguments
  // name the failing case.
  for (const auto& args : cases) {
    const TRunResult r = RunCli(args);
    std::string joined;
    for (const auto& a : args) joined += a + " ";
    EXPECT_EQ(r.Status, 2) << joined;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << joined << ": " << r.Err;
    EXPECT_TRUE(r.Out.empty()) << joined;
  }
  // Runs the bad input file once more to check that the message tells which line of the input is
  // wrong, which the loop above does not look at.
  const TRunResult bad = RunCli({"play", dir, "--input", badInput});
  EXPECT_NE(bad.Err.find("input line 1"), std::string::npos) << bad.Err;
}

}  // namespace
