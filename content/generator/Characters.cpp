// The four characters, drawn from shapes in a 320 x 540 design space: cel-shaded fills lit from the
// upper left, one dark outline around the whole figure, fine inner lines.
#include <cmath>

#include "Art.h"
#include "Paint.h"

namespace {
constexpr TColor32 kInk = 0xFF2B1D2C;  // outline and inner lines
constexpr TColor32 kSkin = 0xFFFBE3D2;

struct TStyle {
  TColor32 Hair, HairShade, Eyes, Main, Accent, Trim;
};

TStyle StyleOf(TCharacter who) {
  switch (who) {
    case TCharacter::Rina: return {0xFFD9503C, 0xFFA9322B, 0xFFB0582A, 0xFFE8ECF3, 0xFFC8323E, 0xFFE6B94A};
    case TCharacter::Mio: return {0xFF6FA7E6, 0xFF4A76C0, 0xFF3F6FD0, 0xFF2F3D86, 0xFF7C5CC9, 0xFFF2D36B};
    case TCharacter::Rizel: return {0xFFE9D8A8, 0xFFC5AE78, 0xFF3E9A5E, 0xFF3E7A4A, 0xFF8A5A34, 0xFFD8C27A};
    case TCharacter::Sera: return {0xFF4A4F66, 0xFF2F3347, 0xFF6A7BD0, 0xFFB9C2D3, 0xFF3454A8, 0xFFE6E9F0};
  }
  return {};
}

// Draws in design coordinates scaled by S and moved by (OX, OY) into the target.
struct TPainter {
  TBitmap32& B;
  double S, OX, OY;
  TPt P(double x, double y) const { return {x * S + OX, y * S + OY}; }
  TPath Map(TPath p) const { return Transform(std::move(p), S, OX, OY); }
  // Two-tone cel shading: the far side from the light (lower right) is darker.
  TShader Cel(TColor32 base, double cx, double cy, double size, double edge = 0.18, double shade = 0.8) const {
    const double s = S, ox = OX, oy = OY;
    return [=](double x, double y) {
      const double dx = ((x - ox) / s - cx) / size, dy = ((y - oy) / s - cy) / size;
      const double t = dx * 0.8 + dy * 0.45;
      TColor32 c = t > edge ? Scale(base, shade) : base;
      if (t < -0.55) c = Mix(c, 0xFFFFFFFF, 0.18);
      return c;
    };
  }
  void Fill(const TPath& p, TColor32 c) const { FillPath(B, Map(p), c); }
  void Fill(const TPath& p, const TShader& s) const { FillPath(B, Map(p), s); }
  void Line(double x0, double y0, double x1, double y1, double w, TColor32 c) const {
    const TPt a = P(x0, y0), e = P(x1, y1);
    StrokeLine(B, a.X, a.Y, e.X, e.Y, w * S, c);
  }
  void Poly(const TPath& p, double w, TColor32 c, bool closed = false) const {
    StrokePolyline(B, Map(p), w * S, c, closed);
  }
  void Circle(double x, double y, double r, TColor32 c) const { Fill(Ellipse(x, y, r, r, 32), c); }
};

TPath Arc(double cx, double cy, double rx, double ry, double a0, double a1, int n = 16) {
  TPath p;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    p.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return p;
}

void DrawEye(const TPainter& g, double cx, double cy, TColor32 iris, bool left) {
  g.Fill(Ellipse(cx, cy, 13, 16), 0xFFFFFFFF);
  const double s = g.S, oy = g.OY;
  g.Fill(Ellipse(cx + (left ? 1.5 : -1.5), cy + 1.5, 10, 14), [=](double, double y) {
    const double t = ((y - oy) / s - (cy - 12)) / 26.0;
    return Mix(Scale(iris, 0.55), Mix(iris, 0xFFFFFFFF, 0.25), t);
  });
  g.Fill(Ellipse(cx + (left ? 1.5 : -1.5), cy + 2.5, 5, 7), Scale(iris, 0.3));
  g.Circle(cx - 3.5, cy - 5, 3.6, 0xFFFFFFFF);
  g.Circle(cx + 4, cy + 6, 1.8, 0xE0FFFFFF);
  // Upper lid and lashes.
  g.Poly(Arc(cx, cy + 2, 15, 18, -2.75, -0.4), 3.4, kInk);
  g.Line(left ? cx - 14 : cx + 14, cy - 6, left ? cx - 19 : cx + 19, cy - 10, 2.4, kInk);
}

void DrawHead(const TPainter& g, const TStyle& st, TCharacter who) {
  // Neck with a shadow under the chin.
  g.Fill(RoundRect(146, 170, 174, 210, 6), kSkin);
  g.Fill(Ellipse(160, 176, 15, 7), Scale(kSkin, 0.85));
  // Face: a rounded jaw.
  TPath face = {{104, 110}, {110, 150}, {128, 176}, {160, 190}, {192, 176}, {210, 150}, {216, 110},
                {204, 70},  {160, 52},  {116, 70}};
  g.Fill(face, g.Cel(kSkin, 160, 120, 70, 0.5, 0.95));
  // Blush, eyes, brows, mouth.
  g.Fill(Ellipse(128, 150, 11, 5), 0x55F07A7A);
  g.Fill(Ellipse(192, 150, 11, 5), 0x55F07A7A);
  DrawEye(g, 136, 128, st.Eyes, true);
  DrawEye(g, 184, 128, st.Eyes, false);
  g.Poly(Arc(136, 108, 12, 4, -2.6, -0.6, 8), 2.2, Scale(st.HairShade, 0.7));
  g.Poly(Arc(184, 108, 12, 4, -2.5, -0.5, 8), 2.2, Scale(st.HairShade, 0.7));
  if (who == TCharacter::Mio) {
    g.Fill(Ellipse(160, 162, 6, 5), 0xFFB84A5A);
    g.Fill(Ellipse(160, 164.5, 4, 2.2), 0xFFF08A8A);
  } else if (who == TCharacter::Sera) {
    g.Line(152, 163, 168, 162, 2.0, Scale(kInk, 1.2));
  } else {
    g.Poly(Arc(160, 156, 8, 6, 0.5, 2.6, 8), 2.2, Scale(kInk, 1.3));
  }
  g.Line(160, 146, 158, 150, 1.4, Scale(kSkin, 0.7));
}

void DrawFrontHair(const TPainter& g, const TStyle& st, TCharacter who) {
  const TShader hair = g.Cel(st.Hair, 160, 80, 80, 0.2);
  TPath top = {{96, 120}, {98, 78}, {120, 48}, {160, 36}, {200, 48}, {222, 78}, {224, 120}};
  // Bangs: a zigzag edge over the forehead.
  TPath bangs = {{96, 120}, {104, 86}, {114, 112}, {124, 84}, {140, 108}, {150, 80}, {164, 104},
                 {176, 80}, {188, 106}, {200, 84}, {208, 110}, {216, 88}, {224, 120}};
  TPath shape = top;
  for (auto it = bangs.rbegin(); it != bangs.rend(); ++it) shape.push_back(*it);
  if (who == TCharacter::Rizel) {
    // Short, light bob under a hood.
    g.Fill(shape, hair);
    return;
  }
  g.Fill(shape, hair);
  // A shine band across the crown.
  g.Poly(Arc(160, 96, 46, 40, -2.5, -1.9, 6), 4, Mix(st.Hair, 0xFFFFFFFF, 0.45));
  g.Poly(Arc(160, 96, 46, 40, -1.3, -0.7, 6), 4, Mix(st.Hair, 0xFFFFFFFF, 0.45));
  // Side locks.
  g.Fill(TPath{{98, 100}, {92, 150}, {100, 196}, {110, 150}, {112, 104}}, hair);
  g.Fill(TPath{{222, 100}, {228, 150}, {220, 196}, {210, 150}, {208, 104}}, hair);
}

void DrawBackHair(const TPainter& g, const TStyle& st, TCharacter who) {
  const TShader hair = g.Cel(st.HairShade, 160, 160, 100, 0.3);
  switch (who) {
    case TCharacter::Rina:
      // A high ponytail swinging to the right, tied with a red ribbon.
      g.Fill(Ellipse(160, 100, 66, 70), hair);
      g.Fill(TPath{{200, 50}, {248, 60}, {272, 130}, {262, 230}, {238, 300}, {246, 210}, {236, 120}, {206, 80}}, hair);
      break;
    case TCharacter::Mio:
      g.Fill(TPath{{96, 90}, {84, 200}, {76, 330}, {110, 300}, {130, 340}, {160, 310}, {190, 340}, {210, 300},
                   {244, 330}, {236, 200}, {224, 90}, {160, 50}},
             hair);
      break;
    case TCharacter::Rizel:
      g.Fill(Ellipse(160, 110, 68, 76), hair);
      break;
    case TCharacter::Sera:
      g.Fill(TPath{{96, 96}, {98, 190}, {130, 214}, {190, 214}, {222, 190}, {224, 96}, {160, 52}}, hair);
      break;
  }
}

void DrawBody(const TPainter& g, const TStyle& st, TCharacter who) {
  const TShader main = g.Cel(st.Main, 160, 330, 120);
  const TShader accent = g.Cel(st.Accent, 160, 330, 120);
  // Capes behind the figure.
  if (who == TCharacter::Rizel || who == TCharacter::Sera) {
    const TColor32 cape = who == TCharacter::Rizel ? 0xFF2F6B3E : st.Accent;
    g.Fill(TPath{{104, 206}, {216, 206}, {262, 540}, {58, 540}}, g.Cel(Scale(cape, 0.85), 160, 380, 150));
  }
  // Skirt or long coat.
  g.Fill(TPath{{112, 326}, {208, 326}, {250, 540}, {70, 540}}, who == TCharacter::Rina ? accent : main);
  // Folds.
  for (double x : {-40.0, 0.0, 40.0}) g.Line(160 + x * 0.5, 345, 160 + x * 1.3, 535, 2, Scale(st.Main, 0.55));
  // Torso.
  TPath torso = {{104, 214}, {132, 202}, {188, 202}, {216, 214}, {210, 262}, {200, 334}, {120, 334}, {110, 262}};
  g.Fill(torso, who == TCharacter::Mio ? accent : main);
  if (who == TCharacter::Rina || who == TCharacter::Sera) {
    // A breastplate with a trim line.
    TPath plate = {{122, 222}, {198, 222}, {194, 300}, {160, 318}, {126, 300}};
    g.Fill(plate, g.Cel(0xFFDCE2EE, 160, 260, 60, 0.1));
    g.Poly(plate, 3, st.Trim, true);
    g.Circle(160, 262, 7, st.Accent);
  }
  // Collar and belt.
  g.Fill(TPath{{136, 202}, {160, 228}, {184, 202}, {176, 198}, {160, 214}, {144, 198}}, st.Trim);
  g.Fill(RoundRect(116, 320, 204, 336, 4), Scale(st.Accent, 0.7));
  g.Fill(RoundRect(152, 318, 168, 338, 3), st.Trim);
  // Arms and hands.
  const TColor32 sleeve = who == TCharacter::Mio ? st.Main : Scale(st.Main, 0.92);
  g.Line(112, 222, 92, 300, 26, sleeve);
  g.Line(92, 300, 106, 360, 22, sleeve);
  g.Line(208, 222, 228, 300, 26, sleeve);
  g.Line(228, 300, 214, 360, 22, sleeve);
  g.Circle(108, 370, 12, kSkin);
  g.Circle(212, 370, 12, kSkin);
  g.Line(98, 346, 118, 350, 5, st.Trim);
  g.Line(202, 350, 222, 346, 5, st.Trim);
}

void DrawProps(const TPainter& g, const TStyle& st, TCharacter who) {
  switch (who) {
    case TCharacter::Rina:
      // Sword at the hip and a ribbon in the hair.
      g.Line(226, 330, 272, 520, 9, 0xFFCFD6E2);
      g.Line(222, 316, 240, 360, 8, 0xFF6B4A2A);
      g.Line(208, 340, 252, 328, 6, st.Trim);
      g.Fill(TPath{{206, 56}, {230, 40}, {228, 70}}, st.Accent);
      g.Fill(TPath{{206, 56}, {222, 80}, {196, 74}}, st.Accent);
      break;
    case TCharacter::Mio: {
      // A staff with a glowing crystal, and a wide witch hat.
      g.Line(96, 200, 112, 540, 7, 0xFF7A5230);
      g.Fill(TPath{{96, 172}, {108, 192}, {96, 214}, {84, 192}}, 0xFFA8F0FF);
      g.Poly(TPath{{96, 172}, {108, 192}, {96, 214}, {84, 192}}, 2, 0xFF3A8FB0, true);
      g.Fill(Ellipse(160, 62, 104, 20), g.Cel(st.Main, 160, 60, 100));
      g.Fill(TPath{{106, 60}, {214, 60}, {190, 20}, {176, -30}, {210, -40}, {150, -20}, {128, 24}},
             g.Cel(st.Main, 160, 20, 60));
      g.Fill(TPath{{110, 56}, {210, 56}, {206, 40}, {114, 40}}, st.Accent);
      const double cx = 150, cy = 10;
      TPath star;
      for (int i = 0; i < 10; ++i) {
        const double a = -1.5708 + i * 0.6283, r = i % 2 ? 5 : 12;
        star.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
      }
      g.Fill(star, st.Trim);
      break;
    }
    case TCharacter::Rizel:
      // Hood around the face, a bow over the shoulder.
      g.Poly(Arc(160, 250, 150, 250, -2.3, -0.84, 24), 8, 0xFF8A5A34);
      g.Line(58, 120, 262, 380, 2, 0xFFEEE6D0);
      g.Fill(TPath{{92, 120}, {100, 60}, {132, 30}, {160, 24}, {188, 30}, {220, 60}, {228, 120}, {214, 88},
                   {190, 56}, {160, 48}, {130, 56}, {106, 88}},
             g.Cel(0xFF3E7A4A, 160, 60, 70));
      g.Fill(TPath{{92, 120}, {84, 190}, {110, 210}, {106, 150}}, g.Cel(0xFF3E7A4A, 100, 170, 40));
      g.Fill(TPath{{228, 120}, {236, 190}, {210, 210}, {214, 150}}, g.Cel(0xFF3E7A4A, 220, 170, 40));
      break;
    case TCharacter::Sera:
      // A silver circlet with a blue plume and shoulder guards.
      g.Fill(TPath{{100, 86}, {220, 86}, {216, 72}, {104, 72}}, g.Cel(0xFFDCE2EE, 160, 80, 60));
      g.Circle(160, 79, 6, st.Accent);
      g.Fill(TPath{{206, 74}, {250, 20}, {268, 34}, {222, 80}}, st.Accent);
      g.Fill(Ellipse(104, 222, 26, 18), g.Cel(0xFFDCE2EE, 104, 222, 26));
      g.Fill(Ellipse(216, 222, 26, 18), g.Cel(0xFFDCE2EE, 216, 222, 26));
      break;
  }
}

void DrawFigure(TBitmap32& b, TCharacter who, double scale, double ox, double oy) {
  const TStyle st = StyleOf(who);
  TPainter g{b, scale, ox, oy};
  DrawBackHair(g, st, who);
  DrawBody(g, st, who);
  DrawHead(g, st, who);
  DrawFrontHair(g, st, who);
  DrawProps(g, st, who);
}
}  // namespace

