// The command table: return values, jumps and return points, the right-click target, choices,
// buttons, the message window, fonts, "初期値" and the fall-through to pictures, sounds and the shell.
// (A "//" inside a command line starts a comment, so the scripts write empty words as "/ /".)
#include "NovelFixture.h"

namespace {

using CommandTable = NovelTest;

// A command that returns true lets the script run on within the frame, one that returns false ends
// the frame at that line. Each script is the command followed by one line of text, so after a
// single frame LineIndex is 2 if the text line ran as well and 1 if only the command did.
TEST_F(CommandTable, ReturnValuesDecideWhetherTheNextLineRunsInTheSameFrame) {
  struct TCase {
    const char* Command;
    bool Continues;
  };
  const TCase cases[] = {
      {"[BGM消]", true},
      {"[消BGM/100]", true},
      {"[消音]", true},
      {"[音消/10]", true},
      {"[ジャンプ]", true},
      {"[戻]", true},
      {"[終了]", true},
      {"[右クリック]", true},
      {"[文章枠]", true},
      {"[選択枠/cframe.png/0/0]", true},
      {"[初期値/音量/1/1]", true},
      {"[初期値]", true},
      {"[選択/*a]", true},  // no caption: nothing added, the line is done
      {"[ボタン/btn.png]", true},
      {"[立消]", true},  // nothing shown
      {"[顔消]", true},
      {"[se01]", true},
      {"[cvaya01]", true},
      {"[bgm01]", true},
      {"[フォント/x/1/2]", false},
      {"[ボタン消]", false},
      {"[クリック待/0]", false},
      {"[待/0]", false},
      {"[暗転/0]", false},
      {"[白転/0]", false},
      {"[明転/0]", false},
      {"[差分A/td01]", false},
      {"[bg02/0]", false},
      {"[unknown]", false},  // handed to the shell
      {"[notes.txt]", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "r" + std::to_string(n++) + ".txt";
    WriteScript(name, std::string(c.Command) + "\nあ\n");
    // Each case gets a game of its own, so frames, choices or return points set by one command
    // cannot influence the next.
    Game.reset();
    Start(name);
    Game->TextSpeed = 0;
    Frames(1);
    EXPECT_EQ(Game->LineIndex, c.Continues ? 2 : 1) << c.Command;
  }
}

TEST_F(CommandTable, FallThroughToPicturesSoundsAndTheShell) {
  WriteScript("first.txt",
              "[Shop/1/ Two ]\n[Missing.PNG/x]\n[notes.txt]\n[BG01/0]\n[SE01]\n[something.jpeg]\n");
  Start();
  Frames(10);
  // The shell receives only words that name a picture which cannot be found: the first word in
  // lower case, the arguments trimmed but in their own case ("Two"). bg01 and se01 exist and are
  // used as files, and notes.txt is neither a picture nor a sound, so none of these three is
  // handed over.
  const std::vector<std::vector<std::string>> expected = {
      {"shop", "1", "Two"}, {"missing.png", "x"}, {"something.jpeg"}};
  EXPECT_EQ(Commands, expected);
  EXPECT_EQ(U8(Game->BackgroundState.Name), "bg01.png");
  EXPECT_EQ(U8(Ch(2).FileName()), "se01.ogg");
  // The file cache reported the missing pictures (the shell removes that line for its commands).
  bool reported = false;
  // "Shop" has no extension and was looked up as a picture, hence the ".png" in the log although
  // the shell gets plain "shop".
  for (const auto& l : Log.Lines) reported = reported || l.find(u"shop.png") != UString::npos;
  EXPECT_TRUE(reported);
}

TEST_F(CommandTable, JumpTargetsInEitherOrderAndConditions) {
  WriteScript("second.txt", "s0\n*x\ns2\n");
  struct TCase {
    const char* Command;
    bool Answer;
    const char* Script;
    int Line;
    std::vector<std::string> Conditions;
  };
  const TCase cases[] = {
      {"[ジャンプ/*x]", true, "SELF", 3, {}},
      {"[ジャンプ/second.txt]", true, "second.txt", 0, {}},
      {"[ジャンプ/*x/second.txt]", true, "second.txt", 1, {}},
      {"[ジャンプ/Second.txt/*x]", true, "second.txt", 1, {}},
      {"[ジャンプ/*x/./flag>=1]", true, "SELF", 3, {"flag>=1"}},
      {"[ジャンプ/*x/./flag>=1]", false, "SELF", 1, {"flag>=1"}},  // goes on with the next line
      {"[ジャンプ/SELF]", true, "SELF", 1, {}},                    // the current script: no move
  };
  for (const auto& c : cases) {
    std::string command = c.Command;
    // Play picks the script's name from its counter, so the name has to be worked out beforehand
    // to put it in place of SELF inside the command.
    const std::string self = "s" + std::to_string(ScriptCount + 1) + ".txt";
    if (command.find("SELF") != std::string::npos) command.replace(command.find("SELF"), 4, self);
    Conditions.clear();
    ConditionAnswer = c.Answer;
    Play(command + "\n[待]\nmid\n*x\nend\n");
    // The character moves the cursor away from the line start, so AtLineStart can only be true
    // afterwards if the window was cleared. That is expected even when the condition is refused or
    // the target is the current script.
    Game->Message->PutChar(u'x');
    // A single step runs the command alone, so LineIndex is still the jump target itself and not a
    // line after it.
    Game->Step();
    EXPECT_EQ(U8(Game->ScriptName), std::string(c.Script) == "SELF" ? self : c.Script) << c.Command;
    EXPECT_EQ(Game->LineIndex, c.Line) << c.Command;
    EXPECT_EQ(Conditions, c.Conditions) << c.Command;
    EXPECT_TRUE(Game->Message->AtLineStart) << c.Command;  // the window was cleared
  }
}

TEST_F(CommandTable, ReturnPointAndEnd) {
  struct TCase {
    const char* Command;
    const char* Script;
    const char* Label;
  };
  // Whatever is left out is filled in from the running story: the current script, and the last
  // label passed, "*one".
  const TCase cases[] = {
      {"[戻]", "SELF", "*one"},
      {"[戻/*x]", "SELF", "*x"},
      {"[戻/b.txt]", "b.txt", "*one"},
      {"[戻/*x/b.txt]", "b.txt", "*x"},
      {"[戻/b.txt/*x]", "b.txt", "*x"},
  };
  for (const auto& c : cases) {
    Play(std::string("*one\n") + c.Command + "\n");
    Frames(2);
    EXPECT_EQ(U8(Game->ReturnScript), std::string(c.Script) == "SELF" ? U8(Game->ScriptName) : c.Script)
        << c.Command;
    EXPECT_EQ(U8(Game->ReturnLabel), c.Label) << c.Command;
  }
  // "戻" without arguments, later "終了": the story runs again from the last label before "戻".
  Labels.clear();
  // Every pass goes through "戻" again and sets the same return point, so the story would loop
  // without end; four frames cover two passes.
  Play("*one\n[戻]\n*two\n[終了]\n");
  Frames(4);
  EXPECT_EQ(Labels, (std::vector<std::string>{"*one", "*two", "*one", "*two"}));
}

TEST_F(CommandTable, RightClickTargetSetClearedAndTaken) {
  WriteScript("first.txt",
              "*here\n[右クリック/*menu]\n[選択/*a]A\n[待/5000]\n*menu\nm\n[右クリック]\n[待]\n");
  Start("first.txt", false);
  Game->TextSpeed = 0;
  Frames(3);
  EXPECT_EQ(U8(Game->RightClickLabel), "*menu");
  EXPECT_EQ(U8(Game->RightClickScript), "first.txt");
  ASSERT_EQ(Game->ChoiceCount, 1);
  ASSERT_TRUE(Game->Waiting);
  Game->MouseUp(TMouseButton::mbRight, 0, 5, 5);
  EXPECT_EQ(Game->ChoiceCount, 0);
  EXPECT_FALSE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, 4);
  // These frames run the menu's "右クリック" without arguments, which clears both parts of the target.
  Frames(3);
  EXPECT_TRUE(Game->RightClickLabel.empty());
  EXPECT_TRUE(Game->RightClickScript.empty());
  Game->MouseUp(TMouseButton::mbRight, 0, 5, 5);  // no target: the window is hidden instead
  EXPECT_TRUE(Game->WindowHidden);

  struct TCase {
    const char* Command;
    const char* Script;
    const char* Label;
  };
  // As with jumps the order of label and script is free. The last case sets both parts first, so
  // their being empty afterwards is the work of the second command and not just the starting
  // state.
  const TCase cases[] = {
      {"[右クリック/*m/b.txt]", "b.txt", "*m"},
      {"[右クリック/b.txt/*m]", "b.txt", "*m"},
      {"[右クリック/b.txt]", "b.txt", "*here"},
      {"[右クリック/*m/.]", "", "*m"},
      {"[右クリック/./*m]", "", "*m"},
      // "." for the script or the label clears that part; alone it keeps the last label passed.
      {"[右クリック/.]", "", "*here"},
      {"[右クリック/b.txt/.]", "b.txt", ""},
      {"[右クリック/*m/b.txt]\n[右クリック/./.]", "", ""},
  };
  for (const auto& c : cases) {
    Play(std::string("*here\n") + c.Command + "\n");
    Frames(2);
    EXPECT_EQ(U8(Game->RightClickScript), c.Script) << c.Command;
    EXPECT_EQ(U8(Game->RightClickLabel), c.Label) << c.Command;
  }
}

TEST_F(CommandTable, ThreeChoicesInTheDefaultFrame) {
  WriteScript("first.txt", "[選択/*a]Alpha\n[選択肢/*b]Beta\n[選択/c.txt]Gamma\n\n*a\nA\n*b\nB\n");
  Start("first.txt", false);
  Frames(1);
  ASSERT_EQ(Game->ChoiceCount, 3);
  EXPECT_TRUE(Game->DefaultChoiceFrame->Visible);
  // The rows are 66 apart: 26 for the height of a choice and a gap of 40.
  const int ys[] = {271, 337, 403};
  for (int i = 0; i < 3; ++i) {
    const TLayerLabel* c = Game->Choices[static_cast<size_t>(i)];
    EXPECT_EQ(c->Position->X, 216) << i;
    EXPECT_EQ(c->Position->Y, ys[i]) << i;
    EXPECT_EQ(c->Position->Z, 40) << i;
    EXPECT_EQ(c->Height, 26) << i;
  }
  EXPECT_EQ(U8(Game->Choices[0]->Caption), "Alpha");
  EXPECT_EQ(U8(Game->Choices[1]->TargetLabel), "*b");
  // A target without "*" is taken as a script name, so this choice leads to another file.
  EXPECT_EQ(U8(Game->Choices[2]->TargetScript), "c.txt");
  EXPECT_TRUE(Game->Waiting);

  // A click on the second choice jumps to its label and clears the choices.
  const TLayerLabel* second = Game->Choices[1];
  // The point is worked out before the click, because the click clears the choices.
  const int x = second->DestRect.Left + 5, y = second->DestRect.Top + 5;
  Game->Layers->MouseMove(x, y);
  Game->MouseDown(TMouseButton::mbLeft, 0, x, y);
  Game->MouseUp(TMouseButton::mbLeft, 0, x, y);
  EXPECT_EQ(Game->ChoiceCount, 0);
  EXPECT_FALSE(Game->Waiting);
  EXPECT_FALSE(Game->DefaultChoiceFrame->Visible);
  EXPECT_EQ(Game->LineIndex, 6);
  Frames(1);
  EXPECT_EQ(U8(Game->LabelName), "*b");
}

TEST_F(CommandTable, ChoiceConditionsAndTheOtherCaption) {
  WriteScript("first.txt",
              "[選択/*a/first.txt/never]Four words\n[選択/*a/first.txt/flag/Locked]Five words\n"
              "[選択/*a]\n[選択]Only a word\n\n*a\n");
  ConditionAnswer = false;
  Start("first.txt", false);
  Frames(1);
  // The condition is the fourth word but counts only when a fifth, the caption for a refused
  // choice, is there too. So "never" is not asked although every answer here is false, and "flag"
  // is.
  EXPECT_EQ(Conditions, std::vector<std::string>{"flag"});  // four words: no condition
  // A choice without a caption and one without a target add nothing, which leaves two of the four
  // lines.
  ASSERT_EQ(Game->ChoiceCount, 2);
  EXPECT_EQ(U8(Game->Choices[0]->Caption), "Four words");
  EXPECT_TRUE(Game->Choices[0]->HighlightEnabled);
  const TLayerLabel* locked = Game->Choices[1];
  EXPECT_EQ(U8(locked->Caption), "Locked");
  EXPECT_FALSE(locked->HighlightEnabled);
  // Pixel alpha goes up to 255, so a threshold of 256 means that no point of the layer counts as
  // hit.
  EXPECT_EQ(locked->HitAlpha, 256);
  // It cannot be clicked.
  const int x = locked->DestRect.Left + 5, y = locked->DestRect.Top + 5;
  Game->MouseDown(TMouseButton::mbLeft, 0, x, y);
  Game->MouseUp(TMouseButton::mbLeft, 0, x, y);
  EXPECT_EQ(Game->ChoiceCount, 2);
  EXPECT_TRUE(Game->Waiting);
}

TEST_F(CommandTable, CustomChoiceFrameWithTwoColumns) {
  WriteScript("first.txt", "[選択枠/cframe.png/100/50/2]\n[選択/*a]A\n[選択/*a]B\n[選択/*a]C\n\n*a\n");
  Start("first.txt", false);
  Frames(1);
  ASSERT_NE(Game->CustomChoiceFrame, nullptr);
  // While a custom frame is set it takes the place of the default one, which stays hidden.
  EXPECT_TRUE(Game->CustomChoiceFrame->Visible);
  EXPECT_FALSE(Game->DefaultChoiceFrame->Visible);
  EXPECT_EQ(Game->CustomChoiceFrame->Position->Z, 60);
  EXPECT_EQ(Game->CustomChoiceFrame->HitAlpha, 256);
  ASSERT_EQ(Game->ChoiceCount, 3);
  // rows 2, gap (200 - 52 - 2) / 3 = 48, column width 200.
  const std::pair<int, int> at[] = {{116, 99}, {312, 99}, {116, 173}};
  // The choices fill a row before starting the next. X is 100 + 16 = 116 in the first column and
  // 100 + 200 - 4 + 16 = 312 in the second; the third choice wraps to the second row at 99 + 26 +
  // 48 = 173.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Game->Choices[static_cast<size_t>(i)]->Position->X, at[i].first) << i;
    EXPECT_EQ(Game->Choices[static_cast<size_t>(i)]->Position->Y, at[i].second) << i;
  }
  // Clearing the choices removes a custom frame and its layer for good, whereas the default frame
  // is only hidden and can be shown again.
  Game->ClearChoices();
  EXPECT_EQ(Game->CustomChoiceFrame, nullptr);
  EXPECT_EQ(Game->Layers->IndexOfName(u"cframe.png"), -1);
}

