// Buttons, frames, the campaign map and the item board.
#include <cmath>

#include "Art.h"
#include "Paint.h"

namespace {
// Paints the interface's bitmaps from code: three kinds of button, two frames, the campaign map
// and the item board. The buttons hand Stacked a painter that is given a blank or partly drawn
// face and a state number; state 1 brightens the face, state 2 darkens it, and other values give
// the resting look. The two full screens are built back to front on an 800 x 600 bitmap, and both
// take their top bar from DrawStatusBackdrop. Positions are fixed pixels that must agree across
// functions and with the figures the shell writes on top.
constexpr TColor32 kGold = 0xFFF2C45A;
constexpr TColor32 kInk = 0xFF2B1D2C;
constexpr TColor32 kParchment = 0xFFEBD9AE;

void Parchment(TBitmap32& b, const TRect& r, uint32_t seed) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      // Coarse noise (40-pixel cells) gives broad stains and fine noise (9-pixel cells) the grain,
      // each with its own seed. The weights 0.6 and 0.4 add up to 1, so n keeps ValueNoise's
      // range. Sampling uses absolute bitmap coordinates, so neighbouring rectangles painted with
      // one seed join without a visible edge.
      const double n = ValueNoise(x / 40.0, y / 40.0, seed) * 0.6 + ValueNoise(x / 9.0, y / 9.0, seed + 1) * 0.4;
      b.SetPixel(x, y, Scale(kParchment, 0.86 + n * 0.16));
    }
}
}  // namespace

// In state 2 dy is 1, which moves plate, inner line, diamonds and caption down together; a new
// part must add dy too, or it will stand still while the rest is pressed.
TBitmap32 DrawTitleButton(UStringView caption) {
  return Stacked(200, 48, [&](TBitmap32& f, int state) {
    const double dy = state == 2 ? 1 : 0;
    const TPath plate = RoundRect(3, 3 + dy, 197, 45 + dy, 14);
    const TColor32 top = state == 1 ? 0xFF4A5BB8 : state == 2 ? 0xFF1C2460 : 0xFF2E3A86;
    const TColor32 low = state == 1 ? 0xFF2A3470 : 0xFF141A44;
    FillPath(f, plate, [&](double, double y) { return Mix(top, low, (y - 3) / 42); });
    StrokePolyline(f, plate, state == 1 ? 3.0 : 2.0, state == 1 ? 0xFFFFE39A : kGold, true);
    StrokePolyline(f, RoundRect(8, 8 + dy, 192, 40 + dy, 10), 1, WithAlpha(kGold, 90), true);
    for (double x : {22.0, 178.0}) {
      FillPath(f, TPath{{x, 18 + dy}, {x + 6, 24 + dy}, {x, 30 + dy}, {x - 6, 24 + dy}}, kGold);
    }
    TCaption c{u"ＭＳ Ｐ明朝", 22, true, state == 1 ? 0xFFFFF6DA : 0xFFF4ECD8, 0xFF10122E, 2};
    DrawCaptionCentred(f, c, 100, static_cast<int>(12 + dy), caption);
  });
}

