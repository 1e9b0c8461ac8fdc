// The battle field: the background behind the isometric map, the ground sheet with its cell
// outline, marker and six ground styles, the castle and its wall pieces, and the shot sheet.
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
constexpr int kW = 800, kH = 600;

// Whether a screen point lies on the map's ground (cells -13 to 13 drawn as a diamond around
// (400, 252)), with a margin in diamond units.
bool OnMap(double x, double y, double margin) {
  return std::abs(x - 400) / 432 + std::abs(y - 252) / 216 < 1 + margin;
}

void Treeline(TBitmap32& b, double base, uint32_t seed) {
  for (int i = 0; i < 70; ++i) {
    const double x = i * 12 + Noise(i, 1, seed) * 10 - 6, y = base + Noise(i, 2, seed) * 26;
    const double r = 7 + Noise(i, 3, seed) * 6;
    const TColor32 leaf = Mix(0xFF3F6E3A, 0xFF2C5232, Noise(i, 4, seed));
    StrokeLine(b, x, y, x, y + r + 4, 2.5, 0xFF4A3626);
    FillCircle(b, x, y, r, leaf);
    FillCircle(b, x - r * 0.3, y - r * 0.35, r * 0.45, Mix(leaf, 0xFFFFFFFF, 0.12));
  }
}

// The panel band at the bottom: the wells behind the figures the battle writes, the trays of the
// build buttons and the start buttons, the tower information box and the portrait frame.
void PanelBand(TBitmap32& b) {
  VerticalGradient(b, Rect(0, 478, kW, kH), 0xF0182046, 0xFF0C1028);
  StrokeLine(b, 0, 478.5, kW, 478.5, 2, kGold);
  StrokeLine(b, 0, 481.5, kW, 481.5, 1, WithAlpha(kGold, 70));
  auto well = [&](double l, double t, double r, double bt) {
    const TPath p = RoundRect(l, t, r, bt, 4);
    FillPath(b, p, kNight);
    StrokePolyline(b, p, 1, WithAlpha(kGold, 110), true);
  };
  well(114, 483, 184, 500);  // money, "%7d" from x 118
  well(334, 483, 364, 500);  // durability figure, "%3d" from x 338
  well(362, 483, 486, 500);  // the gauge, 120 x 14 from (364, 485)
  well(716, 483, 796, 500);  // score, "%9d" from x 720
  TCaption label{u"ＭＳ Ｐゴシック", 13, true, kGold, kNight, 1};
  DrawCaption(b, label, 82, 485, u"資金");
  DrawCaption(b, label, 302, 485, u"耐久");
  DrawCaption(b, label, 684, 485, u"得点");
  auto tray = [&](double l, double t, double r, double bt, TColor32 fill) {
    const TPath p = RoundRect(l, t, r, bt, 6);
    FillPath(b, p, fill);
    StrokePolyline(b, p, 1.5, WithAlpha(kGold, 150), true);
  };
  tray(-4, 502, 194, 606, 0xFF0E1330);      // build buttons, 4 x 2 of 48 x 48 from (0, 504)
  tray(190, 502, 490, 598, 0xFF111838);     // tower information, 296 x 96 from (192, 504)
  tray(566, 496, 672, 606, 0xFF0E1330);     // portrait, 100 x 100 up to (670, 600)
  tray(668, 502, 804, 606, 0xFF0E1330);     // start, fast and pause buttons from (671, 504)
  StrokeLine(b, 398, 520, 398, 590, 1, WithAlpha(kGold, 60));
  // A small lantern emblem between the information box and the portrait.
  Glow(b, 528, 548, 30, 0x50F2C45A);
  FillPath(b, RoundRect(520, 534, 536, 560, 4), 0xFFF7D77A);
  StrokePolyline(b, RoundRect(520, 534, 536, 560, 4), 2, 0xFF6A4A22, true);
  FillPath(b, TPath{{517, 534}, {528, 525}, {539, 534}}, 0xFF6A4A22);
}
}  // namespace