TEST_F(CommandTable, ChoicesOfAFrameAtTheIntegerLimitSaturate) {
  Play("[選択枠/cframe.png/2147483647/2147483600/2]\n[選択/*a]A\n[選択/*a]B\n\n*a\n");
  Frames(1);
  ASSERT_EQ(Game->ChoiceCount, 2);
  // X starts at INT32_MAX, and Y is only 47 below it, less than the space above the first row.
  // Plain int additions would overflow, which is undefined in C++, so both coordinates must stop
  // at the limit.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Game->Choices[static_cast<size_t>(i)]->Position->X, INT32_MAX) << i;
    EXPECT_EQ(Game->Choices[static_cast<size_t>(i)]->Position->Y, INT32_MAX) << i;
  }
}

TEST_F(CommandTable, AtMost32ChoicesAndButtons) {
  std::string script;
  // Both commands let the script run on, so all 68 lines run in one frame; the 33rd and 34th of
  // each kind are ignored.
  for (int i = 0; i < 34; ++i) script += "[選択/*a]c\n[ボタン/btn.png/ /./*a/0/0]\n";
  WriteScript("first.txt", script + "\n*a\n");
  Start("first.txt", false);
  Frames(1);
  EXPECT_EQ(Game->ChoiceCount, 32);
  EXPECT_EQ(Game->ButtonCount, 32);
}

