/*
 * Runs whole layer lists through composing, mouse input and deletion. Compose advances
 * transitions, sorts the layers from back to front and draws them if something changed; lookups
 * search from the front end of the order left by the last sort, with newer layers after it. Mouse
 * calls find the layer under the pointer, notify it and then the list's own handlers. The list
 * owns its layers, so removal frees them, and the raw pointers kept by the tests are good only
 * until then. Many tests log the calls as strings, because their order is part of what is
 * promised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerTestUtil.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerList.h"

namespace {

// Anchor 7 puts the top left corner at (x, y). The list owns the new layer, so the returned
// pointer must not be used after the layer is removed.
TLayerItem* AddSolid(TLayerList& list, int x, int y, int z, int w, int h, TColor32 c) {
  return list.AddBitmap(SolidBitmap(w, h, c), x, y, z, 7);
}

TEST(LayerList, SmallerDepthIsInFrontForDrawingAndClicking) {
  TLayerList list(40, 40);
  TLayerItem* back = AddSolid(list, 0, 0, 100, 30, 30, 0xFFFF0000);
  // The layers overlap in columns and rows 10 to 29. Of the points read below, (5, 5) lies on the
  // back layer alone, (20, 20) on both and (35, 35) on the front one alone.
  TLayerItem* front = AddSolid(list, 10, 10, 60, 30, 30, 0xFF0000FF);
  // Added in the other order as well: depth decides, not the order of adding.
  TLayerList list2(40, 40);
  TLayerItem* front2 = AddSolid(list2, 10, 10, 60, 30, 30, 0xFF0000FF);
  AddSolid(list2, 0, 0, 100, 30, 30, 0xFFFF0000);
  for (TLayerList* l : {&list, &list2}) {
    ASSERT_TRUE(l->Compose(0));
    EXPECT_EQ(l->BackBuffer().Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(l->BackBuffer().Pixel(20, 20), 0xFF0000FFu);
    EXPECT_EQ(l->BackBuffer().Pixel(35, 35), 0xFF0000FFu);
    EXPECT_EQ(l->Item(0)->Position->Z, 100);  // back to front after composing
  }
  EXPECT_EQ(list.LayerAt(20, 20), front);
  EXPECT_EQ(list.LayerAt(5, 5), back);
  EXPECT_EQ(list2.LayerAt(20, 20), front2);
  // Column 39 is right of the back layer and row 5 is above the front one, so nothing is there.
  EXPECT_EQ(list.LayerAt(39, 5), nullptr);
  int clicks = 0;
  front->OnClick = [&](TLayerItem*) { ++clicks; };
  // Adding 100 makes a click that wrongly reaches the back layer show up in the total.
  back->OnClick = [&](TLayerItem*) { clicks += 100; };
  list.MouseDown(TMouseButton::mbLeft, 0, 20, 20);
  list.MouseUp(TMouseButton::mbLeft, 0, 20, 20);
  EXPECT_EQ(clicks, 1);
}

TEST(LayerList, LayersAddedSinceTheLastSortAreTestedFirst) {
  TLayerList list(40, 40);
  AddSolid(list, 0, 0, 10, 20, 20, 0xFFFF0000);
  list.Compose(0);
  TLayerItem* late = AddSolid(list, 0, 0, 500, 20, 20, 0xFF00FF00);  // farther back, but last
  EXPECT_EQ(list.LayerAt(5, 5), late);
  list.Compose(0);
  // The composition has sorted the layer with depth 500 behind the one with depth 10, so the
  // nearer layer is found again.
  EXPECT_NE(list.LayerAt(5, 5), late);
}

TEST(LayerList, ComposesOnlyWhenSomethingChangedAndNeverClears) {
  TLayerList list(20, 20);
  // Fills the buffer by hand; a composition that cleared it would lose this colour.
  list.BackBuffer().Clear(0xFF112233);
  TLayerItem* layer = AddSolid(list, 0, 0, 0, 10, 10, 0xFFFFFFFF);
  EXPECT_TRUE(list.NeedsRedraw());
  ASSERT_TRUE(list.Compose(16));
  EXPECT_EQ(list.BackBuffer().Pixel(15, 15), 0xFF112233u);  // uncovered: the old frame stays
  EXPECT_EQ(list.BackBuffer().Pixel(5, 5), 0xFFFFFFFFu);

  list.BackBuffer().SetPixel(5, 5, 0xFF000000);  // a mark that only a redraw would cover
  EXPECT_FALSE(list.NeedsRedraw());
  EXPECT_FALSE(list.Compose(16));
  EXPECT_EQ(list.BackBuffer().Pixel(5, 5), 0xFF000000u);

  // The layer now covers columns 1 to 10, so column 0 keeps what the previous composition drew.
  layer->SetPosition(1, 0, 0);
  ASSERT_TRUE(list.Compose(16));
  EXPECT_EQ(list.BackBuffer().Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(list.BackBuffer().Pixel(0, 0), 0xFFFFFFFFu);  // the previous frame's pixel stays
  // The move was used up by the composition before, so a second one has nothing to do.
  EXPECT_FALSE(list.Compose(16));
}

TEST(LayerList, DeletingSetsDirtyOnlyForVisibleLayers) {
  TLayerList list(20, 20);
  TLayerItem* hidden = AddSolid(list, 0, 0, 0, 5, 5, 0xFFFFFFFF);
  hidden->SetVisible(false);
  TLayerItem* shown = AddSolid(list, 0, 0, 0, 5, 5, 0xFFFFFFFF);
  // Clears the list's mark, so that the checks below see the effect of each removal alone.
  list.Compose(0);
  list.Remove(hidden);
  // Removing a hidden layer changes no pixel, so no redraw is asked for.
  EXPECT_FALSE(list.Dirty);
  EXPECT_EQ(list.Count(), 1);
  list.Remove(shown);
  EXPECT_TRUE(list.Dirty);
  EXPECT_EQ(list.Count(), 0);
  // Out of range and foreign layers are left alone.
  list.Delete(-1);
  list.Delete(5);
  // This layer lives on the stack. Remove must recognise that it is not in the list, because
  // freeing it would be an error.
  TLayerItem foreign(SolidBitmap(2, 2, 0));
  list.Remove(&foreign);
  // Adding a hidden layer does not mark the list either.
  list.Compose(0);
  auto invisible = std::make_unique<TLayerItem>(SolidBitmap(2, 2, 0));
  invisible->SetVisible(false);
  list.Add(std::move(invisible));
  EXPECT_FALSE(list.Dirty);
}

TEST(LayerList, EnterLeaveRoutingAndDeletingTheHoveredLayer) {
  TLayerList list(40, 40);
  std::vector<std::string> log;
  TLayerItem* a = AddSolid(list, 0, 0, 10, 10, 10, 0xFFFFFFFF);
  // Columns 10 to 19 stay free between the two layers.
  TLayerItem* b = AddSolid(list, 20, 0, 10, 10, 10, 0xFFFFFFFF);
  a->OnMouseLeave = [&](TLayerItem*) { log.push_back("a.leave"); };
  a->OnMouseEnter = [&](TLayerItem*) { log.push_back("a.enter"); };
  b->OnMouseEnter = [&](TLayerItem*) { log.push_back("b.enter"); };
  b->OnMouseLeave = [&](TLayerItem*) { log.push_back("b.leave"); };
  list.OnLayerEnter = [&](TLayerItem* l) { log.push_back(l == a ? "list.enter a" : "list.enter b"); };
  list.OnLayerLeave = [&](TLayerItem* l) { log.push_back(l == a ? "list.leave a" : "list.leave b"); };
  // No composition has run yet: pointer lookup works from the layers' rectangles as soon as they
  // are added.
  list.MouseMove(5, 5);
  list.MouseMove(6, 6);    // still on a: nothing
  list.MouseMove(25, 5);   // a to b
  list.MouseMove(15, 30);  // onto nothing
  list.MouseMove(5, 5);
  // In an ordinary leave the layer's handler runs before the list's; deletion reverses that.
  list.Remove(a);  // deleting the hovered layer: the list's leave, then the layer's own
  EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "list.enter a", "a.leave", "list.leave a", "b.enter",
                                            "list.enter b", "b.leave", "list.leave b", "a.enter",
                                            "list.enter a", "list.leave a", "a.leave"}));
}

TEST(LayerList, DownAndUpGoToTheLayerUnderThePointer) {
  TLayerList list(40, 40);
  TLayerItem* a = AddSolid(list, 0, 0, 10, 10, 10, 0xFFFFFFFF);
  TLayerItem* b = AddSolid(list, 20, 0, 10, 10, 10, 0xFFFFFFFF);
  std::vector<std::string> log;
  a->OnClick = [&](TLayerItem*) { log.push_back("a.click"); };
  b->OnClick = [&](TLayerItem*) { log.push_back("b.click"); };
  b->OnMouseUp = [&](TLayerItem*, TMouseButton, TShiftState, int, int) { log.push_back("b.up"); };
  // The list's handler receives the shift state and the pointer position in the list's
  // coordinates.
  list.OnLayerMouseDown = [&](TLayerItem* l, TMouseButton, TShiftState s, int x, int y) {
    log.push_back((l == a ? "list.down a " : "list.down b ") + std::to_string(s) + " " + std::to_string(x) + "," +
                  std::to_string(y));
  };
  list.OnLayerMouseUp = [&](TLayerItem* l, TMouseButton, TShiftState, int, int) {
    log.push_back(l == a ? "list.up a" : "list.up b");
  };
  list.MouseDown(TMouseButton::mbLeft, ssShift, 5, 5);
  // The release goes to b, which was not pressed, and a does not hear of it, so neither layer sees
  // a full click.
  list.MouseUp(TMouseButton::mbLeft, 0, 25, 5);  // released on another layer: no click
  list.MouseDown(TMouseButton::mbLeft, 0, 30, 30);  // on nothing
  // The press on empty ground adds no entry, since the list's handlers run only when a layer is
  // found.
  EXPECT_EQ(log, (std::vector<std::string>{"list.down a 1 5,5", "b.up", "list.up b"}));
}

TEST(LayerList, IndexOfNameAndAddImage) {
  TTestPictures pictures("layer_list_images");
  pictures.Write("bg01.png", *SolidBitmap(8, 8, 0xFF336699));
  TLayerList list(20, 20);
  AddSolid(list, 0, 0, 0, 2, 2, 0xFFFFFFFF);
  TLayerItem* bg = list.AddImage(u"bg01.png", 1, 2, 10000, 7);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->DestRect, Rect(1, 2, 9, 10));
  // Names are compared without regard to case. The index is 1 because the image was added second
  // and no sort has run.
  EXPECT_EQ(list.IndexOfName(u"Bg01.PNG"), 1);
  EXPECT_EQ(list.IndexOfName(u"bg02.png"), -1);
  // Unlike creating a layer from a missing image directly, this returns null and adds nothing, so
  // the count stays at 2.
  EXPECT_EQ(list.AddImage(u"bg02.png", 0, 0, 0, 7), nullptr);
  EXPECT_EQ(list.Count(), 2);
  list.Remove(bg);
  EXPECT_EQ(pictures.RefCount(u"bg01.png"), 0);
}

TEST(LayerList, ALayerIgnoringTheMouseLetsTheButtonBelowWork) {
  TTestPictures pictures("layer_list_button");
  pictures.Write("btn.png", *SolidBitmap(20, 30, 0xFFFFFFFF));
  TLayerList list(40, 40);
  TLayerButton* button = list.Add(std::make_unique<TLayerButton>(u"btn.png"));
  button->SetPosition(0, 0, 50);
  // The cover is nearer than the button, 10 against 50, and fills the whole list, so it would take
  // every mouse event at the default threshold.
  TLayerItem* cover = AddSolid(list, 0, 0, 10, 40, 40, 0x80000000);
  // Higher than any alpha value, so no pixel of the cover can be hit.
  cover->HitAlpha = 256;
  int clicks = 0;
  button->OnClick = [&](TLayerItem*) { ++clicks; };
  list.Compose(0);
  list.MouseMove(5, 5);
  EXPECT_TRUE(button->Hovered);
  list.MouseDown(TMouseButton::mbLeft, 0, 5, 5);
  list.MouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_EQ(clicks, 1);
}

TEST(LayerList, HandlersMayDeleteTheLayerTheyAreCalledFor) {
  // Clicking a choice clears every choice from inside the click handler.
  TLayerList list(60, 20);
  std::vector<TLayerItem*> choices;
  std::vector<std::string> log;
  for (int i = 0; i < 3; ++i) choices.push_back(AddSolid(list, i * 20, 0, 40, 10, 10, 0xFFFFFFFF));
  for (TLayerItem* c : choices) {
    // The handler removes its own layer and then still uses its captures, so the function object
    // has to stay alive until the call returns, even though its owner is gone.
    c->OnClick = [&](TLayerItem*) {
      for (TLayerItem* other : choices) list.Remove(other);
      log.push_back("cleared");
    };
    c->OnMouseLeave = [&](TLayerItem*) { log.push_back("leave"); };
  }
  list.OnLayerMouseUp = [&](TLayerItem*, TMouseButton, TShiftState, int, int) { log.push_back("list.up"); };
  list.OnLayerLeave = [&](TLayerItem*) { log.push_back("list.leave"); };
  // Hovers the middle choice, so that removing it has a leave to report.
  list.MouseMove(25, 5);
  list.MouseDown(TMouseButton::mbLeft, 0, 25, 5);
  list.MouseUp(TMouseButton::mbLeft, 0, 25, 5);
  EXPECT_EQ(list.Count(), 0);
  // The leaves come first because removal takes effect inside the handler. There is one of each,
  // since one choice was hovered, and no "list.up", because the layer no longer exists when the
  // list's handler would be called.
  EXPECT_EQ(log, (std::vector<std::string>{"list.leave", "leave", "cleared"}));

  // A leave handler deleting the layer about to be entered.
  TLayerItem* a = AddSolid(list, 0, 0, 10, 10, 10, 0xFFFFFFFF);
  TLayerItem* b = AddSolid(list, 20, 0, 10, 10, 10, 0xFFFFFFFF);
  bool bEntered = false;
  // Runs in the middle of the move from a to b, after b has been chosen as the next hovered layer.
  // The list must notice that b is gone and drop the enter.
  a->OnMouseLeave = [&](TLayerItem*) { list.Remove(b); };
  b->OnMouseEnter = [&](TLayerItem*) { bEntered = true; };
  list.MouseMove(5, 5);
  list.MouseMove(25, 5);
  EXPECT_FALSE(bEntered);
  EXPECT_EQ(list.Count(), 1);
}

TEST(LayerList, DeletingALayerDropsItsTransitions) {
  TLayerList list(20, 20);
  TLayerItem* a = AddSolid(list, 0, 0, 0, 5, 5, 0xFFFFFFFF);
  TLayerItem* b = AddSolid(list, 0, 0, 0, 5, 5, 0xFFFFFFFF);
  list.Transitions().StartMove(a, 100, 10, 10, false);
  // This fade sits between the two transitions of a, so dropping those must not disturb it.
  list.Transitions().StartFade(b, 100, 0, false);
  list.Transitions().StartFade(a, 100, 0, true);
  list.Remove(a);
  ASSERT_EQ(list.Transitions().Count(), 1);
  EXPECT_EQ(list.Transitions().Item(0)->Layer, b);
  // Advances the remaining fade by half of its 100, from the default alpha of 255 towards 0.
  list.Compose(50);
  EXPECT_EQ(b->Position->Alpha, 127);  // (50 * 0 + 50 * 255) div 100
}

TEST(LayerList, DestructionFreesLayersReportingLeaves) {
  // Declared outside the block, because the handler adds to it while the list is being destroyed.
  int leaves = 0;
  {
    TLayerList list(20, 20);
    TLayerItem* a = AddSolid(list, 0, 0, 0, 5, 5, 0xFFFFFFFF);
    a->OnMouseLeave = [&](TLayerItem*) { ++leaves; };
    // A transition still running at destruction must not reach its layer after that layer is
    // freed.
    list.Transitions().StartFade(a, 100, 0, true);
    // Makes the layer the hovered one; without this its destruction would have no leave to report.
    list.MouseMove(1, 1);
  }
  EXPECT_EQ(leaves, 1);
}

}  // namespace
