#include <gtest/gtest.h>

#include <climits>

#include "layers/RLayerMessage.h"

namespace {

// The advance of a character in the message window: a third of its width at three times the height.
int Advance(char16_t ch, int h = 22) {
  const int w3 = TFont(u"ＭＳ Ｐ明朝", 3 * h, true).TextWidth(UStringView(&ch, 1));
  return (w3 + 3) / 3;
}

// A message layer of the default 800 x 120 window, cleared.
struct TWindow {
  std::unique_ptr<TLayerMessage> M = std::make_unique<TLayerMessage>();
  explicit TWindow(int width = 800, int height = 120) {
    M->Bitmap->SetSize(width, height);
    M->SetSize(width, height);
    M->ClearText();
  }
  void Put(UStringView text) {
    for (char16_t c : text) M->PutChar(c);
  }
  int Limit() const { return M->Bitmap->Width() - M->Margins.Left - M->Margins.Right; }
};

TEST(LayerMessage, Defaults) {
  TLayerMessage m;
  EXPECT_EQ(m.NoLineStart, u"、。」』】ーッっ-,.・…)]}!?！？");
  EXPECT_EQ(m.OpenBrackets, u"「『【（");
  EXPECT_EQ(m.CloseBrackets, u"」』】）");
  EXPECT_EQ(m.HitAlpha, 256);
  EXPECT_TRUE(m.AntiAlias);
  EXPECT_TRUE(m.Font.Bold);
  EXPECT_EQ(m.Bitmap->DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(m.Margins.Left, 32);
  EXPECT_EQ(m.Margins.Top, 16);
  EXPECT_EQ(m.Margins.Right, 32);
  EXPECT_EQ(m.Margins.Bottom, 16);
  EXPECT_EQ(m.LinePitch, 28);
}

TEST(LayerMessage, CursorAdvancesByAThirdOfTheTripleWidth) {
  TWindow w;
  w.Put(u"あi");
  EXPECT_EQ(w.M->CursorX, 32 + Advance(u'あ') + Advance(u'i'));
  EXPECT_EQ(w.M->CursorY, 16);
  EXPECT_FALSE(w.M->AtLineStart);
  EXPECT_TRUE(w.M->Dirty);
  w.M->NewLine();
  w.M->NewLine();  // at a line start already: nothing
  EXPECT_EQ(w.M->CursorX, 32);
  EXPECT_EQ(w.M->CursorY, 44);
}

TEST(LayerMessage, LinesWrapByWidthAndFourthLineIsDropped) {
  TWindow w;
  const int c = Advance(u'あ');
  const int perLine = (w.Limit() - 32) / c;  // characters before the cursor passes the limit
  std::vector<int> lineStarts;
  for (int i = 0; i < 4 * perLine + 5; ++i) {
    const int y = w.M->CursorY;
    w.M->PutChar(u'あ');
    if (lineStarts.empty() || lineStarts.back() != y) lineStarts.push_back(y);
  }
  EXPECT_EQ(lineStarts, (std::vector<int>{16, 44, 72, 100}));
  // Nothing was drawn at or below y 100: that line does not fit (100 + 22 is not less than 120).
  for (int y = 100; y < 120; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(w.M->Bitmap->Pixel(x, y), 0u) << x << "," << y;
  // And the characters were drawn on the three lines.
  EXPECT_NE(w.M->Bitmap->Pixel(32 + c / 2, 16 + 11), 0u);
}

TEST(LayerMessage, NoLineStartCharactersStayOnTheFullLine) {
  TWindow w;
  const int c = Advance(u'あ');
  // Fill the line until one more あ would not fit.
  while (w.M->CursorX + c <= w.Limit()) w.M->PutChar(u'あ');
  ASSERT_EQ(w.M->CursorY, 16);
  const int x = w.M->CursorX;
  w.M->PutChar(u'。');  // past the limit, on this line
  EXPECT_EQ(w.M->CursorY, 44);  // and then the line breaks after it
  EXPECT_EQ(w.M->CursorX, 32);
  EXPECT_TRUE(w.M->AtLineStart);
  int drawn = 0;
  for (int yy = 16; yy < 16 + 22; ++yy)
    for (int xx = x; xx < x + Advance(u'。') + 1; ++xx) drawn += w.M->Bitmap->Pixel(xx, yy) != 0;
  EXPECT_GT(drawn, 0);

  // An ordinary character in the same place wraps before it is drawn.
  TWindow v;
  while (v.M->CursorX + c <= v.Limit()) v.M->PutChar(u'あ');
  v.M->PutChar(u'い');
  EXPECT_EQ(v.M->CursorY, 44);
  EXPECT_EQ(v.M->CursorX, 32 + Advance(u'い'));
}

TEST(LayerMessage, ALineEndingExactlyAtTheWrapGivesOneNewLine) {
  struct TCase {
    const char* What;
    bool EndsWithStop;  // the line ends with "。" past the limit (wrapped after it)
  } cases[] = {{"full line then a full stop", true}, {"line filled exactly to the limit", false}};
  for (const TCase& tc : cases) {
    const int c = Advance(u'あ');
    // Exactly five あ reach the limit: L = 32 + 5c.
    TWindow w(64 + 32 + 5 * c, 200);
    w.Put(u"あああああ");
    EXPECT_EQ(w.M->CursorY, 16) << tc.What;
    EXPECT_EQ(w.M->CursorX, w.Limit()) << tc.What;
    if (tc.EndsWithStop) {
      w.M->PutChar(u'。');
      EXPECT_EQ(w.M->CursorY, 44) << tc.What;  // wrapped by the width after the stop
    }
    w.M->NewLine();  // the end of the script line
    EXPECT_EQ(w.M->CursorY, 44) << tc.What;
    w.M->PutChar(u'あ');
    EXPECT_EQ(w.M->CursorY, 44) << tc.What;
  }
}

TEST(LayerMessage, ACharacterThatWrapsBeforeItIsDrawnStillEndsWithTheScriptLine) {
  TWindow w(800, 200);
  const int c = Advance(u'あ');
  while (w.M->CursorX + c <= w.Limit()) w.M->PutChar(u'あ');
  w.M->PutChar(u'あ');  // wraps, then is drawn at the start of the second line
  EXPECT_EQ(w.M->CursorY, 44);
  EXPECT_FALSE(w.M->AtLineStart);
  w.M->NewLine();  // the end of the script line
  EXPECT_EQ(w.M->CursorY, 72);
  EXPECT_EQ(w.M->CursorX, 32);
}

TEST(LayerMessage, HangingIndentAfterAnOpeningBracket) {
  TWindow w(800, 400);
  const int c = Advance(u'あ');
  w.Put(u"名");
  w.M->PutChar(u'「');
  const int indent = w.M->CursorX;
  ASSERT_EQ(w.M->Indents.size(), 1u);
  EXPECT_EQ(w.M->Indents[0].X, indent);
  while (w.M->CursorY == 16) w.M->PutChar(u'あ');
  EXPECT_EQ(w.M->CursorX, indent + c);  // the wrapped character went to the indent
  w.M->NewLine();
  EXPECT_EQ(w.M->CursorX, indent);
  w.Put(u"あ」");
  EXPECT_TRUE(w.M->Indents.empty());
  w.M->NewLine();
  EXPECT_EQ(w.M->CursorX, 32);  // the line after the closing bracket starts at the margin
  // Several open brackets indent to the rightmost; closing one falls back to the other.
  w.Put(u"「あ『");
  const int inner = w.M->CursorX;
  w.M->NewLine();
  EXPECT_EQ(w.M->CursorX, inner);
  w.Put(u"』");
  w.M->NewLine();
  EXPECT_EQ(w.M->CursorX, 32 + Advance(u'「'));
  // A closing bracket with none open changes nothing.
  w.M->ClearText();
  w.Put(u"）");
  EXPECT_TRUE(w.M->Indents.empty());
}

TEST(LayerMessage, AnOpeningBracketThatWrapsRecordsTheNewLineX) {
  TWindow w;
  const int c = Advance(u'あ');
  while (w.M->CursorX + c <= w.Limit()) w.M->PutChar(u'あ');
  w.M->PutChar(u'「');
  EXPECT_EQ(w.M->CursorY, 44);
  ASSERT_EQ(w.M->Indents.size(), 1u);
  EXPECT_EQ(w.M->Indents[0].X, 32 + Advance(u'「'));
}

TEST(LayerMessage, ClearTextResetsEverything) {
  TWindow w;
  w.Put(u"「ああ");
  w.M->SourceRect = Rect(0, 0, 1, 1);
  w.M->ClearText();
  EXPECT_EQ(w.M->CursorX, 32);
  EXPECT_EQ(w.M->CursorY, 16);
  EXPECT_TRUE(w.M->Indents.empty());
  EXPECT_TRUE(w.M->AtLineStart);
  EXPECT_EQ(w.M->SourceRect, Rect(0, 0, 800, 120));
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(w.M->Bitmap->Pixel(x, y), 0u);
}

// Bounding box of the pixels that pass the test.
template <class F>
TRect BoxWhere(const TBitmap32& b, F test) {
  TRect r{10000, 10000, -1, -1};
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (test(b.Pixel(x, y))) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}
TRect BoxOf(const TBitmap32& b, TColor32 c) {
  return BoxWhere(b, [c](TColor32 p) { return p == c; });
}

TEST(LayerMessage, PlainTextHasAFullShadowOnePixelRightAndDown) {
  TWindow w;
  w.M->AntiAlias = false;
  w.M->PutChar(u'一');
  const TRect white = BoxOf(*w.M->Bitmap, 0xFFFFFFFF);
  const TRect black = BoxOf(*w.M->Bitmap, 0xFF000000);
  ASSERT_GT(white.Right, 0);
  EXPECT_EQ(black.Right, white.Right + 1);
  EXPECT_EQ(black.Bottom, white.Bottom + 1);
  // Only the two opaque colours (and transparency) appear.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 800; ++x) {
      const TColor32 p = w.M->Bitmap->Pixel(x, y);
      ASSERT_TRUE(p == 0 || p == 0xFFFFFFFFu || p == 0xFF000000u);
    }
}

TEST(LayerMessage, AntiAliasedTextIsReducedWithItsShadow) {
  TWindow w;
  w.M->Bitmap->Clear(0xFF00FF00);  // the reduction replaces what was there, transparency included
  w.M->PutChar(u'口');
  const int c = Advance(u'口');
  const int w3 = TFont(u"ＭＳ Ｐ明朝", 66, true).TextWidth(u"口");
  const int blockW = (w3 + 5) / 3, blockH = (66 + 5) / 3;
  int white = 0, partial = 0, shadow = 0;
  for (int y = 16; y < 16 + blockH; ++y)
    for (int x = 32; x < 32 + blockW; ++x) {
      const TColor32 p = w.M->Bitmap->Pixel(x, y);
      ASSERT_NE(p, 0xFF00FF00u) << x << "," << y;
      if (p == 0xFFFFFFFFu) ++white;
      else if (AlphaOf(p) > 0 && AlphaOf(p) < 255) ++partial;
      else if (p == 0xFF000000u) ++shadow;
    }
  EXPECT_GT(white, 10);
  EXPECT_GT(partial, 10);
  EXPECT_GT(shadow, 5);
  EXPECT_EQ(w.M->Bitmap->Pixel(32 + blockW, 16), 0xFF00FF00u);
  EXPECT_EQ(w.M->CursorX, 32 + c);
  // Its shadow is one pixel right and down of the glyph: the mostly opaque dark pixels end one
  // column and one row after the white ones.
  const TRect whiteBox = BoxOf(*w.M->Bitmap, 0xFFFFFFFF);
  const TRect darkBox =
      BoxWhere(*w.M->Bitmap, [](TColor32 p) { return p != 0xFF00FF00u && AlphaOf(p) > 128 && RedOf(p) < 128; });
  EXPECT_EQ(darkBox.Bottom, whiteBox.Bottom + 1);
  EXPECT_EQ(darkBox.Right, whiteBox.Right + 1);
}

TEST(LayerMessage, AWideCharacterOverflowsClippedAndNothingBreaks) {
  // A window narrower than one character: drawn at the line start, clipped at the right edge.
  TWindow w(70, 60);
  w.M->PutChar(u'あ');
  w.M->PutChar(u'い');
  w.M->AntiAlias = false;
  w.M->PutChar(u'う');
  // An empty window drops everything.
  TLayerMessage empty;
  empty.PutChar(u'あ');
  EXPECT_EQ(empty.CursorX, 32);
  // A huge font is dropped by the height check; a zero one draws nothing.
  TWindow big;
  big.M->Font.Height = 5000;
  big.M->PutChar(u'あ');
  EXPECT_EQ(big.M->CursorX, 32);
  big.M->Font.Height = 0;
  big.M->PutChar(u'あ');
  EXPECT_EQ(big.M->CursorX, 33);  // (0 + 3) div 3
}

TEST(LayerMessage, ExtremePitchAndMarginsHoldTheCursorInsteadOfWrappingAround) {
  // A line pitch of INT32_MAX moves the next line below any window: its characters are dropped.
  TWindow w;
  w.M->LinePitch = INT32_MAX;
  w.M->PutChar(u'あ');
  w.M->NewLine();
  EXPECT_EQ(w.M->CursorY, INT32_MAX);
  w.M->PutChar(u'い');
  EXPECT_EQ(w.M->CursorX, 32);
  // Margins that make the line limit exceed 32 bits: the limit is never passed, nothing wraps.
  TWindow v;
  v.M->Margins.Left = v.M->Margins.Right = INT32_MIN;
  v.M->ClearText();
  v.M->CursorX = INT32_MAX - 1;
  v.M->PutChar(u'あ');
  EXPECT_EQ(v.M->CursorX, INT32_MAX);
  EXPECT_EQ(v.M->CursorY, 16);
}

}  // namespace
