/*
 * Measures and draws text with TFont into small bitmaps, then counts or bounds the pixels. The
 * expectations rest on the fonts installed on the machine, so most of them are ranges, not exact
 * sizes. A new bitmap starts as all zero pixels, which several tests use to tell text from
 * background. The glyph counter is shared by separate fonts, so its test compares differences, not
 * totals.
 */
#include <gtest/gtest.h>

#include "layers/RFont.h"

namespace {

TEST(Font, GameNamesMapToTheirSubstitutes) {
  struct TCase {
    const char16_t* Game;
    const char16_t* Family;
    const char* File;  // file name part fontconfig should choose
  } cases[] = {
      {u"ＭＳ Ｐ明朝", u"IPAPMincho", "ipamp"},
      {u"ＭＳ ゴシック", u"IPAGothic", "gothic"},
      {u"ＭＳ Ｐゴシック", u"IPAPGothic", "ipagp"},
      {u"Tahoma", u"DejaVu Sans", "DejaVuSans"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(SubstituteFontName(c.Game), c.Family);
    // A case-sensitive part of the path is searched for, so the folder may differ between
    // machines.
    EXPECT_NE(FindFontFile(c.Game).find(c.File), std::string::npos) << FindFontFile(c.Game);
  }
  EXPECT_EQ(SubstituteFontName(u"Arial"), u"Arial");
  // An unknown family falls back to a Japanese face, never to nothing.
  EXPECT_FALSE(FindFontFile(u"No Such Family Anywhere").empty());
}

// Compares whole pixels, alpha included; an empty bitmap gives 0.
int CountPixels(const TBitmap32& b, TColor32 c) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == c;
  return n;
}

TEST(Font, WidthsAreProportionalAndBoldIsWider) {
  TFont font(u"ＭＳ Ｐ明朝", 22);
  TFont bold(u"ＭＳ Ｐ明朝", 22, true);
  EXPECT_EQ(font.TextWidth(u""), 0);
  EXPECT_GT(font.TextWidth(u"W"), font.TextWidth(u"i"));
  // Widths add up character by character, with no kerning or rounding between them.
  EXPECT_EQ(font.TextWidth(u"ii"), 2 * font.TextWidth(u"i"));
  EXPECT_NEAR(font.TextWidth(u"漢"), 22, 1);  // a full-width character is one em
  EXPECT_GT(bold.TextWidth(u"漢字"), font.TextWidth(u"漢字"));
  EXPECT_NEAR(TFont(u"ＭＳ Ｐ明朝", 66).TextWidth(u"漢"), 66, 1);
  EXPECT_EQ(TFont(u"ＭＳ Ｐ明朝", 0).TextWidth(u"漢"), 0);
  // A pair of surrogates is one character.
  EXPECT_EQ(font.TextWidth(u"\U0001F600"), font.TextWidth(u"\xFFFD"));
}

TEST(Font, TextOutIsAliasedAndBlendedByTheColourAlpha) {
  TFont font(u"ＭＳ Ｐ明朝", 22, true);
  TBitmap32 b(60, 30);
  b.Clear(0xFF000000);
  font.TextOut(b, 2, 2, u"漢字", 0xFFFFFFFF);
  // This count is the reference for the later drawings, which use the same font, text and
  // position.
  const int white = CountPixels(b, 0xFFFFFFFF);
  EXPECT_GT(white, 50);
  EXPECT_EQ(white + CountPixels(b, 0xFF000000), 60 * 30);  // level 0: no in-between shades

  TBitmap32 half(60, 30);
  half.Clear(0xFF000000);
  font.TextOut(half, 2, 2, u"漢字", 0x80FFFFFF);
  // White at alpha 0x80 over black gives 255 * 128 / 255 = 128, so every covered pixel is
  // 0xFF808080.
  EXPECT_EQ(CountPixels(half, 0xFF808080), white);

  TBitmap32 none(60, 30);
  font.TextOut(none, 2, 2, u"漢字", 0x00FFFFFF);
  EXPECT_EQ(CountPixels(none, 0), 60 * 30);
  // Over a transparent bitmap the text keeps its colour and takes the alpha.
  font.TextOut(none, 2, 2, u"漢字", 0x80FF0000);
  EXPECT_EQ(CountPixels(none, 0x80FF0000), white);
}

TEST(Font, TheTextCellStartsAtTheGivenPoint) {
  TFont font(u"ＭＳ Ｐ明朝", 22);
  EXPECT_GT(font.Ascent(), 11);
  EXPECT_LT(font.Ascent(), 22);
  TBitmap32 b(100, 100);
  font.TextOut(b, 40, 30, u"口", 0xFFFFFFFF);
  // The bounds start reversed. If nothing were drawn, the four limit checks would still pass, and
  // only the last one would fail, with -1 - 100 = -101.
  int top = 100, bottom = -1, left = 100, right = -1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (b.Pixel(x, y)) top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
  EXPECT_GE(top, 30);
  // The cell is 22 pixels high from row 30, so its last row is 51.
  EXPECT_LT(bottom, 52);
  EXPECT_GE(left, 40);
  EXPECT_LT(right, 62);
  EXPECT_GT(bottom - top, 12);
}

TEST(Font, DrawingClipsToTheTarget) {
  TFont font(u"ＭＳ Ｐ明朝", 40);
  TBitmap32 b(10, 10);
  for (int x : {-30, -5, 0, 5, 9, 200}) {
    for (int y : {-30, -5, 5, 200}) {
      font.TextOut(b, x, y, u"漢字かな", 0xFFFFFFFF);
      font.TextOut(b, x, y, u"漢字かな", 0xFFFFFFFF, 1);
    }
  }
  TBitmap32 empty;
  font.TextOut(empty, 0, 0, u"漢", 0xFFFFFFFF);
  TFont huge(u"ＭＳ Ｐ明朝", 100000);
  // The width must stay near the height limit instead of growing to the 100000 asked for.
  EXPECT_LE(huge.TextWidth(u"漢"), 2 * kMaxFontHeight);
  // Any write outside a target is caught by the sanitizer build.
}

TEST(Font, LevelOneSmoothsEdges) {
  TFont font(u"Tahoma", 13);
  TBitmap32 b(120, 20);
  font.TextOut(b, 2, 2, u"Status 12:34", 0xFFFFFFFF, 1);
  int partial = 0, full = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) {
      // White at full alpha over transparent pixels leaves the glyph's coverage in the alpha
      // channel.
      const uint8_t a = AlphaOf(b.Pixel(x, y));
      if (a == 255) ++full;
      else if (a > 0) ++partial;
    }
  EXPECT_GT(partial, 20);
  EXPECT_GT(full, 5);
  // Level 0 of the same text has no partial pixels at all.
  TBitmap32 plain(120, 20);
  font.TextOut(plain, 2, 2, u"Status 12:34", 0xFFFFFFFF, 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint8_t a = AlphaOf(plain.Pixel(x, y));
      EXPECT_TRUE(a == 0 || a == 255);
    }
}

