// The player's features through `luminafort-cli play`: the message history after three pages and
// that reading it changes nothing else, auto-forward's timing without and with a voice, skipping
// that stops at the first unread label, the picture written beside a saved slot (and the slot
// loading the same without it), the fullscreen layout, and the new settings in the state lines.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"

using namespace e2e;

namespace {

// Mirrors of the shell's figures the tests check against: the pause is 1000 ms and 50 ms a
// character; frames are 20 ms.
int AutoForwardFrames(int chars) { return (1000 + 50 * chars + 19) / 20; }

std::filesystem::path SaveDir(const TTestGame& game, const std::string& name = "save") {
  return game.Dir.parent_path() / name;
}

TRunResult Play(const TTestGame& game, const std::filesystem::path& save, const std::string& input,
                std::vector<std::string> more) {
  const std::filesystem::path inputFile =
      save.parent_path() / (save.filename().string() + "-input.txt");
  WriteFile(inputFile, input);
  std::vector<std::string> args = {"play",        game.Dir.string(), "--save-dir",
                                   save.string(), "--input",         inputFile.string()};
  args.insert(args.end(), more.begin(), more.end());
  return RunCli(args);
}

// A state line without its "player" object.
std::string WithoutPlayer(const std::string& line) {
  const std::string key = ",\"player\":{";
  const size_t start = line.find(key);
  if (start == std::string::npos) return line;
  size_t i = start + key.size();
  int depth = 1;
  bool inString = false;
  for (; i < line.size() && depth > 0; ++i) {
    const char c = line[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    }
  }
  return line.substr(0, start) + line.substr(i);
}

// The first frame at which pred holds, or -1.
template <class Pred>
int64_t FirstFrame(const std::map<int64_t, TJson>& states, int64_t from, Pred pred) {
  for (auto it = states.lower_bound(from); it != states.end(); ++it)
    if (pred(it->second)) return it->first;
  return -1;
}

// A run of frames with auto-forward switched on in "Config.ini" and no input; its state lines.
std::map<int64_t, TJson> StatesWithAutoForward(const TTestGame& game, int frames) {
  const std::filesystem::path save = SaveDir(game);
  std::filesystem::create_directories(save);
  WriteFile(save / "Config.ini", "[Player]\r\nAutoForward=1\r\n");
  const TRunResult r = Play(game, save, "", {"--frames", std::to_string(frames), "--state-every"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  return StatesByFrame(r);
}

const char* kThreePages =
    "[bg_blue]\n"
    "[bgm001]\n"
    "一ページ目の一行目。\n"
    "一ページ目の二行目。\n"
    "\n"
    "二ページ目です。\n"
    "\n"
    "三ページ目です。\n"
    "\n";

TEST(PlayerRun, HistoryAfterThreePagesAndReadingItChangesNothingElse) {
  TTestGame game("player_history");
  game.Script("first.txt", kThreePages);
  const std::string clicks = "100 click left 400 300\n160 click left 400 300\n";
  const std::vector<std::string> args = {"--frames", "260", "--state-every"};
  const TRunResult plain = Play(game, SaveDir(game, "plain"), clicks, args);
  const std::filesystem::path shot = game.Dir.parent_path() / "history.png";
  const TRunResult read =
      Play(game, SaveDir(game, "read"),
           clicks +
               "220 wheel up\n"
               "225 move 10 10\n"
               "226 key ctrl-down\n"
               "230 key ctrl-up\n"
               "231 key pageup\n"
               "232 char 13\n"  // Enter closes it ...
               "234 key pageup\n"
               "240 wheel down\n",  // ... and so does the wheel down at its end
           {"--frames", "260", "--state-every", "--screenshot", "221:" + shot.string()});
  ASSERT_EQ(plain.Status, 0) << plain.Err;
  ASSERT_EQ(read.Status, 0) << read.Err;
  ASSERT_EQ(plain.Lines.size(), read.Lines.size());
  const std::map<int64_t, TJson> states = StatesByFrame(read);

  // Frame 219: the third page waits; the history is closed and holds the three pages.
  const TJson& before = states.at(219)["player"];
  EXPECT_TRUE(states.at(219)["waiting"].Bool);
  EXPECT_FALSE(before["historyOpen"].Bool);
  EXPECT_EQ(before["historyPages"].Number, 3);
  EXPECT_FALSE(before.Has("history"));
  // Frame 220: open, with the pages' lines as shown.
  const TJson& open = states.at(220)["player"];
  ASSERT_TRUE(open["historyOpen"].Bool);
  const TJson& pages = open["history"];
  ASSERT_EQ(pages.Size(), 3u);
  ASSERT_EQ(pages[0].Size(), 2u);
  EXPECT_EQ(pages[0][0].String, "一ページ目の一行目。");
  EXPECT_EQ(pages[0][1].String, "一ページ目の二行目。");
  EXPECT_EQ(pages[1][0].String, "二ページ目です。");
  EXPECT_EQ(pages[2][0].String, "三ページ目です。");
  EXPECT_EQ(open["historyScroll"].Number, 0);
  // Enter closed it at 232, Page Up opened it again at 234 and the wheel closed it at 240.
  EXPECT_TRUE(states.at(231)["player"]["historyOpen"].Bool);
  EXPECT_FALSE(states.at(232)["player"]["historyOpen"].Bool);
  EXPECT_TRUE(states.at(234)["player"]["historyOpen"].Bool);
  EXPECT_FALSE(states.at(240)["player"]["historyOpen"].Bool);

  // Every other field of every frame is as in the run that never opened it (the pointer moved
  // over the history excepted, which only the pointer field shows).
  for (size_t i = 0; i < plain.Lines.size(); ++i) {
    std::string a = WithoutPlayer(plain.Lines[i]), b = WithoutPlayer(read.Lines[i]);
    const std::string pointer = "\"pointer\":[10,10]";
    const size_t at = b.find(pointer);
    if (at != std::string::npos) b.replace(at, pointer.size(), "\"pointer\":[400,300]");
    ASSERT_EQ(a, b) << "frame " << i;
  }

  // The screenshot shows the history over the darkened scene, not the scene.
  const std::string bytes = ReadFile(shot);
  TBitmap32 picture;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
  const TColor32 ground = picture.Pixel(700, 450);
  EXPECT_LT(BlueOf(ground), 0x60);  // the blue background, darkened
  int white = 0;
  for (int y = 52; y < 150; ++y)
    for (int x = 56; x < 400; ++x) white += picture.Pixel(x, y) == 0xFFFFFFFFu;
  EXPECT_GT(white, 100);  // text in the rows of the first page
}

TEST(PlayerRun, AutoForwardWaitsForTheTextThenAPauseThatGrowsWithThePage) {
  TTestGame game("player_auto");
  game.Script("first.txt",
              "[bg_blue]\n"
              "短い。\n"
              "\n"
              "こちらはもう少し長いページです。\n"
              "\n"
              "終わり。\n"
              "\n");
  const std::map<int64_t, TJson> s = StatesWithAutoForward(game, 700);
  EXPECT_TRUE(s.at(0)["player"]["autoForward"].Bool);
  EXPECT_TRUE(s.at(0)["menus"].Find("name", "mmCAuto")["checked"].Bool);

  // Each page: the wait begins once its text is complete, and ends by itself after the pause.
  int64_t from = 0;
  for (const int chars : {3, 16}) {
    const int64_t waits = FirstFrame(s, from, [](const TJson& j) { return j["waiting"].Bool; });
    ASSERT_GT(waits, 0) << chars;
    const int64_t goes = FirstFrame(s, waits, [](const TJson& j) { return !j["waiting"].Bool; });
    EXPECT_EQ(goes - waits, AutoForwardFrames(chars)) << chars;
    EXPECT_EQ(s.at(waits + 1)["player"]["autoForwardLeft"].Number, 1000 + 50 * chars - 20) << chars;
    from = goes;
  }
}

TEST(PlayerRun, AutoForwardWaitsForTheVoiceToEndFirst) {
  TTestGame game("player_auto_voice");
  // A voice of 1.5 seconds on a page of 3 characters.
  const std::vector<int16_t> tone = SineWave(66150, 1, 44100, 330.0, 6000);
  const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), tone.size(), 1, 44100);
  std::filesystem::create_directories(game.Dir / "sound");
  WriteFile(game.Dir / "sound" / "cvtest.ogg", std::string(ogg.begin(), ogg.end()));
  game.Script("first.txt", "[bg_blue]\n[cvtest]\n声だ。\n\n次。\n\n");
  const std::map<int64_t, TJson> s = StatesWithAutoForward(game, 400);
  auto voicePlaying = [](const TJson& j) { return j["channels"][14]["playing"].Bool; };
  const int64_t waits = FirstFrame(s, 0, [](const TJson& j) { return j["waiting"].Bool; });
  ASSERT_GT(waits, 0);
  ASSERT_TRUE(voicePlaying(s.at(waits)));
  // While the voice plays the pause does not count.
  EXPECT_EQ(s.at(waits + 10)["player"]["autoForwardLeft"].Number, -1);
  const int64_t ended = FirstFrame(s, waits, [&](const TJson& j) { return !voicePlaying(j); });
  ASSERT_GT(ended, waits);
  const int64_t goes = FirstFrame(s, waits, [](const TJson& j) { return !j["waiting"].Bool; });
  // The whole pause follows the voice's end (seen by the frame after it).
  EXPECT_EQ(goes, ended + AutoForwardFrames(3));
  EXPECT_GT(goes - waits, AutoForwardFrames(3));
}

TEST(PlayerRun, SkippingReadTextOnlyStopsAtTheFirstUnreadLabel) {
  TTestGame game("player_skip_read");
  game.Script("first.txt",
              "*一\n"
              "一の一。\n"
              "\n"
              "一の二。\n"
              "\n"
              "*二\n"
              "二の一。\n"
              "\n"
              "二の二。\n"
              "\n");
  // The first run reads the label *一 as far as its last page and ends there: only *一 is marked.
  const std::filesystem::path save = SaveDir(game);
  TRunResult r =
      Play(game, save, "60 click left 400 300\n", {"--frames", "100", "--state-at", "100"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> first = StatesByFrame(r);
  const TJson& marks = first.at(100)["readMarks"];
  ASSERT_EQ(marks.Size(), 1u);
  EXPECT_EQ(marks[0].String, "first_一");
  // A copy for a run without the setting; in the file the first run wrote the setting is switched
  // on.
  const std::filesystem::path copy = SaveDir(game, "save-all");
  std::filesystem::copy(save, copy);
  std::string ini = ReadFile(save / "Config.ini");
  const size_t off = ini.find("SkipReadOnly=0");
  ASSERT_NE(off, std::string::npos);
  WriteFile(save / "Config.ini", ini.replace(off, 14, "SkipReadOnly=1"));

  // The second run holds Ctrl from the start: the read label flies by, the unread one stops it.
  r = Play(game, save, "5 key ctrl-down\n", {"--frames", "120", "--state-every", "--no-shutdown"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::map<int64_t, TJson> s = StatesByFrame(r);
  const int64_t stopped =
      FirstFrame(s, 5, [](const TJson& j) { return j["label"].String == "*二"; });
  ASSERT_GT(stopped, 0);
  EXPECT_LT(stopped, 20);  // the two read pages took a frame or two each
  for (const int64_t f : {stopped, int64_t{120}}) {
    EXPECT_FALSE(s.at(f)["player"]["labelRead"].Bool) << f;
    EXPECT_FALSE(s.at(f)["player"]["skipping"].Bool) << f;
  }
  EXPECT_TRUE(s.at(120)["waiting"].Bool);
  EXPECT_EQ(s.at(120)["line"].Number, 7);  // at the wait after "二の一。", though Ctrl is held
  EXPECT_TRUE(s.at(5)["player"]["skipping"].Bool);
  EXPECT_TRUE(s.at(5)["player"]["labelRead"].Bool);

  // Without the setting Ctrl skips everything, as described.
  r = Play(game, copy, "5 key ctrl-down\n",
           {"--frames", "120", "--state-at", "120", "--no-shutdown"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  EXPECT_EQ(s.at(120)["line"].Number, 10);
  EXPECT_TRUE(s.at(120)["player"]["skipping"].Bool);
  EXPECT_FALSE(s.at(120)["player"]["skipReadOnly"].Bool);
}

TEST(PlayerRun, ASavedSlotGetsAPictureAndLoadsTheSameWithoutIt) {
  TTestGame game("player_thumbnail");
  game.Script("first.txt", "[bg_blue]\n[上部情報]\n[初期化]\n保存の試験です。\n\n");
  game.Script("行動.txt", "*行動フェイズ\n[上部情報]\n行動の試験です。\n\n");
  const std::filesystem::path save = SaveDir(game);
  TRunResult r =
      Play(game, save, "100 menu mmSF0_0\n", {"--frames", "101", "--state-at", "99,101"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::map<int64_t, TJson> s = StatesByFrame(r);
  EXPECT_EQ(s.at(99)["player"]["thumbnails"].Size(), 0u);
  ASSERT_EQ(s.at(101)["player"]["thumbnails"].Size(), 1u);
  EXPECT_EQ(s.at(101)["player"]["thumbnails"][0].Number, 0);
  const std::filesystem::path png = save / "thumbnails" / "save00.png";
  const std::string bytes = ReadFile(png);
  TBitmap32 picture;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
  EXPECT_EQ(picture.Width(), 160);
  EXPECT_EQ(picture.Height(), 120);
  EXPECT_EQ(picture.Pixel(80, 40) & 0xFFFFFFu, 0x2040C0u);  // the blue background
  EXPECT_TRUE(std::filesystem::exists(save / "save00.dat"));

  // Loading at the next start: the picture is the item's icon again.
  const std::string load = "10 menu mmSF1_0\n";
  r = Play(game, save, load, {"--frames", "20", "--state-at", "0,20", "--no-shutdown"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  ASSERT_EQ(s.at(0)["player"]["thumbnails"].Size(), 1u);
  const std::string withPicture = WithoutPlayer(r.Lines.back());
  // Without the picture the slot loads into exactly the same state; only the icon is gone.
  std::filesystem::remove(png);
  r = Play(game, save, load, {"--frames", "20", "--state-at", "0,20", "--no-shutdown"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  EXPECT_EQ(s.at(0)["player"]["thumbnails"].Size(), 0u);
  EXPECT_EQ(WithoutPlayer(r.Lines.back()), withPicture);
  EXPECT_EQ(s.at(20)["script"].String, "行動.txt");
}

TEST(PlayerRun, FullscreenKeysShowTheLargestScaleThatFitsTheScreen) {
  TTestGame game("player_fullscreen");
  game.Script("first.txt", "[bg_blue]\n画面の試験。\n\n");
  const std::filesystem::path save = SaveDir(game);
  TRunResult r = Play(game, save, "5 key f11\n10 key escape\n15 key alt-enter\n",
                      {"--frames", "15", "--state-at", "0,5,10,15"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::map<int64_t, TJson> s = StatesByFrame(r);
  auto rect = [&](int64_t f) {
    const TJson& p = s.at(f)["pictureRect"];
    return std::vector<int64_t>{p[0].Number, p[1].Number, p[2].Number, p[3].Number};
  };
  EXPECT_EQ(rect(0), (std::vector<int64_t>{0, 0, 800, 600}));
  EXPECT_FALSE(s.at(0)["player"]["fullscreen"].Bool);
  EXPECT_EQ(rect(5), (std::vector<int64_t>{360, 90, 1560, 990}));  // 1920 x 1080: scale 1.5
  EXPECT_TRUE(s.at(5)["player"]["fullscreen"].Bool);
  EXPECT_EQ(rect(10), (std::vector<int64_t>{0, 0, 800, 600}));
  EXPECT_EQ(rect(15), (std::vector<int64_t>{360, 90, 1560, 990}));
  // Kept for the next start.
  EXPECT_NE(ReadFile(save / "Config.ini").find("Fullscreen=1"), std::string::npos);
  r = Play(game, save, "", {"--frames", "1", "--state-at", "0"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  EXPECT_EQ(rect(0), (std::vector<int64_t>{360, 90, 1560, 990}));
}

}  // namespace
