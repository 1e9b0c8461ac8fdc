// Scene pictures: kinds by size, standing positions and slots, face slides, screen fades, the
// background difference pictures and their two-picture sequence.
#include "NovelFixture.h"

namespace {

using Pictures = NovelTest;

// Returns the first transition that moves this layer, or null when it has none. The result points
// at the engine's own item, so it is read before Finish runs the transitions out.
const TTransitionItem* TransitionOf(TNovelGame& g, const TLayerItem* layer) {
  TTransitionList& t = g.Layers->Transitions();
  for (int i = 0; i < t.Count(); ++i)
    if (t.Item(i)->Layer == layer) return t.Item(i);
  return nullptr;
}

// Runs the transitions 20000 ms on, longer than those it has to end, and composes again so that
// BackBuffer shows the result. The script does not move, so the next Frames(1) starts the next
// command.
void Finish(TNovelGame& g) {
  g.Layers->Transitions().Animate(20000);
  g.Layers->Compose(0);
}

// The size of each image decides what it becomes: 800 x 600 a background, 300 x 500 a standing
// picture, 200 x 200 a face. Each starts a transition that ends the frame, hence a Frames(1) and a
// Finish per line.
TEST_F(Pictures, KindsBySize) {
  Play("[bg01]\n[chara]\n[face]\n");
  Frames(1);
  ASSERT_NE(Game->BackgroundLayer, nullptr);
  const TLayerItem* bg = Game->BackgroundLayer;
  EXPECT_EQ(U8(Game->BackgroundState.Name), "bg01.png");
  EXPECT_EQ(bg->Position->Anchor, 7);
  EXPECT_EQ(bg->HitAlpha, 256);
  const TTransitionItem* fade = TransitionOf(*Game, bg);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->Duration, 1000);
  EXPECT_EQ(fade->Start[tvAlpha], 0);
  EXPECT_EQ(fade->Target[tvZ], 10000);
  Finish(*Game);
  EXPECT_EQ(bg->Position->Alpha, 255);
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(10, 10), 0xFF204060u);
  EXPECT_EQ(Game->Layers->Count(), 4);  // the black fill sank behind and was removed

  Frames(1);
  const TLayerItem* chara = Game->StandingLayers[0];
  ASSERT_NE(chara, nullptr);
  EXPECT_TRUE(Game->StandingStates[0].Shown);
  EXPECT_EQ(U8(Game->StandingStates[0].Name), "chara.png");
  // Anchor 2 is the bottom centre: from (400, 600), 300 x 500 pixels give left 250 and top 100.
  EXPECT_EQ(chara->DestRect, Rect(250, 100, 550, 600));
  EXPECT_EQ(chara->Position->Z, 2000);
  EXPECT_EQ(chara->Position->Anchor, 2);
  EXPECT_EQ(TransitionOf(*Game, chara)->Duration, 400);
  Finish(*Game);

  Frames(1);
  const TLayerItem* face = Game->FaceLayer;
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(U8(Game->FaceState.Name), "face.png");
  EXPECT_EQ(face->Position->Anchor, 1);
  EXPECT_EQ(face->Position->Z, 1000);
  EXPECT_EQ(TransitionOf(*Game, face)->Start[tvX], -200);
  EXPECT_EQ(TransitionOf(*Game, face)->Duration, 100);
  Finish(*Game);
  // Anchor 1 is the bottom left: the face stands on the baseline 480, so its top is 480 - 200 =
  // 280. It slid in from one width left of the screen.
  EXPECT_EQ(face->DestRect, Rect(0, 280, 200, 480));
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 300), 0xFFC08080u);
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(100, 300), 0xFFE0E0A0u);
}

