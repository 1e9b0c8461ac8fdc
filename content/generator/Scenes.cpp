// Backgrounds of 800 x 600: painted in flat layers of a shared palette (deep blue nights, warm
// lantern gold, moss greens), with soft glows, mist bands and a little grain.
#include <cmath>

#include "Art.h"
#include "Paint.h"

namespace {
constexpr int kW = 800, kH = 600;
constexpr TColor32 kGold = 0xFFF2C45A;
constexpr TColor32 kInk = 0xFF2B1D2C;

// Multiplies each pixel by a random factor around 1: an amount of 0.04 gives 0.98 to 1.02. It
// changes the pixels already there, so the scenes call it last; anything painted later would stay
// smooth. The noise depends on position and seed alone, so a picture comes out the same on each
// run.
void Grain(TBitmap32& b, double amount, uint32_t seed) {
  for (int y = 0; y < b.Height(); ++y) {
    TColor32* line = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) line[x] = Scale(line[x], 1 + (Noise(x, y, seed) - 0.5) * amount);
  }
}

void Stars(TBitmap32& b, int count, int maxY, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    // The second argument of Noise (1 to 4) picks a separate random value for each property of
    // star i. Raising count therefore adds stars without moving the earlier ones.
    const double x = Noise(i, 1, seed) * kW, y = Noise(i, 2, seed) * maxY;
    const double r = 0.6 + Noise(i, 3, seed) * 1.4;
    FillCircle(b, x, y, r, WithAlpha(0xFFFFF6D8, static_cast<int>(150 + 100 * Noise(i, 4, seed))));
    // Radii run from 0.6 to 2.0, so just the largest stars get a halo.
    if (r > 1.7) Glow(b, x, y, r * 5, 0x60FFF0C0);
  }
}

// A mountain ridge from a sum of sines, filled down to the bottom.
void Ridge(TBitmap32& b, double base, double amp, double freq, double phase, TColor32 top, TColor32 bottom) {
  // Starts in the bottom left corner and ends in the bottom right one, so the area under the crest
  // is closed along the picture's lower edge.
  TPath p{{0, kH}};
  for (int x = 0; x <= kW; x += 8) {
    const double t = x * freq + phase;
    // The three weights add up to 1, so the crest stays between base - amp and base + amp whatever
    // the phase.
    p.push_back({double(x), base - amp * (0.55 * std::sin(t) + 0.3 * std::sin(t * 2.3 + 1) + 0.15 * std::sin(t * 5.1))});
  }
  p.push_back({kW, kH});
  // The gradient starts at the highest point the crest can reach, which keeps the mix factor
  // within 0 to 1. With base 430 and amp 70 it runs from y 360 to 600, so y 480 gets an even mix.
  FillPath(b, p, [=](double, double y) { return Mix(top, bottom, (y - (base - amp)) / (kH - base + amp)); });
}

void Cloud(TBitmap32& b, double x, double y, double s, TColor32 c) {
  for (int i = 0; i < 5; ++i) {
    // The two minus signs cancel, so the outer puffs sink by 6 per step, while the odd ones are
    // lifted by 10. At s = 1 the five offsets are 12, -4, 0, -4 and 12, which gives a bumpy top.
    const double dx = (i - 2) * 26 * s, dy = -std::abs(i - 2) * -6 * s - (i % 2) * 10 * s;
    FillPath(b, Ellipse(x + dx, y + dy, 34 * s, 22 * s), c);
  }
}