TBitmap32 DrawBattleBackground() {
  TBitmap32 b(kW, kH);
  VerticalGradient(b, Rect(0, 0, kW, 190), 0xFF6F9ED6, 0xFFD8E6EE);
  for (int i = 0; i < 7; ++i) {
    const double x = Noise(i, 5, 71) * kW, y = 20 + Noise(i, 6, 71) * 80, s = 0.6 + Noise(i, 7, 71) * 0.7;
    for (int k = 0; k < 4; ++k) FillPath(b, Ellipse(x + (k - 1.5) * 22 * s, y - (k % 2) * 8 * s, 26 * s, 12 * s), 0xB0FFFFFF);
  }
  // Two ranges of mountains, the far one hazy.
  for (int range = 0; range < 2; ++range) {
    const double base = range == 0 ? 150 : 178, amp = range == 0 ? 90 : 50;
    TPath p{{0, kH}};
    for (int x = 0; x <= kW; x += 4)
      p.push_back({double(x), base - amp * ValueNoise(x / (range == 0 ? 110.0 : 60.0), range, 17)});
    p.push_back({kW, kH});
    const TColor32 top = range == 0 ? 0xFF9CB0C8 : 0xFF7896A0, low = range == 0 ? 0xFFB8C8D4 : 0xFF6C8A78;
    FillPath(b, p, [=](double, double y) { return Mix(top, low, (y - base + amp) / amp); });
  }
  // The meadow the map lies on, darker towards the front.
  VerticalGradient(b, Rect(0, 186, kW, 480), 0xFF5F8C46, 0xFF2F4E2C);
  for (int y = 186; y < 480; ++y)
    for (int x = 0; x < kW; ++x) {
      const double n = ValueNoise(x / 23.0, y / 11.0, 5);
      b.SetPixel(x, y, Scale(b.Pixel(x, y), 0.9 + n * 0.18));
    }
  Treeline(b, 176, 23);
  // Bushes, stones and flowers on the meadow around the map.
  for (int i = 0; i < 160; ++i) {
    const double x = Noise(i, 1, 83) * kW, y = 200 + Noise(i, 2, 83) * 270;
    if (OnMap(x, y, 0.08)) continue;
    const int kind = i % 4;
    if (kind == 0) {
      FillPath(b, Ellipse(x, y + 4, 9, 3), 0x40101010);
      FillCircle(b, x - 4, y, 5, 0xFF3E6A34);
      FillCircle(b, x + 4, y, 6, 0xFF467A3A);
      FillCircle(b, x, y - 4, 5, 0xFF558A42);
    } else if (kind == 1) {
      FillPath(b, Ellipse(x, y, 6, 4), 0xFF8A8C86);
      FillPath(b, Ellipse(x - 1.5, y - 1.5, 3, 2), 0xFFB0B2AA);
    } else {
      const TColor32 petal = kind == 2 ? 0xFFF4E27A : 0xFFF0A0C0;
      for (int k = 0; k < 3; ++k) FillCircle(b, x + k * 5 - 5, y + (k % 2) * 3, 1.6, petal);
    }
  }
  // A soft darkening towards the edges keeps the eye on the map.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < kW; ++x) {
      const double d = std::hypot((x - 400) / 420.0, (y - 260) / 300.0);
      const double f = 1 - 0.28 * Smooth(0.75, 1.25, d);
      b.SetPixel(x, y, Scale(b.Pixel(x, y), f));
    }
  PanelBand(b);
  return b;
}