// Nothing shifts in state 2 here, unlike the other two buttons, because the gauge window has to
// stay over a gauge at a fixed place.
TBitmap32 DrawAreaButton(UStringView caption, int emblem) {
  static const TColor32 kEmblems[] = {0xFFC8323E, 0xFF3E7A4A, 0xFF3454A8, 0xFF8A5A34, 0xFF7C5CC9, 0xFFD08A2A};
  // The remainder lets emblem numbers past the table wrap round: 7 gives index 1, the green flag.
  // The number must not be negative, since the remainder would then be a negative index.
  const TColor32 flag = kEmblems[emblem % 6];
  return Stacked(139, 44, [&](TBitmap32& f, int state) {
    const TPath plate = RoundRect(1, 1, 138, 43, 7);
    const TColor32 body = state == 1 ? 0xFFFFF2CC : state == 2 ? 0xFFD8C08A : kParchment;
    FillPath(f, plate, [&](double, double y) { return Mix(body, Scale(body, 0.86), y / 44); });
    StrokePolyline(f, plate, state == 1 ? 2.5 : 1.6, state == 1 ? 0xFFB0781A : 0xFF6A4A22, true);
    // A small pennant on the left.
    StrokeLine(f, 12, 14, 12, 40, 2, 0xFF4A3420);
    FillPath(f, TPath{{13, 14}, {40, 21}, {13, 29}}, state == 2 ? Scale(flag, 0.8) : flag);
    // Caption at the top right.
    TCaption c{u"ＭＳ Ｐゴシック", 14, true, 0xFF3A2414, 0xFFFFF8E6, 1};
    DrawCaption(f, c, 50, 3, caption);
    // The window through which the garrison gauge (77 x 12 at x 50, y 22) shows.
    StrokePolyline(f, RoundRect(47.5, 19.5, 129.5, 36.5, 3), 1.5, 0xFF6A4A22, true);
    // Must come after the plate is filled, which would otherwise cover the opening. It spans 80 x
    // 15 pixels, leaving the 77 x 12 gauge a margin of one pixel at the left and top and two at
    // the right and bottom. DrawMap's dark wells are one pixel larger on each side, so change both
    // together.
    ClearRect(f, Rect(49, 21, 129, 36));
  });
}

TBitmap32 DrawActionButton(UStringView caption) {
  return Stacked(140, 40, [&](TBitmap32& f, int state) {
    const double dy = state == 2 ? 1 : 0;
    // The plate ends at 37 of 40 rows, so the pressed shift to 38 still leaves room for the
    // border.
    const TPath plate = RoundRect(2, 2 + dy, 138, 37 + dy, 9);
    const TColor32 top = state == 1 ? 0xFFA8764A : state == 2 ? 0xFF5A3A20 : 0xFF8A5A34;
    FillPath(f, plate, [&](double, double y) { return Mix(top, Scale(top, 0.7), (y - 2) / 36); });
    StrokePolyline(f, plate, state == 1 ? 2.6 : 1.8, state == 1 ? 0xFFFFE39A : kGold, true);
    for (double x : {12.0, 128.0}) FillCircle(f, x, 20 + dy, 2.5, kGold);
    TCaption c{u"ＭＳ Ｐゴシック", 18, true, 0xFFFFF6E0, 0xFF2A180C, 2};
    DrawCaptionCentred(f, c, 70, static_cast<int>(9 + dy), caption);
  });
}

TBitmap32 DrawMessageFrame() {
  TBitmap32 b(800, 140);
  // The panel reaches to 150 on a bitmap 140 high, so its lower corners and bottom border fall
  // outside and the frame seems to run off the lower edge.
  const TPath panel = RoundRect(6, 6, 794, 150, 16);
  FillPath(b, panel, [](double, double y) { return Mix(0xD8141A3C, 0xE80A0E24, y / 140); });
  StrokePolyline(b, RoundRect(6, 6, 794, 150, 16), 2.5, kGold, true);
  StrokePolyline(b, RoundRect(12, 12, 788, 150, 12), 1, WithAlpha(kGold, 80), true);
  // Ornaments on the top edge.
  for (double x : {40.0, 400.0, 760.0}) {
    FillPath(b, TPath{{x, 0}, {x + 8, 6}, {x, 12}, {x - 8, 6}}, kGold);
  }
  return b;
}

// Border, inner line and corner studs are measured from the given size. A side under 40 pixels has
// no room for the 2-pixel insets and two corners of radius 18.
TBitmap32 DrawChoiceFrame(int width, int height) {
  TBitmap32 b(width, height);
  const TPath panel = RoundRect(2, 2, width - 2, height - 2, 18);
  FillPath(b, panel, [&](double, double y) { return Mix(0xD0182048, 0xE00C1030, y / height); });
  StrokePolyline(b, panel, 3, kGold, true);
  StrokePolyline(b, RoundRect(9, 9, width - 9, height - 9, 12), 1, WithAlpha(kGold, 90), true);
  for (double x : {18.0, width - 18.0})
    for (double y : {18.0, height - 18.0}) FillCircle(b, x, y, 3, kGold);
  return b;
}