// A stone tower with a lantern at its top; (x, baseY) is the foot's centre.
void Tower(TBitmap32& b, double x, double baseY, double h, double w, TColor32 stone, TColor32 light, bool lit) {
  const TColor32 dark = Scale(stone, 0.72);
  // The body narrows by 4 pixels on each side towards the top. The shader darkens what lies right
  // of x + w * 0.1, as if light came from the left.
  FillPath(b, TPath{{x - w / 2, baseY}, {x - w / 2 + 4, baseY - h}, {x + w / 2 - 4, baseY - h}, {x + w / 2, baseY}},
           [=](double px, double) { return px > x + w * 0.1 ? dark : stone; });
  // Battlements.
  for (int i = 0; i < 4; ++i) {
    // Dividing by 3.5 instead of 4 spreads the four blocks nearly to the right edge. For w = 64
    // they start 2, 19, 36 and 53 pixels from the left side and are about 9 wide.
    const double bx = x - w / 2 + 2 + i * (w - 4) / 3.5;
    b.FillRectBlend(Rect(int(bx), int(baseY - h - 12), int(bx + w / 7), int(baseY - h)), stone);
  }
  // Lantern room and roof.
  FillPath(b, RoundRect(x - w / 4, baseY - h - 44, x + w / 4, baseY - h - 12, 4), lit ? light : Scale(stone, 0.5));
  // The tip of the roof is 80 above the body, so a tower needs h + 80 pixels of room over baseY.
  FillPath(b, TPath{{x - w / 3, baseY - h - 44}, {x, baseY - h - 80}, {x + w / 3, baseY - h - 44}}, 0xFF6A3A3A);
  if (lit) Glow(b, x, baseY - h - 28, 120, WithAlpha(light, 150));
  // Brick lines.
  for (double yy = baseY - 14; yy > baseY - h; yy -= 16)
    StrokeLine(b, x - w / 2 + 3, yy, x + w / 2 - 3, yy, 1.2, WithAlpha(kInk, 70));
  // A window.
  FillPath(b, RoundRect(x - 7, baseY - h * 0.6, x + 7, baseY - h * 0.6 + 22, 6), lit ? light : 0xFF2A2A3A);
}

// Fills the full width from top down to the bottom of the picture, plus battlements 16 pixels
// above top. Callers paint the ground over its lower part afterwards.
void Wall(TBitmap32& b, double top, TColor32 stone) {
  b.FillRect(Rect(0, int(top), kW, kH), stone);
  for (int row = 0; row * 18 + top < kH; ++row) {
    const double y = top + row * 18;
    StrokeLine(b, 0, y, kW, y, 1.2, WithAlpha(kInk, 80));
    for (int i = 0; i < 20; ++i) {
      // Odd rows move by 23, half a stone, so the upright joints of neighbouring rows do not meet.
      const double x = i * 46 + (row % 2) * 23;
      StrokeLine(b, x, y, x, y + 18, 1.2, WithAlpha(kInk, 70));
    }
  }
  // Blocks of 26 on a step of 44 leave gaps of 18. Twenty of them reach past x 800, so the row has
  // no bare end.
  for (int i = 0; i < 20; ++i) b.FillRect(Rect(i * 44, int(top - 16), i * 44 + 26, int(top)), stone);
  // Both colours are white and differ in alpha alone, so the light edge fades out without turning
  // grey.
  VerticalGradient(b, Rect(0, int(top), kW, int(top) + 60), 0x30FFFFFF, 0x00FFFFFF);
}
}  // namespace

TBitmap32 DrawLogo() {
  TBitmap32 b(kW, kH);
  VerticalGradient(b, b.BoundsRect(), 0xFF0E1630, 0xFF1F2C55);
  for (int i = 0; i < 6; ++i) {
    const double y = 380 + i * 26;
    TPath band;
    // The band's outline goes right along the upper edge and back left along the lower one. The
    // edges lie 30 apart and each swings by 10, so at least 10 pixels remain between them and the
    // outline never crosses itself.
    for (int x = 0; x <= kW; x += 10) band.push_back({double(x), y + 10 * std::sin(x * 0.01 + i)});
    for (int x = kW; x >= 0; x -= 10) band.push_back({double(x), y + 30 + 10 * std::sin(x * 0.012 + i * 2)});
    FillPath(b, band, 0x18C8D8FF);
  }
  Glow(b, 400, 250, 160, 0x60F2C45A);
  // A lantern emblem.
  FillPath(b, RoundRect(376, 200, 424, 268, 10), 0xFFF7D77A);
  StrokePolyline(b, RoundRect(376, 200, 424, 268, 10), 4, 0xFF6A4A22, true);
  FillPath(b, TPath{{370, 200}, {400, 176}, {430, 200}}, 0xFF6A4A22);
  StrokeLine(b, 400, 160, 400, 178, 4, 0xFF6A4A22);
  FillPath(b, Ellipse(400, 236, 9, 15), 0xFFFFFFFF);
  TCaption big{u"Tahoma", 44, true, 0xFFF4F0E6, 0xFF0E1630, 0};
  DrawCaptionCentred(b, big, 400, 300, u"MISTVEIL");
  TCaption small{u"ＭＳ Ｐ明朝", 22, true, 0xFFF2C45A, 0xFF0E1630, 0};
  DrawCaptionCentred(b, small, 400, 358, u"ミストヴェイル");
  Grain(b, 0.04, 7);
  return b;
}

