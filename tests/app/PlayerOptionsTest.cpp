// The player's features beside the described shell: the two check items and their "Player"
// section of "Config.ini", fullscreen keys, the message history (opening, scrolling, closing, and
// that reading it changes nothing), auto-forward with and without a voice, skipping read text
// only, the pictures beside the save slots, and the stretch filter's choice.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/DebugLog.h"
#include "app/PlayerFeatures.h"
#include "app/ReadMarks.h"
#include "app/SlotThumbnail.h"
#include "core/ProfileFile.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"
#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"
#include "sound/RSoundPlayer.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::vector<UString> ChildNames(const TMenuItem& menu) {
  std::vector<UString> names;
  for (const auto& child : menu.Items())
    names.push_back(child->IsSeparator() ? u"-" : child->Name());
  return names;
}

// What the story engine's state is made of, to see that something left it alone.
struct TStory {
  int32_t Line, Char, WaitLeft, Delay;
  bool Waiting, Hidden;
  UString Label;
  bool operator==(const TStory&) const = default;
};
TStory StoryOf(const TggTDMain& m) {
  const TNovelGame& g = *m.NovelGame;
  return {g.LineIndex, g.CharPos, g.WaitLeft, g.TextDelay, g.Waiting, g.WindowHidden, g.LabelName};
}

// Runs frames until the story waits for a click (at most limit frames); the frames run.
int FramesUntilWaiting(TShellRig& rig, int limit = 500) {
  for (int n = 1; n <= limit; ++n) {
    rig.Frames(1);
    if (rig.Main->NovelGame->Waiting) return n;
  }
  ADD_FAILURE() << "the story never waited";
  return limit;
}

void Wheel(TShellRig& rig, int notches) { rig.Main->FormMouseWheel(notches * kWheelNotch, 0); }

// A host that records the fullscreen requests.
class TFullscreenHost : public TFakeHost {
 public:
  void SetFullscreen(bool on) override { Requests.push_back(on); }
  std::vector<bool> Requests;
};

TEST(PlayerOptions, CheckItemsFollowTheDescribedOnesAndStartOff) {
  TShellRig rig("player_menu");
  rig.Start();
  EXPECT_EQ(ChildNames(rig.Item(u"mmChar")),
            (std::vector<UString>{u"mmCSpeed", u"mmCAA", u"mmCAuto", u"mmCSkipRead"}));
  EXPECT_EQ(rig.Item(u"mmCAuto").Caption(), u"自動送り(&A)");
  EXPECT_EQ(rig.Item(u"mmCSkipRead").Caption(), u"既読のみスキップ");
  for (const char16_t* name : {u"mmCAuto", u"mmCSkipRead"}) {
    EXPECT_TRUE(rig.Item(name).Checkable());
    EXPECT_FALSE(rig.Item(name).Checked());
  }
  EXPECT_FALSE(rig.Main->Player->AutoForward);
  EXPECT_FALSE(rig.Main->Player->SkipReadOnly);
  EXPECT_FALSE(rig.Main->Player->Fullscreen);
}

TEST(PlayerOptions, SettingsLiveInASectionOfTheirOwn) {
  TShellRig rig("player_settings");
  rig.Start();
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCAuto"));
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCSkipRead"));
  EXPECT_TRUE(rig.Item(u"mmCAuto").Checked());
  EXPECT_TRUE(rig.Item(u"mmCSkipRead").Checked());
  rig.Stop();
  const TProfileFile ini(rig.Save / "Config.ini");
  EXPECT_EQ(ini.ReadString(u"Player", u"AutoForward", u"?"), u"1");
  EXPECT_EQ(ini.ReadString(u"Player", u"SkipReadOnly", u"?"), u"1");
  EXPECT_EQ(ini.ReadString(u"Player", u"Fullscreen", u"?"), u"0");
  // The described keys are written as before.
  EXPECT_EQ(ini.ReadString(u"Text", u"Speed", u"?"), u"30");
  EXPECT_EQ(ini.ReadString(u"Text", u"AA", u"?"), u"1");

  rig.Main.reset();
  rig.Start();
  EXPECT_TRUE(rig.Item(u"mmCAuto").Checked());
  EXPECT_TRUE(rig.Main->Player->SkipReadOnly);
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCAuto"));
  EXPECT_FALSE(rig.Main->Player->AutoForward);
}

