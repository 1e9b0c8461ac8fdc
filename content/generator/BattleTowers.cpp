// The eight towers the player builds, 32 x 48 each, standing on a cell whose diamond fills their
// lowest 16 rows (centre (16, 40)). Each kind has its own outline so it reads at a glance: a wooden
// watchtower, a stone bow tower, an elven tower, a catapult, a shinobi's tower, a shrine, a mage's
// spire and the dragon tower.
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
constexpr double kCx = 16, kCy = 40;

// The stone plinth every tower stands on.
void Plinth(TBitmap32& b, TColor32 stone = 0xFFA8A294) {
  GroundShadow(b, kCx, kCy + 1, 14);
  IsoBox(b, kCx, kCy + 2, 12, 3, ShadesOf(stone));
}

void Simple(TBitmap32& b) {
  Plinth(b);
  // Four stilts, cross braces and a platform with a straw roof.
  for (double x : {8.0, 24.0}) StrokeLine(b, x, 38, x + (x < 16 ? 2 : -2), 22, 2, 0xFF7A5634);
  StrokeLine(b, 16, 42, 16, 24, 2, 0xFF6A4A2C);
  StrokeLine(b, 9, 36, 22, 26, 1.2, 0xFF5A3E24);
  StrokeLine(b, 23, 36, 10, 26, 1.2, 0xFF5A3E24);
  IsoBox(b, kCx, 24, 10, 5, ShadesOf(0xFF9A6E44));
  IsoCone(b, kCx, 17, 11, 11, 0xFFD8B45A);
  Flag(b, 16, 0, 0xFF5E8AC8);
}

void Bow(TBitmap32& b) {
  Plinth(b);
  IsoBox(b, kCx, 39, 9, 26, ShadesOf(0xFFC0B8A6));
  // Arrow slits and a red banner with a bow on it.
  for (double y : {22.0, 30.0}) b.FillRectBlend(Rect(20, int(y), 22, int(y) + 4), 0xFF3A2A22);
  FillPath(b, TPath{{9, 18}, {14, 20.5}, {14, 31}, {11.5, 28.5}, {9, 29}}, 0xFFC8323E);
  StrokePolyline(b, TPath{{10.5, 20}, {12.5, 23}, {12.5, 26}, {10.5, 28}}, 0.8, 0xFFF2D36B);
  for (int i = 0; i < 3; ++i) {
    b.FillRectBlend(Rect(7 + i * 3, 8 + i * 1, 9 + i * 3, 12 + i * 1), 0xFFD4CCBA);
    b.FillRectBlend(Rect(17 + i * 3, 10 - i * 1, 19 + i * 3, 14 - i * 1), 0xFF908A7C);
  }
  Flag(b, 16, 0, 0xFFC8323E);
}

void MagicBow(TBitmap32& b) {
  Plinth(b, 0xFFB8C4B0);
  IsoCylinder(b, kCx, 40, 6.5, 26, 0xFFEDEFE6);
  // Vines winding up, a leaf roof and a crystal arrowhead above it.
  for (int i = 0; i < 5; ++i) FillCircle(b, 11 + (i % 2) * 9, 36 - i * 5, 1.6, 0xFF4E9A5A);
  IsoCone(b, kCx, 14, 9, 9, 0xFF3E8A52);
  Glow(b, kCx, 3, 7, 0xA080FFB0);
  FillPath(b, TPath{{16, -1}, {19, 4}, {16, 7}, {13, 4}}, 0xFFCFFFE0);
  StrokePolyline(b, TPath{{5, 18}, {3, 24}, {5, 30}}, 1, 0xFFF2D36B);
}

void Catapult(TBitmap32& b) {
  Plinth(b, 0xFF9A9080);
  IsoBox(b, kCx, 40, 11, 5, ShadesOf(0xFF8A6A48));
  // An A-frame with the throwing arm drawn back and a stone in its cup.
  StrokeLine(b, 9, 35, 15, 20, 2, 0xFF6A4A2C);
  StrokeLine(b, 21, 37, 15, 20, 2, 0xFF5A3E24);
  StrokeLine(b, 15, 21, 27, 10, 2, 0xFF8A6440);
  StrokeLine(b, 15, 21, 8, 28, 2, 0xFF8A6440);
  FillPath(b, Ellipse(27, 9, 3.5, 2.2), 0xFF5A3E24);
  FillCircle(b, 27, 6.5, 3, 0xFF8A8680);
  FillCircle(b, 26, 5.5, 1.2, 0xFFC0BCB4);
  for (double x : {10.0, 22.0}) FillCircle(b, x, 39 + (x > 16 ? -1 : 1), 2.6, 0xFF4A3426);
}