TBitmap32 DrawTitle() {
  TBitmap32 b(kW, kH);
  VerticalGradient(b, Rect(0, 0, kW, 420), 0xFF0B1233, 0xFF3A3570);
  // Starts with the colour the gradient above ended in, so no seam shows at y 420.
  VerticalGradient(b, Rect(0, 420, kW, kH), 0xFF3A3570, 0xFF1A1838);
  Stars(b, 160, 380, 11);
  Glow(b, 110, 250, 80, 0x90FFF2D0);
  {
    // A crescent: the disc with a second, offset disc cut out of it.
    TBitmap32 moon(800, 600), cut(800, 600);
    // The moon is built on a transparent layer of its own, because cutting the second disc out of
    // b directly would remove the sky too.
    FillCircle(moon, 110, 250, 30, 0xFFFFF4D6);
    FillCircle(cut, 124, 240, 27, 0xFFFFFFFF);
    for (int y = 200; y < 300; ++y)
      for (int x = 60; x < 160; ++x) {
        const TColor32 p = moon.Pixel(x, y);
        // Keeps the part of the moon's alpha that the cut leaves free: 255 under a cut of 255
        // becomes 0, under 128 it becomes 127, and without a cut it stays 255. Soft edges
        // therefore stay soft. The loop's 100 by 100 window holds the whole moon disc, which spans
        // x 80 to 140 and y 220 to 280.
        moon.SetPixel(x, y, WithAlpha(p, AlphaOf(p) * (255 - AlphaOf(cut.Pixel(x, y))) / 255));
      }
    Compose(b, moon, 0, 0);
  }
  // The higher, lighter ridge goes first so that the nearer, darker one overlaps it.
  Ridge(b, 430, 70, 0.008, 0.5, 0xFF2E2B5C, 0xFF24224A);
  Ridge(b, 470, 50, 0.013, 2.0, 0xFF221F45, 0xFF1A1838);
  // The fortress on its hill, its tower light burning.
  FillPath(b, Ellipse(650, 560, 260, 120), 0xFF16142E);
  FillPath(b, Ellipse(120, 600, 220, 80), 0xFF19173A);
  Tower(b, 660, 450, 150, 64, 0xFF4A4468, 0xFFFFD27A, true);
  Tower(b, 590, 460, 80, 50, 0xFF3E3A5C, 0xFFFFD27A, false);
  Tower(b, 730, 460, 90, 50, 0xFF3E3A5C, 0xFFFFD27A, false);
  // Painted after the towers: it spans y 420 to 470 and hides their feet at 450 and 460, which
  // joins them into one building.
  b.FillRect(Rect(560, 420, 760, 470), 0xFF3A3656);
  for (int i = 0; i < 8; ++i) b.FillRect(Rect(562 + i * 25, 410, 576 + i * 25, 420), 0xFF3A3656);
  for (int i = 0; i < 5; ++i) FillPath(b, RoundRect(575 + i * 38, 436, 583 + i * 38, 448, 3), 0xFFFFD27A);
  // Darkens the lowest 100 rows step by step, which also gives the small note at y 575 a calm
  // background.
  VerticalGradient(b, Rect(0, 500, kW, kH), 0x00101028, 0xC0101028);
  // The title.
  Glow(b, 400, 130, 260, 0x30F2C45A);
  TCaption title{u"ＭＳ Ｐ明朝", 72, true, 0xFFFFF3D6, 0xFF3A2410, 4};
  DrawCaptionCentred(b, title, 400, 70, u"ルミナフォート");
  TCaption sub{u"ＭＳ Ｐ明朝", 26, true, kGold, 0xFF1A1030, 2};
  DrawCaptionCentred(b, sub, 400, 168, u"― 灯火の砦 ―");
  TCaption note{u"ＭＳ Ｐゴシック", 14, false, 0xC0E0E0F0, 0xFF101028, 1};
  DrawCaptionCentred(b, note, 400, 575, u"体験版  ©ミストヴェイル");
  Grain(b, 0.03, 5);
  return b;
}