// Paints over rows 0 to 37 of a bitmap that is expected to be 800 wide, so callers draw it after
// their own background.
void DrawStatusBackdrop(TBitmap32& b) {
  b.FillRect(Rect(0, 0, 800, 38), 0xFF161C3E);
  VerticalGradient(b, Rect(0, 0, 800, 38), 0x30FFFFFF, 0x00FFFFFF);
  StrokeLine(b, 0, 37, 800, 37, 2, kGold);
  // Wells behind the figures the shell writes (x and width from its number formats).
  const int wells[][2] = {{12, 37}, {202, 26}, {308, 26}, {410, 59}, {558, 103}, {751, 22}};
  for (auto& w : wells) FillPath(b, RoundRect(w[0], 7, w[0] + w[1], 33, 4), 0xFF0A0E22);
  TCaption c{u"ＭＳ Ｐゴシック", 14, true, kGold, 0xFF0A0E22, 0};
  // Units stand 3 pixels after their well: the first runs from 12 to 12 + 37 = 49 and its label
  // starts at 52. Headings stand before theirs, so moving a well means moving its label.
  DrawCaption(b, c, 52, 13, u"日目");
  DrawCaption(b, c, 170, 13, u"制圧");
  DrawCaption(b, c, 231, 13, u"箇所");
  DrawCaption(b, c, 276, 13, u"将軍");
  DrawCaption(b, c, 337, 13, u"名");
  DrawCaption(b, c, 366, 13, u"軍資金");
  DrawCaption(b, c, 520, 13, u"最高");
  DrawCaption(b, c, 712, 13, u"行動");
}