// Ground sheet: the cell outline (0..32, 17 rows), the marker (64..96) and styles 4 to 9 at 32 s.
namespace {
// Whether a pixel of a 32 x 16 tile belongs to its diamond. Sampling at pixel centres never lands on
// the border, so neighbouring tiles share no pixel and leave no gap.
bool InDiamond(int x, int y) { return std::abs(x + 0.5 - 16) / 16 + std::abs(y + 0.5 - 8) / 8 < 1; }

bool OnDiamondEdge(int x, int y) {
  if (!InDiamond(x, y)) return false;
  return !InDiamond(x - 1, y) || !InDiamond(x + 1, y) || !InDiamond(x, y - 1) || !InDiamond(x, y + 1);
}

TColor32 GroundPixel(int style, int x, int y) {
  const double n = Noise(x, y, 100 + uint32_t(style)), v = ValueNoise(x / 5.0, y / 3.0, 200 + uint32_t(style));
  TColor32 c = 0;
  switch (style) {
    case 4:  // grass
      c = Mix(0xFF5E9A40, 0xFF78B04E, v);
      if (n > 0.86) c = Scale(c, 0.8);
      if (n < 0.06) c = Mix(c, 0xFFE6E27A, 0.5);
      break;
    case 5:  // sand, with ripples
      c = Mix(0xFFDCC288, 0xFFEAD6A0, v);
      if (std::sin(x * 0.7 + y * 1.4) > 0.8) c = Scale(c, 0.92);
      if (n > 0.93) c = Scale(c, 0.8);
      break;
    case 6:  // dark earth with pebbles
      c = Mix(0xFF5E4432, 0xFF725440, v);
      if (n > 0.9) c = 0xFF9A8E80;
      break;
    case 7:  // snow with blue hollows
      c = Mix(0xFFDCE6F4, 0xFFF6F9FD, v);
      if (n > 0.95) c = 0xFFFFFFFF;
      break;
    case 8: {  // flagstones: four stones split along the grid's axes
      const double u = (x + 0.5 - 16) / 16 + (y + 0.5 - 8) / 8, w = (x + 0.5 - 16) / 16 - (y + 0.5 - 8) / 8;
      const int stone = (u > 0 ? 1 : 0) + (w > 0 ? 2 : 0);
      c = Mix(0xFF8E8A84, 0xFFAAA69E, Noise(stone, 0, 301) * 0.7 + v * 0.3);
      if (std::abs(u) < 0.09 || std::abs(w) < 0.09) c = 0xFF6A6660;
      break;
    }
    default: {  // swamp: murky ground with puddles
      c = Mix(0xFF4E5C34, 0xFF62703E, n * 0.4 + 0.3);
      const double pool = ValueNoise(x / 7.0, y / 4.0, 402);
      if (pool > 0.62) c = pool > 0.75 && n > 0.7 ? 0xFF8AA6A0 : 0xFF46625E;
      break;
    }
  }
  // The cell's rim: lit along the upper left, shaded along the lower right.
  const double dx = (x + 0.5 - 16) / 16, dy = (y + 0.5 - 8) / 8;
  if (std::abs(dx) + std::abs(dy) > 0.8) c = dx + dy > 0 ? Scale(c, 0.84) : Mix(c, 0xFFFFFFFF, 0.1);
  return c;
}
}  // namespace

TBitmap32 DrawGroundSheet() {
  TBitmap32 b(320, 17);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      if (OnDiamondEdge(x, y)) b.SetPixel(x, y, 0xFFFFEC8A);
      if (InDiamond(x, y)) {
        const bool hatch = (x + 2 * y) % 6 < 3;
        b.SetPixel(64 + x, y, OnDiamondEdge(x, y) ? 0xD0E03A30 : hatch ? 0x90D83A30 : 0x60C02A28);
      }
      for (int style = 4; style <= 9; ++style)
        if (InDiamond(x, y)) b.SetPixel(32 * style + x, y, GroundPixel(style, x, y));
    }
  // The outline's seventeenth row: a dark tip under its lowest point.
  b.SetPixel(15, 16, 0xA0302010);
  b.SetPixel(16, 16, 0xA0302010);
  return b;
}

