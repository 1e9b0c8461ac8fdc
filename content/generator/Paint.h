#pragma once
// Drawing helpers of the content generator on top of TBitmap32: anti-aliased filled paths (exact
// horizontal coverage, four sub-rows per pixel, non-zero winding), shaded fills, strokes, outlines
// around a whole silhouette, gradients and captions through the font engine.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Bitmap32.h"
#include "core/UString.h"

struct TPt {
  double X = 0, Y = 0;
};
using TPath = std::vector<TPt>;
// Colour of a filled pixel from its centre (pixels of the target bitmap).
using TShader = std::function<TColor32(double x, double y)>;

// Colour arithmetic (channels 0 to 255, t 0 to 1).
TColor32 Mix(TColor32 a, TColor32 b, double t);
TColor32 Scale(TColor32 c, double f);  // RGB times f, alpha kept
TColor32 WithAlpha(TColor32 c, int alpha);
TColor32 Hex(uint32_t rgb, int alpha = 255);
double Smooth(double e0, double e1, double x);  // smoothstep, 0 below e0, 1 above e1
double Noise(int x, int y, uint32_t seed);       // deterministic, 0 to 1
double ValueNoise(double x, double y, uint32_t seed);  // smooth, 0 to 1

// Paths.
TPath Ellipse(double cx, double cy, double rx, double ry, int points = 72);
TPath RoundRect(double l, double t, double r, double b, double radius);
TPath Translate(TPath p, double dx, double dy);
TPath Transform(TPath p, double scale, double ox, double oy);  // (x * scale + ox, y * scale + oy)

void FillPath(TBitmap32& b, const TPath& p, TColor32 c);
void FillPath(TBitmap32& b, const TPath& p, const TShader& shader);
// Several contours filled together (holes by opposite winding).
void FillPaths(TBitmap32& b, const std::vector<TPath>& contours, const TShader& shader);
void StrokeLine(TBitmap32& b, double x0, double y0, double x1, double y1, double width, TColor32 c);
void StrokePolyline(TBitmap32& b, const TPath& p, double width, TColor32 c, bool closed = false);
void FillCircle(TBitmap32& b, double cx, double cy, double r, TColor32 c);

// Every pixel of the rectangle from a vertical gradient (top colour to bottom colour), blended.
void VerticalGradient(TBitmap32& b, const TRect& r, TColor32 top, TColor32 bottom);
// A soft round glow: colour at the centre fading to nothing at radius.
void Glow(TBitmap32& b, double cx, double cy, double radius, TColor32 c);
// Paints colour under the picture wherever a pixel within radius is opaque: a silhouette outline.
void AddOutline(TBitmap32& layer, int radius, TColor32 color);
// Draws layer over b with its top-left corner at (x, y), blended.
void Compose(TBitmap32& b, const TBitmap32& layer, int x, int y);
// Makes every pixel of the rectangle fully transparent.
void ClearRect(TBitmap32& b, const TRect& r);

// A button picture: three images of w x h stacked, drawn by draw(face, state) with state 0 normal,
// 1 hover (brighter, with a glow) and 2 pressed (darker, one pixel down).
template <class Draw>
TBitmap32 Stacked(int w, int h, Draw draw) {
  TBitmap32 b(w, h * 3);
  for (int state = 0; state < 3; ++state) {
    TBitmap32 face(w, h);
    draw(face, state);
    Compose(b, face, 0, h * state);
  }
  return b;
}

// Captions through the font engine (anti-alias level 1). Outline 0 draws none.
struct TCaption {
  UString Font = u"ＭＳ Ｐ明朝";
  int Height = 22;
  bool Bold = true;
  TColor32 Color = 0xFFFFFFFF;
  TColor32 OutlineColor = 0xFF000000;
  int Outline = 2;
};
int CaptionWidth(const TCaption& c, UStringView text);
void DrawCaption(TBitmap32& b, const TCaption& c, int x, int y, UStringView text);
// Centred horizontally on cx, with the cell's top at y.
void DrawCaptionCentred(TBitmap32& b, const TCaption& c, int cx, int y, UStringView text);