TEST(PlayerOptions, FullscreenKeysAndItsSetting) {
  TShellRig rig("player_fullscreen");
  rig.ConfigIni("[Player]\r\nFullscreen=1\r\n");
  TFullscreenHost host;
  host.Documents = rig.Host.Documents;
  VirtualClock clock;
  std::unique_ptr<TWaveCapture> capture;
  auto main = StartTestShell(host, clock, capture, rig.App, rig.Save, 1, nullptr, 800, 600);
  // The stored state is asked for at start-up.
  EXPECT_EQ(host.Requests, (std::vector<bool>{true}));
  EXPECT_TRUE(main->Player->Fullscreen);
  main->FormKeyDown(kVkEscape, 0);  // Esc leaves it
  main->FormKeyDown(kVkEscape, 0);  // and then does nothing
  main->FormKeyDown(kVkF11, 0);
  main->FormKeyDown(kVkF11, 0);
  main->FormKeyDown(kVkReturn, ssAlt);
  main->FormKeyDown(kVkReturn, 0);  // Enter alone is no fullscreen key
  EXPECT_EQ(host.Requests, (std::vector<bool>{true, false, true, false, true}));
  // The fullscreen keys work in battle mode too.
  main->QTDGame->Active = true;
  main->FormKeyDown(kVkF11, 0);
  main->QTDGame->Active = false;
  EXPECT_EQ(host.Requests.back(), false);
  // The layout follows the host's new client size as ever: a 1920 x 1080 screen shows scale 1.5.
  main->FormResize(1920, 1080);
  EXPECT_EQ(main->PictureRect, Rect(360, 90, 1560, 990));
  main->FormDestroy();
  EXPECT_EQ(TProfileFile(rig.Save / "Config.ini").ReadString(u"Player", u"Fullscreen", u"?"), u"0");
}

// --- the message history ----------------------------------------------------------------------

