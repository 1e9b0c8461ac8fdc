// The shell's own rules through TggTDMain with a fake host: layout and painting, the pointer
// conversion, input routing and the focus rules, the exception boundary, closing.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/DebugLog.h"
#include "app/RFPS.h"
#include "core/Errors.h"
#include "core/Text.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"

namespace {

struct TLayoutCase {
  int W, H;
  TRect Picture;
};

TEST(Shell, LayoutPicksScaleAndCentres) {
  TShellRig rig("layout");
  rig.Start();
  const TLayoutCase cases[] = {
      {1600, 1200, Rect(0, 0, 1600, 1200)},   {1600, 1199, Rect(200, 149, 1400, 1049)},
      {1599, 1200, Rect(199, 150, 1399, 1050)}, {1199, 2000, Rect(199, 700, 999, 1300)},
      {1000, 700, Rect(100, 50, 900, 650)},   {800, 580, Rect(0, -10, 800, 590)},
      {799, 599, Rect(0, 0, 800, 600)},  // -1 div 2 rounds towards zero
      {1200, 900, Rect(0, 0, 1200, 900)},
  };
  for (const TLayoutCase& c : cases) {
    rig.Main->FormResize(c.W, c.H);
    EXPECT_EQ(rig.Main->PictureRect, c.Picture) << c.W << "x" << c.H;
    EXPECT_EQ(rig.Main->PictureWidth, c.Picture.Width());
    EXPECT_EQ(rig.Main->PictureHeight, c.Picture.Height());
  }
}

TEST(Shell, PaintFillsBandsAndStretchesTheBackBuffer) {
  TShellRig rig("paint");
  rig.Start(1000, 700);
  TRecordingCanvas canvas;
  rig.Main->FormPaint(canvas);
  ASSERT_EQ(canvas.Fills.size(), 4u);
  EXPECT_EQ(canvas.Fills[0].Rect, Rect(0, 0, 1000, 50));
  EXPECT_EQ(canvas.Fills[1].Rect, Rect(0, 650, 1000, 700));
  EXPECT_EQ(canvas.Fills[2].Rect, Rect(0, 50, 100, 650));
  EXPECT_EQ(canvas.Fills[3].Rect, Rect(900, 50, 1000, 650));
  for (const auto& f : canvas.Fills) EXPECT_EQ(f.Color, 0xFF000000u);
  ASSERT_EQ(canvas.Draws.size(), 1u);
  EXPECT_EQ(canvas.Draws[0].Dst, Rect(100, 50, 900, 650));
  EXPECT_EQ(canvas.Draws[0].Src, Rect(0, 0, 800, 600));
  EXPECT_EQ(canvas.Draws[0].Bitmap, &rig.Main->NovelGame->Layers->BackBuffer());

  // A client area smaller than the picture: no bands, the picture clipped on all sides.
  rig.Main->FormResize(800, 580);
  TRecordingCanvas small;
  rig.Main->FormPaint(small);
  EXPECT_TRUE(small.Fills.empty());
  ASSERT_EQ(small.Draws.size(), 1u);
  EXPECT_EQ(small.Draws[0].Dst, Rect(0, -10, 800, 590));
}

TEST(Shell, FramesPaintOnlyWhenTheSceneChanged) {
  TShellRig rig("frames");
  rig.Start();
  rig.Frames(30);  // the first line is drawn and the click wait begins
  ASSERT_TRUE(rig.Main->NovelGame->Waiting);
  EXPECT_EQ(rig.Host.LastRepaint, rig.Main->PictureRect);
  const int painted = rig.Host.Repaints;
  EXPECT_GT(painted, 0);
  rig.Frames(20);  // nothing changes while the engine waits
  EXPECT_EQ(rig.Host.Repaints, painted);
  EXPECT_EQ(rig.Main->FPSControl->LastInterval(), 20);
}

struct TPointerCase {
  int W, H, X, Y, PictureX, PictureY;
};

TEST(Shell, PointerConversionUsesThePictureRect) {
  TShellRig rig("pointer");
  rig.Start();
  const TPointerCase cases[] = {
      {1400, 1000, 700, 500, 400, 300},  // scale 1.5 at (100, 50)
      {1400, 1000, 99, 49, 0, 0},        // -1 * 800 / 1200 rounds towards zero
      {1400, 1000, 40, 50, -40, 0},      // over the left band
      {1000, 600, 40, 10, -60, 10},      // scale 1, left band 100 wide
      {1600, 1200, 1599, 1199, 799, 599},
  };
  for (const TPointerCase& c : cases) {
    rig.Main->FormResize(c.W, c.H);
    rig.Main->FormMouseMove(0, c.X, c.Y);
    EXPECT_EQ(rig.Main->PointerX, c.PictureX) << c.W << "x" << c.H << " at " << c.X;
    EXPECT_EQ(rig.Main->PointerY, c.PictureY) << c.W << "x" << c.H << " at " << c.Y;
  }
}

TEST(Shell, InBackgroundThePointerKeepsItsStoredPosition) {
  TShellRig rig("focus_pointer");
  rig.Start();
  rig.Main->FormMouseMove(0, 120, 340);
  rig.Main->FormDeactivate();
  rig.Main->FormMouseMove(0, 700, 20);
  EXPECT_EQ(rig.Main->PointerX, 120);
  EXPECT_EQ(rig.Main->PointerY, 340);
  rig.Main->FormActivate();
  rig.Main->FormMouseMove(0, 700, 20);
  EXPECT_EQ(rig.Main->PointerX, 700);
}

TEST(Shell, LeftClickEndsTheClickWaitAndEnterAdvancesToo) {
  TShellRig rig("click");
  rig.Start();
  rig.Frames(30);
  TNovelGame& game = *rig.Main->NovelGame;
  ASSERT_TRUE(game.Waiting);
  ASSERT_EQ(game.LineIndex, 1);
  rig.Main->FormMouseDown(TMouseButton::mbLeft, ssLeft, 0, 0);
  rig.Main->FormMouseUp(TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_FALSE(game.Waiting);
  rig.Frames(30);
  ASSERT_TRUE(game.Waiting);
  EXPECT_EQ(game.LineIndex, 3);
  rig.Main->FormKeyPress(13);
  EXPECT_FALSE(game.Waiting);
}

TEST(Shell, SpaceTogglesTheWindowOtherCharactersDoNothing) {
  TShellRig rig("space");
  rig.Start();
  rig.Frames(30);
  TNovelGame& game = *rig.Main->NovelGame;
  rig.Main->FormKeyPress(u'q');
  rig.Main->FormKeyPress(u'a');
  EXPECT_FALSE(game.WindowHidden);
  EXPECT_TRUE(game.Waiting);
  rig.Main->FormKeyPress(32);
  EXPECT_TRUE(game.WindowHidden);
  rig.Main->FormKeyPress(32);
  EXPECT_FALSE(game.WindowHidden);
}

TEST(Shell, CtrlIsTheSkipKeyAndLosingTheFocusReleasesIt) {
  TShellRig rig("skip");
  rig.Start();
  TNovelGame& game = *rig.Main->NovelGame;
  rig.Main->FormKeyDown(16, ssShift);  // Shift is no skip key
  EXPECT_FALSE(rig.Main->SkipHeld);
  rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl);
  EXPECT_TRUE(rig.Main->SkipHeld);
  EXPECT_TRUE(game.SkipHeld);
  // Skipping advances once per frame: both pages are passed within a few frames.
  rig.Frames(8);
  EXPECT_GE(game.LineIndex, 3);

  rig.Main->FormDeactivate();
  EXPECT_FALSE(rig.Main->SkipHeld);
  EXPECT_FALSE(game.SkipHeld);
  rig.Main->FormActivate();
  rig.Frames(2);
  EXPECT_FALSE(rig.Main->SkipHeld);  // not until Ctrl is pressed again
  rig.Main->FormKeyDown(TggTDMain::kVkControl, ssCtrl);
  rig.Main->FormKeyUp(TggTDMain::kVkControl, 0);
  EXPECT_FALSE(rig.Main->SkipHeld);
  EXPECT_FALSE(game.SkipHeld);
}

TEST(Shell, FramesInTheBackgroundPauseTheSoundAndFocusResumesIt) {
  TShellRig rig("focus_sound");
  rig.Start();
  ASSERT_EQ(rig.Main->SoundPlayer->PlayState(), 0);
  rig.Main->FormDeactivate();
  EXPECT_EQ(rig.Main->SoundPlayer->PlayState(), 2);
  rig.Frames(3);  // frames keep running in the background, the sound stays paused
  EXPECT_EQ(rig.Main->SoundPlayer->PlayState(), 2);
  rig.Main->FormActivate();
  EXPECT_EQ(rig.Main->SoundPlayer->PlayState(), 0);
  // A frame that finds the program active again resumes a paused output by itself.
  rig.Main->SoundPlayer->PauseToggle();
  rig.Frames(1);
  EXPECT_EQ(rig.Main->SoundPlayer->PlayState(), 0);
}

TEST(Shell, AnErrorInAHandlerIsLoggedAndTheProgramGoesOn) {
  TShellRig rig("exception");
  rig.Start();
  int failures = 0;
  rig.Host.OnRepaint = [&] {
    if (failures++ == 0) throw EError(u"描画に失敗しました\n二行目");
  };
  rig.Frames(30);
  ASSERT_GE(DebugLog().Count(), 1u);
  EXPECT_EQ(DebugLog().Lines.back(), u"描画に失敗しました\r\n二行目");
  // The development installation writes the log at once; each message line is a line of the file.
  const std::string file = ReadFile(rig.App / "debug.txt");
  EXPECT_NE(file.find(EncodeCp932(u"描画に失敗しました\r\n二行目\r\n")), std::string::npos);
  EXPECT_GT(failures, 1);  // later frames painted again
  EXPECT_TRUE(rig.Main->NovelGame->Waiting);
}

TEST(Shell, CloseQueryAsksAndOnlyOkCloses) {
  TShellRig rig("close");
  rig.Start();
  rig.Host.Answer = TQuestionAnswer::Cancel;
  EXPECT_FALSE(rig.Main->FormCloseQuery());
  ASSERT_EQ(rig.Host.Questions.size(), 1u);
  EXPECT_EQ(rig.Host.Questions[0], u"終了しますか");
  EXPECT_EQ(rig.Host.Captions[0], u"確認");
  rig.Host.Answer = TQuestionAnswer::Ok;
  EXPECT_TRUE(rig.Main->FormCloseQuery());
  // "終了(&X)" closes the window through the host, which then asks.
  EXPECT_TRUE(rig.Main->MenuClick(u"mmExit"));
  EXPECT_EQ(rig.Host.CloseCalls, 1);
}

TEST(Shell, TitleItemResetsTheSceneAndJumpsToTheTitle) {
  TShellRig rig("title");
  rig.Start();
  rig.Frames(5);
  rig.Main->Campaign.StatusStrip->SetVisible(true);
  EXPECT_TRUE(rig.Main->MenuClick(u"mmTitle"));
  EXPECT_EQ(rig.Main->NovelGame->ScriptName, u"title.txt");
  EXPECT_FALSE(rig.Main->Campaign.StatusStrip->Visible);
  EXPECT_FALSE(rig.Main->Campaign.Overlay->Visible);
  rig.Frames(30);
  EXPECT_EQ(rig.Main->NovelGame->LabelName, u"*スタート");
}

TEST(Shell, ShellLayersAreHiddenAndIgnoreTheMouse) {
  TShellRig rig("layers");
  rig.Start();
  const TLayerItem* strip = rig.Main->Campaign.StatusStrip;
  const TLayerItem* overlay = rig.Main->Campaign.Overlay;
  ASSERT_NE(strip, nullptr);
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(strip->Width, 800);
  EXPECT_EQ(strip->Height, 38);
  EXPECT_EQ(strip->Position->Z, 0);
  EXPECT_EQ(overlay->Height, 600);
  EXPECT_EQ(overlay->Position->Z, 160);
  EXPECT_EQ(strip->Position->Anchor, 7);
  EXPECT_EQ(strip->HitAlpha, 256);
  EXPECT_FALSE(strip->Visible);
  EXPECT_FALSE(overlay->Visible);
  EXPECT_EQ(strip->Bitmap->DrawMode, TDrawMode::dmBlend);
  EXPECT_GE(rig.Main->NovelGame->Layers->IndexOf(strip), 0);
}

TEST(Shell, ScriptWordsNeverReachTheShellLayers) {
  // A script line is tried as a picture name first; the shell's layers must not be found that way
  // (taking the overlay as a background, or the strip as a standing picture that a later line
  // removes, would free a layer the shell still draws into).
  TShellRig rig("layers_by_name");
  const std::string bom = "\xEF\xBB\xBF";
  rig.GameFile("scenario/first.txt", bom + "[overlay]\n[差分/overlayx]\n[差分/statusstripx]\n[暗転]\n最初の行です。\n\n");
  rig.Start();
  rig.Frames(200);  // every fade of the script has ended
  TggTDMain& m = *rig.Main;
  const TLayerList& layers = *m.NovelGame->Layers;
  ASSERT_GE(layers.IndexOf(m.Campaign.StatusStrip), 0);
  ASSERT_GE(layers.IndexOf(m.Campaign.Overlay), 0);
  EXPECT_EQ(m.Campaign.Overlay->Position->Z, 160);
  EXPECT_EQ(m.Campaign.StatusStrip->Position->Z, 0);
  EXPECT_FALSE(m.Campaign.Overlay->Visible);
  EXPECT_FALSE(m.Campaign.StatusStrip->Visible);
  EXPECT_TRUE(m.NovelGame->BackgroundState.Name.empty());
  for (const TLayerState& s : m.NovelGame->StandingStates) EXPECT_TRUE(s.Name.empty());
  // The campaign still draws into both.
  TStringList words;
  words.Add(u"上部情報");
  m.NovelCommand(words);
  EXPECT_TRUE(m.Campaign.StatusStrip->Visible);
}

TEST(Shell, AssetsComeFromTheFoldersWithoutAnArchive) {
  TShellRig rig("folders");
  rig.Start();
  EXPECT_TRUE(rig.Main->LooseAssets);
  EXPECT_EQ(rig.Main->Archive, nullptr);
  EXPECT_EQ(rig.Main->NovelGame->ScriptName, u"first.txt");
  EXPECT_NE(rig.Main->NovelGame->Script, nullptr);
}

}  // namespace