// A larger Z lies further back. The old background is sent from 10000 to 20000, behind the new
// one, and removed when its transition ends.
TEST_F(Pictures, BackgroundOptionsAndTheShownBackground) {
  Play("[bg01/0]\n[bg02/300/禁スキップ]\n[bg02/50]\n", true);
  Frames(1);
  TLayerItem* first = Game->BackgroundLayer;
  Frames(1);
  EXPECT_TRUE(Game->NoSkip);
  const TTransitionItem* leaving = TransitionOf(*Game, first);
  ASSERT_NE(leaving, nullptr);
  EXPECT_TRUE(leaving->RemoveWhenDone);
  EXPECT_EQ(leaving->Target[tvZ], 20000);
  EXPECT_EQ(leaving->Duration, 300);
  Finish(*Game);
  EXPECT_EQ(Game->Layers->IndexOfName(u"bg01.png"), -1);
  // The shown background again: the picture stays, the looping effect still fades.
  Ch(1).Open(u"loop.ogg");
  Ch(1).Play(true);
  TLayerItem* second = Game->BackgroundLayer;
  Frames(1);
  EXPECT_EQ(Game->BackgroundLayer, second);
  EXPECT_FALSE(Game->Layers->Transitions().Busy());
  EXPECT_EQ(Ch(1).TargetGain(), 0);
  EXPECT_LT(Ch(1).GainStep(), 0);
}

// Position and duration may come in either order. A lone number is the duration; with two numbers
// the first is X and the second the duration, so /250/30 stands at 250 and fades in over 30 ms. A
// word that fits neither, such as 上 or abc, leaves the defaults of 400 and 400.
TEST_F(Pictures, StandingPositionsAndDurations) {
  struct TCase {
    const char* Args;
    int X, Ms;
  };
  const TCase cases[] = {
      {"", 400, 400},         {"/左端", 100, 400},   {"/左", 200, 400},     {"/中左", 300, 400},
      {"/中右", 500, 400},    {"/右", 600, 400},     {"/右端", 700, 400},   {"/上", 400, 400},
      {"/250", 400, 250},     {"/右/0", 600, 0},     {"/0/右", 600, 0},     {"/250/30", 250, 30},
      {"/右/abc", 600, 400},
  };
  for (const auto& c : cases) {
    Play(std::string("[chara") + c.Args + "]\n");
    // Step runs the script without the frame's transitions, so that even a duration of 0 still has
    // an item to look at.
    Game->Step();
    const TLayerItem* chara = Game->StandingLayers[0];
    ASSERT_NE(chara, nullptr) << c.Args;
    EXPECT_EQ(chara->Position->X, c.X) << c.Args;
    EXPECT_EQ(chara->Position->Y, 600) << c.Args;
    const TTransitionItem* t = TransitionOf(*Game, chara);
    ASSERT_NE(t, nullptr) << c.Args;
    EXPECT_EQ(t->Duration, c.Ms) << c.Args;
  }
}

// A picture keeps its slot by name: chara again is a move of the same layer, not a second copy.
// The slot sets Z, 2000 plus its index.
TEST_F(Pictures, StandingSlotsMovesAndRemoval) {
  Play("[chara]\n[charb/左]\n[chara/右]\n[chara/右]\n[charb/消]\n[charc/消]\n");
  Frames(1);
  Finish(*Game);
  Frames(1);
  Finish(*Game);
  EXPECT_EQ(Game->StandingLayers[1]->Position->Z, 2001);  // behind the first
  TLayerItem* chara = Game->StandingLayers[0];
  Frames(1);  // shown already, new position: a move, no fade
  const TTransitionItem* move = TransitionOf(*Game, chara);
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->Target[tvX], 600);
  EXPECT_EQ(move->Target[tvAlpha], 255);
  EXPECT_FALSE(move->RemoveWhenDone);
  Finish(*Game);
  Frames(1);  // the same position: nothing
  EXPECT_FALSE(Game->Layers->Transitions().Busy());
  // Taken before the command, because the slot is emptied as soon as the fade out starts, while
  // the layer lives until its transition ends.
  TLayerItem* charb = Game->StandingLayers[1];
  Frames(1);
  const TTransitionItem* out = TransitionOf(*Game, charb);
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->RemoveWhenDone);
  EXPECT_EQ(out->Target[tvAlpha], 0);
  EXPECT_EQ(Game->StandingLayers[1], nullptr);
  Finish(*Game);
  Frames(1);  // "消" of a picture not shown: loaded, not placed, removed again
  EXPECT_EQ(Game->Layers->IndexOfName(u"charc.png"), -1);
  EXPECT_EQ(Game->Layers->IndexOfName(u"charb.png"), -1);
}