TEST(PlayerHistory, OpensOverTheSceneHoldsTheStoryAndClosesWithoutAdvancing) {
  TShellRig rig("player_history");
  rig.GameFile("scenario/first.txt",
               kBom + "一頁目です。\n\n二頁目の一行目。\n二頁目の二行目。\n\n三頁目。\n\n");
  rig.Start();
  Wheel(rig, 1);  // nothing is shown yet: no history
  EXPECT_FALSE(rig.Main->Player->History().IsOpen());
  FramesUntilWaiting(rig);
  rig.Main->FormMouseUp(TMouseButton::mbLeft, 0, 0, 0);
  FramesUntilWaiting(rig);

  const TStory before = StoryOf(*rig.Main);
  const TBitmap32 scene = rig.Main->NovelGame->Layers->BackBuffer();
  const int repaints = rig.Host.Repaints;
  Wheel(rig, 1);
  const TPlayerFeatures& player = *rig.Main->Player;
  ASSERT_TRUE(player.History().IsOpen());
  EXPECT_GT(rig.Host.Repaints, repaints);
  EXPECT_EQ(rig.Main->ShownPicture(), &player.History().Picture());
  EXPECT_EQ(rig.Main->SceneBackBuffer(), &rig.Main->NovelGame->Layers->BackBuffer());
  // Both pages, a line between them.
  std::vector<UString> rows;
  for (const THistoryRow& row : player.History().Rows())
    rows.push_back(row.Separator ? u"-" : row.Text);
  EXPECT_EQ(rows, (std::vector<UString>{u"一頁目です。", u"-", u"二頁目の一行目。",
                                        u"二頁目の二行目。"}));
  // The window paints the history.
  TRecordingCanvas canvas;
  rig.Main->FormPaint(canvas);
  ASSERT_FALSE(canvas.Draws.empty());
  EXPECT_EQ(canvas.Draws.back().Bitmap, &player.History().Picture());

  // Frames, Enter-less keys, the skip key and the pointer change nothing of the story.
  rig.Main->FormMouseMove(0, 400, 300);
  rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl);
  rig.Frames(100);
  rig.Main->FormKeyUp(TggTDMain::kVkControl, 0);
  rig.Main->FormKeyPress(u'a');
  rig.Main->FormMouseDown(TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_EQ(StoryOf(*rig.Main), before);
  EXPECT_TRUE(player.History().IsOpen());
  // A click closes it and is not passed on: the page still waits.
  rig.Main->FormMouseUp(TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_FALSE(player.History().IsOpen());
  EXPECT_EQ(rig.Main->ShownPicture(), rig.Main->SceneBackBuffer());
  rig.Frames(5);
  EXPECT_EQ(StoryOf(*rig.Main), before);
  for (int y = 0; y < 600; y += 37)
    for (int x = 0; x < 800; x += 41)
      ASSERT_EQ(rig.Main->NovelGame->Layers->BackBuffer().Pixel(x, y), scene.Pixel(x, y));
  // The next click goes on as ever.
  rig.Main->FormMouseUp(TMouseButton::mbLeft, 0, 0, 0);
  rig.Frames(5);
  EXPECT_FALSE(rig.Main->NovelGame->Waiting);
}

TEST(PlayerHistory, TheWaysToOpenScrollAndCloseIt) {
  TShellRig rig("player_history_keys");
  std::string script = kBom;
  for (int p = 1; p <= 30; ++p) script += "頁" + std::to_string(p) + "。\n\n";
  rig.GameFile("scenario/first.txt", script);
  rig.Start();
  rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl);  // skip through every page
  rig.Frames(200);
  rig.Main->FormKeyUp(TggTDMain::kVkControl, 0);
  ASSERT_EQ(rig.Main->NovelGame->History.Pages().size(), 30u);
  TPlayerFeatures& player = *rig.Main->Player;

  struct TCase {
    const char* Name;
    std::function<void()> Close;
  };
  const std::vector<TCase> closers = {
      {"Esc", [&] { rig.Main->FormKeyDown(kVkEscape, 0); }},
      {"Enter", [&] { rig.Main->FormKeyPress(13); }},
      {"right click", [&] { rig.Main->FormMouseUp(TMouseButton::mbRight, 0, 0, 0); }},
      {"wheel down at the end", [&] { Wheel(rig, -1); }},
      {"Page Down at the end", [&] { rig.Main->FormKeyDown(kVkPageDown, 0); }},
      {"a menu command", [&] { rig.Main->MenuClick(u"mmCAA"); }},
  };
  for (const TCase& c : closers) {
    rig.Main->FormKeyDown(kVkPageUp, 0);
    ASSERT_TRUE(player.History().IsOpen()) << c.Name;
    EXPECT_EQ(player.History().Scroll(), 0) << c.Name;
    c.Close();
    EXPECT_FALSE(player.History().IsOpen()) << c.Name;
  }

  // 59 rows (30 pages and the lines between them): the wheel moves 3 rows a notch, Page Up a
  // screenful less one, both held within the ends; the wheel down past the end closes it.
  Wheel(rig, 1);
  const int most = player.History().MaxScroll();
  EXPECT_EQ(most, 59 - THistoryView::kVisibleRows);
  Wheel(rig, 2);
  EXPECT_EQ(player.History().Scroll(), 6);
  rig.Main->FormKeyDown(kVkPageUp, 0);
  EXPECT_EQ(player.History().Scroll(), 6 + THistoryView::kVisibleRows - 1);
  Wheel(rig, 50);
  EXPECT_EQ(player.History().Scroll(), most);
  rig.Main->FormMouseWheel(-kWheelNotch / 2, 0);  // half a notch moves nothing yet
  EXPECT_EQ(player.History().Scroll(), most);
  rig.Main->FormMouseWheel(-kWheelNotch / 2, 0);
  EXPECT_EQ(player.History().Scroll(), most - 3);
  Wheel(rig, -50);
  EXPECT_FALSE(player.History().IsOpen());
}

TEST(PlayerHistory, BattleModeKeepsTheWheelAndPageUpAway) {
  TShellRig rig("player_history_battle");
  rig.Start();
  FramesUntilWaiting(rig);
  rig.Main->QTDGame->Active = true;
  Wheel(rig, 1);
  rig.Main->FormKeyDown(kVkPageUp, 0);
  EXPECT_FALSE(rig.Main->Player->History().IsOpen());
  rig.Main->QTDGame->Active = false;
  Wheel(rig, 1);
  EXPECT_TRUE(rig.Main->Player->History().IsOpen());
}