TBitmap32 DrawMap(const std::vector<TAreaSpot>& spots) {
  TBitmap32 b(800, 600);
  Parchment(b, b.BoundsRect(), 31);
  // The right-hand panel for the actions.
  b.FillRect(Rect(640, 38, 800, 600), 0xFF4A2E1A);
  for (int i = 0; i < 5; ++i) StrokeLine(b, 640 + i * 32, 38, 640 + i * 32, 600, 1.5, 0xFF3A2212);
  StrokeLine(b, 641, 38, 641, 600, 3, kGold);
  const double fx = 320, fy = 250;
  // Roads from the fortress to every area.
  for (const TAreaSpot& s : spots) {
    // The road aims at the middle of the 139 x 44 area button whose top left corner is the spot.
    const double tx = s.X + 70, ty = s.Y + 22;
    TPath road;
    for (int i = 0; i <= 12; ++i) {
      const double t = i / 12.0;
      // The sideways sway is nil at the fortress, about 14 pixels halfway, and 14 * sin(3.1),
      // roughly 0.6, at the end, so the road bends yet still meets its button.
      road.push_back({fx + (tx - fx) * t + std::sin(t * 3.1) * 14, fy + (ty - fy) * t});
    }
    StrokePolyline(b, road, 7, 0x50806040);
    StrokePolyline(b, road, 2.5, 0xA0A07850);
  }
  // Landscape marks: hills, trees, a lake.
  for (int i = 0; i < 40; ++i) {
    // Marks that land within 110 pixels of the fortress are dropped, not moved, so fewer than 40
    // may appear.
    const double x = 20 + Noise(i, 1, 41) * 600, y = 60 + Noise(i, 2, 41) * 380;
    if (std::hypot(x - fx, y - fy) < 110) continue;
    if (i % 3 == 0) {
      FillPath(b, TPath{{x - 14, y + 8}, {x, y - 12}, {x + 14, y + 8}}, 0x60806A50);
    } else {
      StrokeLine(b, x, y, x, y + 10, 2, 0x80604A30);
      FillCircle(b, x, y - 2, 7, 0x905A7A4A);
    }
  }
  FillPath(b, Ellipse(540, 190, 40, 22), 0x905A8AB0);
  // The fortress.
  Glow(b, fx, fy, 120, 0x50FFD27A);
  FillPath(b, Ellipse(fx, fy + 36, 90, 22), 0x40604020);
  b.FillRect(Rect(int(fx - 60), int(fy - 10), int(fx + 60), int(fy + 34)), 0xFF8A8478);
  // Battlements 12 pixels wide at a step of 22 leave gaps of 10: 260 to 272, then 282 to 294.
  for (int i = 0; i < 6; ++i) b.FillRect(Rect(int(fx - 60 + i * 22), int(fy - 20), int(fx - 48 + i * 22), int(fy - 10)), 0xFF8A8478);
  b.FillRect(Rect(int(fx - 16), int(fy - 60), int(fx + 16), int(fy + 34)), 0xFF9A9488);
  FillPath(b, TPath{{fx - 22, fy - 60}, {fx, fy - 88}, {fx + 22, fy - 60}}, 0xFF8A3A3A);
  FillPath(b, RoundRect(fx - 7, fy - 52, fx + 7, fy - 36, 4), 0xFFFFD27A);
  StrokePolyline(b, TPath{{fx - 60, fy - 10}, {fx + 60, fy - 10}, {fx + 60, fy + 34}, {fx - 60, fy + 34}}, 2, kInk, true);
  TCaption name{u"ＭＳ Ｐ明朝", 18, true, 0xFF3A2414, 0xFFFFF3D6, 2};
  DrawCaptionCentred(b, name, int(fx), int(fy + 44), u"ルミナ砦");
  // Dark wells under each button's gauge window, so the green boxes read clearly.
  for (const TAreaSpot& s : spots) FillPath(b, RoundRect(s.X + 48, s.Y + 20, s.X + 130, s.Y + 37, 3), 0xFF2A2418);
  // A compass rose.
  const double cx = 590, cy = 410;
  FillPath(b, TPath{{cx, cy - 30}, {cx + 7, cy}, {cx, cy + 30}, {cx - 7, cy}}, 0xC06A4A22);
  FillPath(b, TPath{{cx - 30, cy}, {cx, cy - 7}, {cx + 30, cy}, {cx, cy + 7}}, 0x906A4A22);
  TCaption n{u"Tahoma", 12, true, 0xFF6A4A22, 0, 0};
  DrawCaptionCentred(b, n, int(cx), int(cy - 46), u"N");
  // A shadow under the status bar, stopping at 640 so that the action panel keeps its own colour.
  VerticalGradient(b, Rect(0, 38, 640, 60), 0x40000000, 0x00000000);
  DrawStatusBackdrop(b);
  return b;
}

TBitmap32 DrawItemBoard() {
  TBitmap32 b(800, 600);
  VerticalGradient(b, b.BoundsRect(), 0xFF1A1E3A, 0xFF0E1024);
  DrawStatusBackdrop(b);
  TCaption head{u"ＭＳ Ｐ明朝", 24, true, 0xFFFFF3D6, 0xFF0A0E22, 2};
  DrawCaption(b, head, 16, 56, u"持ち物");
  TCaption hint{u"ＭＳ Ｐゴシック", 14, false, 0xFFC8C0A8, 0, 0};
  DrawCaption(b, hint, 110, 66, u"品物に指を合わせると、説明が下に出ます。");
  // The 4 x 8 grid of item cells (200 x 25 from y 102) the shell writes into.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 4; ++c) {
      // Each cell is drawn inside its 200 x 25 slot, leaving a gap between neighbours: row 1,
      // column 2 covers x 401 to 599 and y 128 to 151.
      const TPath cell = RoundRect(c * 200 + 1, 102 + r * 25 + 1, c * 200 + 199, 102 + r * 25 + 24, 4);
      FillPath(b, cell, (r + c) % 2 ? 0xFF232A52 : 0xFF1E2448);
      StrokePolyline(b, cell, 1, 0x60F2C45A, true);
    }
  // The description box the shell writes lines into (from x 8, y 514).
  const TPath box = RoundRect(2, 506, 638, 598, 10);
  FillPath(b, box, 0xFF0A0E22);
  StrokePolyline(b, box, 2, kGold, true);
  Glow(b, 720, 420, 140, 0x30F2C45A);
  return b;
}