// There are eight slots, Z 2000 to 2007. The ninth picture finds none free, and no layer of its
// name may remain.
TEST_F(Pictures, NinthStandingPictureIsNotShown) {
  std::string script;
  for (char c = 'a'; c <= 'i'; ++c) script += std::string("[char") + c + "/0]\n";
  Play(script);
  for (int i = 0; i < 9; ++i) {
    Frames(1);
    Finish(*Game);
  }
  for (int k = 0; k < 8; ++k) {
    ASSERT_NE(Game->StandingLayers[static_cast<size_t>(k)], nullptr) << k;
    EXPECT_EQ(Game->StandingLayers[static_cast<size_t>(k)]->Position->Z, 2000 + k);
  }
  EXPECT_EQ(Game->Layers->IndexOfName(u"chari.png"), -1);
  EXPECT_TRUE(Game->AnyStandingShown());
}

TEST_F(Pictures, HideStandingsAndFaceCommands) {
  Play("[立消]\n[chara]\n[charb]\n[立消/300]\n[顔消]\n[face]\n[顔消/70]\nend\n");
  Frames(1);  // nothing shown: "立消" goes on at once
  EXPECT_EQ(Game->LineIndex, 2);
  Finish(*Game);
  Frames(1);
  Finish(*Game);
  TLayerItem* a = Game->StandingLayers[0];
  Frames(1);
  const TTransitionItem* out = TransitionOf(*Game, a);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Duration, 300);
  EXPECT_TRUE(out->RemoveWhenDone);
  EXPECT_FALSE(Game->AnyStandingShown());
  EXPECT_EQ(Game->LineIndex, 4);
  Finish(*Game);
  Frames(1);  // "顔消" without a face goes on to the face picture in the same frame
  EXPECT_EQ(Game->LineIndex, 6);
  Finish(*Game);
  TLayerItem* face = Game->FaceLayer;
  Frames(1);
  const TTransitionItem* slide = TransitionOf(*Game, face);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->Duration, 70);
  EXPECT_EQ(slide->Target[tvX], -200);
  EXPECT_TRUE(slide->RemoveWhenDone);
  EXPECT_EQ(Game->FaceLayer, nullptr);
  EXPECT_FALSE(Game->FaceState.Shown);
}

TEST_F(Pictures, FaceCommandForms) {
  // A new face while another is up: the old one leaves over ms, the new one enters over 2 ms.
  Play("[face]\n[faceb]\n[faceb]\n[faceb/消]\n[face/300]\n[face/1/2]\n[face/消]\n");
  Frames(1);
  Finish(*Game);
  TLayerItem* old = Game->FaceLayer;
  Frames(1);
  TLayerItem* next = Game->FaceLayer;
  ASSERT_NE(next, old);
  const TTransitionItem* leaving = TransitionOf(*Game, old);
  const TTransitionItem* entering = TransitionOf(*Game, next);
  ASSERT_NE(leaving, nullptr);
  ASSERT_NE(entering, nullptr);
  EXPECT_EQ(leaving->Duration, 100);
  EXPECT_EQ(leaving->Target[tvX], -200);
  EXPECT_TRUE(leaving->RemoveWhenDone);
  // With even motion the two faces are not on screen together: at 100 ms the old one has just left
  // at -200, and the new one, halfway from -400 to 0, is at -200 as well and about to appear.
  EXPECT_EQ(entering->Duration, 200);
  EXPECT_EQ(entering->Start[tvX], -400);
  EXPECT_EQ(entering->Target[tvX], 0);
  EXPECT_EQ(entering->Target[tvY], 480);
  Finish(*Game);
  const int layers = Game->Layers->Count();
  Frames(1);  // the shown face again: nothing
  EXPECT_FALSE(Game->Layers->Transitions().Busy());
  EXPECT_EQ(Game->Layers->Count(), layers);
  Frames(1);  // "消": the shown face slides out
  EXPECT_FALSE(Game->FaceState.Shown);
  Finish(*Game);
  Frames(1);
  ASSERT_NE(Game->FaceLayer, nullptr);
  // No face was up, so the given 300 ms are used as they are, not doubled.
  EXPECT_EQ(TransitionOf(*Game, Game->FaceLayer)->Duration, 300);
  Finish(*Game);
  const int before = Game->Layers->Count();
  Frames(1);  // three words: nothing, and nothing left at the corner
  EXPECT_EQ(Game->Layers->Count(), before);
  EXPECT_EQ(U8(Game->FaceState.Name), "face.png");
  Frames(1);
  EXPECT_FALSE(Game->FaceState.Shown);
}

