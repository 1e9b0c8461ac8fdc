// The shot layer: its trail, and what each kind draws straight into the target. The text panel
// layer: what it shows is drawn into its bitmap when it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "battle/GGQTDLayer.h"
#include "layers/RFont.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000;

TBitmap32 BlackTarget() {
  TBitmap32 b(120, 80);
  b.Clear(kBlack);
  return b;
}

int CountNot(const TBitmap32& b, TColor32 c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != c;
  return n;
}

// Places the layer at (x, y) and records the point in the layer's own trail (the battle records its
// shots' points in their slots and hands the trail to the layer once a frame).
void MoveAndRecord(TQTDLayerArrow& layer, int x, int y) {
  layer.SetPosition(x, y, 0);
  layer.RecordTrail();
}

TEST(ShotLayer, StartsWithoutTrailAndRecordsNewestFirst) {
  TQTDLayerArrow layer;
  EXPECT_EQ(layer.Age, 0);
  EXPECT_EQ(layer.HitAlpha, 256);
  EXPECT_EQ(layer.Position->Anchor, 5);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(layer.TrailX[size_t(i)], TQTDLayerArrow::kNoPoint);
    EXPECT_EQ(layer.TrailY[size_t(i)], TQTDLayerArrow::kNoPoint);
  }
  for (int n = 1; n <= 9; ++n) MoveAndRecord(layer, n, 100 + n);
  EXPECT_EQ(layer.TrailX[0], 9);
  EXPECT_EQ(layer.TrailY[0], 109);
  EXPECT_EQ(layer.TrailX[7], 2);  // the first of nine points has dropped out
  EXPECT_EQ(layer.TrailY[7], 102);
}

TEST(ShotLayer, DotKindsDrawADotThenAStreakToTheThirdPoint) {
  struct TCase {
    int Kind;
    TColor32 Dot, Streak;
  };
  const TCase cases[] = {{3, 0xFFFF3300, 0xFF660000}, {5, 0xFF00FF66, 0xFF003300},
                         {1, 0xFFFFFFFF, 0xFF663300}, {2, 0xFFFFFFFF, 0xFF663300}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    TQTDLayerArrow layer;
    layer.Kind = c.Kind;
    layer.SetPosition(50, 40, 0);
    // Only the 2 x 2 dot until the layer has been placed and recorded three times.
    for (int recorded = 0; recorded < 3; ++recorded) {
      TBitmap32 target = BlackTarget();
      layer.Draw(target);
      EXPECT_EQ(CountNot(target, kBlack), 4) << recorded << " points recorded";
      const int32_t x = layer.Position->X, y = layer.Position->Y;
      EXPECT_EQ(target.Pixel(x - 1, y - 1), c.Dot);
      EXPECT_EQ(target.Pixel(x, y), c.Dot);
      MoveAndRecord(layer, 50 + 10 * recorded, 40);
    }
    // Now (70, 40) with point 2 at (50, 40): the streak runs over the dot's right column to x = 50.
    TBitmap32 target = BlackTarget();
    layer.Draw(target);
    EXPECT_EQ(target.Pixel(69, 39), c.Dot);
    for (int x = 50; x <= 70; ++x) EXPECT_EQ(target.Pixel(x, 40), c.Streak) << x;
    EXPECT_EQ(target.Pixel(49, 40), kBlack);
  }
}

// A 32 x 32 sheet whose 8 x 8 tiles each have a colour of their own.
std::unique_ptr<TBitmap32> Sheet() {
  auto sheet = std::make_unique<TBitmap32>(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) sheet->SetPixel(x, y, Color32(uint8_t(x / 8 * 40 + 10), uint8_t(y / 8 * 40 + 10), 200));
  sheet->DrawMode = TDrawMode::dmBlend;
  return sheet;
}
TColor32 Tile(int tx, int ty) { return Color32(uint8_t(tx * 40 + 10), uint8_t(ty * 40 + 10), 200); }