TEST_F(CommandTable, ButtonsDepthSlideSoundsAndClick) {
  struct TCase {
    int Y;
    int Z;
  };
  // Depth follows the height on the screen: Z is 40 - Y / 20, so 599 gives 40 - 29 = 11. A smaller
  // Z is further in front, which lets lower buttons cover higher ones.
  for (const TCase c : {TCase{0, 40}, TCase{20, 39}, TCase{599, 11}, TCase{-20, 41}}) {
    Play("[ボタン/btn.png/ /./*x/10/" + std::to_string(c.Y) + "]\n");
    Frames(1);
    ASSERT_EQ(Game->ButtonCount, 1);
    EXPECT_EQ(Game->Buttons[0]->Position->Z, c.Z) << c.Y;
  }

  WriteScript("first.txt",
              "[初期値/選択音/Click.ogg/Hover.ogg]\n"
              "[ボタン/btn.png/ok/./*x/100/200/900/200/300]\n"
              "[ボタン/btn.png/ /./*y/300/200/ /-50/ /SE01.ogg/SE02.ogg]\n"
              "text\n\n*x\nX\n*y\nY\n");
  Game.reset();
  Conditions.clear();
  Start("first.txt");
  Frames(1);
  ASSERT_EQ(Game->ButtonCount, 2);
  // The words after the picture are condition, script, label, x, y, starting x, starting y,
  // duration, click sound and hover sound. A blank condition is still passed on, as an empty
  // string.
  EXPECT_EQ(Conditions, (std::vector<std::string>{"ok", ""}));
  TLayerButton* a = Game->Buttons[0];
  TLayerButton* b = Game->Buttons[1];
  // The first button names no sounds and gets those of "選択音"; the second brings its own. The names
  // are stored in lower case.
  EXPECT_EQ(U8(a->ClickSound), "click.ogg");
  EXPECT_EQ(U8(a->HoverSound), "hover.ogg");
  EXPECT_EQ(U8(b->ClickSound), "se01.ogg");
  EXPECT_EQ(U8(b->HoverSound), "se02.ogg");
  // a slides from x 900 over 300 ms (after one 20 ms frame: 846); b from y -50 over 100 ms.
  EXPECT_EQ(a->Position->X, 846);
  EXPECT_EQ(a->Position->Z, 30);
  // The starting x and the duration are blank for this button, so it keeps its x and slides for
  // 100 ms; a fifth of the 250 pixels has passed, which puts y at 0.
  EXPECT_EQ(b->Position->Y, -50 + 250 * 20 / 100);
  // The slides do not hold the script: the line after the last button ran in the same frame.
  EXPECT_EQ(Game->LineIndex, 3);
  EXPECT_EQ(Game->CharPos, 2);
  // Thirty frames are 600 ms, more than the longer slide of 300 ms needs, and the text has reached
  // the page break by then.
  Frames(30);
  EXPECT_EQ(a->Position->X, 100);
  EXPECT_TRUE(Game->Waiting);

  // Hovering plays the hover sound on a pool channel; a click jumps and ends the wait.
  Game->Layers->MouseMove(310, 205);
  EXPECT_EQ(U8(Ch(16).FileName()), "se02.ogg");
  Game->MouseDown(TMouseButton::mbLeft, 0, 310, 205);
  Game->MouseUp(TMouseButton::mbLeft, 0, 310, 205);
  EXPECT_FALSE(Game->Waiting);
  EXPECT_EQ(Game->LineIndex, 7);
  // The click sound goes to the channel after the one with the hover sound, so it does not cut
  // that off.
  EXPECT_EQ(U8(Ch(17).FileName()), "se01.ogg");
  EXPECT_EQ(Game->ButtonCount, 2);  // buttons stay until "ボタン消"
}