TBitmap32 DrawCourtyard(TDayTime time) {
  TBitmap32 b(kW, kH);
  struct TPalette {
    TColor32 SkyTop, SkyLow, Far, Near, Stone, Ground, Light;
  };
  // Each set must follow the field order of TPalette. Night is the last branch, so a further time
  // of day would get the night colours until it has a case of its own.
  const TPalette pal = time == TDayTime::Day       ? TPalette{0xFF5FA8E8, 0xFFCFE8F6, 0xFF8FB7C9, 0xFF6C9A6A,
                                                              0xFFB9B0A0, 0xFF8FA86A, 0xFFFFE9A8}
                       : time == TDayTime::Evening ? TPalette{0xFF4A3A7A, 0xFFF3A35E, 0xFF8A6A86, 0xFF6A5A5E,
                                                              0xFFC09A86, 0xFF8A7A5A, 0xFFFFD27A}
                                                   : TPalette{0xFF0B1233, 0xFF2E3A6E, 0xFF26305A, 0xFF1E2A40,
                                                              0xFF4E5470, 0xFF2A3444, 0xFFFFD27A};
  VerticalGradient(b, Rect(0, 0, kW, 380), pal.SkyTop, pal.SkyLow);
  if (time == TDayTime::Night) Stars(b, 120, 300, 21);
  if (time == TDayTime::Evening) Glow(b, 160, 330, 220, 0x80FFB060);
  if (time != TDayTime::Night) {
    const TColor32 cloud = time == TDayTime::Day ? 0xE0FFFFFF : 0xC0FFC8A8;
    Cloud(b, 150, 90, 1.0, cloud);
    Cloud(b, 560, 60, 1.3, cloud);
    Cloud(b, 700, 150, 0.8, cloud);
  }
  Ridge(b, 320, 60, 0.007, 1.2, pal.Far, Mix(pal.Far, pal.SkyLow, 0.3));
  Ridge(b, 372, 40, 0.017, 0.3, pal.Near, Scale(pal.Near, 0.85));
  // Lamps burn in the evening and at night. The flag governs the towers, the banner emblems and
  // the posts by the gate together.
  const bool lit = time != TDayTime::Day;
  Tower(b, 620, 400, 200, 90, pal.Stone, pal.Light, lit);
  Tower(b, 150, 400, 140, 70, Scale(pal.Stone, 0.95), pal.Light, lit);
  // Must follow the towers: its top at 390 covers their feet at 400.
  Wall(b, 390, Scale(pal.Stone, 0.9));
  VerticalGradient(b, Rect(0, 470, kW, 540), 0x00000000, 0x50000000);
  // Moss along the foot of the wall.
  for (int i = 0; i < 40; ++i) {
    // The centre lies at y 530 at most and the half height is 10 at most, so the moss ends by y
    // 540, where the ground begins.
    const double x = Noise(i, 11, 5) * kW, y = 500 + Noise(i, 12, 5) * 30;
    FillPath(b, Ellipse(x, y, 16 + 14 * Noise(i, 13, 5), 6 + 4 * Noise(i, 14, 5)), WithAlpha(Scale(pal.Ground, 0.85), 150));
  }
  // Banners of the fortress hung on the wall.
  for (double x : {210.0, 590.0}) {
    // The middle of the lower edge is 14 pixels higher than its corners, which cuts the
    // swallowtail.
    const TPath banner{{x - 30, 400}, {x + 30, 400}, {x + 30, 486}, {x, 472}, {x - 30, 486}};
    FillPath(b, banner, [=](double px, double) { return px > x + 8 ? Scale(0xFF2F3D86, 0.8) : TColor32(0xFF2F3D86); });
    StrokePolyline(b, banner, 3, kGold, true);
    FillPath(b, RoundRect(x - 8, 420, x + 8, 448, 4), lit ? pal.Light : 0xFFF7D77A);
    StrokeLine(b, x - 36, 400, x + 36, 400, 4, 0xFF4A3420);
  }
  // The gate: a stone arch and two wooden doors with iron bands and studs.
  const TPath arch{{340, 540}, {340, 440}, {360, 412}, {400, 400}, {440, 412}, {460, 440}, {460, 540}};
  FillPath(b, Translate(arch, 0, 0), Scale(pal.Stone, 0.75));
  const TPath doors{{352, 540}, {352, 444}, {368, 422}, {400, 412}, {432, 422}, {448, 444}, {448, 540}};
  const TColor32 wood = time == TDayTime::Night ? 0xFF3A2A22 : 0xFF7A5234;
  // Two dark columns in every 16 make the plank joints. The left edge, 352, is a multiple of 16,
  // so the first joint falls exactly on it.
  FillPath(b, doors, [=](double x, double) { return int(x) % 16 < 2 ? Scale(wood, 0.7) : wood; });
  StrokeLine(b, 400, 414, 400, 540, 2.5, Scale(wood, 0.5));
  for (double y : {454.0, 506.0}) {
    StrokeLine(b, 354, y, 446, y, 5, 0xFF4A4A52);
    // Gives six studs, from x 362 to 432; the next would be 446, which the test shuts out.
    for (double x = 362; x < 446; x += 14) FillCircle(b, x, y, 2, 0xFF8A8A92);
  }
  StrokePolyline(b, arch, 3, Scale(pal.Stone, 0.5));
  for (double x : {260.0, 540.0}) {
    StrokeLine(b, x, 560, x, 470, 5, 0xFF3A2A22);
    FillPath(b, RoundRect(x - 9, 454, x + 9, 476, 4), lit ? pal.Light : 0xFFE8E0C8);
    if (lit) Glow(b, x, 466, 80, WithAlpha(pal.Light, 150));
  }
  // Ground: a worn path from the gate and grass tufts in front.
  VerticalGradient(b, Rect(0, 540, kW, kH), pal.Ground, Scale(pal.Ground, 0.7));
  FillPath(b, TPath{{350, 540}, {450, 540}, {560, 600}, {240, 600}},
           [&](double, double y) { return Mix(Mix(pal.Ground, 0xFFB8A888, 0.45), Mix(pal.Ground, 0xFFB8A888, 0.3), (y - 540) / 60); });
  for (int i = 0; i < 60; ++i) {
    const double x = Noise(i, 15, 3) * kW, y = 552 + Noise(i, 16, 3) * 48;
    // Keeps the worn path free of grass. Tufts at y 590 or lower may still grow there, right at
    // the front edge.
    if (x > 250 && x < 550 && y < 590) continue;
    const TColor32 g = Scale(pal.Ground, 0.7 + 0.3 * Noise(i, 17, 3));
    // Five blades whose roots are 4 apart and whose tips are 6 apart, so the tuft fans out. Each
    // blade is 10 to 16 high.
    for (int k = -2; k <= 2; ++k)
      FillPath(b, TPath{{x + k * 4 - 2, y}, {x + k * 6, y - 10 - 6 * Noise(i + k, 18, 3)}, {x + k * 4 + 2, y}}, g);
  }
  // Tints the finished scene, lamps and glows included, so it has to come after them and before
  // the grain.
  if (time == TDayTime::Night) VerticalGradient(b, b.BoundsRect(), 0x30000020, 0x60000020);
  Grain(b, 0.035, 9);
  return b;
}

