/*
 * Finds font files for game font names through fontconfig, renders their glyphs with FreeType into
 * runs of set pixels, and measures or draws text from those runs. TFont's measuring and drawing
 * calls take the engine's lock, look up the shared instance for name, height and weight, and fetch
 * glyphs that are rendered on first use and then kept. Instances borrow their faces from the
 * engine's file table, so instances are dropped before files, and files before the FreeType
 * library. The engine's own methods take no lock; the caller must hold it, and only once, as
 * std::mutex is not recursive.
 */
#include "layers/RFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <vector>

// One run of set pixels of a monochrome glyph: row (from the glyph's top) and columns [X0, X1).
struct TGlyphSpan {
  int16_t Row, X0, X1;
};

// A rendered glyph, placed relative to the pen on the baseline.
struct TGlyph {
  int Advance = 0;  // pixels
  int Left = 0;     // first column, from the pen
  int Top = 0;      // first row, above the baseline (rows go down from baseline - Top)
  std::vector<TGlyphSpan> Spans;
};

struct TFontFile {
  FT_Face Face = nullptr;
  bool Synthesize = false;  // bold asked for, but the file is not bold: embolden
  ~TFontFile() {
    if (Face) FT_Done_Face(Face);
  }
};

// Both file pointers are borrowed from the engine's file table and are null when no face could be
// opened.
struct TFontInstance {
  TFontFile* Primary = nullptr;
  TFontFile* Fallback = nullptr;  // the ":lang=ja" face, for characters the primary lacks
  int Height = 0;                 // cell height, pixels
  bool Bold = false;
  int Ascent = 0;
  std::unordered_map<char32_t, std::unique_ptr<TGlyph>> Glyphs;
};

#if defined(__SANITIZE_ADDRESS__)
#define LF_FONT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LF_FONT_ASAN 1
#endif
#endif
#ifdef LF_FONT_ASAN
// fontconfig loses a few hundred bytes while it parses its configuration files (inside FcInit, once
// per process); the leak checker of sanitizer builds is told to ignore that library's allocations.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {

const struct {
  const char16_t* Game;
  const char16_t* Family;
} kSubstitutes[] = {
    {u"ＭＳ Ｐ明朝", u"IPAPMincho"},
    {u"ＭＳ ゴシック", u"IPAGothic"},
    {u"ＭＳ Ｐゴシック", u"IPAPGothic"},
    {u"Tahoma", u"DejaVu Sans"},
};

bool SameFamily(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

struct TMatch {
  std::string File;
  int Index = 0;
  bool Embolden = false;
};

// fontconfig's choice for a family (or a pattern such as ":lang=ja" when family is empty); empty File
// when fontconfig has nothing, or (requireFamily) when the face chosen is not of that family.
TMatch MatchFont(const std::string& family, const char* pattern, bool bold, bool requireFamily) {
  TMatch result;
  FcPattern* p = pattern ? FcNameParse(reinterpret_cast<const FcChar8*>(pattern)) : FcPatternCreate();
  if (!p) return result;
  if (!pattern) FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
  // FcFontMatch expects a pattern that has been through both steps: the configuration's rules
  // first, then defaults for what is still unset.
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult r = FcResultNoMatch;
  FcPattern* m = FcFontMatch(nullptr, p, &r);
  FcPatternDestroy(p);
  if (!m) return result;
  bool familyOk = !requireFamily;
  FcChar8* fam = nullptr;
  // FcFontMatch returns the nearest font even when the family is not installed, so the names are
  // checked; a font can carry several, hence the loop.
  for (int i = 0; !familyOk && FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
    familyOk = SameFamily(reinterpret_cast<const char*>(fam), family);
  FcChar8* file = nullptr;
  if (familyOk && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    result.File = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(m, FC_INDEX, 0, &result.Index);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(m, FC_WEIGHT, 0, &weight);
    FcBool embolden = FcFalse;
    FcPatternGetBool(m, FC_EMBOLDEN, 0, &embolden);
    // A bold request answered by a regular face (weight 80, below demibold's 180) gives true; a
    // real bold face (200) gives false unless the configuration itself asks for emboldening.
    result.Embolden = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
  }
  FcPatternDestroy(m);
  return result;
}

// Tries the substituted family first, but only if a face of that family is installed, then
// fontconfig's choice for Japanese, then whatever is nearest to the family. An empty name goes
// straight to the Japanese choice.
TMatch FindFont(UStringView name, bool bold) {
  const std::string family = UToUtf8(SubstituteFontName(name));
  TMatch m = family.empty() ? TMatch{} : MatchFont(family, nullptr, bold, true);
  if (m.File.empty()) m = MatchFont({}, ":lang=ja", bold, false);
  if (m.File.empty() && !family.empty()) m = MatchFont(family, nullptr, bold, false);
  return m;
}

// UTF-16 to code points; lone surrogates become U+FFFD.
template <class F>
void ForEachCodePoint(UStringView text, F f) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each surrogate carries ten bits: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    f(c);
  }
}