// The castle "翠晶楼": a keep with an emerald crystal roof, 48 x 46, standing on cell (0, 0).
TBitmap32 DrawCastle() {
  TBitmap32 b(48, 46);
  GroundShadow(b, 24, 38, 17);
  IsoBox(b, 24, 39, 15, 17, ShadesOf(0xFFD8D2C0));
  // Gate on the left face, windows on the right face.
  FillPath(b, TPath{{13, 38}, {19, 41}, {19, 33}, {16, 30.5}, {13, 31}}, 0xFF4A3426);
  for (double x : {29.0, 35.0}) FillPath(b, RoundRect(x - 1.5, 28 - (x - 29) / 2, x + 1.5, 33 - (x - 29) / 2, 1.5), 0xFF7AE0B0);
  // Battlements along the top edges.
  for (int i = 0; i < 4; ++i) {
    const double t = i / 3.0;
    b.FillRectBlend(Rect(int(9 + t * 13), int(20 + t * 6.5), int(11 + t * 13), int(23 + t * 6.5)), 0xFFE8E2D2);
    b.FillRectBlend(Rect(int(26 + t * 12), int(26 - t * 6.5), int(28 + t * 12), int(29 - t * 6.5)), 0xFFA8A292);
  }
  // The crystal roof and its glowing spire.
  IsoPyramid(b, 24, 22, 12, 16, 0xFF2FA874);
  Glow(b, 24, 6, 12, 0x9070FFC0);
  FillPath(b, TPath{{24, 0}, {27.5, 6}, {24, 11}, {20.5, 6}}, 0xFFB8FFE0);
  FillPath(b, TPath{{24, 0}, {27.5, 6}, {24, 11}}, 0xFF58D8A0);
  // The fortress's pennant.
  StrokeLine(b, 40, 24, 40, 12, 1, 0xFF5A4030);
  FillPath(b, TPath{{40.5, 12}, {47, 14.5}, {40.5, 17}}, 0xFFC8323E);
  AddOutline(b, 1, WithAlpha(kInk, 200));
  return b;
}

// Wall pieces of the castle block: corner turrets at 4..28 (front and back corner) and 32..64 (the
// left corner uses 32..56, the right one 40..64), wall runs at 64, 96, 128 and 160.
namespace {
void Turret(TBitmap32& b, double cx) {
  GroundShadow(b, cx, 25, 9);
  IsoCylinder(b, cx, 25, 7.5, 13, 0xFFCFC8B6);
  for (int i = 0; i < 4; ++i) b.FillRectBlend(Rect(int(cx - 7 + i * 4), 9, int(cx - 5 + i * 4), 12), 0xFFE0DACA);
  IsoCone(b, cx, 12, 8.5, 11, 0xFF3C7AA8);
  FillPath(b, RoundRect(cx - 1.2, 16, cx + 1.2, 20, 1), 0xFF4A3426);
}

// A wall run through its piece, from the left end (0, y0) to the right end (32, y1) at the foot,
// with its near face turned to the viewer; the back walls stand in the castle's shade.
void WallRun(TBitmap32& b, double y0, double y1, bool back, bool gate) {
  const double h = 11, tx = y1 < y0 ? 2.2 : -2.2, ty = 1.1;  // half thickness towards the viewer
  const TColor32 stone = back ? 0xFFB4AE9C : 0xFFCFC8B6;
  const TPt a{0 + tx, y0 + ty}, e{32 + tx, y1 + ty}, a2{0 - tx, y0 - ty}, e2{32 - tx, y1 - ty};
  FillPath(b, TPath{a, e, {e.X, e.Y - h}, {a.X, a.Y - h}}, y1 < y0 ? Scale(stone, 0.78) : stone);
  FillPath(b, TPath{{a.X, a.Y - h}, {e.X, e.Y - h}, {e2.X, e2.Y - h}, {a2.X, a2.Y - h}}, Mix(stone, 0xFFFFFFFF, 0.2));
  // Merlons along the near edge of the walk.
  for (int i = 0; i < 4; ++i) {
    const double t = (i + 0.3) / 4, x = a.X + (e.X - a.X) * t, y = a.Y + (e.Y - a.Y) * t - h;
    FillPath(b, TPath{{x, y}, {x + 4, y + (y1 - y0) / 8}, {x + 4, y + (y1 - y0) / 8 - 3}, {x, y - 3}}, stone);
  }
  // Courses of the stonework.
  for (double k : {0.35, 0.7}) StrokeLine(b, a.X, a.Y - h * k, e.X, e.Y - h * k, 0.8, WithAlpha(kInk, 50));
  if (gate) {
    const double x = 16 + tx, y = (y0 + y1) / 2 + ty;
    FillPath(b, TPath{{x - 4, y + 2}, {x + 4, y - 2}, {x + 4, y - 8}, {x, y - 10}, {x - 4, y - 6}}, 0xFF5A3E2A);
  }
  if (back) {
    const double x = 16 - tx, y = (y0 + y1) / 2 - ty - h;
    StrokeLine(b, x, y, x, y - 9, 1, 0xFF5A4030);
    FillPath(b, TPath{{x + 0.5, y - 9}, {x + 6, y - 7}, {x + 0.5, y - 5}}, 0xFF2F3D86);
  }
}
}  // namespace