TBitmap32 DrawWarRoom() {
  TBitmap32 b(kW, kH);
  // Plank walls.
  for (int i = 0; i < 20; ++i) {
    // Twenty planks of 40 fill the width exactly, each with its own shade between the two browns.
    const TColor32 c = Mix(0xFF7A5234, 0xFF6A4428, Noise(i, 1, 4));
    b.FillRect(Rect(i * 40, 0, i * 40 + 40, 420), c);
    StrokeLine(b, i * 40, 0, i * 40, 420, 2, 0xFF4A2E1A);
  }
  // A window with the morning sky.
  FillPath(b, RoundRect(300, 60, 500, 260, 90), 0xFF4A2E1A);
  // Sits 12 pixels inside the frame shape, whose rim stays visible. The divisor 180 is the pane's
  // height, so the mix runs from 0 at the top to 1 at the sill.
  FillPath(b, RoundRect(312, 72, 488, 252, 80), [](double, double y) { return Mix(0xFF8EC5F0, 0xFFF7E6C0, (y - 72) / 180); });
  StrokeLine(b, 400, 72, 400, 252, 8, 0xFF4A2E1A);
  StrokeLine(b, 312, 170, 488, 170, 8, 0xFF4A2E1A);
  Glow(b, 400, 200, 300, 0x40FFF0C0);
  // Banners.
  for (double x : {140.0, 660.0}) {
    FillPath(b, TPath{{x - 50, 40}, {x + 50, 40}, {x + 50, 300}, {x, 270}, {x - 50, 300}}, 0xFF2F3D86);
    // Has to use the same points as the fill above, or the gold edge would leave the cloth.
    StrokePolyline(b, TPath{{x - 50, 40}, {x + 50, 40}, {x + 50, 300}, {x, 270}, {x - 50, 300}}, 4, kGold, true);
    FillPath(b, RoundRect(x - 14, 120, x + 14, 170, 6), 0xFFF7D77A);
    Glow(b, x, 145, 40, 0x60FFE0A0);
  }
  // Floor and the map table.
  VerticalGradient(b, Rect(0, 420, kW, kH), 0xFF5A3A24, 0xFF3A2414);
  FillPath(b, TPath{{120, 470}, {680, 470}, {760, 600}, {40, 600}}, 0xFF6A4428);
  // The far edge is 500 wide and the near one 600, which makes the table seem to lie flat. The map
  // drawn next narrows the same way and stays inside it.
  FillPath(b, TPath{{150, 440}, {650, 440}, {700, 520}, {100, 520}}, 0xFF8A5A34);
  FillPath(b, TPath{{200, 448}, {600, 448}, {636, 510}, {164, 510}}, 0xFFE8D6A8);
  StrokePolyline(b, TPath{{260, 470}, {340, 490}, {420, 462}, {520, 494}}, 3, 0xFFB0553A);
  // The middle marker is moved up to y 462, exactly on the bend of the route line; the other two
  // are at 476, close to it.
  for (double x : {260.0, 420.0, 520.0}) FillCircle(b, x, 470 + (x == 420 ? -8 : 6), 5, 0xFFB0553A);
  Glow(b, 400, 480, 260, 0x30FFE0A0);
  Grain(b, 0.05, 13);
  return b;
}