TEST(ShotLayer, SheetKindsDrawTheirSpritesAndTwoTrailingOnes) {
  struct TCase {
    int Kind, Side;
    TColor32 Trail, Shot;  // the top-left tile of each source
    bool HasTrail;
  };
  const TCase cases[] = {{0, 16, Tile(1, 1), Tile(0, 2), true},
                         {7, 16, Tile(1, 1), Tile(0, 2), true},
                         {8, 16, Tile(2, 1), Tile(2, 2), true},
                         {4, 8, 0, Tile(0, 1), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    TQTDLayerArrow layer(Sheet());
    layer.Kind = c.Kind;
    layer.SetSize(c.Side, c.Side);
    MoveAndRecord(layer, 20, 20);
    MoveAndRecord(layer, 50, 20);
    MoveAndRecord(layer, 90, 50);
    TBitmap32 target = BlackTarget();
    layer.Draw(target);
    // The shot at its place, centred.
    EXPECT_EQ(target.Pixel(90 - c.Side / 2, 50 - c.Side / 2), c.Shot);
    EXPECT_EQ(target.Pixel(90 + c.Side / 2, 50), kBlack);
    if (c.HasTrail) {
      // 8 x 8 trail sprites centred on trail points 1 (50, 20) and 2 (20, 20).
      for (int px : {20, 50}) {
        EXPECT_EQ(target.Pixel(px - 4, 16), c.Trail);
        EXPECT_EQ(target.Pixel(px + 3, 23), c.Trail);
        EXPECT_EQ(target.Pixel(px + 4, 20), kBlack);
      }
      EXPECT_EQ(CountNot(target, kBlack), c.Side * c.Side + 2 * 64);
    } else {
      EXPECT_EQ(CountNot(target, kBlack), c.Side * c.Side);
    }
  }
}

TEST(ShotLayer, ANewSheetShotDrawsOnlyItself) {
  TQTDLayerArrow layer(Sheet());
  layer.Kind = 0;
  layer.SetSize(16, 16);
  layer.SetPosition(40, 40, 0);
  TBitmap32 target = BlackTarget();
  layer.Draw(target);
  EXPECT_EQ(CountNot(target, kBlack), 256);
  layer.SetVisible(false);
  TBitmap32 hidden = BlackTarget();
  layer.Draw(hidden);
  EXPECT_EQ(CountNot(hidden, kBlack), 0);
}

// The extent and colour of the square drawn around a point: width, height and the colour inside.
struct TSquare {
  int Width = 0, Height = 0;
  TColor32 Colour = 0;
};
TSquare SquareNear(const TBitmap32& b, int cx, int cy) {
  TSquare s;
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
  for (int y = cy - 4; y <= cy + 4; ++y)
    for (int x = cx - 4; x <= cx + 4; ++x)
      if (b.Pixel(x, y) != kBlack) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        s.Colour = b.Pixel(x, y);
      }
  if (right >= 0) {
    s.Width = right - left + 1;
    s.Height = bottom - top + 1;
  }
  return s;
}

TEST(ShotLayer, DebrisShowsAColouredHeadAndFainterWhiteSquaresBehind) {
  struct TCase {
    int Age;
    int HeadSide, HeadAlpha, BehindSide, BehindAlpha;
  };
  // Head: (11 - age div 8) div 2 wide, alpha 255 - 3 age; the point behind it: (10 - age div 8)
  // div 2, alpha 149 - 3 age.
  const TCase cases[] = {{0, 5, 255, 5, 149}, {16, 4, 207, 4, 101}, {39, 3, 138, 3, 32}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Age);
    auto square = std::make_unique<TBitmap32>(5, 5);
    square->DrawMode = TDrawMode::dmBlend;
    TQTDLayerArrow layer(std::move(square));
    layer.Kind = TQTDLayerArrow::kDebrisKind;
    layer.Tag = 0x660000;
    MoveAndRecord(layer, 20, 20);
    MoveAndRecord(layer, 60, 20);
    layer.Age = c.Age;
    TBitmap32 target = BlackTarget();
    layer.Draw(target);
    const TSquare head = SquareNear(target, 60, 20), behind = SquareNear(target, 20, 20);
    EXPECT_EQ(head.Width, c.HeadSide);
    EXPECT_EQ(head.Height, c.HeadSide);
    EXPECT_EQ(head.Colour, BlendPixel(TColor32(c.HeadAlpha) << 24 | 0x660000, kBlack, 255));
    EXPECT_EQ(behind.Width, c.BehindSide);
    EXPECT_EQ(behind.Colour, BlendPixel(TColor32(c.BehindAlpha) << 24 | 0xFFFFFF, kBlack, 255));
    // The head's top-left corner lies half its side up and left of the point.
    EXPECT_NE(target.Pixel(60 - c.HeadSide / 2, 20 - c.HeadSide / 2), kBlack);
    EXPECT_EQ(target.Pixel(60 - c.HeadSide / 2 - 1, 20), kBlack);
    // Nothing else: the six points never recorded lie far outside.
    EXPECT_EQ(CountNot(target, kBlack), c.HeadSide * c.HeadSide + c.BehindSide * c.BehindSide);
  }
}

TEST(ShotLayer, FadedDebrisSquaresDrawNothing) {
  auto square = std::make_unique<TBitmap32>(5, 5);
  square->DrawMode = TDrawMode::dmBlend;
  TQTDLayerArrow layer(std::move(square));
  layer.Kind = TQTDLayerArrow::kDebrisKind;
  layer.Tag = 0x331111;
  for (int i = 0; i < 8; ++i) MoveAndRecord(layer, 10 + 12 * i, 40);
  layer.Age = 50;  // head 2 x 2 of alpha 105; every white square at or below alpha 0
  TBitmap32 target = BlackTarget();
  layer.Draw(target);
  EXPECT_EQ(CountNot(target, kBlack), 2 * 2);
  EXPECT_EQ(SquareNear(target, 10 + 12 * 7, 40).Colour, BlendPixel(0x69331111, kBlack, 255));
}