TBitmap32 DrawWallSheet() {
  TBitmap32 b(192, 32);
  auto piece = [&](int left, const auto& draw) {
    TBitmap32 p(32, 32);
    draw(p);
    AddOutline(p, 1, WithAlpha(kInk, 190));
    Compose(b, p, left, 0);
  };
  piece(0, [](TBitmap32& p) { Turret(p, 16); });
  piece(32, [](TBitmap32& p) { Turret(p, 16); });
  piece(64, [](TBitmap32& p) { WallRun(p, 32, 16, true, false); });    // back left: left corner to back corner
  piece(96, [](TBitmap32& p) { WallRun(p, 16, 32, true, false); });    // back right: back corner to right corner
  piece(128, [](TBitmap32& p) { WallRun(p, 32, 16, false, false); });  // front right: front corner to right corner
  piece(160, [](TBitmap32& p) { WallRun(p, 16, 32, false, true); });   // front left, with the gate
  return b;
}

// The shot sheet: trail sparks at (8, 8) and (16, 8), the stone at (0, 8), the magic bolt at
// (0, 16) and the dragon's fireball at (16, 16).
TBitmap32 DrawShotSheet() {
  TBitmap32 b(32, 32);
  Glow(b, 12, 12, 4, 0xFFB8F0FF);
  FillCircle(b, 12, 12, 1.5, 0xFFFFFFFF);
  Glow(b, 20, 12, 4, 0xFFFFB040);
  FillCircle(b, 20, 12, 1.5, 0xFFFFF0A0);
  FillPath(b, Ellipse(4, 12.5, 3.3, 3), 0xFF6E6A64);
  FillPath(b, Ellipse(3.2, 11.6, 1.6, 1.3), 0xFFB4B0A8);
  Glow(b, 8, 24, 8, 0xFF8CE8FF);
  Glow(b, 8, 24, 5, 0xC0C8A0FF);
  FillCircle(b, 8, 24, 2.6, 0xFFFFFFFF);
  Glow(b, 24, 24, 8, 0xFFFF6A20);
  FillCircle(b, 24, 24, 4.5, 0xFFFFA030);
  FillCircle(b, 23, 23, 2.6, 0xFFFFF4B0);
  return b;
}

void AddFieldPictures(std::vector<TPicture>& out) {
  out.push_back({"image", u"bgi戦闘.png", DrawBattleBackground()});
  out.push_back({"image", u"地面.png", DrawGroundSheet()});
  out.push_back({"image", u"城.png", DrawCastle()});
  out.push_back({"image", u"城壁.png", DrawWallSheet()});
  out.push_back({"image", u"弾丸.png", DrawShotSheet()});
  out.push_back({"image", u"マップチップ.png", DrawObstacleSheet()});
  for (int kind = 1; kind <= 8; ++kind) out.push_back({"image", u"塔" + IntToU(kind) + u".png", DrawTower(kind)});
}

}  // namespace battleart
