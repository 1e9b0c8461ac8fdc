// Isometric shapes and picture filters shared by the battle's pictures.
#include <algorithm>
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
constexpr double kPi = 3.14159265358979323846;

// Points of the half ellipse nearest the viewer (from the left end to the right end, through the
// bottom), or the far half when far is set.
TPath HalfEllipse(double cx, double cy, double rx, double ry, bool far, int n = 24) {
  TPath p;
  for (int i = 0; i <= n; ++i) {
    // The angle runs from pi down to 0: with n = 24, point 0 is the left end, point 12 the bottom
    // and point 24 the right end. Callers rely on this order to join outlines.
    const double a = kPi - kPi * i / n;
    p.push_back({cx + rx * std::cos(a), cy + (far ? -1 : 1) * ry * std::sin(a)});
  }
  return p;
}
}  // namespace

// The tones are given by position, so they must follow the order of the fields in TShades.
TShades ShadesOf(TColor32 base) { return {Mix(base, 0xFFFFFFFF, 0.18), base, Scale(base, 0.68)}; }

// (cx, cy) is the centre of the base, not of the whole box. With hw 16, h 10 and cy 40, the front
// foot is at y 48 and the roof's back corner at 22. Only the three faces in view are drawn.
void IsoBox(TBitmap32& b, double cx, double cy, double hw, double h, const TShades& s) {
  const double hh = hw / 2;
  const TPt l{cx - hw, cy}, r{cx + hw, cy}, f{cx, cy + hh}, k{cx, cy - hh};
  FillPath(b, TPath{l, f, {f.X, f.Y - h}, {l.X, l.Y - h}}, s.Left);
  FillPath(b, TPath{f, r, {r.X, r.Y - h}, {f.X, f.Y - h}}, s.Right);
  FillPath(b, TPath{{l.X, l.Y - h}, {f.X, f.Y - h}, {r.X, r.Y - h}, {k.X, k.Y - h}}, s.Top);
}

void IsoCylinder(TBitmap32& b, double cx, double cy, double r, double h, TColor32 base) {
  // The side: the near half ellipse at the foot joined to the near half at the top, shaded from
  // the lit left to the dark right.
  TPath side = HalfEllipse(cx, cy, r, r / 2, false);
  TPath top = HalfEllipse(cx, cy - h, r, r / 2, false);
  // The foot runs left to right, so the top must run right to left; otherwise the outline would
  // cross itself.
  std::reverse(top.begin(), top.end());
  side.insert(side.end(), top.begin(), top.end());
  FillPath(b, side, [=](double x, double) {
    // t goes from 0 at the left edge to 1 at the right. With r = 10, the first 6 pixels are lit,
    // the tone is plain up to 12.4 and dark beyond.
    const double t = (x - (cx - r)) / (2 * r);
    return t < 0.3 ? Mix(base, 0xFFFFFFFF, 0.12) : t < 0.62 ? base : Scale(base, 0.7);
  });
  FillPath(b, Ellipse(cx, cy - h, r, r / 2, 32), Mix(base, 0xFFFFFFFF, 0.22));
}

void IsoCone(TBitmap32& b, double cx, double cy, double r, double h, TColor32 base) {
  TPath p = HalfEllipse(cx, cy, r, r / 2, false);
  p.push_back({cx, cy - h});
  FillPath(b, p, [=](double x, double) { return x < cx - r * 0.15 ? Mix(base, 0xFFFFFFFF, 0.15) : Scale(base, 0.74); });
}

// Only the two near faces are drawn, which suits an h of at least hw / 2; under a lower apex the
// far faces would come into view.
void IsoPyramid(TBitmap32& b, double cx, double cy, double hw, double h, TColor32 base) {
  const double hh = hw / 2;
  const TPt apex{cx, cy - h};
  FillPath(b, TPath{{cx - hw, cy}, {cx, cy + hh}, apex}, Mix(base, 0xFFFFFFFF, 0.1));
  FillPath(b, TPath{{cx, cy + hh}, {cx + hw, cy}, apex}, Scale(base, 0.7));
}

