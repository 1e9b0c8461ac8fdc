// The interpreter's story flow: construction, text timing, clicks, waits, the hidden window, the
// skip key, labels and jumps.
#include <algorithm>

#include "NovelFixture.h"
#include "sound/RSoundPlayer.h"

namespace {

using Flow = NovelTest;

// Reads the state the constructor leaves behind, with no Update run: the colour in the back buffer
// shows that the scene is already composed by then.
TEST_F(Flow, ConstructionBuildsTheBlackSceneAndTheWindow) {
  WriteScript("first.txt", "a\n");
  Start("First.TXT", false);
  TNovelGame& g = *Game;
  EXPECT_EQ(U8(g.ScriptName), "first.txt");
  ASSERT_NE(g.Script, nullptr);
  EXPECT_EQ(g.WaitLeft, -1);
  EXPECT_EQ(g.TextSpeed, 10);
  EXPECT_TRUE(g.AntiAlias);
  EXPECT_EQ(g.LineIndex, 0);
  for (int v : g.ChannelVolume) EXPECT_EQ(v, 100);
  EXPECT_EQ(g.Current.StandingX, (std::array<int32_t, 7>{100, 200, 300, 400, 500, 600, 700}));
  EXPECT_EQ(g.Defaults.BackgroundFade, 1000);
  EXPECT_EQ(g.Defaults.FontSize, 22);
  EXPECT_EQ(g.Defaults.LinePitch, 28);
  EXPECT_EQ(g.Defaults.FaceFade, 100);
  EXPECT_EQ(g.Defaults.FaceBaseline, 480);
  EXPECT_EQ(g.Defaults.StandingFade, 400);
  EXPECT_EQ(U8(g.Current.FontName), "ＭＳ Ｐ明朝");

  ASSERT_NE(g.MessageFrame, nullptr);
  EXPECT_EQ(g.MessageFrame->DestRect, Rect(0, 480, 800, 600));
  EXPECT_EQ(g.MessageFrame->Position->Z, 100);
  EXPECT_EQ(g.MessageFrame->Bitmap->Pixel(5, 5), 0xCC000000u);
  EXPECT_EQ(g.MessageFrame->HitAlpha, 256);
  EXPECT_EQ(g.Message->DestRect, Rect(0, 480, 800, 600));
  EXPECT_EQ(g.Message->Position->Z, 80);
  EXPECT_EQ(g.Message->HitAlpha, 256);
  EXPECT_EQ(g.Message->Font.Height, 22);
  EXPECT_EQ(g.Message->LinePitch, 28);
  ASSERT_NE(g.DefaultChoiceFrame, nullptr);
  EXPECT_EQ(g.DefaultChoiceFrame->DestRect, Rect(200, 230, 600, 470));
  EXPECT_EQ(g.DefaultChoiceFrame->Position->Z, 60);
  EXPECT_FALSE(g.DefaultChoiceFrame->Visible);
  EXPECT_EQ(g.DefaultChoiceFrame->HitAlpha, 256);

  ASSERT_NE(g.BackgroundLayer, nullptr);
  EXPECT_TRUE(g.BackgroundState.Shown);
  EXPECT_TRUE(g.BackgroundState.Name.empty());
  EXPECT_EQ(g.BackgroundLayer->Position->Z, 10000);
  EXPECT_EQ(g.BackgroundLayer->Position->Alpha, 255);
  EXPECT_FALSE(g.Layers->Transitions().Busy());
  EXPECT_EQ(g.Layers->BackBuffer().Pixel(400, 100), 0xFF000000u);
  EXPECT_EQ(g.Layers->Count(), 4);
}

// A script that cannot be loaded leaves Script null but keeps the name, and Update then leaves the
// line where it is. Asking for that name again must still try the load, although a jump to the
// name of a loaded script moves nothing.
TEST_F(Flow, MissingFirstScriptLeavesTheEngineIdleUntilAJumpLoadsIt) {
  Start("first.txt", false);
  EXPECT_EQ(Game->Script, nullptr);
  EXPECT_EQ(U8(Game->ScriptName), "first.txt");
  Frames(5);
  EXPECT_EQ(Game->LineIndex, 0);
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), 0xFF000000u);
  WriteScript("first.txt", "*go\nあ\n");
  Game->JumpTo(u"first.txt", u"*go");  // the same name loads it now
  ASSERT_NE(Game->Script, nullptr);
  EXPECT_EQ(Loaded, std::vector<std::string>{"first.txt"});
  Frames(2);
  EXPECT_EQ(Labels, std::vector<std::string>{"*go"});
}