TEST(PlayerHistory, RowsWrapAtTheTextWidth) {
  const TFont font(u"ＭＳ Ｐ明朝", THistoryView::kFontHeight);
  const int width = 10 * font.TextWidth(u"あ");
  EXPECT_EQ(WrapHistoryLine(u"", font, width), (std::vector<UString>{u""}));
  EXPECT_EQ(WrapHistoryLine(u"あいうえお", font, width), (std::vector<UString>{u"あいうえお"}));
  EXPECT_EQ(WrapHistoryLine(u"あいうえおかきくけこさしす", font, width),
            (std::vector<UString>{u"あいうえおかきくけこ", u"さしす"}));
  // A full stop does not begin a row; a bracketed line continues indented.
  EXPECT_EQ(WrapHistoryLine(u"あいうえおかきくけこ。さ", font, width),
            (std::vector<UString>{u"あいうえおかきくけこ。", u"さ"}));
  const int bracketed = font.TextWidth(u"「いうえおかきくけこ");
  EXPECT_EQ(WrapHistoryLine(u"「いうえおかきくけこさしす」", font, bracketed),
            (std::vector<UString>{u"「いうえおかきくけこ", u"　さしす」"}));
}

// --- auto-forward ------------------------------------------------------------------------------

TEST(PlayerAutoForward, APageGoesOnAfterAPauseThatGrowsWithItsLength) {
  for (const std::string& text :
       {std::string("短い。"), std::string("これはもう少し長いページです。")}) {
    TShellRig rig("player_auto");
    rig.GameFile("scenario/first.txt", kBom + text + "\n\n次のページです。\n\n");
    rig.Start();
    ASSERT_TRUE(rig.Main->MenuClick(u"mmCAuto"));
    FramesUntilWaiting(rig);
    const int32_t chars = static_cast<int32_t>(Utf8ToU(text).size());
    const int frames = (AutoForwardPause(chars) + 19) / 20;  // 20 ms frames
    rig.Frames(frames - 1);
    EXPECT_TRUE(rig.Main->NovelGame->Waiting) << text;
    EXPECT_EQ(rig.Main->Player->AutoForwardLeft, AutoForwardPause(chars) - (frames - 1) * 20)
        << text;
    rig.Frames(1);
    EXPECT_FALSE(rig.Main->NovelGame->Waiting) << text;
    EXPECT_EQ(rig.Main->NovelGame->LineIndex, 2) << text;
    EXPECT_TRUE(rig.Main->Player->AutoForward);
  }
  EXPECT_EQ(AutoForwardPause(0), kAutoForwardBaseMs);
  EXPECT_EQ(AutoForwardPause(10), kAutoForwardBaseMs + 10 * kAutoForwardPerCharMs);
  EXPECT_EQ(AutoForwardPause(100000), kAutoForwardMaxMs);
  EXPECT_EQ(AutoForwardPause(-5), kAutoForwardBaseMs);
}

TEST(PlayerAutoForward, WaitsForTheVoiceToEnd) {
  TShellRig rig("player_auto_voice");
  const std::vector<int16_t> tone = SineWave(22050, 1, 44100, 440.0, 8000);
  const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), tone.size(), 1, 44100);
  rig.GameFile("sound/cvtest.ogg", std::string(ogg.begin(), ogg.end()));
  rig.GameFile("scenario/first.txt", kBom + "[cvtest]\n声のページ。\n\n次のページです。\n\n");
  rig.Start();
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCAuto"));
  FramesUntilWaiting(rig);
  TOggData& voice = rig.Main->SoundPlayer->Channel(kDefaultVoiceChannel);
  ASSERT_TRUE(voice.Playing());
  // The sound output's time stands still here, so the voice plays on: the page waits.
  rig.Frames(1000);
  EXPECT_TRUE(rig.Main->NovelGame->Waiting);
  EXPECT_EQ(rig.Main->Player->AutoForwardLeft, -1);
  // Once it has ended the whole pause follows.
  voice.Stop();
  const int frames = (AutoForwardPause(6) + 19) / 20;
  rig.Frames(frames - 1);
  EXPECT_TRUE(rig.Main->NovelGame->Waiting);
  rig.Frames(1);
  EXPECT_FALSE(rig.Main->NovelGame->Waiting);
}