// 2000000000 doubled is 4000000000, above the int32 limit of 2147483647; wrapping round would give
// a negative duration.
TEST_F(Pictures, DoubledFaceDurationSaturates) {
  Play("[face]\n[faceb/2000000000]\n");
  Frames(1);
  Finish(*Game);
  Frames(1);
  const TTransitionItem* entering = TransitionOf(*Game, Game->FaceLayer);
  ASSERT_NE(entering, nullptr);
  EXPECT_EQ(entering->Duration, INT32_MAX);
}

// 暗転 clears the scene in order: face, standing pictures, then the fade. The first two runs leave
// LineIndex at 3, with CharPos back at 1 after the face, so the next frame reads the same command
// again from its bracket and goes on with whatever is still shown.
TEST_F(Pictures, ScreenFadeWithFaceAndStandingsTakesThreeRuns) {
  Play("[chara]\n[charb]\n[face]\n[暗転/500]テキスト\n", true);
  for (int i = 0; i < 3; ++i) {
    Frames(1);
    Finish(*Game);
  }
  ASSERT_TRUE(Game->FaceState.Shown);
  Ch(0).Open(u"bgm01.ogg");
  Ch(0).Play(true);
  Frames(1);  // run 1: the face slides out
  EXPECT_FALSE(Game->FaceState.Shown);
  EXPECT_TRUE(Game->AnyStandingShown());
  EXPECT_EQ(Game->LineIndex, 3);
  EXPECT_EQ(Game->CharPos, 1);
  Finish(*Game);
  Frames(1);  // run 2: the standing pictures fade out
  EXPECT_FALSE(Game->AnyStandingShown());
  EXPECT_EQ(Game->LineIndex, 3);
  // The standing pictures leave in their default 400 ms; the command's 500 ms belong to the fade
  // itself.
  EXPECT_EQ(TransitionOf(*Game, Game->Layers->Item(Game->Layers->IndexOfName(u"chara.png")))->Duration,
            400);
  Finish(*Game);
  Frames(1);  // run 3: the fade to black, and the sound fades with it
  EXPECT_TRUE(Game->BackgroundState.Name.empty());
  EXPECT_EQ(TransitionOf(*Game, Game->BackgroundLayer)->Duration, 500);
  EXPECT_EQ(Ch(0).TargetGain(), 0);
  EXPECT_LT(Ch(0).GainStep(), 0);
  Finish(*Game);
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), 0xFF000000u);
  Frames(1);
  EXPECT_GT(Game->CharPos, 8);  // then the tail is shown
}

// 明転 and 白転 both fade to white. The click ends the fade unless the command carried 禁スキップ, so Busy
// after it has to equal NoSkip.
TEST_F(Pictures, WhiteFadesAndNoSkip) {
  struct TCase {
    const char* Command;
    TColor32 Color;
    bool NoSkip;
  };
  const TCase cases[] = {{"[白転/0]", 0xFFFFFFFF, false},
                         {"[明転]", 0xFFFFFFFF, false},
                         {"[暗転/300/禁スキップ]", 0xFF000000, true}};
  for (const auto& c : cases) {
    Play(std::string("[bg01/0]\n") + c.Command + "\n");
    Frames(2);
    EXPECT_EQ(Game->NoSkip, c.NoSkip) << c.Command;
    Game->MouseUp(TMouseButton::mbLeft, 0, 1, 1);
    EXPECT_EQ(Game->Layers->Transitions().Busy(), c.NoSkip) << c.Command;
    Finish(*Game);
    EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), c.Color) << c.Command;
  }
}