// Time left over from one frame must count towards the next. At 30 ms a character and 20 ms a
// frame some frames draw none and others one; rounding to whole frames would give 30 or 60
// characters in 1200 ms instead of 40.
TEST_F(Flow, TextSpeed30WithFramesOf20GivesACharacterEvery30Ms) {
  WriteScript("first.txt", std::string(180, 'a') + "\n\n");
  Start("first.txt", false);
  Game->TextSpeed = 30;
  std::vector<int> perFrame;
  // CharPos counts from 1, so the number drawn is CharPos - 1.
  int last = 1;
  for (int f = 0; f < 60; ++f) {
    Game->Update(20);
    perFrame.push_back(Game->CharPos - last);
    last = Game->CharPos;
  }
  // 60 frames of 20 ms = 1200 ms: 40 characters, give or take the one in progress.
  EXPECT_NEAR(last - 1, 40, 1);
  for (int n : perFrame) EXPECT_LE(n, 2);
  EXPECT_NE(std::find(perFrame.begin(), perFrame.end(), 0), perFrame.end());
  EXPECT_NE(std::find(perFrame.begin(), perFrame.end(), 1), perFrame.end());
}

TEST_F(Flow, FirstClickRushesToTheWaitSecondEndsIt) {
  WriteScript("first.txt", "あいうえお\nかきくけこ\n\nさしす\n");
  Start("first.txt", false);
  Game->TextSpeed = 30;
  Frames(1);
  EXPECT_EQ(Game->CharPos, 2);
  Game->MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  EXPECT_TRUE(Game->RushLine);
  Frames(1);
  EXPECT_EQ(Game->LineIndex, 2);  // both lines drawn, waiting at the page break
  EXPECT_TRUE(Game->Waiting);
  EXPECT_FALSE(Game->RushLine);
  Game->MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  EXPECT_FALSE(Game->Waiting);
  Frames(1);  // the page break
  EXPECT_EQ(Game->LineIndex, 3);
  Frames(1);
  EXPECT_EQ(Game->CharPos, 2);  // "さ" with its delay again
  EXPECT_GT(Game->TextDelay, 0);
}

