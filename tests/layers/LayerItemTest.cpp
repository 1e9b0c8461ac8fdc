/*
 * Exercises single layers without a list: placement, the dirty flag, hit testing, mouse
 * notifications, drawing and shared pictures. Setters recompute the destination rectangle and mark
 * the layer dirty, and drawing clears that mark, so the dirty tests draw once before making the
 * change they examine. Mouse methods are called directly, which shows a layer's own rules for
 * enter, leave and click apart from any routing. Layers built from image names also hold a
 * reference in the picture cache until they are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerTestUtil.h"
#include "layers/RLayerImg.h"

namespace {

TEST(LayerItem, AnchorsPlaceTheLayerLikeAKeypad) {
  // 101 x 50 layer with its anchor point at (400, 300).
  struct TCase {
    // The anchor names the point of the layer that sits at (400, 300). Anchor 5 gives 400 - 101
    // div 2 = 350 and 300 - 50 div 2 = 275; anchor 3 gives 400 - 101 = 299 and 300 - 50 = 250.
    // Values outside 1 to 9 act like 7.
    int Anchor, Left, Top;
  } cases[] = {{7, 400, 300}, {8, 350, 300}, {9, 299, 300}, {4, 400, 275}, {5, 350, 275},
               {6, 299, 275}, {1, 400, 250}, {2, 350, 250}, {3, 299, 250}, {0, 400, 300},
               {10, 400, 300}, {-3, 400, 300}};
  for (const TCase& c : cases) {
    TLayerItem layer(std::make_unique<TBitmap32>(101, 50));
    layer.SetAnchor(c.Anchor);
    layer.SetPosition(400, 300, 0);
    EXPECT_EQ(layer.DestRect, Rect(c.Left, c.Top, c.Left + 101, c.Top + 50)) << "anchor " << c.Anchor;
  }
  // Anchor 5: x 350 to 450 and y 275 to 324 inclusive.
  TLayerItem layer(std::make_unique<TBitmap32>(101, 50));
  layer.SetPosition(400, 300, 0);
  // Right and bottom are exclusive: 350 + 101 = 451 and 275 + 50 = 325.
  EXPECT_EQ(layer.DestRect, Rect(350, 275, 451, 325));
  // Odd negative sizes truncate towards zero: -5 div 2 = -2.
  layer.SetSize(-5, -5);
  // 400 - (-2) = 402; rounding down would give -3 and so 403.
  EXPECT_EQ(layer.DestRect.Left, 402);
}

TEST(LayerItem, ConstructionDefaults) {
  TLayerItem layer(std::make_unique<TBitmap32>(30, 20));
  EXPECT_EQ(layer.Width, 30);
  EXPECT_EQ(layer.Height, 20);
  EXPECT_EQ(layer.SourceRect, Rect(0, 0, 30, 20));
  EXPECT_EQ(layer.HitAlpha, 16);
  EXPECT_TRUE(layer.Visible);
  // A new layer counts as changed, so it needs no setter call before its first drawing.
  EXPECT_TRUE(layer.Dirty);
  EXPECT_EQ(layer.Position->Anchor, 5);
  EXPECT_EQ(layer.Position->Alpha, 255);
  // Without a position the centre sits at (0, 0), so half of the layer lies at negative
  // coordinates.
  EXPECT_EQ(layer.DestRect, Rect(-15, -10, 15, 10));

  // Without a bitmap the size is 1 x 1, not 0, while the source rectangle stays empty.
  TLayerItem empty;
  EXPECT_EQ(empty.Width, 1);
  EXPECT_EQ(empty.Height, 1);
  EXPECT_TRUE(empty.SourceRect.IsEmpty());
  EXPECT_EQ(empty.Bitmap, nullptr);
}

TEST(LayerItem, OnlyRealChangesMarkDirty) {
  TLayerItem layer(std::make_unique<TBitmap32>(10, 10));
  layer.SetPosition(5, 6, 7);
  layer.SetAlpha(100);
  layer.SetAnchor(7);
  layer.SetSize(12, 12);
  TBitmap32 target(20, 20);
  layer.Draw(target);
  // The table below relies on this: drawing after the setters leaves the layer clean, so a later
  // mark comes from the change alone.
  ASSERT_FALSE(layer.Dirty);

  struct TCase {
    const char* What;
    std::function<void(TLayerItem&)> Change;
    // Expected flag after the change. A move in depth alone counts, since it can alter which layer
    // covers another.
    bool Dirty;
  } cases[] = {
      {"same position", [](TLayerItem& l) { l.SetPosition(5, 6, 7); }, false},
      {"same alpha", [](TLayerItem& l) { l.SetAlpha(100); }, false},
      {"same anchor", [](TLayerItem& l) { l.SetAnchor(7); }, false},
      {"same size", [](TLayerItem& l) { l.SetSize(12, 12); }, false},
      {"same visibility", [](TLayerItem& l) { l.SetVisible(true); }, false},
      {"x", [](TLayerItem& l) { l.SetPosition(6, 6, 7); }, true},
      {"depth only", [](TLayerItem& l) { l.SetPosition(5, 6, 8); }, true},
      {"alpha", [](TLayerItem& l) { l.SetAlpha(99); }, true},
      {"anchor", [](TLayerItem& l) { l.SetAnchor(5); }, true},
      {"width", [](TLayerItem& l) { l.SetWidth(13); }, true},
      {"height", [](TLayerItem& l) { l.SetHeight(13); }, true},
      {"hide", [](TLayerItem& l) { l.SetVisible(false); }, true},
      {"invalidate", [](TLayerItem& l) { l.Invalidate(); }, true},
  };
  for (const TCase& c : cases) {
    // A fresh layer for each case keeps one change from hiding the next. It gets the values that
    // the "same" cases repeat.
    TLayerItem l(std::make_unique<TBitmap32>(10, 10));
    l.SetPosition(5, 6, 7);
    l.SetAlpha(100);
    l.SetAnchor(7);
    l.SetSize(12, 12);
    l.Draw(target);
    c.Change(l);
    EXPECT_EQ(l.Dirty, c.Dirty) << c.What;
  }
}

TEST(LayerItem, AHiddenLayerMovesWithoutMarkingButShowingMarks) {
  TLayerItem layer(std::make_unique<TBitmap32>(10, 10));
  TBitmap32 target(20, 20);
  layer.SetVisible(false);
  // Drawing a hidden layer puts nothing on the target but still clears the mark left by hiding it.
  layer.Draw(target);
  layer.SetPosition(3, 3, 0);
  EXPECT_FALSE(layer.Dirty);
  // The rectangle follows the move even while hidden: 3 - 5 = -2 to 3 + 5 = 8. Showing the layer
  // later needs no recomputation by the caller.
  EXPECT_EQ(layer.DestRect, Rect(-2, -2, 8, 8));
  layer.SetVisible(true);
  EXPECT_TRUE(layer.Dirty);
}

// A pixel is hit when its alpha is at least HitAlpha. Thresholds of 0 and below therefore accept
// transparent pixels, and 256 accepts none, because alpha ends at 255.
TEST(LayerItem, HitTestThresholds) {
  auto bitmap = std::make_unique<TBitmap32>(4, 1);
  bitmap->SetPixel(0, 0, 0x0F000000);  // alpha 15
  bitmap->SetPixel(1, 0, 0x10000000);  // alpha 16
  bitmap->SetPixel(2, 0, 0xFF000000);
  bitmap->SetPixel(3, 0, 0x00FFFFFF);  // transparent white
  TLayerItem layer(std::move(bitmap));
  layer.SetAnchor(7);
  struct TCase {
    int HitAlpha;
    // One expectation for each of the four pixels in the row.
    bool Hits[4];
  } cases[] = {{16, {false, true, true, false}},
               {0, {true, true, true, true}},
               {-5, {true, true, true, true}},
               {255, {false, false, true, false}},
               {256, {false, false, false, false}}};
  for (const TCase& c : cases) {
    layer.HitAlpha = c.HitAlpha;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(layer.HitTest(x, 0), c.Hits[x]) << c.HitAlpha << " x " << x;
    // Points outside the rectangle miss at every threshold, even at 0, where all the pixels inside
    // hit.
    EXPECT_FALSE(layer.HitTest(4, 0));
    EXPECT_FALSE(layer.HitTest(-1, 0));
    EXPECT_FALSE(layer.HitTest(0, 1));
  }
  // Opacity does not matter; visibility does.
  layer.HitAlpha = 16;
  layer.SetAlpha(0);
  EXPECT_TRUE(layer.HitTest(2, 0));
  layer.SetVisible(false);
  EXPECT_FALSE(layer.HitTest(2, 0));
}

TEST(LayerItem, StretchedAndSpriteLayersMapHitsToTheSourcePixel) {
  // 8 x 2 sheet: columns 0-3 opaque in row 0 only, columns 4-7 opaque in row 1 only.
  auto bitmap = std::make_unique<TBitmap32>(8, 2);
  for (int x = 0; x < 4; ++x) bitmap->SetPixel(x, 0, 0xFF000000);
  for (int x = 4; x < 8; ++x) bitmap->SetPixel(x, 1, 0xFF000000);
  bitmap->SetPixel(1, 0, 0);  // a hole at source (1, 0)
  TLayerItem layer(std::move(bitmap));
  layer.SetAnchor(7);
  layer.SetPosition(100, 100, 0);
  // Selects the left half of the sheet as the picture shown.
  layer.SourceRect = Rect(0, 0, 4, 2);
  // Eight destination columns now cover four source columns, so the offset is scaled by 4 / 8 and
  // truncated: x 103 gives 3 * 4 div 8 = 1, the hole.
  layer.SetSize(8, 4);  // twice the source
  EXPECT_TRUE(layer.HitTest(100, 100));   // source (0, 0)
  EXPECT_TRUE(layer.HitTest(101, 101));   // source (0, 0)
  EXPECT_FALSE(layer.HitTest(102, 100));  // source (1, 0): the hole
  EXPECT_FALSE(layer.HitTest(103, 101));  // source (1, 0)
  EXPECT_TRUE(layer.HitTest(104, 100));   // source (2, 0)
  EXPECT_FALSE(layer.HitTest(100, 102));  // source (0, 1)
  // Changing the field directly is enough for hit tests; size and position stay as they were. The
  // point (100, 100) now maps to source (4, 0), which is transparent.
  layer.SourceRect = Rect(4, 0, 8, 2);
  EXPECT_FALSE(layer.HitTest(100, 100));
  EXPECT_TRUE(layer.HitTest(100, 102));  // source (4, 1)
  // A source rectangle reaching past the bitmap is not hit there.
  layer.SourceRect = Rect(6, 0, 10, 2);
  EXPECT_TRUE(layer.HitTest(100, 102));   // source (6, 1)
  // 6 + 6 * 4 div 8 = 9, while the bitmap's last column is 7. Such a point has to count as a miss
  // before any pixel is read.
  EXPECT_FALSE(layer.HitTest(106, 102));  // source (9, 1): outside
}

// Records a layer's notifications in the order they arrive. The handlers keep a pointer to the
// log, so the log must outlive the layer, whose destruction can still report a leave.
struct TEventLog {
  std::vector<std::string> Lines;
  void Bind(TLayerItem& l) {
    l.OnMouseEnter = [this](TLayerItem*) { Lines.push_back("enter"); };
    l.OnMouseLeave = [this](TLayerItem*) { Lines.push_back("leave"); };
    l.OnClick = [this](TLayerItem*) { Lines.push_back("click"); };
    l.OnMouseDown = [this](TLayerItem*, TMouseButton b, TShiftState, int, int) {
      // Any button other than the left one is logged as the right one.
      Lines.push_back(b == TMouseButton::mbLeft ? "down" : "rdown");
    };
    l.OnMouseUp = [this](TLayerItem*, TMouseButton b, TShiftState, int, int) {
      Lines.push_back(b == TMouseButton::mbLeft ? "up" : "rup");
    };
  }
};

// A click needs a left press followed by a left release with no leave in between, and it is
// reported after the release. Repeated enters or leaves are reported once, and one press gives at
// most one click.
TEST(LayerItem, MouseNotificationsAndClicks) {
  using B = TMouseButton;
  struct TCase {
    const char* What;
    std::function<void(TLayerItem&)> Act;
    std::vector<std::string> Expected;
  } cases[] = {
      {"press and release", [](TLayerItem& l) { l.MouseEnter(); l.MouseDown(B::mbLeft, 0, 0, 0); l.MouseUp(B::mbLeft, 0, 0, 0); },
       {"enter", "down", "up", "click"}},
      {"press, leave, release", [](TLayerItem& l) { l.MouseEnter(); l.MouseDown(B::mbLeft, 0, 0, 0); l.MouseLeave(); l.MouseUp(B::mbLeft, 0, 0, 0); },
       {"enter", "down", "leave", "up"}},
      {"right button", [](TLayerItem& l) { l.MouseDown(B::mbRight, 0, 0, 0); l.MouseUp(B::mbRight, 0, 0, 0); l.MouseUp(B::mbLeft, 0, 0, 0); },
       {"rdown", "rup", "up"}},
      {"right press then left release", [](TLayerItem& l) { l.MouseDown(B::mbRight, 0, 0, 0); l.MouseUp(B::mbLeft, 0, 0, 0); },
       {"rdown", "up"}},
      {"enter twice, leave twice", [](TLayerItem& l) { l.MouseEnter(); l.MouseEnter(); l.MouseLeave(); l.MouseLeave(); },
       {"enter", "leave"}},
      {"one click per press", [](TLayerItem& l) { l.MouseDown(B::mbLeft, 0, 0, 0); l.MouseUp(B::mbLeft, 0, 0, 0); l.MouseUp(B::mbLeft, 0, 0, 0); },
       {"down", "up", "click", "up"}},
  };
  for (const TCase& c : cases) {
    TEventLog log;
    TLayerItem layer(std::make_unique<TBitmap32>(4, 4));
    log.Bind(layer);
    c.Act(layer);
    EXPECT_EQ(log.Lines, c.Expected) << c.What;
    // No case may leave a press pending, or a later release would count as a click.
    EXPECT_FALSE(layer.Pressed) << c.What;
  }
}

TEST(LayerItem, DestroyingAHoveredLayerReportsItsLeave) {
  TEventLog log;
  {
    // The inner block ends the layer's life while the log still exists to receive the leave.
    TLayerItem layer(std::make_unique<TBitmap32>(4, 4));
    log.Bind(layer);
    layer.MouseEnter();
  }
  EXPECT_EQ(log.Lines, (std::vector<std::string>{"enter", "leave"}));
}

TEST(LayerItem, ALayerWithoutBitmapIsNeverDrawnNorHitAndStaysDirty) {
  TLayerItem layer;
  layer.SetAnchor(7);
  // With this threshold any existing pixel would be hit, so the miss below can come only from the
  // missing bitmap.
  layer.HitAlpha = 0;
  EXPECT_FALSE(layer.HitTest(0, 0));
  TBitmap32 target(4, 4);
  target.Clear(0xFF123456);
  layer.Draw(target);
  // Unlike a hidden layer, one without a bitmap keeps its mark through Draw.
  EXPECT_TRUE(layer.Dirty);
  EXPECT_EQ(target.Pixel(0, 0), 0xFF123456u);
}

TEST(LayerItem, DrawBlendsWithTheLayerAlphaAndClips) {
  auto bitmap = SolidBitmap(4, 4, 0xFFFFFFFF);
  TLayerItem layer(std::move(bitmap));
  layer.SetAnchor(7);
  // The layer covers columns -2 to 1 and rows 2 to 5, so only columns 0 and 1 of rows 2 and 3 fall
  // inside the target.
  layer.SetPosition(-2, 2, 0);
  layer.SetAlpha(128);
  TBitmap32 target(4, 4);
  target.Clear(0xFF000000);
  layer.Draw(target);
  EXPECT_FALSE(layer.Dirty);
  // White at alpha 128 over black: 255 * 128 / 255 = 128, or 0x80 in each colour channel.
  EXPECT_EQ(target.Pixel(0, 2), 0xFF808080u);
  EXPECT_EQ(target.Pixel(1, 3), 0xFF808080u);
  EXPECT_EQ(target.Pixel(2, 2), 0xFF000000u);
  EXPECT_EQ(target.Pixel(0, 1), 0xFF000000u);
  // Hidden: nothing drawn, but clean.
  layer.SetVisible(false);
  // Wipes the earlier drawing, so that any pixel from the hidden layer would show.
  target.Clear(0xFF000000);
  layer.Draw(target);
  EXPECT_FALSE(layer.Dirty);
  EXPECT_EQ(target.Pixel(0, 2), 0xFF000000u);
}

TEST(LayerItem, CreateFromImageHoldsThePictureUntilDestroyed) {
  TTestPictures pictures("layer_item_images");
  auto picture = SolidBitmap(6, 3, 0xFF00FF00);
  pictures.Write("face.png", *picture);
  {
    auto layer = TLayerItem::CreateFromImage(u"face.png");
    ASSERT_NE(layer->Bitmap, nullptr);
    EXPECT_EQ(layer->Name, u"face.png");
    EXPECT_EQ(layer->Width, 6);
    EXPECT_EQ(layer->Height, 3);
    EXPECT_EQ(layer->SourceRect, Rect(0, 0, 6, 3));
    // The last pixel of the 6 x 3 picture, so the decoded image is checked up to its far corner.
    EXPECT_EQ(layer->Bitmap->Pixel(5, 2), 0xFF00FF00u);
    EXPECT_EQ(pictures.RefCount(u"face.png"), 1);
    auto second = TLayerItem::CreateFromImage(u"FACE.PNG");  // cached names compare in lower case
    // Both layers point at the same cached bitmap, so drawing into one layer's bitmap would change
    // the other's too.
    EXPECT_EQ(second->Bitmap, layer->Bitmap);
    EXPECT_EQ(pictures.RefCount(u"face.png"), 2);
  }
  // Both layers died at the end of the block, and each gave back its own reference.
  EXPECT_EQ(pictures.RefCount(u"face.png"), 0);

  auto missing = TLayerItem::CreateFromImage(u"nothing.png");
  // A missing picture still gives a usable layer object, with the defaults of an empty one, so
  // callers must check Bitmap and not the returned pointer.
  EXPECT_EQ(missing->Bitmap, nullptr);
  EXPECT_EQ(missing->Width, 1);

  // A file that does not decode counts as missing, and is given back.
  std::FILE* f = std::fopen((pictures.Folder / "broken.png").string().c_str(), "wb");
  std::fputs("\x89PNG not really", f);
  std::fclose(f);
  auto broken = TLayerItem::CreateFromImage(u"broken.png");
  EXPECT_EQ(broken->Bitmap, nullptr);
  EXPECT_EQ(pictures.RefCount(u"broken.png"), 0);
}

}  // namespace