// The base name is found by adding a missing td in front, dropping the extension and taking off a
// last letter; the command's own letter and .png then go on. TD01B.PNG becomes td01 and then
// td01a.png, and 01 ends as td01a.png too.
TEST_F(Pictures, DifferenceBaseNames) {
  const char* const words[] = {"td01", "01", "td01a.png", "TD01B.PNG", "td01x"};
  for (const char* w : words) {
    Play(std::string("[差分A/") + w + "]\n");
    Frames(1);
    EXPECT_EQ(U8(Game->BackgroundState.Name), "td01a.png") << w;
  }
  Play("[差分a/bg]\n[差分]\n");
  Frames(2);
  bool asked = false;
  for (const auto& l : Log.Lines) asked = asked || l.find(u"\"ba.png\"") != UString::npos;
  EXPECT_TRUE(asked);  // "bg" loses its last letter: "b" + "a.png"
  EXPECT_EQ(Game->LineIndex, 2);
}

// Several of the pictures named here are not in the assets, so the log is searched for the quoted
// name the engine asked for. The letters A to D give one picture, X to Z a pair numbered 1 and 2;
// E and the full-width letter give the base name with no letter and no sound.
TEST_F(Pictures, DifferenceWordsChooseTheirPicturesAndSounds) {
  struct TCase {
    const char* Word;
    const char* First;
    const char* Second;  // "" for a single picture
    const char* Sound;   // the letter's difference sound, "" for none
  };
  const TCase cases[] = {
      {"差分A", "td01a.png", "", "s1.ogg"},       {"差分b", "td01b.png", "", "s2.ogg"},
      {"差分C", "td01c.png", "", "s3.ogg"},       {"差分d", "td01d.png", "", "s4.ogg"},
      {"差分X", "td01x1.png", "td01x2.png", "s5.ogg"},
      {"差分y", "td01y1.png", "td01y2.png", "s6.ogg"},
      {"差分Z", "td01z1.png", "td01z2.png", "s7.ogg"}, {"差分E", "td01", "", ""},
      {"差分ａ", "td01", "", ""},  // a full-width letter is some other word
  };
  const std::string sounds =
      "[初期値/差分効果音/a/s1]\n[初期値/差分効果音/B/s2]\n[初期値/差分効果音/c/s3]\n"
      "[初期値/差分効果音/d/s4]\n[初期値/差分効果音/x/s5]\n[初期値/差分効果音/Y/s6]\n"
      "[初期値/差分効果音/z/s7]\n";
  for (const auto& c : cases) {
    // An entry from the previous case could otherwise satisfy the search.
    Log.Clear();
    Play(sounds + "[" + c.Word + "/td01q]\n", true);
    // Seven steps take the seven settings, and the eighth runs the difference command.
    for (int i = 0; i < 7; ++i) Game->Step();
    Game->Step();
    if (*c.Second) {
      EXPECT_TRUE(Game->BackgroundState.SequenceActive) << c.Word;
      EXPECT_EQ(U8(Game->BackgroundState.FirstPicture), c.First) << c.Word;
      EXPECT_EQ(U8(Game->BackgroundState.SecondPicture), c.Second) << c.Word;
      // A pair just notes its sound at first, for a later step; a single picture starts it on
      // channel 1 at once.
      EXPECT_EQ(U8(Game->BackgroundState.Sound), c.Sound) << c.Word;
      continue;
    }
    const std::string asked = "\"" + std::string(c.First) + "\"";
    bool found = std::string(c.First) == "td01a.png" && U8(Game->BackgroundState.Name) == c.First;
    for (const auto& l : Log.Lines) found = found || U8(l).find(asked) != std::string::npos;
    EXPECT_TRUE(found) << c.Word;
    EXPECT_EQ(U8(Ch(1).FileName()), c.Sound) << c.Word;
  }
}