TEST_F(CommandTable, ButtonNeedsSevenWordsAndItsCondition) {
  WriteScript("first.txt", "[ボタン/btn.png/c/./*x/0]\n[ボタン/btn.png/c/./*x/0/0]\n\n*x\n");
  ConditionAnswer = false;
  Start("first.txt", false);
  Frames(1);
  EXPECT_EQ(Game->ButtonCount, 0);
  // The first line has six words and is dropped before its condition is looked at, so "c" is asked
  // once, for the second line.
  EXPECT_EQ(Conditions, std::vector<std::string>{"c"});
  EXPECT_FALSE(Game->Waiting);  // no button shown: the page break does not wait
}

TEST_F(CommandTable, RemoveButtonsAtOnceOrBySlideOrFade) {
  struct TCase {
    const char* Args;
    bool AtOnce;
    int X, Y, Alpha;  // targets of the removing transition
  };
  // Up to 10 ms the button goes at once, from 11 ms on it fades. With a direction it slides until
  // it is just outside the 800 x 600 screen and stays opaque: the picture is 96 x 32, hence -96 to
  // the left and -32 to the top. An unknown direction such as "斜" falls back to the fade.
  const TCase cases[] = {
      {"", true, 0, 0, 0},          {"/10", true, 0, 0, 0},         {"/11", false, 100, 200, 0},
      {"/300/右", false, 800, 200, 255}, {"/300/左", false, -96, 200, 255},
      {"/300/上", false, 100, -32, 255}, {"/300/下", false, 100, 600, 255},
      {"/300/斜", false, 100, 200, 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "b" + std::to_string(n++) + ".txt";
    WriteScript(name, std::string("[ボタン/btn.png/ /./*x/100/200]\n[ボタン消") + c.Args + "]\n");
    Game.reset();
    Start(name, false);
    EXPECT_TRUE(Game->Step());
    EXPECT_FALSE(Game->Step()) << c.Args;  // the removal, looked at before any frame runs
    EXPECT_EQ(Game->ButtonCount, 0) << c.Args;
    // The button has left the list of buttons already, but its layer lives on until the transition
    // has carried it away.
    const int index = Game->Layers->IndexOfName(u"btn.png");
    TTransitionList& t = Game->Layers->Transitions();
    if (c.AtOnce) {
      EXPECT_EQ(index, -1) << c.Args;
      EXPECT_FALSE(t.Busy()) << c.Args;
      continue;
    }
    ASSERT_GE(index, 0) << c.Args;
    ASSERT_EQ(t.Count(), 1) << c.Args;
    const TTransitionItem& item = *t.Item(0);
    EXPECT_TRUE(item.RemoveWhenDone) << c.Args;
    EXPECT_EQ(item.Target[tvX], c.X) << c.Args;
    EXPECT_EQ(item.Target[tvY], c.Y) << c.Args;
    EXPECT_EQ(item.Target[tvAlpha], c.Alpha) << c.Args;
    // Twenty frames are 400 ms, longer than the longest removal here.
    Frames(20);
    EXPECT_EQ(Game->Layers->IndexOfName(u"btn.png"), -1) << c.Args;
  }
}

TEST_F(CommandTable, MessageWindowShownAndHidden) {
  struct TCase {
    const char* Command;
    bool Visible;
  };
  const TCase cases[] = {{"[文章枠/なし]", false}, {"[文章枠/消]", false}, {"[文章枠/消去]", false},
                         {"[文章枠/あり]", true},  {"[文章枠]", true}};
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "w" + std::to_string(n++) + ".txt";
    // The window is hidden first, so the cases that expect it to be visible show that the command
    // brought it back.
    WriteScript(name, std::string("[文章枠/なし]\n") + c.Command + "\n");
    Game.reset();
    Start(name, false);
    Frames(1);
    EXPECT_EQ(Game->Message->Visible, c.Visible) << c.Command;
    EXPECT_EQ(Game->MessageFrame->Visible, c.Visible) << c.Command;
  }
}