// The debris trail drawn the long way: for each point, clear a 5 x 5 bitmap, fill its d x d corner
// and draw the whole bitmap blended at the point.
void DrawDebrisThroughScratch(const TQTDLayerArrow& layer, TBitmap32& target, uint8_t master) {
  TBitmap32 scratch(5, 5);
  scratch.DrawMode = TDrawMode::dmBlend;
  scratch.MasterAlpha = master;
  for (int i = 7; i >= 0; --i) {
    scratch.Clear(0);
    const int32_t d = std::clamp<int32_t>((11 - i - layer.Age / 8) / 2, 1, 5);
    const int32_t a = i == 0 ? 255 - 3 * layer.Age : 160 - 3 * layer.Age - 11 * i;
    const TColor32 rgb = i == 0 ? TColor32(layer.Tag) & 0xFFFFFF : 0xFFFFFF;
    if (a <= 0) continue;
    scratch.FillRect(TRect{0, 0, d, d}, TColor32(a) << 24 | rgb);
    target.Draw(layer.TrailX[size_t(i)] - d / 2, layer.TrailY[size_t(i)] - d / 2, scratch);
  }
}

TEST(ShotLayer, DebrisDrawsAsItsScratchSquaresWouldOnAnyBackground) {
  std::mt19937 random(9);
  for (int round = 0; round < 300; ++round) {
    auto square = std::make_unique<TBitmap32>(5, 5);
    square->DrawMode = TDrawMode::dmBlend;
    TQTDLayerArrow layer(std::move(square));
    layer.Kind = TQTDLayerArrow::kDebrisKind;
    layer.Tag = int32_t(random() & 0xFFFFFF);
    const int points = int(random() % 9);
    for (int i = 0; i < points; ++i) MoveAndRecord(layer, int(random() % 40) - 4, int(random() % 30) - 4);
    layer.Age = int(random() % 60);
    const uint8_t master = round % 5 == 0 ? uint8_t(random() % 256) : 255;
    layer.SetAlpha(master);
    // A background of every alpha, so that blending over see-through pixels is compared too.
    TBitmap32 fast(32, 24), slow(32, 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) fast.SetPixel(x, y, TColor32(random()));
    slow = fast;
    layer.Draw(fast);
    DrawDebrisThroughScratch(layer, slow, master);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(fast.Pixel(x, y), slow.Pixel(x, y)) << "round " << round << " at " << x << "," << y;
  }
}

TEST(PanelLayer, ShowsItsLatestBoxesAndTextsInOrderOnceDrawn) {
  const TFont font(u"ＭＳ ゴシック", 15);
  TQTDPanelLayer panel(64, 20);
  panel.SetAnchor(7);
  panel.AddBox(Rect(0, 0, 10, 10), 0xBB00FF00, true);
  panel.AddBox(Rect(12, 0, 22, 10), 0xBB00FF00, false);
  panel.AddText(font, 2, 2, u"42", 0xFFFFFFFF);  // over the filled box
  // What drawing the same items straight into a cleared bitmap gives.
  TBitmap32 expected(64, 20);
  expected.FillRect(Rect(0, 0, 10, 10), 0xBB00FF00);
  expected.FrameRect(Rect(12, 0, 22, 10), 0xBB00FF00);
  font.TextOut(expected, 2, 2, u"42", 0xFFFFFFFF, 0);
  EXPECT_EQ(CountNot(*panel.Bitmap, 0), 0);  // nothing drawn before the panel is
  TBitmap32 target(64, 20);
  panel.Draw(target);
  EXPECT_FALSE(panel.Dirty);
  EXPECT_TRUE(std::equal(expected.Bits(), expected.Bits() + 64 * 20, panel.Bitmap->Bits()));
  EXPECT_EQ(panel.Bitmap->Pixel(15, 5), 0u);  // inside the outline
  // Cleared and given one text: the boxes and the old text are gone.
  panel.ClearItems();
  EXPECT_TRUE(panel.Dirty);
  panel.AddText(font, 30, 2, u"7", 0xFFFFFFFF);
  panel.Render();
  TBitmap32 seven(64, 20);
  font.TextOut(seven, 30, 2, u"7", 0xFFFFFFFF, 0);
  EXPECT_TRUE(std::equal(seven.Bits(), seven.Bits() + 64 * 20, panel.Bitmap->Bits()));
  EXPECT_GT(CountNot(seven, 0), 0);  // the font exists
  panel.ClearItems();
  panel.Render();
  EXPECT_EQ(CountNot(*panel.Bitmap, 0), 0);
}

}  // namespace
