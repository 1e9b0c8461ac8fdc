/*
 * Checks the picture button and the text label by sending mouse events through a TLayerList, or by
 * calling the layer directly, and then comparing SourceRect, composed pixels and click counts.
 * Both layers stack their state images top to bottom in one bitmap, and a change of state moves
 * SourceRect down by one image height. A change reaches the back buffer only through Compose, so a
 * pixel has to be read after it. The label draws its images when its text is set, so font and
 * highlight must be set before that.
 */
#include <gtest/gtest.h>

#include "LayerTestUtil.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerLabel.h"
#include "layers/RLayerList.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A 96 x 96 button picture: normal red, hover green, pressed blue.
struct TButtonScene {
  TTestPictures Pictures{"button_images"};
  TLayerList List{200, 200};
  // Borrowed: the list takes the unique_ptr, so this pointer is good only while List holds the
  // layer.
  TLayerButton* Button = nullptr;
  int Clicks = 0;
  TButtonScene() {
    TBitmap32 picture(96, 96);
    picture.FillRect(Rect(0, 0, 96, 32), kRed);
    picture.FillRect(Rect(0, 32, 96, 64), kGreen);
    picture.FillRect(Rect(0, 64, 96, 96), kBlue);
    // The picture has to be written before the button is made, because the button looks it up by
    // name.
    Pictures.Write("btn戦闘開始.png", picture);
    Button = List.Add(std::make_unique<TLayerButton>(u"btn戦闘開始.png"));
    Button->SetPosition(50, 50, 10);
    // The handler captures this scene's address, so a scene must stay where it was built and not
    // be copied or moved.
    Button->OnClick = [this](TLayerItem*) { ++Clicks; };
    List.Compose(0);
  }
  // Composes first so that a state change shows. With the button at (50, 50), screen point (60,
  // 60) is (10, 10) within the current image, well inside its single colour.
  TColor32 Shown() {
    List.Compose(0);
    return List.BackBuffer().Pixel(60, 60);
  }
};