TEST_F(CommandTable, FontChangesTheSettingsInForce) {
  struct TCase {
    const char* Command;
    const char* Name;
    int Size, Pitch;
  };
  // A "." keeps the font name, and a size or pitch that is not a number falls back to the default,
  // 22 and 28.
  const TCase cases[] = {
      {"[フォント/ＭＳ ゴシック/30/40]", "ＭＳ ゴシック", 30, 40},
      {"[フォント/./30/40]", "ＭＳ Ｐ明朝", 30, 40},
      {"[フォント/./a/b]", "ＭＳ Ｐ明朝", 22, 28},
      {"[フォント/x/30]", "ＭＳ Ｐ明朝", 22, 28},  // fewer than four words: nothing
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "f" + std::to_string(n++) + ".txt";
    WriteScript(name, std::string(c.Command) + "\n[選択/*a]choice\n");
    Game.reset();
    Start(name, false);
    // The font command ends its frame, so the choice is added only in the second one.
    Frames(2);
    EXPECT_EQ(U8(Game->Current.FontName), c.Name) << c.Command;
    EXPECT_EQ(Game->Current.FontSize, c.Size) << c.Command;
    EXPECT_EQ(Game->Current.LinePitch, c.Pitch) << c.Command;
    EXPECT_EQ(U8(Game->Message->Font.Name), c.Name) << c.Command;
    EXPECT_EQ(Game->Message->Font.Height, c.Size) << c.Command;
    EXPECT_EQ(Game->Message->LinePitch, c.Pitch) << c.Command;
    ASSERT_EQ(Game->ChoiceCount, 1) << c.Command;
    EXPECT_EQ(Game->Choices[0]->Font.Height, c.Size) << c.Command;  // later choices too
    // "フォント" changes the settings in force only; the defaults change through "初期値", as the next
    // test shows.
    EXPECT_EQ(Game->Defaults.FontSize, 22) << c.Command;
  }
}