class TFontEngine {
 public:
  TFontEngine() {
    FcInit();
    if (FT_Init_FreeType(&Library) != 0) Library = nullptr;
  }
  ~TFontEngine() {
    Instances.clear();
    Files.clear();
    if (Library) FT_Done_FreeType(Library);
  }

  std::mutex Lock;
  TFontStats Stats;
  uint64_t Generation = 1;  // changes when the caches are cleared

  TFontInstance* Instance(UStringView name, int height, bool bold) {
    // Clamped before the key is built, so heights above the limit share one instance.
    height = std::min(height, kMaxFontHeight);
    auto key = std::make_tuple(UString(name), height, bold);
    auto it = Instances.find(key);
    if (it != Instances.end()) return it->second.get();
    auto inst = std::make_unique<TFontInstance>();
    inst->Height = height;
    inst->Bold = bold;
    const TMatch m = FindFont(name, bold);
    inst->Primary = OpenFile(m, bold);
    inst->Fallback = OpenFile(MatchFont({}, ":lang=ja", bold, false), bold);
    if (inst->Fallback == inst->Primary) inst->Fallback = nullptr;
    if (inst->Primary) {
      const FT_Face f = inst->Primary->Face;
      const int cell = f->ascender - f->descender;
      // Rounds height * ascender / cell to the nearest pixel: height 16, ascender 880 and
      // descender -120 give (28160 + 1000) / 2000 = 14.
      inst->Ascent = cell > 0 ? int((int64_t(height) * f->ascender * 2 + cell) / (2 * cell)) : height;
    }
    TFontInstance* raw = inst.get();
    Instances.emplace(std::move(key), std::move(inst));
    return raw;
  }

  // Caches the glyph even when Render leaves it empty, so a failed character is not tried again.
  // The pointer stays good while more glyphs are added, because the map holds each behind a
  // unique_ptr.
  const TGlyph* Glyph(TFontInstance& inst, char32_t c) {
    auto it = inst.Glyphs.find(c);
    if (it != inst.Glyphs.end()) return it->second.get();
    auto glyph = std::make_unique<TGlyph>();
    Render(inst, c, *glyph);
    const TGlyph* raw = glyph.get();
    inst.Glyphs.emplace(c, std::move(glyph));
    return raw;
  }

  void Clear() {
    Instances.clear();
    Files.clear();
    // Tells each TFont that the instance pointer it remembers is no longer valid.
    ++Generation;
  }

 private:
  TFontFile* OpenFile(const TMatch& m, bool bold) {
    if (m.File.empty() || !Library) return nullptr;
    // Synthesize belongs to the entry, so a file needed both plain and emboldened is opened twice.
    // Different heights share an entry, as the size is set before each rendering.
    auto key = std::make_tuple(m.File, m.Index, bold && m.Embolden);
    auto it = Files.find(key);
    if (it != Files.end()) return it->second.get();
    auto file = std::make_unique<TFontFile>();
    if (FT_New_Face(Library, m.File.c_str(), m.Index, &file->Face) != 0) {
      file->Face = nullptr;
      Files.emplace(key, nullptr);
      return nullptr;
    }
    ++Stats.FacesOpened;
    file->Synthesize = bold && m.Embolden;
    TFontFile* raw = file.get();
    Files.emplace(std::move(key), std::move(file));
    return raw;
  }

  // Sets the face's size so that its ascender-to-descender cell is `height` pixels.
  static bool SetCellHeight(FT_Face f, int height) {
    const int cell = f->ascender - f->descender;
    FT_F26Dot6 em = FT_F26Dot6(height) * 64;
    // Scales the cell height by units_per_EM / cell, in 1/64 pixel: height 16, 1000 units per em
    // and a cell of 1200 give (1024000 + 600) / 1200 = 853, about 13.3 pixels.
    if (cell > 0 && FT_IS_SCALABLE(f)) em = FT_F26Dot6((int64_t(height) * 64 * f->units_per_EM + cell / 2) / cell);
    return FT_Set_Char_Size(f, 0, std::max<FT_F26Dot6>(em, 1), 72, 72) == 0;
  }