void Poison(TBitmap32& b) {
  Plinth(b, 0xFF8A8478);
  IsoBox(b, kCx, 39, 9, 22, ShadesOf(0xFF5A4A58));
  // A curved pagoda roof, a hanging green lantern and a purple banner.
  FillPath(b, TPath{{2, 18}, {8, 13}, {16, 4}, {24, 13}, {30, 18}, {24, 17}, {16, 20}, {8, 17}}, 0xFF3A2E44);
  FillPath(b, TPath{{16, 4}, {24, 13}, {30, 18}, {24, 17}, {16, 20}}, 0xFF2A2032);
  StrokeLine(b, 25, 19, 25, 23, 0.8, 0xFF2A2032);
  Glow(b, 25, 26, 6, 0x9060FF80);
  FillPath(b, RoundRect(23.5, 23, 26.5, 28, 1.2), 0xFF90FFA0);
  FillPath(b, TPath{{9, 22}, {14, 24.5}, {14, 34}, {11.5, 32}, {9, 33}}, 0xFF7C5CC9);
  b.FillRectBlend(Rect(20, 29, 22, 33), 0xFF1A1420);
}

void Shrine(TBitmap32& b) {
  Plinth(b, 0xFFC8C2B4);
  IsoBox(b, kCx, 39, 9, 14, ShadesOf(0xFFF4F0E8));
  // Red pillars at the corners, a sweeping roof, a golden bell and a gentle light.
  for (double x : {7.5, 16.0, 24.5}) StrokeLine(b, x, 39 + (x == 16 ? 4 : 0), x, 26 + (x == 16 ? 4 : 0), 1.8, 0xFFD03A30);
  FillPath(b, TPath{{1, 26}, {6, 21}, {16, 14}, {26, 21}, {31, 26}, {24, 25}, {16, 29}, {8, 25}}, 0xFF4A3A3A);
  FillPath(b, TPath{{16, 14}, {26, 21}, {31, 26}, {24, 25}, {16, 29}}, 0xFF3A2C2C);
  Glow(b, 16, 14, 14, 0x60FFF2C0);
  FillPath(b, TPath{{14, 12}, {18, 12}, {19, 16}, {13, 16}}, 0xFFF2C45A);
  StrokeLine(b, 16, 8, 16, 12, 1, 0xFFD03A30);
  FillCircle(b, 16, 8, 1.6, 0xFFF2C45A);
  b.FillRectBlend(Rect(11, 31, 13, 36), 0xFFD03A30);
}

void Magic(TBitmap32& b) {
  Plinth(b, 0xFF7A7488);
  IsoCylinder(b, kCx, 40, 7, 22, 0xFF5A4A7A);
  // Runes around the spire, a tall pointed roof and a violet orb floating above.
  for (int i = 0; i < 4; ++i) FillCircle(b, 11.5 + i * 3, 34 - i * 4.5, 1, 0xFFC8A8FF);
  IsoCone(b, kCx, 18, 9, 15, 0xFF3A2E60);
  Glow(b, kCx, 1.5 + 2, 8, 0xB0B080FF);
  FillCircle(b, kCx, 3.5, 2.8, 0xFFE8DCFF);
}

void Dragon(TBitmap32& b) {
  Plinth(b, 0xFF8A5A4A);
  IsoBox(b, kCx, 39, 9, 19, ShadesOf(0xFFA8503E));
  // A golden dragon's head over the top, its horns back and its eye alight.
  const TColor32 gold = 0xFFE0A83A, dark = 0xFFA8741E;
  FillPath(b, TPath{{8, 20}, {10, 12}, {16, 8}, {25, 9}, {30, 13}, {27, 16}, {22, 16}, {20, 20}}, gold);
  FillPath(b, TPath{{16, 8}, {25, 9}, {30, 13}, {27, 16}, {22, 16}}, dark);
  FillPath(b, TPath{{11, 12}, {5, 4}, {13, 9}}, 0xFFF4E6B0);
  FillPath(b, TPath{{15, 9}, {12, 1}, {18, 8}}, 0xFFF4E6B0);
  FillCircle(b, 20, 11, 1.4, 0xFFFF4020);
  Glow(b, 30, 14, 6, 0x90FF8020);
  // Scales on the walls.
  for (int i = 0; i < 3; ++i) FillCircle(b, 11, 26 + i * 5, 1.2, 0xFFE0A83A);
}
}  // namespace

TBitmap32 DrawTower(int kind) {
  TBitmap32 b(32, 48);
  switch (kind) {
    case 1: Simple(b); break;
    case 2: Bow(b); break;
    case 3: MagicBow(b); break;
    case 4: Catapult(b); break;
    case 5: Poison(b); break;
    case 6: Shrine(b); break;
    case 7: Magic(b); break;
    default: Dragon(b); break;
  }
  AddOutline(b, 1, WithAlpha(kInk, 210));
  return b;
}

}  // namespace battleart