TEST_F(CommandTable, DefaultsSettings) {
  WriteScript("first.txt",
              "[フォント/x/30/40]\n"
              "[初期値/背景フェード/2000]\n[初期値/立絵フェード/500]\n[初期値/顔絵フェード/50]\n"
              "[初期値/フォント/ＭＳ ゴシック/24/30]\n[初期値/背景フェード/abc]\n"
              "[初期値/音量/5/50]\n[初期値/音量/16/50]\n[初期値/音量/-1/50]\n[初期値/音量/6]\n"
              "[初期値/声チャンネル/aya/2]\n[初期値/声チャンネル/AYA/3]\n[初期値/声チャンネル/rin/13]\n"
              "[初期値/声チャンネル/ /3]\n[初期値/差分効果音/A/Flash]\n[初期値/差分効果音/xy/x]\n"
              "[初期値/選択音/Click.ogg/Hover.ogg]\n[初期値/何か/1]\n");
  Start("first.txt", false);
  Frames(2);
  const TNovelGame& g = *Game;
  // The later "abc" is not a number and leaves the 2000 in place.
  EXPECT_EQ(g.Defaults.BackgroundFade, 2000);
  EXPECT_EQ(g.Defaults.StandingFade, 500);
  EXPECT_EQ(g.Defaults.FaceFade, 50);
  EXPECT_EQ(U8(g.Defaults.FontName), "ＭＳ ゴシック");
  EXPECT_EQ(g.Defaults.FontSize, 24);
  EXPECT_EQ(g.Defaults.LinePitch, 30);
  // The "フォント" line at the top had set 30 and 40; a later default replaces the setting in force as
  // well.
  EXPECT_EQ(g.Current.BackgroundFade, 2000);  // copied into the settings in force
  EXPECT_EQ(g.Current.FontSize, 24);
  EXPECT_EQ(g.Message->Font.Height, 24);
  EXPECT_EQ(g.Message->LinePitch, 30);
  EXPECT_EQ(g.ChannelVolume[5], 50);
  // The line for channel 6 names no level and is ignored, as are channels 16 and -1, which lie
  // outside 0 to 15.
  EXPECT_EQ(g.ChannelVolume[6], 100);
  for (size_t i = 0; i < 16; ++i) {
    if (i != 5) {
      EXPECT_EQ(g.ChannelVolume[i], 100) << i;
    }
  }
  // "AYA" finds the entry of "aya" and replaces its channel, so there is still one entry. "rin"
  // with 13 and the blank name are refused.
  ASSERT_EQ(g.VoiceMap.size(), 1u);
  EXPECT_EQ(U8(g.VoiceMap[0].first), "aya");  // stored unchanged, matched without case
  // Voice channel n is stored as n + 3, so 3 becomes 6; 13 would become 16, past the last channel.
  EXPECT_EQ(g.VoiceMap[0].second, 6);
  // The index is the letter's place in the alphabet, so A is 0. "xy" is more than one letter and
  // sets nothing.
  EXPECT_EQ(U8(g.DifferenceSounds[0]), "flash");
  for (size_t i = 1; i < 26; ++i) EXPECT_TRUE(g.DifferenceSounds[i].empty()) << i;
  EXPECT_EQ(U8(g.ChoiceClickSound), "click.ogg");
  EXPECT_EQ(U8(g.ChoiceHoverSound), "hover.ogg");
}