// A sound word on the command wins over the setting for the letter, and a dot there means silence.
// Names are put in lower case and given .ogg when it is missing. The sound loops, unlike that of a
// pair.
TEST_F(Pictures, SingleDifferenceSounds) {
  struct TCase {
    const char* Script;
    const char* Sound;
  };
  const TCase cases[] = {
      {"[初期値/差分効果音/a/Flash]\n[差分A/td01]\n", "flash.ogg"},
      {"[初期値/差分効果音/a/flash.ogg]\n[差分a/td01/SE01]\n", "se01.ogg"},
      {"[初期値/差分効果音/a/flash]\n[差分A/td01/.]\n", ""},
      {"[差分A/td01]\n", ""},
  };
  for (const auto& c : cases) {
    Play(c.Script, true);
    Frames(1);
    EXPECT_EQ(U8(Game->BackgroundState.Name), "td01a.png") << c.Script;
    EXPECT_EQ(U8(Ch(1).FileName()), c.Sound) << c.Script;
    EXPECT_EQ(Ch(1).Playing(), *c.Sound != 0) << c.Script;
    if (*c.Sound) {
      EXPECT_TRUE(Ch(1).Loop()) << c.Script;
    }
    EXPECT_EQ(TransitionOf(*Game, Game->BackgroundLayer)->Duration, 1000) << c.Script;
  }
}

TEST_F(Pictures, TwoPictureDifferenceStepsThroughItsSequence) {
  Play("[bg01/0]\n[差分X/td01/flash]\nend\n", true);
  Frames(1);
  Finish(*Game);
  struct TRun {
    int StepAfter;
    const char* Background;  // "" for a colour fill
    TColor32 FillColor;
    int Ms;
  };
  const TRun runs[] = {
      {5, "", 0xFFFFFFFF, 1},          // the white flash
      {4, "bg01.png", 0, 250},         // back to the scene
      {3, "", 0xFFFFFFFF, 1},          // white again, with the sound
      {2, "td01x1.png", 0, 500},       // the first picture
      {-1, "td01x2.png", 0, 1000},     // the second; the line is done
  };
  int run = 0;
  for (const auto& r : runs) {
    EXPECT_FALSE(Game->Step());  // looked at before the frame's transitions run
    EXPECT_EQ(Game->BackgroundState.SequenceStep, r.StepAfter) << run;
    EXPECT_EQ(Game->BackgroundState.SequenceActive, r.StepAfter != -1) << run;
    EXPECT_EQ(U8(Game->BackgroundState.Name), r.Background) << run;
    EXPECT_EQ(Game->LineIndex, r.StepAfter == -1 ? 2 : 1) << run;
    const TTransitionItem* t = TransitionOf(*Game, Game->BackgroundLayer);
    ASSERT_NE(t, nullptr) << run;
    EXPECT_EQ(t->Duration, r.Ms) << run;
    if (run == 2) {
      EXPECT_EQ(U8(Ch(1).FileName()), "flash.ogg");
      EXPECT_TRUE(Ch(1).Playing());
      EXPECT_FALSE(Ch(1).Loop());
    }
    Finish(*Game);
    if (r.FillColor) {
      EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), r.FillColor) << run;
    }
    ++run;
  }
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), 0xFF505050u);
}

// From the black start there is no picture name to return to, so the second run, which brings
// bg01.png back in the test above, fills the screen with black instead.
TEST_F(Pictures, TwoPictureDifferenceFromAColourScreenReturnsToBlack) {
  Play("[差分Z/td01]\n");
  Game->Step();
  Finish(*Game);
  Game->Step();  // step 5: no previous picture
  EXPECT_TRUE(Game->BackgroundState.Name.empty());
  Finish(*Game);
  EXPECT_EQ(Game->Layers->BackBuffer().Pixel(400, 100), 0xFF000000u);
}

}  // namespace