TBitmap32 DrawForest(TForestMood mood) {
  TBitmap32 b(kW, kH);
  const bool flash = mood == TForestMood::Lightning, storm = mood == TForestMood::Storm;
  const TColor32 skyTop = flash ? 0xFFE8F0FF : storm ? 0xFF1C2A30 : 0xFF9CC8B8;
  const TColor32 skyLow = flash ? 0xFFB8C8F0 : storm ? 0xFF34484A : 0xFFE6F0DA;
  VerticalGradient(b, b.BoundsRect(), skyTop, skyLow);
  // Gives the colour for a distance: 0 is pale and far away, 1 is dark and near. Ground, path and
  // trees all take their colours from it, so each mood changes them together.
  auto tint = [&](double depth) {
    return flash ? Mix(0xFF8A98C8, 0xFF0E1420, depth) : storm ? Mix(0xFF4A6060, 0xFF0E1A18, depth)
                                                          : Mix(0xFFA8CCB4, 0xFF1E4A36, depth);
  };
  // The clearing's ground and a path leading into the trees.
  VerticalGradient(b, Rect(0, 380, kW, kH), tint(0.55), tint(0.95));
  FillPath(b, TPath{{360, 390}, {440, 390}, {560, 600}, {240, 600}},
           [&](double, double y) { return Mix(tint(0.35), Mix(tint(0.5), 0xFF8A7A5A, 0.5), (y - 390) / 210); });
  // Rows of firs from the back to the front, each behind a band of mist; the front rows leave the
  // middle open.
  for (int row = 0; row < 4; ++row) {
    // The rows get depths 0.25, 0.47, 0.69 and 0.91. Towards the front the trees also become fewer
    // (16 down to 10), larger, and lower in the picture.
    const double depth = 0.25 + row * 0.22;
    const TColor32 base = tint(depth);
    const int count = 16 - row * 2;
    const double foot = 330 + row * 55, h = 110 + row * 70, w = 26 + row * 16;
    for (int i = 0; i < count; ++i) {
      // Each tree stays within the middle 60 percent of its own slot. In the back row a slot is 50
      // wide, so the first tree stands between x 10 and 40. This looks random without clumps.
      const double x = (i + 0.2 + Noise(i, row, 17) * 0.6) * kW / count;
      if (row >= 2 && x > 230 && x < 570) continue;
      // Row + 7 keeps the height noise apart from the position noise, which uses 0 to 3. Heights
      // vary from 80 to 120 percent of h.
      const double th = h * (0.8 + 0.4 * Noise(i, row + 7, 17));
      b.FillRectBlend(Rect(int(x - w * 0.09), int(foot - th * 0.2), int(x + w * 0.09), int(foot + 12)),
                      Scale(base, 0.7));
      for (int k = 0; k < 4; ++k) {
        // Tops move down faster than bottoms, so the four tiers overlap and get flatter. For a
        // height of 100 and a foot at 330, the first spans y 230 to 288 and the last 284 to 324.
        // The trunk shows below them.
        const double y0 = foot - th + k * th * 0.18, y1 = foot - th * 0.42 + k * th * 0.12;
        const double half = w * (0.35 + k * 0.2);
        FillPath(b, TPath{{x, y0}, {x + half, y1}, {x - half, y1}},
                 [=](double px, double) { return px > x ? Scale(base, 0.85) : base; });
      }
    }
    // The mist lies over the row just drawn and under the next one, which sets them apart. The
    // front row gets none.
    if (row < 3) {
      const TColor32 mist = flash ? 0x60FFFFFF : storm ? 0x50708080 : 0x80F0F8F0;
      // The two gradients meet at full strength at foot + 10. Using the mist's own colour with
      // alpha 0 at the outer ends keeps the fade from turning dark.
      VerticalGradient(b, Rect(0, int(foot - 50), kW, int(foot + 10)), WithAlpha(mist, 0), mist);
      VerticalGradient(b, Rect(0, int(foot + 10), kW, int(foot + 40)), mist, WithAlpha(mist, 0));
    }
  }
  if (mood == TForestMood::Calm) {
    // Light shafts through the canopy.
    for (int i = 0; i < 4; ++i) {
      const double x = 180 + i * 130;
      FillPath(b, TPath{{x, 0}, {x + 40, 0}, {x + 170, 600}, {x + 90, 600}}, 0x22FFFFE8);
    }
  }
  if (flash) {
    TPath bolt{{520, 0}, {500, 90}, {535, 100}, {485, 230}, {520, 236}, {470, 390}};
    // The same line twice: a wide, faint one for the halo, then a narrow white one as the core.
    // The reverse order would tint the core blue.
    StrokePolyline(b, bolt, 18, 0x50C8D8FF);
    StrokePolyline(b, bolt, 6, 0xFFFFFFFF);
    Glow(b, 500, 200, 420, 0x70FFFFFF);
  }
  if (storm) {
    for (int i = 0; i < 300; ++i) {
      // Streaks may start beyond the right edge because they lean left: one from x 805 ends at 795
      // and is still partly seen.
      const double x = Noise(i, 1, 29) * (kW + 100), y = Noise(i, 2, 29) * kH;
      StrokeLine(b, x, y, x - 10, y + 34, 1.4, 0x60C0D0E0);
    }
    // Comes after the rain so that the streaks darken with the rest, more strongly towards the
    // bottom.
    VerticalGradient(b, b.BoundsRect(), 0x20000010, 0x70000010);
  }
  Grain(b, 0.04, 19);
  return b;
}