// The frame that starts a wait already counts towards it. For 300 ms that is 15 frames: the first
// one, then 13 more with 280 ms gone and the wait still on, then the one that ends it.
TEST_F(Flow, TimedWaitsAndTheirDefaults) {
  struct TCase {
    const char* Command;
    int FramesToEnd;  // of 20 ms; 0 = only a click ends it
    bool ClickEnds;
  };
  const TCase cases[] = {
      {"[待]", 50, true},
      {"[待/300]", 15, true},
      {"[待/300/禁スキップ]", 15, false},
      {"[クリック待/200]", 10, true},
      {"[クリック待]", 0, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "w" + std::to_string(n++) + ".txt";
    WriteScript(name, std::string(c.Command) + "\nあ\n");
    Game.reset();
    Start(name, false);
    Frames(1);
    ASSERT_TRUE(Game->Waiting) << c.Command;
    if (c.FramesToEnd > 0) {
      Frames(c.FramesToEnd - 2);
      EXPECT_TRUE(Game->Waiting) << c.Command;
      Frames(1);
      EXPECT_FALSE(Game->Waiting) << c.Command;
    } else {
      Frames(500);
      EXPECT_TRUE(Game->Waiting) << c.Command;
    }
    // Again, ended by the player where allowed.
    Game->JumpTo(u"", u"*none");
    Frames(1);
    ASSERT_TRUE(Game->Waiting) << c.Command;
    // Tries a plain advance, a click and the skip key in turn. No frame runs between them, so a
    // wait ended by the first cannot be replaced by a new one before the check.
    Game->Advance();
    Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
    Game->SkipHeld = true;
    Game->Advance();
    Game->SkipHeld = false;
    EXPECT_EQ(Game->Waiting, !c.ClickEnds) << c.Command;
  }
}

// The text line is followed by choices, so its end makes no wait, yet the frame still stops there
// with LineIndex at 1. The next frame adds both choices and reaches the empty line, whose wait
// Advance cannot end.
TEST_F(Flow, TextLineBeforeAChoiceMakesNoWait) {
  WriteScript("first.txt", "どうする?\n[選択/*a]はい\n[選択/*b]いいえ\n\n*a\nA\n*b\nB\n");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(1);
  EXPECT_FALSE(Game->Waiting);
  EXPECT_EQ(Game->ChoiceCount, 0);
  EXPECT_EQ(Game->LineIndex, 1);
  Frames(1);
  EXPECT_EQ(Game->ChoiceCount, 2);
  EXPECT_TRUE(Game->Waiting);  // the page break after the choices waits for one of them
  Game->Advance();
  EXPECT_TRUE(Game->Waiting);  // clicks elsewhere do not go on
}

TEST_F(Flow, LabelSearchWrapsAroundAndFallsBackToLineZero) {
  WriteScript("first.txt", "*a\nx\n*b\ny\n*a\nz\n");
  Start("first.txt", false);
  struct TCase {
    int From;
    const char* Label;
    int Expected;
  };
  // The last two start at 2, where a match that ignored a trailing space or letter case would give
  // 4 rather than 0.
  const TCase cases[] = {
      {0, "*a", 0}, {1, "*a", 4}, {5, "*a", 0}, {3, "*b", 2}, {9, "*b", 2},
      {3, "*c", 0}, {2, "*a ", 0}, {2, "*A", 0},
  };
  for (const auto& c : cases) {
    Game->LineIndex = c.From;
    Game->JumpTo(u"", Utf8ToU(c.Label));
    EXPECT_EQ(Game->LineIndex, c.Expected) << c.From << " " << c.Label;
  }
  Game->LineIndex = 3;
  Game->JumpTo(u"first.txt", u"");  // the current script: nothing moves
  EXPECT_EQ(Game->LineIndex, 3);
  // A dot stands for no name, for the script as for the label.
  Game->JumpTo(u".", u".");
  EXPECT_EQ(Game->LineIndex, 3);
  EXPECT_TRUE(Loaded.empty());
}

// The jump names its label before its script, the reverse of the order in the end-to-end story;
// both are accepted. The handler sees the new ScriptName with LineIndex still 0, and the label
// then moves it to 1.
TEST_F(Flow, JumpToAnotherScriptRaisesLoadedBeforeTheLabelSearch) {
  WriteScript("first.txt", "*start\n[ジャンプ/*go/Second.txt]\n");
  WriteScript("second.txt", "x\n*go\ny\n");
  Start("first.txt", false);
  std::vector<int> lineAtLoad;
  Game->OnScriptLoaded = [&](TNovelGame& g) {
    Loaded.push_back(U8(g.ScriptName));
    lineAtLoad.push_back(g.LineIndex);
  };
  Game->TextSpeed = 0;
  Frames(4);
  EXPECT_EQ(Loaded, std::vector<std::string>{"second.txt"});
  EXPECT_EQ(lineAtLoad, std::vector<int>{0});
  EXPECT_EQ(Labels, (std::vector<std::string>{"*start", "*go"}));
  EXPECT_EQ(U8(Game->LabelName), "*go");
  // A script that cannot be loaded keeps the current one; the label is searched there.
  Game->JumpTo(u"none.txt", u"*go");
  EXPECT_EQ(U8(Game->ScriptName), "second.txt");
  EXPECT_EQ(Game->LineIndex, 1);
}

// While hidden, 20 frames pass 400 ms, enough for 13 characters at 30 ms, and none is drawn. The
// right click brings both layers back, and 60 ms are enough for the text to move on.
TEST_F(Flow, HiddenWindowHoldsTheScriptAndARightClickShowsItAgain) {
  WriteScript("first.txt", "あいうえお\n\n");
  Start("first.txt", false);
  Game->TextSpeed = 30;
  Frames(1);
  Game->ToggleWindow();
  EXPECT_TRUE(Game->WindowHidden);
  EXPECT_FALSE(Game->Message->Visible);
  EXPECT_FALSE(Game->MessageFrame->Visible);
  const int pos = Game->CharPos;
  Frames(20);
  EXPECT_EQ(Game->CharPos, pos);
  Game->MouseUp(TMouseButton::mbRight, 0, 10, 10);
  EXPECT_FALSE(Game->WindowHidden);
  EXPECT_TRUE(Game->Message->Visible);
  EXPECT_TRUE(Game->MessageFrame->Visible);
  Frames(3);
  EXPECT_GT(Game->CharPos, pos);
}

TEST_F(Flow, AdvanceDropsTheTimeLimitOfAWaitWhenItOnlyShowsTheWindow) {
  WriteScript("first.txt", "[待/1000]\nあ\n");
  Start("first.txt", false);
  Frames(1);
  Game->ToggleWindow();
  Game->Advance();  // shows the window again, and the wait now has no time limit
  EXPECT_FALSE(Game->WindowHidden);
  EXPECT_EQ(Game->WaitLeft, -1);
  Frames(100);
  EXPECT_TRUE(Game->Waiting);
  Game->Advance();
  EXPECT_FALSE(Game->Waiting);
}

// ToggleWindow refuses to hide the window for two separate reasons, and each is tried without the
// other before the last call shows that hiding works once both are gone.
TEST_F(Flow, SpaceDoesNothingWhileButtonsAreShownOrUnderNoSkip) {
  WriteScript("first.txt", "[ボタン/btn.png/ /./*x/0/0]\n\n*x\n");
  Start("first.txt", false);
  Frames(1);
  ASSERT_EQ(Game->ButtonCount, 1);
  Game->ToggleWindow();
  EXPECT_FALSE(Game->WindowHidden);
  Game->RemoveButtons(0, u"");
  Game->NoSkip = true;
  Game->ToggleWindow();
  EXPECT_FALSE(Game->WindowHidden);
  Game->NoSkip = false;
  Game->ToggleWindow();
  EXPECT_TRUE(Game->WindowHidden);
}

// Advance comes before Update in each frame, as with a key held down: a wait begun in one frame is
// ended at the start of the next. The wait under 禁スキップ ignores it and runs its full 100 ms.
TEST_F(Flow, SkipKeyDrawsWithoutDelayAndEndsEachWaitAFrameLater) {
  WriteScript("first.txt", "あいう\nえお\n\nかき\n\n[待/100/禁スキップ]\nく\n\n");
  Start("first.txt", false);
  Game->TextSpeed = 50;
  Game->SkipHeld = true;
  auto frame = [this] {
    Game->Advance();
    Game->Update(20);
  };
  frame();
  EXPECT_EQ(Game->LineIndex, 2);
  EXPECT_TRUE(Game->Waiting);
  EXPECT_EQ(Game->TextDelay, 0);
  EXPECT_TRUE(Game->Message->AntiAlias);  // back on after every character
  frame();  // ends the wait; the page break
  EXPECT_FALSE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, 3);
  frame();
  EXPECT_EQ(Game->LineIndex, 4);
  EXPECT_TRUE(Game->Waiting);
  frame();
  frame();  // the timed wait under 禁スキップ is not cut short
  EXPECT_TRUE(Game->Waiting);
  EXPECT_TRUE(Game->NoSkip);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(Game->LineIndex, 7);
}