TEST(PlayerAutoForward, AnyClickOrKeyGivenToTheStoryStopsIt) {
  TShellRig rig("player_auto_stop");
  rig.Start();
  const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
      {"press", [&] { rig.Main->FormMouseDown(TMouseButton::mbLeft, 0, 0, 0); }},
      {"release", [&] { rig.Main->FormMouseUp(TMouseButton::mbRight, 0, 0, 0); }},
      {"character", [&] { rig.Main->FormKeyPress(u'z'); }},
      {"skip key", [&] { rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl); }},
  };
  for (const auto& [name, input] : inputs) {
    rig.Main->Player->SetAutoForward(true);
    input();
    EXPECT_FALSE(rig.Main->Player->AutoForward) << name;
    EXPECT_FALSE(rig.Item(u"mmCAuto").Checked()) << name;
  }
  rig.Main->FormKeyUp(TggTDMain::kVkControl, 0);
  // Fullscreen keys and the wheel are not given to the story; battle input is not either.
  rig.Main->Player->SetAutoForward(true);
  rig.Main->FormKeyDown(kVkF11, 0);
  rig.Main->FormKeyDown(kVkF11, 0);
  Wheel(rig, 1);
  Wheel(rig, -1);
  rig.Main->QTDGame->Active = true;
  rig.Main->FormKeyPress(u'z');
  rig.Main->QTDGame->Active = false;
  EXPECT_TRUE(rig.Main->Player->AutoForward);
}

// --- skipping read text only -------------------------------------------------------------------

TEST(PlayerSkipRead, HoldingCtrlSkipsReadLabelsAndStopsAtTheFirstUnreadOne) {
  const std::string script = kBom +
                             "*読んだ\n読んだ一。\n\n読んだ二。\n\n*"
                             "読んでいない\n読んでいない一。\n\n読んでいない二。\n\n";
  for (const bool readOnly : {true, false}) {
    TShellRig rig(readOnly ? "player_skip_read" : "player_skip_all");
    rig.GameFile("scenario/first.txt", script);
    rig.Start();
    AddReadMark(rig.Main->Campaign.ReadMarks, u"first_読んだ");
    rig.Main->Player->SetSkipReadOnly(readOnly);
    rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl);
    rig.Frames(60);
    const TNovelGame& g = *rig.Main->NovelGame;
    if (readOnly) {
      // Stopped on the first page after the unread label, its text drawn at the text speed and
      // waiting for a click although Ctrl is still held.
      EXPECT_EQ(g.LabelName, u"*読んでいない");
      EXPECT_EQ(g.LineIndex, 7);
      EXPECT_TRUE(g.Waiting);
      EXPECT_TRUE(rig.Main->SkipHeld);
      EXPECT_FALSE(g.SkipHeld);
      EXPECT_FALSE(rig.Main->Player->LabelRead);
      // Turning it off gives the skip key back to the engine at once.
      rig.Main->Player->SetSkipReadOnly(false);
      EXPECT_TRUE(g.SkipHeld);
      rig.Frames(20);
      EXPECT_EQ(g.LineIndex, 10);
    } else {
      EXPECT_EQ(g.LineIndex, 10);  // as described: everything skipped to the end
      EXPECT_TRUE(g.SkipHeld);
    }
  }
}

TEST(PlayerSkipRead, ReadLabelsAreThoseMarkedBeforeTheyAreEntered) {
  TShellRig rig("player_skip_marks");
  rig.GameFile("scenario/first.txt", kBom + "*一\n一。\n\n[ジャンプ/*一]\n");
  rig.Start();
  rig.Main->Player->SetSkipReadOnly(true);
  FramesUntilWaiting(rig);
  EXPECT_FALSE(rig.Main->Player->LabelRead);  // the first pass marks it
  rig.Main->FormMouseUp(TMouseButton::mbLeft, 0, 0, 0);
  FramesUntilWaiting(rig);
  EXPECT_TRUE(rig.Main->Player->LabelRead);  // the second pass finds the mark
}

// --- pictures beside the save slots -----------------------------------------------------------

class PlayerThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A background with a red top half and a green bottom half.
    TBitmap32 bg(800, 600);
    bg.Clear(0xFFFF0000);
    bg.FillRect(Rect(0, 300, 800, 600), 0xFF00FF00);
    const std::vector<uint8_t> png = EncodePng(bg);
    Rig.GameFile("bgimage/bg_halves.png", std::string(png.begin(), png.end()));
    Rig.GameFile("scenario/first.txt", kBom + "[bg_halves]\n一枚目です。\n\n");
    Rig.Start();
    FramesUntilWaiting(Rig);
    Rig.Frames(60);  // the background's fade is over
  }
  void Restart() {
    Rig.Stop();
    Rig.Main.reset();
    DebugLog().Clear();
    Rig.Start();
  }
  TShellRig Rig{"player_thumbnails"};
};