  void Render(TFontInstance& inst, char32_t c, TGlyph& out) {
    TFontFile* file = inst.Primary;
    if (!file || inst.Height < 1) return;
    FT_UInt index = FT_Get_Char_Index(file->Face, c);
    // Index 0 is the face's missing-glyph shape; it is kept and drawn when the fallback lacks the
    // character too.
    if (index == 0 && inst.Fallback) {
      const FT_UInt alt = FT_Get_Char_Index(inst.Fallback->Face, c);
      if (alt != 0) {
        file = inst.Fallback;
        index = alt;
      }
    }
    FT_Face f = file->Face;
    // The face may last have been used at another height, so its size is set before each load.
    if (!SetCellHeight(f, inst.Height)) return;
    if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return;
    // Has to come before the advance is read and the outline is rendered, as it changes both.
    if (file->Synthesize) FT_GlyphSlot_Embolden(f->glyph);
    ++Stats.GlyphsRasterised;
    // Rounds 26.6 fixed point: 533 gives 565 >> 6 = 8. Set before rendering, so a blank glyph such
    // as a space still moves the pen.
    out.Advance = int((f->glyph->advance.x + 32) >> 6);
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bm = f->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO || bm.rows == 0 || bm.width == 0) return;
    out.Left = f->glyph->bitmap_left;
    out.Top = f->glyph->bitmap_top;
    const int rows = int(std::min<unsigned>(bm.rows, 32767)), width = int(std::min<unsigned>(bm.width, 32767));
    for (int y = 0; y < rows; ++y) {
      const unsigned char* line =
          bm.pitch >= 0 ? bm.buffer + ptrdiff_t(y) * bm.pitch : bm.buffer + ptrdiff_t(rows - 1 - y) * -bm.pitch;
      int x = 0;
      // Bits run from the high end of each byte: a row of 0x6C, 8 pixels wide, gives the runs [1,
      // 3) and [4, 6).
      while (x < width) {
        while (x < width && !(line[x >> 3] & (0x80 >> (x & 7)))) ++x;
        const int start = x;
        while (x < width && (line[x >> 3] & (0x80 >> (x & 7)))) ++x;
        if (x > start) out.Spans.push_back(TGlyphSpan{int16_t(y), int16_t(start), int16_t(x)});
      }
    }
  }

  FT_Library Library = nullptr;
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<TFontFile>> Files;
  std::map<std::tuple<UString, int, bool>, std::unique_ptr<TFontInstance>> Instances;
};

TFontEngine& Engine() {
  static TFontEngine engine;
  return engine;
}

// Draws a glyph's spans with the pen at (penX, baseline), clipped to target.
void DrawGlyph(TBitmap32& target, const TGlyph& g, int penX, int baseline, TColor32 color) {
  const int w = target.Width(), h = target.Height();
  // 64-bit sums keep a far-off pen position from overflowing before the spans are clipped.
  const int64_t left = int64_t(penX) + g.Left, top = int64_t(baseline) - g.Top;
  const bool opaque = AlphaOf(color) == 255;
  for (const TGlyphSpan& s : g.Spans) {
    const int64_t y = top + s.Row;
    if (y < 0 || y >= h) continue;
    const int64_t x0 = std::max<int64_t>(left + s.X0, 0), x1 = std::min<int64_t>(left + s.X1, w);
    if (x0 >= x1) continue;
    TColor32* row = target.ScanLine(int(y));
    if (opaque) {
      std::fill(row + x0, row + x1, color);
    } else {
      for (int64_t x = x0; x < x1; ++x) row[x] = BlendPixel(color, row[x], 255);
    }
  }
}

}  // namespace

UString SubstituteFontName(UStringView name) {
  for (const auto& s : kSubstitutes)
    if (name == s.Game) return s.Family;
  return UString(name);
}

std::string FindFontFile(UStringView name) {
  std::lock_guard<std::mutex> guard(Engine().Lock);
  return FindFont(name, false).File;
}

TFontStats FontStats() {
  std::lock_guard<std::mutex> guard(Engine().Lock);
  return Engine().Stats;
}

void ClearFontCache() {
  std::lock_guard<std::mutex> guard(Engine().Lock);
  Engine().Clear();
}

const TFontInstance* TFont::Instance() const {
  // Called with the engine locked.
  TFontEngine& e = Engine();
  // The fields are public and may change between calls, so each is compared. The generation is
  // tested because Cached dangles once the caches are cleared.
  if (Cached && CachedGeneration == e.Generation && CachedHeight == Height && CachedBold == Bold &&
      CachedName == Name)
    return Cached;
  Cached = e.Instance(Name, Height, Bold);
  CachedGeneration = e.Generation;
  CachedName = Name;
  CachedHeight = Height;
  CachedBold = Bold;
  return Cached;
}

int TFont::TextWidth(UStringView text) const {
  if (Height < 1) return 0;
  TFontEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  TFontInstance& inst = *const_cast<TFontInstance*>(Instance());
  int64_t width = 0;
  ForEachCodePoint(text, [&](char32_t c) { width += e.Glyph(inst, c)->Advance; });
  return int(std::clamp<int64_t>(width, 0, INT32_MAX));
}