// The last line has no line end and still counts, so the script has two lines and LineIndex stops
// at 2. From there Update and Step return false and leave the picture alone.
TEST_F(Flow, EndOfScriptLeavesTheEngineIdle) {
  WriteScript("first.txt", "[bg01/0]\nend");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(5);
  EXPECT_EQ(Game->LineIndex, 2);
  const TColor32 before = Game->Layers->BackBuffer().Pixel(400, 100);
  EXPECT_FALSE(Game->Update(20));
  EXPECT_FALSE(Game->Step());
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), before);
  EXPECT_EQ(before, 0xFF204060u);
}

// A command with a tail keeps its line current during the wait, with CharPos already past the
// closing bracket: the command is seven characters long, so the tail starts at 8.
TEST_F(Flow, CommandTailIsShownAsTextAfterTheCommand) {
  WriteScript("first.txt", "[待/100]あい\n\n");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(1);
  EXPECT_TRUE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, 0);
  EXPECT_EQ(Game->CharPos, 8);  // the tail's first character
  EXPECT_TRUE(Game->Message->AtLineStart);
  Frames(5);
  EXPECT_TRUE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, 1);  // "あい" drawn, waiting at the page break
  EXPECT_EQ(Game->Message->CursorY, 16 + 28);
}

TEST_F(Flow, CommandWithoutClosingMarkRunsAsIfClosedAtTheLineEnd) {
  // An author who forgot the closing bracket meant the command; its text is not shown.
  WriteScript("first.txt", "[待/100\n[bg01/0\nあ\n\n");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(1);
  EXPECT_TRUE(Game->Waiting);
  // The starting frame has used 20 of the 100 ms. With no tail left, LineIndex is already past the
  // command.
  EXPECT_EQ(Game->WaitLeft, 80);
  EXPECT_EQ(Game->LineIndex, 1);
  EXPECT_TRUE(Game->Message->AtLineStart);
  Frames(8);
  EXPECT_EQ(U8(Game->BackgroundState.Name), "bg01.png");
  EXPECT_EQ(Game->LineIndex, 3);
}

TEST_F(Flow, EmptyCommandAndLoopsWithoutLabelsDoNotHang) {
  WriteScript("first.txt", "[]\n[ ]\n[ジャンプ/*nowhere]\n");
  Start("first.txt", false);
  Game->MaxStepsPerUpdate = 100;
  Frames(3);  // each frame ends after its step budget
  EXPECT_LT(Game->LineIndex, 4);
}