TBitmap32 DrawStanding(TCharacter who) {
  TBitmap32 b(320, 540);
  DrawFigure(b, who, 0.96, 6.4, 44);
  AddOutline(b, 3, kInk);
  // A soft shadow where the figure meets the message window's edge is not needed: the figure runs off
  // the bottom of the picture.
  return b;
}

TBitmap32 DrawFace(TCharacter who) {
  TBitmap32 b(160, 160);
  const TStyle st = StyleOf(who);
  // A rounded card in the character's colour, lighter at the top.
  const TPath card = RoundRect(3, 3, 157, 157, 18);
  FillPath(b, card, [&](double, double y) { return Mix(Mix(st.Accent, 0xFFFFFFFF, 0.55), st.Accent, y / 160.0); });
  TBitmap32 fig(160, 160);
  DrawFigure(fig, who, 0.86, -58, -14);
  AddOutline(fig, 2, kInk);
  // Keep the figure inside the card.
  TBitmap32 mask(160, 160);
  FillPath(mask, card, 0xFFFFFFFF);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const TColor32 p = fig.Pixel(x, y);
      fig.SetPixel(x, y, WithAlpha(p, AlphaOf(p) * AlphaOf(mask.Pixel(x, y)) / 255));
    }
  Compose(b, fig, 0, 0);
  StrokePolyline(b, card, 4, st.Trim, true);
  StrokePolyline(b, RoundRect(1, 1, 159, 159, 20), 2, kInk, true);
  return b;
}