TEST_F(PlayerThumbnailTest, SavingWritesAPictureOfTheSceneThatBecomesTheIcon) {
  Rig.Main->SaveSlot(3);
  const std::filesystem::path path = ThumbnailPath(Rig.Save, 3);
  EXPECT_EQ(path, Rig.Save / "thumbnails" / "save03.png");
  const std::string bytes = ReadFile(path);
  TBitmap32 picture;
  ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture));
  ASSERT_EQ(picture.Width(), 160);
  ASSERT_EQ(picture.Height(), 120);
  EXPECT_EQ(picture.Pixel(80, 10), 0xFFFF0000u);     // the red half
  EXPECT_EQ(picture.Pixel(80, 70), 0xFF00FF00u);     // the green half above the message window
  EXPECT_LT(GreenOf(picture.Pixel(80, 110)), 0x80);  // the message window darkens the bottom
  for (const char* name : {"mmSF0_3", "mmSF1_3"}) {
    const TMenuItem& item = Rig.Item(Utf8ToU(name).c_str());
    ASSERT_TRUE(item.Icon()) << name;
    EXPECT_EQ(item.Icon()->Pixel(80, 10), 0xFFFF0000u) << name;
  }
  EXPECT_FALSE(Rig.Item(u"mmSF1_2").Icon());
  // The slot file itself is as described: the game variables and nothing else.
  EXPECT_TRUE(std::filesystem::exists(Rig.Save / "save03.dat"));

  // The next start shows the picture again.
  Restart();
  ASSERT_TRUE(Rig.Item(u"mmSF1_3").Icon());
  EXPECT_EQ(Rig.Item(u"mmSF1_3").Icon()->Pixel(80, 70), 0xFF00FF00u);
  EXPECT_EQ(DebugLog().Count(), 0u);
}

TEST_F(PlayerThumbnailTest, AMissingOrDamagedPictureOnlyMeansNoIcon) {
  Rig.Main->GameDat->SetTurn(9);
  Rig.Main->SaveSlot(0);
  Rig.Main->SaveSlot(1);
  const std::filesystem::path path = ThumbnailPath(Rig.Save, 0);
  WriteFile(path, "\x89PNG\r\n\x1a\n not a picture");
  std::filesystem::remove(ThumbnailPath(Rig.Save, 1));
  // A picture of a slot that has no caption is not shown either.
  WriteFile(ThumbnailPath(Rig.Save, 5), ReadFile(ThumbnailPath(Rig.Save, 0)));
  Restart();
  EXPECT_FALSE(Rig.Item(u"mmSF1_0").Icon());
  EXPECT_FALSE(Rig.Item(u"mmSF1_1").Icon());
  EXPECT_FALSE(Rig.Item(u"mmSF1_5").Icon());
  // Only the damaged one is logged.
  ASSERT_EQ(DebugLog().Count(), 1u);
  EXPECT_EQ(DebugLog()[0], u"ファイル \"save00.png\" を読めません.");
  // Both slots load as ever.
  for (const int slot : {0, 1}) {
    Rig.Main->GameDat->SetTurn(1);
    Rig.Main->LoadSlot(slot);
    EXPECT_EQ(Rig.Main->GameDat->Turn(), 9) << slot;
  }
}

// --- the stretch filter ---------------------------------------------------------------------

TEST(PlayerScaling, OnlyScalesThatAreNoWholeNumberAreSmoothed) {
  const TRect src = Rect(0, 0, 800, 600);
  EXPECT_FALSE(NeedsSmoothStretch(Rect(0, 0, 800, 600), src));
  EXPECT_FALSE(NeedsSmoothStretch(Rect(-10, -10, 790, 590), src));
  EXPECT_FALSE(NeedsSmoothStretch(Rect(0, 0, 1600, 1200), src));
  EXPECT_TRUE(NeedsSmoothStretch(Rect(100, 50, 1300, 950), src));
  EXPECT_TRUE(NeedsSmoothStretch(Rect(0, 0, 1600, 900), src));
  EXPECT_FALSE(NeedsSmoothStretch(Rect(0, 0, 1200, 900), Rect(0, 0, 0, 0)));
}

}  // namespace