// The font command changes Current and the message layer together, to size 30 and pitch 40; the
// page break brings back 22 and 28 in both.
TEST_F(Flow, PageBreakClearsTheWindowAndRestoresTheDefaults) {
  WriteScript("first.txt", "[フォント/ＭＳ ゴシック/30/40]あ\n\nい\n");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(2);
  EXPECT_TRUE(Game->Waiting);
  EXPECT_EQ(Game->Current.FontSize, 30);
  EXPECT_EQ(Game->Message->Font.Height, 30);
  EXPECT_EQ(Game->Message->LinePitch, 40);
  Game->Advance();
  Frames(1);
  EXPECT_EQ(Game->Current.FontSize, 22);
  EXPECT_EQ(U8(Game->Message->Font.Name), "ＭＳ Ｐ明朝");
  EXPECT_EQ(Game->Message->LinePitch, 28);
  EXPECT_TRUE(Game->Message->AtLineStart);
}

// At 5000 ms neither fade can end by itself in these few frames, so Busy tells what the click did.
// The second command sets NoSkip, under which both the click and Advance leave the fade running.
TEST_F(Flow, LeftClickFinishesTransitionsUnlessNoSkip) {
  WriteScript("first.txt", "[bg01/5000]\n[bg02/5000/禁スキップ]\n");
  Start("first.txt", false);
  Frames(1);
  ASSERT_TRUE(Game->Layers->Transitions().Busy());
  Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
  EXPECT_FALSE(Game->Layers->Transitions().Busy());
  Frames(1);
  ASSERT_TRUE(Game->NoSkip);
  Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
  Game->Advance();
  EXPECT_TRUE(Game->Layers->Transitions().Busy());
  // A right click under NoSkip neither finishes them nor hides the window.
  Game->MouseUp(TMouseButton::mbRight, 0, 1, 1);
  EXPECT_FALSE(Game->WindowHidden);
  EXPECT_TRUE(Game->Layers->Transitions().Busy());
}

TEST_F(Flow, ResetSceneClearsPicturesChoicesAndButtonsButKeepsTheBackground) {
  WriteScript("first.txt",
              "[bg01/0]\n[chara/0]\n[face/0]\n[ボタン/btn.png/ /./*x/0/0]\n[選択枠/cframe.png/0/0]\n"
              "[選択/*a]A\n\n");
  Start("first.txt", false);
  Frames(10);
  ASSERT_EQ(Game->ChoiceCount, 1);
  ASSERT_EQ(Game->ButtonCount, 1);
  ASSERT_NE(Game->FaceLayer, nullptr);
  ASSERT_TRUE(Game->AnyStandingShown());
  // ResetScene must not move the place in the script, so the wait and the line are compared with
  // their values from before.
  const int line = Game->LineIndex;
  Game->ResetScene();
  EXPECT_EQ(Game->ChoiceCount, 0);
  EXPECT_EQ(Game->ButtonCount, 0);
  EXPECT_EQ(Game->FaceLayer, nullptr);
  EXPECT_FALSE(Game->FaceState.Shown);
  EXPECT_FALSE(Game->AnyStandingShown());
  EXPECT_EQ(Game->CustomChoiceFrame, nullptr);
  EXPECT_FALSE(Game->DefaultChoiceFrame->Visible);
  EXPECT_EQ(U8(Game->BackgroundState.Name), "bg01.png");
  EXPECT_TRUE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, line);
  // message frame, message, default choice frame, background
  EXPECT_EQ(Game->Layers->Count(), 4);
}

}  // namespace

namespace {

// Text drawing sets the layer's AntiAlias after each character, and a new frame lays the message
// out again. Both must take the engine's setting, or a setting of false would be lost at the next
// character.
TEST_F(Flow, AntiAliasSettingReachesTheMessageLayer) {
  Play("あいう\n\n[初期値/文章枠/frame.png/0/450]\nえ\n");
  Game->SetAntiAlias(false);
  EXPECT_FALSE(Game->AntiAlias);
  EXPECT_FALSE(Game->Message->AntiAlias);
  Game->TextSpeed = 0;
  Frames(1);
  EXPECT_FALSE(Game->Message->AntiAlias);  // each character puts the engine's setting back
  Game->Advance();
  Frames(2);  // the new frame lays the window out again with the engine's setting
  EXPECT_EQ(U8(Game->MessageFrame->Name), "frame.png");
  EXPECT_FALSE(Game->Message->AntiAlias);
  Game->SetAntiAlias(true);
  EXPECT_TRUE(Game->Message->AntiAlias);
}

}  // namespace
