/*
 * Anti-aliased painting of vector shapes, glows, gradients and captions into 32-bit bitmaps. Fills
 * and strokes become closed polygons in target pixels and go through one scanline rasteriser,
 * which turns coverage into alpha and blends the shader's colour over what is already there.
 * Gradients, glows and layer composition skip the polygons and blend pixel by pixel, so here too
 * the order of calls decides what lies on top. Outlines come from a finished layer's alpha, which
 * is why captions are first drawn on a layer of their own, outlined, and then composed onto the
 * target.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

#include "layers/RFont.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// Vertical coverage is sampled on this many lines per pixel row, so a horizontal edge has steps of
// a quarter, while horizontal coverage is computed exactly. A higher value smooths near-horizontal
// edges at a proportional cost in edge tests.
constexpr int kSubRows = 4;

int Clamp255(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }

// Where a sub-row meets a contour edge. Dir is 1 for an edge running down the bitmap and -1 for
// one running up; the running sum of Dir is the winding number.
struct TCrossing {
  double X;
  int Dir;
};

// Adds weight times the covered part of [x0, x1) to each pixel of the row accumulator.
void AddSpan(std::vector<float>& cov, double x0, double x1, float weight) {
  const double w = static_cast<double>(cov.size());
  x0 = std::clamp(x0, 0.0, w);
  x1 = std::clamp(x1, 0.0, w);
  if (x1 <= x0) return;
  // With weight 0.25, a span from 2.25 to 5.5 adds 0.1875 to pixel 2, 0.25 to pixels 3 and 4, and
  // 0.125 to pixel 5.
  const int i0 = static_cast<int>(x0), i1 = static_cast<int>(x1);
  if (i0 == i1) {
    cov[static_cast<size_t>(i0)] += static_cast<float>((x1 - x0) * weight);
    return;
  }
  cov[static_cast<size_t>(i0)] += static_cast<float>((i0 + 1 - x0) * weight);
  for (int i = i0 + 1; i < i1; ++i) cov[static_cast<size_t>(i)] += weight;
  // A span clamped to the right border has i1 equal to the row's size, one past the last pixel, so
  // this test prevents a write outside the vector.
  if (i1 < static_cast<int>(cov.size())) cov[static_cast<size_t>(i1)] += static_cast<float>((x1 - i1) * weight);
}

// Fills the contours together under the non-zero winding rule. Each contour is closed implicitly
// from its last point to its first. The shader receives target pixel coordinates, not the
// coordinates a path had before it was transformed.
void Rasterise(TBitmap32& b, const std::vector<TPath>& contours, const TShader& shader) {
  if (b.Empty()) return;
  // Without points these limits stay inverted, so the row loop below does not run and nothing is
  // drawn.
  double yMin = 1e9, yMax = -1e9;
  for (const TPath& p : contours)
    for (const TPt& q : p) {
      yMin = std::min(yMin, q.Y);
      yMax = std::max(yMax, q.Y);
    }
  const int row0 = std::max(0, static_cast<int>(std::floor(yMin)));
  const int row1 = std::min(b.Height() - 1, static_cast<int>(std::ceil(yMax)));
  std::vector<float> cov(static_cast<size_t>(b.Width()));
  std::vector<TCrossing> xs;
  for (int y = row0; y <= row1; ++y) {
    std::fill(cov.begin(), cov.end(), 0.0f);
    bool any = false;
    for (int s = 0; s < kSubRows; ++s) {
      // Sample lines sit in the middle of their quarter: 0.125, 0.375, 0.625 and 0.875 below the
      // top of the row.
      const double sy = y + (s + 0.5) / kSubRows;
      xs.clear();
      for (const TPath& p : contours) {
        const size_t n = p.size();
        for (size_t i = 0; i < n; ++i) {
          const TPt& a = p[i];
          const TPt& c = p[(i + 1) % n];
          // The half-open test counts a vertex shared by two edges going the same way once, not
          // twice, which keeps the winding balanced. It also rejects horizontal edges, so the
          // division below cannot be by zero.
          if ((a.Y <= sy && sy < c.Y) || (c.Y <= sy && sy < a.Y)) {
            const double x = a.X + (sy - a.Y) * (c.X - a.X) / (c.Y - a.Y);
            xs.push_back({x, a.Y < c.Y ? 1 : -1});
          }
        }
      }
      if (xs.size() < 2) continue;
      std::sort(xs.begin(), xs.end(), [](const TCrossing& l, const TCrossing& r) { return l.X < r.X; });
      int wind = 0;
      double start = 0;
      for (const TCrossing& c : xs) {
        const int before = wind;
        wind += c.Dir;
        // A span opens when the winding leaves zero and closes when it returns. Two overlapping
        // shapes wound alike give 0, 1, 2, 1, 0 and hence one span; wound in opposite ways they
        // would cancel where they overlap.
        if (before == 0 && wind != 0) start = c.X;
        if (before != 0 && wind == 0) {
          AddSpan(cov, start, c.X, 1.0f / kSubRows);
          any = true;
        }
      }
    }
    if (!any) continue;
    TColor32* line = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      // Rounding in the float sums can push full coverage slightly above 1.
      const float c = std::min(cov[static_cast<size_t>(x)], 1.0f);
      if (c <= 0.002f) continue;
      const TColor32 s = shader(x + 0.5, y + 0.5);
      const int a = Clamp255(AlphaOf(s) * c);
      line[x] = BlendPixel(WithAlpha(s, a), line[x], 255);
    }
  }
}
}  // namespace

// Interpolates alpha along with the colour channels; t outside 0 to 1 yields one of the end
// colours.
TColor32 Mix(TColor32 a, TColor32 b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto ch = [&](int sh) {
    const double va = (a >> sh) & 255, vb = (b >> sh) & 255;
    return static_cast<TColor32>(Clamp255(va + (vb - va) * t)) << sh;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

// Factors above 1 brighten until a channel saturates at 255. Alpha is kept.
TColor32 Scale(TColor32 c, double f) {
  return Color32(static_cast<uint8_t>(Clamp255(RedOf(c) * f)), static_cast<uint8_t>(Clamp255(GreenOf(c) * f)),
                 static_cast<uint8_t>(Clamp255(BlueOf(c) * f)), AlphaOf(c));
}

TColor32 WithAlpha(TColor32 c, int alpha) {
  return (c & 0x00FFFFFFu) | (static_cast<TColor32>(std::clamp(alpha, 0, 255)) << 24);
}

TColor32 Hex(uint32_t rgb, int alpha) { return WithAlpha(rgb, alpha); }

// e0 and e1 must differ. With e0 above e1 the ramp falls as x grows.
double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// The same position and seed give the same value from 0 to 1. Unsigned arithmetic makes the
// overflow wrap and lets negative coordinates hash as well.
double Noise(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

double ValueNoise(double x, double y, uint32_t seed) {
  // Floor, unlike a plain cast, keeps cells even across zero: -0.25 belongs to cell -1 with
  // fraction 0.75.
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  const double fx = x - ix, fy = y - iy;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Noise(ix, iy, seed), b = Noise(ix + 1, iy, seed);
  const double c = Noise(ix, iy + 1, seed), d = Noise(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

TPath Ellipse(double cx, double cy, double rx, double ry, int points) {
  TPath p;
  for (int i = 0; i < points; ++i) {
    const double t = 2 * kPi * i / points;
    p.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
  return p;
}

TPath RoundRect(double l, double t, double r, double b, double radius) {
  TPath p;
  // Limiting the radius to half the shorter side keeps the corner arcs from crossing; at the limit
  // that side becomes a half circle.
  radius = std::min({radius, (r - l) / 2, (b - t) / 2});
  const double cx[4] = {r - radius, r - radius, l + radius, l + radius};
  const double cy[4] = {t + radius, b - radius, b - radius, t + radius};
  // The three tables run in step: top right, bottom right, bottom left, top left. Changing the
  // order in one alone would make the path cross itself.
  const double start[4] = {-kPi / 2, 0, kPi / 2, kPi};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i <= 8; ++i) {
      const double a = start[k] + kPi / 2 * i / 8;
      p.push_back({cx[k] + radius * std::cos(a), cy[k] + radius * std::sin(a)});
    }
  return p;
}

TPath Translate(TPath p, double dx, double dy) {
  for (TPt& q : p) q = {q.X + dx, q.Y + dy};
  return p;
}

// Scales about the origin before moving: x = 100 with scale 0.5 and ox = 10 becomes 60.
TPath Transform(TPath p, double scale, double ox, double oy) {
  for (TPt& q : p) q = {q.X * scale + ox, q.Y * scale + oy};
  return p;
}

void FillPath(TBitmap32& b, const TPath& p, TColor32 c) {
  Rasterise(b, {p}, [c](double, double) { return c; });
}

void FillPath(TBitmap32& b, const TPath& p, const TShader& shader) { Rasterise(b, {p}, shader); }

// Contours share one winding count, so an inner contour wound against the outer one cuts a hole,
// which separate fills could not do.
void FillPaths(TBitmap32& b, const std::vector<TPath>& contours, const TShader& shader) {
  Rasterise(b, contours, shader);
}

void StrokeLine(TBitmap32& b, double x0, double y0, double x1, double y1, double width, TColor32 c) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = std::hypot(dx, dy);
  const double h = width / 2;
  TPath p;
  // A segment without length has no direction to widen along, so it becomes a round dot.
  if (len < 1e-6) {
    p = Ellipse(x0, y0, h, h, 16);
  } else {
    // A capsule: the segment widened by h on each side with half-round ends.
    const double nx = -dy / len * h, ny = dx / len * h;
    // Angle of the normal. The first arc turns half a circle around the end point up to this
    // angle, and the second continues from it around the start point, so the joined points form
    // one convex loop.
    const double base = std::atan2(ny, nx);
    for (int i = 0; i <= 8; ++i) {
      const double a = base + kPi * i / 8;
      p.push_back({x1 + h * std::cos(a - kPi), y1 + h * std::sin(a - kPi)});
    }
    for (int i = 0; i <= 8; ++i) {
      const double a = base + kPi * i / 8;
      p.push_back({x0 + h * std::cos(a), y0 + h * std::sin(a)});
    }
  }
  FillPath(b, p, c);
}

void StrokePolyline(TBitmap32& b, const TPath& p, double width, TColor32 c, bool closed) {
  if (p.empty()) return;
  // One path of capsules so that overlaps are not blended twice.
  std::vector<TPath> parts;
  // An open path with a single point has no segments and is drawn as the dot added after the loop.
  const size_t n = closed ? p.size() : p.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    const TPt a = p[i], e = p[(i + 1) % p.size()];
    const double dx = e.X - a.X, dy = e.Y - a.Y, len = std::hypot(dx, dy);
    if (len < 1e-6) continue;
    const double h = width / 2, nx = -dy / len * h, ny = dx / len * h;
    parts.push_back({{a.X + nx, a.Y + ny}, {e.X + nx, e.Y + ny}, {e.X - nx, e.Y - ny}, {a.X - nx, a.Y - ny}});
    TPath joint = Ellipse(e.X, e.Y, h, h, 16);
    // Joints wound like the quads (positive), so the union stays single.
    parts.push_back(joint);
  }
  // A closed path needs no start cap, because its last segment wraps round and puts a joint on the
  // first point.
  if (!closed) parts.push_back(Ellipse(p[0].X, p[0].Y, width / 2, width / 2, 16));
  // Orient every part the same way so the non-zero rule unites them.
  for (TPath& part : parts) {
    // Twice the signed area; a negative sum means the part is wound the other way and gets
    // reversed.
    double area = 0;
    for (size_t i = 0; i < part.size(); ++i) {
      const TPt& q = part[i];
      const TPt& r = part[(i + 1) % part.size()];
      area += q.X * r.Y - r.X * q.Y;
    }
    if (area < 0) std::reverse(part.begin(), part.end());
  }
  Rasterise(b, parts, [c](double, double) { return c; });
}

void FillCircle(TBitmap32& b, double cx, double cy, double r, TColor32 c) { FillPath(b, Ellipse(cx, cy, r, r), c); }

void VerticalGradient(TBitmap32& b, const TRect& r, TColor32 top, TColor32 bottom) {
  const TRect c = IntersectRect(r, b.BoundsRect());
  for (int y = c.Top; y < c.Bottom; ++y) {
    // The position is measured in r, not in the clipped rectangle, so a partly hidden gradient
    // keeps its colours. Dividing by the height less one gives the last row exactly the bottom
    // colour.
    const TColor32 col = Mix(top, bottom, r.Height() > 1 ? double(y - r.Top) / (r.Height() - 1) : 0.0);
    TColor32* line = b.ScanLine(y);
    for (int x = c.Left; x < c.Right; ++x) line[x] = BlendPixel(col, line[x], 255);
  }
}

void Glow(TBitmap32& b, double cx, double cy, double radius, TColor32 c) {
  const TRect r = IntersectRect(Rect(static_cast<int>(cx - radius), static_cast<int>(cy - radius),
                                     static_cast<int>(cx + radius) + 1, static_cast<int>(cy + radius) + 1),
                                b.BoundsRect());
  for (int y = r.Top; y < r.Bottom; ++y) {
    TColor32* line = b.ScanLine(y);
    for (int x = r.Left; x < r.Right; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      if (d >= 1) continue;
      // Squared falloff: halfway out, a quarter of the alpha is left.
      const double f = (1 - d) * (1 - d);
      line[x] = BlendPixel(WithAlpha(c, Clamp255(AlphaOf(c) * f)), line[x], 255);
    }
  }
}

// Replaces the layer with one of the same size, so the outline is cut off where the figure has
// less than about radius pixels of margin. Cost grows with the square of the radius: radius 3
// looks at up to 81 neighbours per pixel.
void AddOutline(TBitmap32& layer, int radius, TColor32 color) {
  const int w = layer.Width(), h = layer.Height();
  if (w == 0) return;
  // Distance-limited dilation of the alpha channel, anti-aliased at the rim.
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha[static_cast<size_t>(y) * w + x] = AlphaOf(layer.Pixel(x, y));
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double best = 0;
      for (int dy = -radius - 1; dy <= radius + 1 && best < 255; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= h) continue;
        for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= w) continue;
          const uint8_t a = alpha[static_cast<size_t>(yy) * w + xx];
          if (a == 0) continue;
          const double d = std::hypot(dx, dy);
          // For radius 3, a distance up to 2.5 counts fully, 3 counts half and 3.5 or more not at
          // all.
          const double f = std::clamp(radius + 0.5 - d, 0.0, 1.0);
          best = std::max(best, a * f);
        }
      }
      out.SetPixel(x, y, WithAlpha(color, Clamp255(AlphaOf(color) * best / 255.0)));
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, BlendPixel(layer.Pixel(x, y), out.Pixel(x, y), 255));
  layer = std::move(out);
}

// Pixels falling outside the target are skipped, so x and y may be negative.
void Compose(TBitmap32& b, const TBitmap32& layer, int x, int y) {
  for (int j = 0; j < layer.Height(); ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= b.Height()) continue;
    TColor32* line = b.ScanLine(ty);
    const TColor32* src = layer.ScanLine(j);
    for (int i = 0; i < layer.Width(); ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= b.Width()) continue;
      line[tx] = BlendPixel(src[i], line[tx], 255);
    }
  }
}

void ClearRect(TBitmap32& b, const TRect& r) { b.FillRect(r, 0); }

int CaptionWidth(const TCaption& c, UStringView text) {
  return TFont(UString(c.Font), c.Height, c.Bold).TextWidth(text) + 2 * c.Outline;
}

void DrawCaption(TBitmap32& b, const TCaption& c, int x, int y, UStringView text) {
  const TFont font(UString(c.Font), c.Height, c.Bold);
  const int w = font.TextWidth(text) + 2 * c.Outline + 4;
  const int h = c.Height + 2 * c.Outline + 8;
  // A separate layer lets the outline follow the glyphs alone; taken from the target, it would
  // surround whatever was painted there before.
  TBitmap32 layer(w, h);
  font.TextOut(layer, c.Outline + 2, c.Outline + 2, text, c.Color, 1);
  if (c.Outline > 0) AddOutline(layer, c.Outline, c.OutlineColor);
  // Undoes the margin inside the layer: with an outline of 3 the text starts at 5, 5 and the layer
  // is placed 5 up and left, so x and y locate the text and the outline extends beyond them.
  Compose(b, layer, x - c.Outline - 2, y - c.Outline - 2);
}

void DrawCaptionCentred(TBitmap32& b, const TCaption& c, int cx, int y, UStringView text) {
  const TFont font(UString(c.Font), c.Height, c.Bold);
  // The outline adds the same width on both sides, so centring the bare text centres the whole
  // caption.
  DrawCaption(b, c, cx - font.TextWidth(text) / 2, y, text);
}
