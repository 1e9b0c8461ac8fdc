// A short story played from its first line to its end, with pictures, sound, text, a choice, a
// button, a second script and the return to the first, through the engine's own interface only.
#include "NovelFixture.h"

namespace {

using EndToEnd = NovelTest;

TEST_F(EndToEnd, PlaysAStoryWithPicturesSoundChoicesAndButtons) {
  WriteScript("first.txt",
              "// 序章\n"
              "*start\n"
              "[初期値/声チャンネル/aya/1]\n"
              "[bgm01][bg01/200]\n"
              "[chara/左][face]\n"
              "[cvaya01]「こんにちは。」\n"
              "\n"
              "[戻]\n"
              "どちらへ行く?\n"
              "[選択/*forest]森へ\n"
              "[選択/town.txt]町へ\n"
              "\n"
              "*forest\n"
              "森の中。\n"
              "\n"
              "*back\n"
              "[暗転/100]\n"
              "[ボタン/btn.png/ /./*end/352/400]\n"
              "\n"
              "*end\n"
              "[BGM消]おわり\n");
  WriteScript("town.txt",
              "*町\n"
              "[bg02]町に着いた。\n"
              "\n"
              "[ジャンプ/first.txt/*back]\n");
  Start("first.txt");
  Game->TextSpeed = 10;

  auto runUntilWaiting = [this](int limit) {
    for (int i = 0; i < limit && !Game->Waiting; ++i) Game->Update(20);
    ASSERT_TRUE(Game->Waiting) << Line();
  };

  runUntilWaiting(200);  // the greeting with its voice
  EXPECT_EQ(U8(Game->LabelName), "*start");
  EXPECT_EQ(U8(Ch(0).FileName()), "bgm01.ogg");
  EXPECT_EQ(U8(Ch(4).FileName()), "cvaya01.ogg");
  EXPECT_TRUE(Ch(4).Playing());
  const TBitmap32& screen = Game->Layers->BackBuffer();
  EXPECT_EQ(screen.Pixel(700, 100), 0xFF204060u);  // bg01
  EXPECT_EQ(screen.Pixel(200, 150), 0xFFC08080u);  // chara on the left
  EXPECT_EQ(screen.Pixel(20, 300), 0xFFE0E0A0u);   // face above the window
  Game->MouseUp(TMouseButton::mbLeft, 0, 600, 300);
  EXPECT_FALSE(Ch(4).Playing());

  runUntilWaiting(200);  // the question and its two choices
  ASSERT_EQ(Game->ChoiceCount, 2);
  EXPECT_EQ(U8(Game->ReturnLabel), "*start");
  // Take the town.
  const TLayerLabel* town = Game->Choices[1];
  const int x = town->DestRect.Left + 4, y = town->DestRect.Top + 4;
  Game->Layers->MouseMove(x, y);
  Game->MouseDown(TMouseButton::mbLeft, 0, x, y);
  Game->MouseUp(TMouseButton::mbLeft, 0, x, y);
  EXPECT_EQ(U8(Game->ScriptName), "town.txt");
  EXPECT_EQ(Loaded, std::vector<std::string>{"town.txt"});

  runUntilWaiting(300);  // "町に着いた。" over bg02
  EXPECT_EQ(U8(Game->LabelName), "*町");
  EXPECT_EQ(screen.Pixel(700, 100), 0xFF602040u);
  Game->Advance();

  // Back in the first script after "*back": the fade to black takes three runs (face, standing
  // picture, then the fade) and the button waits for its click.
  runUntilWaiting(300);
  EXPECT_EQ(U8(Game->ScriptName), "first.txt");
  EXPECT_EQ(U8(Game->LabelName), "*back");
  ASSERT_EQ(Game->ButtonCount, 1);
  EXPECT_FALSE(Game->FaceState.Shown);
  EXPECT_FALSE(Game->AnyStandingShown());
  EXPECT_EQ(screen.Pixel(700, 100), 0xFF000000u);
  EXPECT_EQ(screen.Pixel(360, 405), 0xFFFF0000u);  // the button's normal image
  Game->Advance();  // a click elsewhere does not go on
  EXPECT_TRUE(Game->Waiting);
  Game->Layers->MouseMove(360, 405);
  Game->Update(20);
  EXPECT_EQ(screen.Pixel(360, 405), 0xFF00FF00u);  // hover image
  Game->MouseDown(TMouseButton::mbLeft, 0, 360, 405);
  Game->MouseUp(TMouseButton::mbLeft, 0, 360, 405);
  EXPECT_FALSE(Game->Waiting);

  for (int i = 0; i < 50; ++i) Game->Update(20);
  EXPECT_EQ(U8(Game->LabelName), "*end");
  EXPECT_FALSE(Ch(0).Playing());
  EXPECT_EQ(Game->LineIndex, static_cast<int32_t>(Game->Script->size()));  // the end: idle
  EXPECT_EQ(Labels, (std::vector<std::string>{"*start", "*町", "*back", "*end"}));
  EXPECT_TRUE(Commands.empty());
}

}  // namespace