TEST(LayerButton, ThreeImagesFollowTheMouse) {
  TButtonScene s;
  EXPECT_EQ(s.Button->Width, 96);
  EXPECT_EQ(s.Button->Height, 32);
  EXPECT_EQ(s.Button->Position->Anchor, 7);
  EXPECT_EQ(s.Button->DestRect, Rect(50, 50, 146, 82));
  EXPECT_EQ(s.Shown(), kRed);
  s.List.MouseMove(60, 60);
  EXPECT_EQ(s.Button->SourceRect, Rect(0, 32, 96, 64));
  EXPECT_EQ(s.Shown(), kGreen);
  s.List.MouseDown(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(s.Button->SourceRect, Rect(0, 64, 96, 96));
  EXPECT_EQ(s.Shown(), kBlue);
  // The pointer is still over the button at release, so it returns to the hover image, not the
  // normal one.
  s.List.MouseUp(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(s.Shown(), kGreen);
  EXPECT_EQ(s.Clicks, 1);
  s.List.MouseMove(10, 10);
  EXPECT_EQ(s.Shown(), kRed);
}

TEST(LayerButton, DisabledKeepsItsNormalImageButStillClicks) {
  TButtonScene s;
  s.Button->Enabled = false;
  s.List.MouseMove(60, 60);
  EXPECT_EQ(s.Shown(), kRed);
  s.List.MouseDown(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(s.Shown(), kRed);
  s.List.MouseUp(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(s.Shown(), kRed);
  EXPECT_EQ(s.Clicks, 1);
  // Enabling again must bring the pressed image back, so being disabled leaves no lasting mark on
  // the button.
  s.Button->Enabled = true;
  s.List.MouseMove(61, 61);
  s.List.MouseDown(TMouseButton::mbLeft, 0, 61, 61);
  EXPECT_EQ(s.Shown(), kBlue);
}

TEST(LayerButton, DraggingOffGivesNoClick) {
  TButtonScene s;
  s.List.MouseMove(60, 60);
  s.List.MouseDown(TMouseButton::mbLeft, 0, 60, 60);
  s.List.MouseMove(10, 10);
  EXPECT_EQ(s.Shown(), kRed);
  // Neither release may count: the first lies outside the button, and the second is inside but has
  // no new press before it, so leaving has to drop the pending press.
  s.List.MouseUp(TMouseButton::mbLeft, 0, 10, 10);
  s.List.MouseMove(60, 60);
  s.List.MouseUp(TMouseButton::mbLeft, 0, 60, 60);
  EXPECT_EQ(s.Clicks, 0);
  EXPECT_EQ(s.Shown(), kGreen);
}

TEST(LayerButton, RightButtonChangesNothingVisible) {
  TButtonScene s;
  s.List.MouseMove(60, 60);
  // Settles the redraw that the hover asked for; otherwise NeedsRedraw below would report the
  // move, not the right button.
  s.List.Compose(0);
  s.List.MouseDown(TMouseButton::mbRight, 0, 60, 60);
  EXPECT_FALSE(s.List.NeedsRedraw());
  s.List.MouseUp(TMouseButton::mbRight, 0, 60, 60);
  EXPECT_FALSE(s.List.NeedsRedraw());
  EXPECT_EQ(s.Clicks, 0);
  EXPECT_EQ(s.Shown(), kGreen);
}

TEST(LayerButton, OnlyOpaquePartsTakeTheMouse) {
  TTestPictures pictures("button_alpha");
  // Three images of 10 x 10. Columns 5 to 9 keep the new bitmap's initial pixels, which must be
  // transparent for the miss at x = 7.
  TBitmap32 picture(10, 30);
  picture.FillRect(Rect(0, 0, 5, 30), 0xFFFFFFFF);  // left half opaque in all three images
  pictures.Write("b.png", picture);
  TLayerButton button(u"b.png");
  EXPECT_TRUE(button.HitTest(2, 5));
  EXPECT_FALSE(button.HitTest(7, 5));
}

TEST(LayerButton, AMissingPictureIsABitmaplessLayer) {
  TTestPictures pictures("button_missing");
  TLayerList list(50, 50);
  TLayerButton* button = list.Add(std::make_unique<TLayerButton>(u"none.png"));
  EXPECT_EQ(button->Bitmap, nullptr);
  // A marker colour that must survive Compose, showing that a layer without a bitmap draws
  // nothing.
  list.BackBuffer().Clear(0xFF010203);
  list.Compose(0);
  list.MouseMove(0, 0);
  list.MouseDown(TMouseButton::mbLeft, 0, 0, 0);
  list.MouseUp(TMouseButton::mbLeft, 0, 0, 0);
  EXPECT_FALSE(button->Hovered);
  EXPECT_EQ(list.BackBuffer().Pixel(0, 0), 0xFF010203u);
}

std::unique_ptr<TLayerLabel> MakeLabel(UStringView caption, bool highlight = true) {
  auto label = std::make_unique<TLayerLabel>();
  label->Font.Name = u"ＭＳ Ｐ明朝";
  label->Font.Height = 22;
  label->HighlightEnabled = highlight;
  label->SetText(caption);
  return label;
}

TEST(LayerLabel, ImagesLayoutAndSizes) {
  auto emptyHolder = MakeLabel(u"");
  TLayerLabel& empty = *emptyHolder;
  // No text leaves only the margins: width 0 + 8, height 22 + 4 = 26, and three images make 78
  // rows.
  EXPECT_EQ(empty.Width, 8);
  EXPECT_EQ(empty.Height, 26);
  EXPECT_EQ(empty.Bitmap->Height(), 78);
  // MakeLabel never asks for bold, so the label sets it itself; the font measured below must be
  // bold to match.
  EXPECT_TRUE(empty.Font.Bold);

  auto labelHolder = MakeLabel(u"はい");
  TLayerLabel& label = *labelHolder;
  TFont bold(u"ＭＳ Ｐ明朝", 22, true);
  EXPECT_EQ(label.Width, bold.TextWidth(u"はい") + 8);
  EXPECT_EQ(label.SourceRect, Rect(0, 0, label.Width, 26));
  EXPECT_EQ(label.Position->Anchor, 7);
  EXPECT_EQ(label.HitAlpha, 0);
  EXPECT_TRUE(label.HitTest(label.Width - 1, 25));  // the whole rectangle takes the mouse
  const TBitmap32& b = *label.Bitmap;
  // Row bands: normal transparent corners; hover and pressed on the stored highlight colour.
  EXPECT_EQ(b.Pixel(0, 0), 0u);
  // Row 26 is the first of the hover image and row 77 the last of the pressed one.
  EXPECT_EQ(b.Pixel(0, 26), 0x660033FFu);
  EXPECT_EQ(b.Pixel(label.Width - 1, 77), 0x660033FFu);
  int white[3] = {0, 0, 0}, black = 0;
  for (int y = 0; y < 78; ++y)
    for (int x = 0; x < b.Width(); ++x) {
      // y / 26 picks the image: row 25 gives 0, row 26 gives 1, row 77 gives 2.
      if (b.Pixel(x, y) == 0xFFFFFFFFu) ++white[y / 26];
      if (y < 26 && b.Pixel(x, y) == 0xFF000000u) ++black;
    }
  EXPECT_GT(white[0], 20);
  EXPECT_EQ(white[0], white[1]);  // the same caption in each image
  EXPECT_EQ(white[1], white[2]);
  EXPECT_GT(black, 5);  // the shadow shows beside the caption
}

TEST(LayerLabel, TheShadowLiesOnePixelRightAndDown) {
  auto labelHolder = MakeLabel(u"一");
  TLayerLabel& label = *labelHolder;  // a horizontal bar
  const TBitmap32& b = *label.Bitmap;
  // The lowest white row of the normal image; the shadow's lowest row is one below it, shifted right.
  int lowWhite = -1, lowBlack = -1, leftWhite = 1000, leftBlack = 1000;
  // Rows run downwards, so the last match leaves the lowest row, while the left edge is a minimum
  // over all rows. Shadow hidden under the white caption is not counted, but its bottom row sticks
  // out whole.
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < b.Width(); ++x) {
      if (b.Pixel(x, y) == 0xFFFFFFFFu) lowWhite = y, leftWhite = std::min(leftWhite, x);
      if (b.Pixel(x, y) == 0xFF000000u) lowBlack = y, leftBlack = std::min(leftBlack, x);
    }
  ASSERT_GE(lowWhite, 0);
  EXPECT_EQ(lowBlack, lowWhite + 1);
  EXPECT_EQ(leftBlack, leftWhite + 1);
}

TEST(LayerLabel, HoverTurnsTheBackgroundTranslucentBlue) {
  TLayerList list(300, 100);
  // An opaque black backdrop makes the blended colour below easy to work out.
  list.AddBitmap(SolidBitmap(300, 100, 0xFF000000), 0, 0, 10000, 7);
  TLayerLabel* label = list.Add(std::make_unique<TLayerLabel>());
  label->Font.Name = u"ＭＳ Ｐ明朝";
  label->Font.Height = 22;
  label->SetText(u"選択肢");
  label->SetPosition(20, 20, 40);
  list.Compose(0);
  // The label covers rows 20 to 45, so this is its left column, two rows above the bottom edge and
  // clear of the caption.
  EXPECT_EQ(list.BackBuffer().Pixel(20, 44), 0xFF000000u);  // corner, normal image: background
  list.MouseMove(25, 25);
  ASSERT_TRUE(label->Hovered);
  list.Compose(0);
  // 0033FF at alpha 102 over black: 0x33 * 102 / 255 = 20, 255 * 102 / 255 = 102.
  EXPECT_EQ(list.BackBuffer().Pixel(20, 44), 0xFF001466u);
  list.MouseMove(5, 5);
  list.Compose(0);
  EXPECT_EQ(list.BackBuffer().Pixel(20, 44), 0xFF000000u);
  // Presses show the normal or hover image only.
  list.MouseMove(25, 25);
  list.MouseDown(TMouseButton::mbLeft, 0, 25, 25);
  // Top equal to Height, 26, is the hover image; the pressed image would start at 52.
  EXPECT_EQ(label->SourceRect.Top, label->Height);
}

TEST(LayerLabel, WithoutHighlightOneImageAndNoReaction) {
  auto labelHolder = MakeLabel(u"いいえ", false);
  TLayerLabel& label = *labelHolder;
  EXPECT_EQ(label.Bitmap->Height(), 26);
  const TRect before = label.SourceRect;
  TBitmap32 target(200, 50);
  // Drawn first so that Dirty below speaks for MouseEnter alone.
  label.Draw(target);
  label.MouseEnter();
  EXPECT_EQ(label.SourceRect, before);
  EXPECT_FALSE(label.Dirty);
  // Hovering is still tracked even though nothing on screen answers it.
  EXPECT_TRUE(label.Hovered);
  // Switched off after the text was set: the images are there but hovering shows none of them.
  auto lateHolder = MakeLabel(u"いいえ");
  TLayerLabel& late = *lateHolder;
  late.HighlightEnabled = false;
  late.MouseEnter();
  EXPECT_EQ(late.SourceRect, Rect(0, 0, late.Width, 26));
}

TEST(LayerLabel, AHugeFontHeightIsHeldToWhatTheFontDraws) {
  struct TCase {
    int FontHeight, ImageHeight;
  } cases[] = {{2000000000, kMaxFontHeight + 4}, {-50, 4}};
  for (const TCase& c : cases) {
    TLayerLabel label;
    label.Font.Height = c.FontHeight;
    label.SetText(u"はい");
    EXPECT_EQ(label.Height, c.ImageHeight) << c.FontHeight;
    EXPECT_EQ(label.Bitmap->Height(), 3 * c.ImageHeight) << c.FontHeight;
    EXPECT_EQ(label.SourceRect, Rect(0, 0, label.Width, c.ImageHeight)) << c.FontHeight;
  }
}

}  // namespace
