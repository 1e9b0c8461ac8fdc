#pragma once
// The font engine: a font is a game font name, a pixel height and a bold flag. fontconfig finds the
// font file (through the substitution table of the game's Windows font names), FreeType renders the
// glyphs. Text is drawn without font smoothing (anti-alias level 0: monochrome glyphs) or at level 1
// (rendered at twice the height and reduced by half, 2 x 2 samples per pixel), blended over the
// target with the colour's alpha as opacity. Rendered glyphs are cached per font and character, so
// drawing a character again costs no rasterising. Fonts are used from the main thread.
#include <cstdint>
#include <string>

#include "core/Bitmap32.h"
#include "core/UString.h"

constexpr int kMaxFontHeight = 1024;  // pixel heights above this are drawn at this height

struct TFontInstance;  // a face at one pixel height and weight, owned by the engine

class TFont {
 public:
  TFont() = default;
  TFont(UString name, int height, bool bold = false)
      : Name(std::move(name)), Height(height), Bold(bold) {}

  UString Name = u"ＭＳ Ｐゴシック";  // the game's font name
  int Height = 16;                    // pixel height of the em square; below 1 draws nothing
  bool Bold = false;                  // synthesised by emboldening when the face has no bold

  // Sum of the characters' advances in pixels (level 0).
  int TextWidth(UStringView text) const;
  // Draws text with its cell's top-left corner at (x, y): the baseline lies at y + Ascent(). Clipped
  // to target; color's alpha is the opacity (0 draws nothing). antiAliasLevel 0 or 1 (others as 1).
  void TextOut(TBitmap32& target, int x, int y, UStringView text, TColor32 color,
               int antiAliasLevel = 0) const;
  // Distance in pixels from the top of the text cell to the baseline.
  int Ascent() const;

 private:
  const TFontInstance* Instance() const;
  mutable const TFontInstance* Cached = nullptr;
  mutable UString CachedName;
  mutable int CachedHeight = 0;
  mutable bool CachedBold = false;
  mutable uint64_t CachedGeneration = 0;
};

// The family asked of fontconfig for a game font name: "ＭＳ Ｐ明朝" -> "IPAPMincho", "ＭＳ ゴシック" ->
// "IPAGothic", "ＭＳ Ｐゴシック" -> "IPAPGothic", "Tahoma" -> "DejaVu Sans"; other names unchanged.
UString SubstituteFontName(UStringView name);
// The font file fontconfig chooses for a game font name (the substitute family, else ":lang=ja");
// empty when there is none.
std::string FindFontFile(UStringView name);

// Counters of the engine, for tests and benchmarks.
struct TFontStats {
  int64_t GlyphsRasterised = 0;  // glyph renderings by FreeType (cache misses)
  int64_t FacesOpened = 0;
};
TFontStats FontStats();
// Frees every cached glyph, size and face (the next use reopens them).
void ClearFontCache();