TEST(Font, GlyphsAreRasterisedOncePerFontAndCharacter) {
  TFont font(u"ＭＳ Ｐゴシック", 31, true);
  TBitmap32 b(100, 40);
  font.TextOut(b, 0, 0, u"鳥", 0xFFFFFFFF);
  const int64_t after = FontStats().GlyphsRasterised;
  for (int i = 0; i < 10; ++i) {
    // Position and colour change here, and neither may cause a new rasterisation.
    font.TextOut(b, i, 0, u"鳥鳥", 0xFF000000 + i);
    font.TextWidth(u"鳥");
    TFont copy(u"ＭＳ Ｐゴシック", 31, true);
    copy.TextOut(b, 0, 0, u"鳥", 0xFFFFFFFF);
  }
  EXPECT_EQ(FontStats().GlyphsRasterised, after);
  // Another height, weight or character is another glyph.
  TFont(u"ＭＳ Ｐゴシック", 32, true).TextWidth(u"鳥");
  TFont(u"ＭＳ Ｐゴシック", 31, false).TextWidth(u"鳥");
  font.TextWidth(u"魚");
  // One glyph each for height 32, the regular weight and the other character. None of them may
  // have been rasterised earlier in the process, or the difference would be smaller.
  EXPECT_EQ(FontStats().GlyphsRasterised, after + 3);
  // Changing a font's fields in place is seen at once.
  font.Height = 10;
  // One em is now about 10 pixels; a glyph kept from height 31 would be about 31 wide.
  EXPECT_LT(font.TextWidth(u"鳥"), 15);
}

}  // namespace