// Draw the shadow before the object that stands on it, or it darkens the object's foot.
void GroundShadow(TBitmap32& b, double cx, double cy, double rx) {
  FillPath(b, Ellipse(cx, cy, rx, rx / 2, 32), 0x50101018);
}

void Flag(TBitmap32& b, double x, double top, TColor32 c) {
  StrokeLine(b, x, top + 8, x, top, 1, 0xFF5A4030);
  FillPath(b, TPath{{x + 0.5, top}, {x + 7, top + 2}, {x + 0.5, top + 4.5}}, c);
}

// Each target pixel averages the source area it covers, with edge pixels counted by their covered
// share. From 160 to 100 pixels, target column 1 covers 1.6 to 3.2: 0.4 of source column 1, all of
// 2 and 0.2 of 3.
TBitmap32 Downscale(const TBitmap32& src, int width, int height) {
  TBitmap32 out(width, height);
  if (src.Empty() || width <= 0 || height <= 0) return out;
  const double fx = double(src.Width()) / width, fy = double(src.Height()) / height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
      double a = 0, r = 0, g = 0, bl = 0, area = 0;
      for (int sy = int(y0); sy < std::min(src.Height(), int(std::ceil(y1))); ++sy) {
        const double wy = std::min(y1, sy + 1.0) - std::max(y0, double(sy));
        for (int sx = int(x0); sx < std::min(src.Width(), int(std::ceil(x1))); ++sx) {
          const double w = wy * (std::min(x1, sx + 1.0) - std::max(x0, double(sx)));
          const TColor32 p = src.Pixel(sx, sy);
          const double pa = AlphaOf(p) * w;
          // Colours are weighted by alpha, so clear pixels do not tint the edges.
          a += pa;
          r += RedOf(p) * pa;
          g += GreenOf(p) * pa;
          bl += BlueOf(p) * pa;
          area += w;
        }
      }
      // A fully clear area has no colour to average, and a would be a zero divisor below.
      if (a <= 0) continue;
      auto ch = [](double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
      // Colour is divided by the alpha sum but alpha by the area: an opaque red pixel beside an
      // equal clear one gives full red at alpha 128.
      out.SetPixel(x, y, Color32(ch(r / a), ch(g / a), ch(bl / a), ch(a / area)));
    }
  return out;
}

TBitmap32 Recolour(const TBitmap32& src, double hueDegrees, double saturation, double brightness) {
  TBitmap32 out = src;
  // Rotation about the grey axis in RGB space.
  const double a = hueDegrees * kPi / 180, c = std::cos(a), s = std::sin(a), k = (1 - c) / 3, q = std::sqrt(1 / 3.0) * s;
  // Each row adds up to 1, so greys keep their value. At 120 degrees k and q are both 0.5, and
  // pure red turns into pure green.
  const double m[3][3] = {{c + k, k - q, k + q}, {k + q, c + k, k - q}, {k - q, k + q, c + k}};
  for (int y = 0; y < out.Height(); ++y) {
    TColor32* line = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      const TColor32 p = line[x];
      if (AlphaOf(p) == 0) continue;
      const double in[3] = {double(RedOf(p)), double(GreenOf(p)), double(BlueOf(p))};
      const double grey = (in[0] + in[1] + in[2]) / 3;
      double o[3];
      for (int i = 0; i < 3; ++i) {
        const double turned = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
        // Saturation stretches the distance from the pixel's grey (0 leaves only grey), then
        // brightness scales the result. The clamp must come before the narrowing to uint8_t.
        o[i] = std::clamp((grey + (turned - grey) * saturation) * brightness, 0.0, 255.0);
      }
      line[x] = Color32(uint8_t(o[0]), uint8_t(o[1]), uint8_t(o[2]), AlphaOf(p));
    }
  }
  return out;
}

}  // namespace battleart