TEST_F(CommandTable, DefaultsReplaceTheFrames) {
  WriteScript("first.txt",
              "[初期値/文章枠/missing.png/0/0]\n[初期値/文章枠/frame.png/100/450/10/20/30/40]\n"
              "[初期値/選択枠/missing.png/0/0]\n[初期値/選択枠/cframe.png/150/100/2]\n"
              "[選択/*a]A\n[選択/*a]B\n\n*a\n");
  Start("first.txt", false);
  Frames(1);
  TNovelGame& g = *Game;
  ASSERT_NE(g.MessageFrame, nullptr);
  EXPECT_EQ(U8(g.MessageFrame->Name), "frame.png");
  // The picture is 600 x 150, so the frame placed at 100, 450 ends at 700, 600.
  EXPECT_EQ(g.MessageFrame->DestRect, Rect(100, 450, 700, 600));
  EXPECT_EQ(g.MessageFrame->Position->Z, 100);
  EXPECT_EQ(g.MessageFrame->HitAlpha, 256);
  // The message layer takes the frame's size and sits at the bottom edge.
  EXPECT_EQ(g.Message->DestRect, Rect(0, 450, 600, 600));
  EXPECT_EQ(g.Message->Margins.Left, 10);
  EXPECT_EQ(g.Message->Margins.Top, 20);
  EXPECT_EQ(g.Message->Margins.Right, 30);
  EXPECT_EQ(g.Message->Margins.Bottom, 40);
  // The last four words are the margins, and the cursor has to move to the new top left corner
  // with them, or the first text would start at the old place.
  EXPECT_EQ(g.Message->CursorX, 10);
  EXPECT_EQ(g.Message->CursorY, 20);
  ASSERT_NE(g.DefaultChoiceFrame, nullptr);
  EXPECT_EQ(U8(g.DefaultChoiceFrame->Name), "cframe.png");
  // Tag holds the number of columns, which the layout of the choices reads from the frame.
  EXPECT_EQ(g.DefaultChoiceFrame->Tag, 2);
  EXPECT_TRUE(g.DefaultChoiceFrame->Visible);  // shown with the choices
  EXPECT_EQ(g.DefaultChoiceFrame->HitAlpha, 256);
  // This is the second column: the frame's x, a column width of 200, less 4, plus the inset of 16,
  // together 362.
  EXPECT_EQ(g.Choices[1]->Position->X, 150 + 200 - 4 + 16);
  // frame, message, choice frame, background, two choices: the old frames are gone.
  EXPECT_EQ(g.Layers->Count(), 6);
}

}  // namespace