int TFont::Ascent() const {
  if (Height < 1) return 0;
  std::lock_guard<std::mutex> guard(Engine().Lock);
  return Instance()->Ascent;
}

void TFont::TextOut(TBitmap32& target, int x, int y, UStringView text, TColor32 color,
                    int antiAliasLevel) const {
  if (Height < 1 || AlphaOf(color) == 0 || target.Empty()) return;
  TFontEngine& e = Engine();
  std::lock_guard<std::mutex> guard(e.Lock);
  if (antiAliasLevel <= 0) {
    TFontInstance& inst = *const_cast<TFontInstance*>(Instance());
    const int baseline = y + inst.Ascent;
    int64_t pen = x;
    ForEachCodePoint(text, [&](char32_t c) {
      const TGlyph* g = e.Glyph(inst, c);
      // A glyph far out of range is skipped, but the pen still moves on, so later characters keep
      // their places.
      if (pen > INT32_MIN / 2 && pen < INT32_MAX / 2) DrawGlyph(target, *g, int(pen), baseline, color);
      pen += g->Advance;
    });
    return;
  }
  // Level 1: the text at twice the height into a coverage picture, each 2 x 2 block of which gives
  // the opacity of one target pixel (0 to 4 samples of 4).
  const int baseline = y + Instance()->Ascent;
  // The baseline above is read through Instance() and not Ascent(), which would lock the engine's
  // mutex a second time.
  TFontInstance& inst2 = *e.Instance(Name, std::min(Height * 2, kMaxFontHeight), Bold);
  std::vector<const TGlyph*> glyphs;
  int64_t advance2 = 0;
  // The box is in double-height pixels around the pen's start on the baseline. Its height starts
  // as the text cell and its width as 0, so text without set pixels ends at the return below.
  int minLeft = 0, maxRight = 0, maxTop = inst2.Ascent, maxBottom = 2 * Height - inst2.Ascent;
  ForEachCodePoint(text, [&](char32_t c) {
    const TGlyph* g = e.Glyph(inst2, c);
    glyphs.push_back(g);
    for (const TGlyphSpan& s : g->Spans) {
      minLeft = int(std::min<int64_t>(minLeft, advance2 + g->Left + s.X0));
      maxRight = int(std::max<int64_t>(maxRight, advance2 + g->Left + s.X1));
      maxTop = std::max(maxTop, g->Top - s.Row);
      maxBottom = std::max(maxBottom, s.Row + 1 - g->Top);
    }
    advance2 += g->Advance;
  });
  if (maxRight <= minLeft) return;
  // Even origin so that the 2 x 2 blocks line up with whole target pixels.
  const int originX = minLeft - ((minLeft % 2 + 2) % 2), originY = -maxTop - ((maxTop % 2 + 2) % 2);
  // With minLeft -3, maxRight 21, maxTop 29 and maxBottom 5 the origin is (-4, -30), and 25 by 35
  // is rounded up to 26 by 36.
  const int w2 = (maxRight - originX + 1) & ~1, h2 = (maxBottom - originY + 1) & ~1;
  if (int64_t(w2) * h2 > 64 * 1024 * 1024) return;
  // Non-zero pixels count as covered below, so the cover has to start all zero.
  TBitmap32 cover(w2, h2);
  int64_t pen = 0;
  for (const TGlyph* g : glyphs) {
    DrawGlyph(cover, *g, int(pen - originX), -originY, 0xFFFFFFFF);
    pen += g->Advance;
  }
  // Both origins are even, so halving them is exact for negative values too.
  const int tx0 = x + originX / 2, ty0 = baseline + originY / 2;
  for (int j = 0; j < h2 / 2; ++j) {
    const int ty = ty0 + j;
    if (ty < 0 || ty >= target.Height()) continue;
    const TColor32* r0 = cover.ScanLine(2 * j);
    const TColor32* r1 = cover.ScanLine(2 * j + 1);
    TColor32* out = target.ScanLine(ty);
    for (int i = 0; i < w2 / 2; ++i) {
      const int tx = tx0 + i;
      if (tx < 0 || tx >= target.Width()) continue;
      const int n = (r0[2 * i] != 0) + (r0[2 * i + 1] != 0) + (r1[2 * i] != 0) + (r1[2 * i + 1] != 0);
      if (n == 0) continue;
      // Alpha 255 with two of four samples covered gives (510 + 2) / 4 = 128. Each target pixel is
      // blended once, even where glyphs overlap.
      const TColor32 c = (TColor32((AlphaOf(color) * n + 2) / 4) << 24) | (color & 0xFFFFFF);
      out[tx] = BlendPixel(c, out[tx], 255);
    }
  }
}
