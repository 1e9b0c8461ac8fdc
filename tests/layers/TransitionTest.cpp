/*
 * Checks timed changes of a layer's place, depth, size and opacity, and the easing function that
 * bends their progress. Transitions wait in a list reached through the layer list; Animate, or
 * Compose on the layer list, adds the elapsed milliseconds, writes the interpolated values to the
 * layer and drops what has finished, together with the layer where that was asked for. A
 * transition carries values for all six properties, even when it was started as a plain move or
 * fade, so when two act on one layer the later in the list decides the frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LayerTestUtil.h"
#include "layers/RLayerList.h"
#include "layers/RLayerTrans.h"

namespace {

TEST(Transition, EasedTimeTableForNineHundredMs) {
  const int e[] = {0, 90, 225, 450, 675, 810, 900};
  // The two tables mirror each other: slowStart[i] + slowEnd[6 - i] is 900, for example 56 + 844,
  // so easing 5 and 195 are one curve run from opposite ends.
  const int slowStart[] = {0, 8, 56, 224, 506, 728, 900};
  const int slowEnd[] = {0, 172, 394, 676, 844, 892, 900};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(EasedTime(e[i], 900, 5), slowStart[i]) << e[i];
    EXPECT_EQ(EasedTime(e[i], 900, 195), slowEnd[i]) << e[i];
    EXPECT_EQ(EasedTime(e[i], 900, 100), e[i]);
  }
}

TEST(Transition, EasingWithAZeroDivisorFallsBackToLinear) {
  // 100 * D + (E - 100) * D * D = 0 for D = 100 / (100 - E): E = 0, D = 1; E = 50, D = 2; E = 150, D = 2.
  EXPECT_EQ(EasedTime(1, 2, 50), 1);
  EXPECT_EQ(EasedTime(1, 2, 150), 1);
  EXPECT_EQ(EasedTime(0, 1, 0), 0);
  // Very long durations stay defined (no overflow of the products).
  EXPECT_EQ(EasedTime(1000000000, 2000000000, 5), EasedTime(1000000000, 2000000000, 5));
  // With easing 5 the progress lags behind linear, so the result has to lie between 0 and the
  // elapsed time.
  EXPECT_GE(EasedTime(1000000000, 2000000000, 5), 0);
  EXPECT_LE(EasedTime(1000000000, 2000000000, 5), 1000000000);
}

// List has to be declared first: Layer and T are initialised from it, in the order of declaration.
struct TScene {
  TLayerList List{100, 100};
  TLayerItem* Layer = List.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 50, 7);
  TTransitionList& T = List.Transitions();
};

TEST(Transition, FadesLinearAndEased) {
  struct TCase {
    int Easing, Elapsed, Alpha;
  } cases[] = {{100, 300, 170}, {5, 450, 191}, {100, 0, 255}, {100, 899, 0}, {195, 450, 63}};
  // Alpha is 255 * (900 - eased) / 900, cut to a whole number: easing 5 at 450 ms gives an eased
  // time of 224, so 255 * 676 / 900 = 191. At 899 ms alpha is already 0, but the transition stays
  // busy until its full length has passed.
  for (const TCase& c : cases) {
    TScene s;
    s.T.StartFade(s.Layer, 900, 0, false)->Easing = c.Easing;
    s.T.Animate(c.Elapsed);
    EXPECT_EQ(s.Layer->Position->Alpha, c.Alpha) << c.Easing << " " << c.Elapsed;
    EXPECT_TRUE(s.T.Busy());
  }
}

TEST(Transition, SettersTargetOnlyTheirValues) {
  TScene s;
  s.Layer->SetPosition(10, 20, 30);
  s.Layer->SetAlpha(200);
  struct TCase {
    std::function<void(TTransitionItem&)> Set;
    TTransitionValues Target;  // X Y Z W H A
  } cases[] = {
      {[](TTransitionItem& i) { i.Setup(10, 1, 2, 3, 4, 5, 6); }, {1, 2, 3, 4, 5, 6}},
      {[](TTransitionItem& i) { i.MoveFadeTo(10, 1, 2, 3, 6); }, {1, 2, 3, 10, 10, 6}},
      {[](TTransitionItem& i) { i.MoveTo(10, 1, 2); }, {1, 2, 30, 10, 10, 200}},
      {[](TTransitionItem& i) { i.FadeTo(10, 6); }, {10, 20, 30, 10, 10, 6}},
      {[](TTransitionItem& i) { i.FadeDepthTo(10, 3, 6); }, {10, 20, 3, 10, 10, 6}},
  };
  for (const TCase& c : cases) {
    TTransitionItem item(s.Layer);
    // A value other than 0 shows that each setter also restarts the clock.
    item.Elapsed = 7;
    c.Set(item);
    EXPECT_EQ(item.Target, c.Target);
    EXPECT_EQ(item.Elapsed, 0);
    EXPECT_EQ(item.Duration, 10);
  }
}

TEST(Transition, AllSixValuesMoveTogether) {
  TScene s;
  TTransitionItem* item = s.T.NewItem(s.Layer, false);
  item->Setup(100, 100, -50, 10, 30, 20, 55);
  s.T.Animate(25);
  EXPECT_EQ(s.Layer->Position->X, 25);
  EXPECT_EQ(s.Layer->Position->Y, -12);  // (25 * -50) div 100 rounds towards zero
  EXPECT_EQ(s.Layer->Position->Z, 40);   // (25 * 10 + 75 * 50) div 100
  // (25 * 30 + 75 * 10) / 100 = 15; the height comes to 12.5 and is cut to 12.
  EXPECT_EQ(s.Layer->Width, 15);
  EXPECT_EQ(s.Layer->Height, 12);
  EXPECT_EQ(s.Layer->Position->Alpha, 205);
  s.T.Animate(75);
  EXPECT_FALSE(s.T.Busy());
  EXPECT_EQ(s.Layer->DestRect, Rect(100, -50, 130, -30));
  EXPECT_EQ(s.Layer->Position->Alpha, 55);
}

TEST(Transition, StartValuesAreTakenAtCreation) {
  TScene s;
  s.T.StartMove(s.Layer, 100, 100, 0, false);
  s.Layer->SetPosition(60, 0, 50);  // moved before the first frame runs
  // Halfway from the recorded 0 to 100 is 50; starting from the moved layer's 60 would give 80.
  s.T.Animate(50);
  EXPECT_EQ(s.Layer->Position->X, 50);
}

TEST(Transition, ZeroLengthAppliesAtTheNextFrame) {
  TScene s;
  s.T.StartMove(s.Layer, 0, 42, 43, false);
  EXPECT_EQ(s.Layer->Position->X, 0);
  // Elapsed 0 already reaches duration 0, so a frame that adds no time is enough to finish it.
  s.List.Compose(0);
  EXPECT_EQ(s.Layer->Position->X, 42);
  EXPECT_EQ(s.Layer->Position->Y, 43);
  EXPECT_FALSE(s.T.Busy());
}

TEST(Transition, SkippingFinishesEverythingAndRemovesLayers) {
  TLayerList list(100, 100);
  TLayerItem* stay = list.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 10, 7);
  TLayerItem* goes = list.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 5, 7);
  int leaves = 0, listLeaves = 0;
  goes->OnMouseLeave = [&](TLayerItem*) { ++leaves; };
  list.OnLayerLeave = [&](TLayerItem*) { ++listLeaves; };
  list.Compose(0);
  list.MouseMove(5, 5);  // hovers `goes`, in front
  ASSERT_TRUE(goes->Hovered);
  list.Transitions().StartMove(stay, 5000, 50, 50, false);
  list.Transitions().StartFade(goes, 900, 0, true);
  list.Transitions().StartMove(goes, 19999, 10, 10, false);  // ends too; its layer is gone by then
  // One step past 19999 ms ends all three. The fade removes `goes` while a later transition still
  // names that layer, so the list must not touch the layer again.
  list.Transitions().Animate(20000);
  EXPECT_FALSE(list.Transitions().Busy());
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0), stay);
  EXPECT_EQ(stay->DestRect.Left, 50);
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(listLeaves, 1);
}

TEST(Transition, RemovalCallsTheListWhichFreesTheLayer) {
  TLayerList list(100, 100);
  TLayerItem* a = list.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 10, 7);
  TLayerItem* b = list.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 10, 7);
  // b's long move comes first; a's removal in the middle; b's short fade last.
  list.Transitions().StartMove(b, 1000, 90, 0, false);
  list.Transitions().StartFade(a, 10, 0, true);
  list.Transitions().StartFade(b, 10, 100, false);
  list.Compose(10);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Item(0), b);
  ASSERT_EQ(list.Transitions().Count(), 1);
  EXPECT_EQ(list.Transitions().Item(0)->Layer, b);
  // The move, with 990 ms left, still carries alpha 255; the fade comes after it in the list and
  // overwrites that with 100.
  EXPECT_EQ(b->Position->Alpha, 100);
}

TEST(Transition, CancelRemovesOnlyTheFirstAndKeepsTheLastValues) {
  TScene s;
  s.T.StartMove(s.Layer, 100, 100, 0, true);
  s.T.StartFade(s.Layer, 100, 0, false);
  s.T.Animate(50);
  s.T.Cancel(s.Layer);
  ASSERT_EQ(s.T.Count(), 1);
  EXPECT_EQ(s.T.Item(0)->Target[tvAlpha], 0);
  EXPECT_EQ(s.List.Count(), 1);  // nothing removed from the layer list
  // The fade later in the list decided the frame: it applied x 0 (its own start).
  EXPECT_EQ(s.Layer->Position->X, 0);
  EXPECT_EQ(s.Layer->Position->Alpha, 127);
  s.T.Cancel(s.Layer);
  s.T.Cancel(s.Layer);  // none left: nothing happens
  EXPECT_FALSE(s.T.Busy());
  EXPECT_EQ(s.Layer->Position->Alpha, 127);
}

TEST(Transition, ClearAppliesNothing) {
  TScene s;
  // Removal is requested here, so finishing the transition instead of dropping it would move the
  // layer and also take it out of the list.
  s.T.StartMove(s.Layer, 100, 100, 0, true);
  s.T.Clear();
  s.T.Animate(200);
  EXPECT_EQ(s.Layer->Position->X, 0);
  EXPECT_EQ(s.List.Count(), 1);
}

}  // namespace
