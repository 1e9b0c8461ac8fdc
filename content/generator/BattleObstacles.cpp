// The obstacle sheet "マップチップ.png": 16 pictures of 32 x 32 per row, two rows. Each stands on a
// cell whose diamond fills its lowest 16 rows (centre (16, 24)). Row 0 holds the common things of
// the meadow and the villages, row 1 those of sand, snow, swamp, dark earth and ruins.
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
// Paints 32 obstacle pictures one at a time and gathers them in a single 512 x 64 sheet.
// DrawObstacleSheet gives DrawObstacle a new 32 x 32 tile for each number, and the switch there
// builds the picture from the small shape helpers and the shared drawing calls. Later strokes
// cover earlier ones, so a picture is painted from back to front, with its ground shadow, where it
// has one, first. The outline comes last, round the finished shape; only the deep water leaves
// before it. The number of a picture fixes its place in the sheet, so reordering the cases moves
// pictures.
constexpr double kCx = 16, kCy = 24;

// Shades by position: t is a weighted offset from the centre, scaled by the radii, so the light
// comes from the upper left at any size. The left edge gives -0.7 and is lightened, the centre
// gives 0 and keeps c, the right edge gives 0.7 and is darkened. Both radii are divisors and must
// not be zero.
void Boulder(TBitmap32& b, double cx, double cy, double rx, double ry, TColor32 c) {
  FillPath(b, Ellipse(cx, cy, rx, ry, 24), [=](double x, double y) {
    const double t = (x - cx) / rx * 0.7 + (y - cy) / ry * 0.5;
    return t > 0.25 ? Scale(c, 0.72) : t < -0.5 ? Mix(c, 0xFFFFFFFF, 0.2) : c;
  });
}

// Three tiers with tops at 2, 8 and 14 and half widths 6, 8.5 and 11. Each is 10 high but starts
// only 6 below the last, so they overlap by 4 rows and the lowest ends at kCy. The trunk goes
// first so that the tiers hide its upper part.
void Pine(TBitmap32& b, TColor32 leaf, bool snow) {
  GroundShadow(b, kCx, kCy, 9);
  StrokeLine(b, kCx, kCy + 1, kCx, kCy - 6, 3, 0xFF5A3E28);
  for (int i = 0; i < 3; ++i) {
    const double top = 2 + i * 6, bottom = top + 10, w = 6 + i * 2.5;
    FillPath(b, TPath{{kCx, top}, {kCx + w, bottom}, {kCx - w, bottom}}, [=](double x, double) {
      return x > kCx ? Scale(leaf, 0.75) : leaf;
    });
    // The tier is 0.45 w wide on either side at a depth of 4.5, so the right tip of the cap meets
    // its edge while the left one hangs over by 0.05 w. The cap ends above the next tier's top, 6
    // rows down, and is not painted over.
    if (snow) FillPath(b, TPath{{kCx, top}, {kCx + w * 0.45, top + 4.5}, {kCx, top + 3.5}, {kCx - w * 0.5, top + 4.5}}, 0xFFF4F8FF);
  }
}

// The right lobe is darker than the left, and the full-coloured top lobe is painted after both to
// cover their inner edges and the end of the trunk.
void RoundTree(TBitmap32& b, TColor32 leaf) {
  GroundShadow(b, kCx, kCy, 10);
  StrokeLine(b, kCx, kCy + 1, kCx, kCy - 8, 3.5, 0xFF6A4A2C);
  FillCircle(b, kCx - 5, 12, 6.5, Scale(leaf, 0.9));
  FillCircle(b, kCx + 5, 12, 6.5, Scale(leaf, 0.75));
  FillCircle(b, kCx, 7, 7.5, leaf);
  FillCircle(b, kCx - 2.5, 5, 3, Mix(leaf, 0xFFFFFFFF, 0.2));
}

void Crate(TBitmap32& b, double cx, double cy, double hw) {
  IsoBox(b, cx, cy, hw, hw * 1.2, ShadesOf(0xFFB08050));
  StrokeLine(b, cx - hw, cy - hw * 0.6, cx, cy + hw / 2 - hw * 0.6, 1, 0xFF6A4A2C);
  StrokeLine(b, cx, cy + hw / 2 - hw * 0.6, cx + hw, cy - hw * 0.6, 1, 0xFF5A3A20);
}

// Fills the whole outline in c, then its right half again in a darker shade; the shared line at cx
// becomes the ridge. The shoulders sit at 80% of both height and half width: with base 25, w 4 and
// h 14 the tip is at y = 11 and the shoulders at 13.8.
void Crystal(TBitmap32& b, double cx, double base, double w, double h, TColor32 c) {
  FillPath(b, TPath{{cx - w, base}, {cx - w * 0.8, base - h * 0.8}, {cx, base - h}, {cx + w * 0.8, base - h * 0.8}, {cx + w, base}}, c);
  FillPath(b, TPath{{cx, base - h}, {cx + w * 0.8, base - h * 0.8}, {cx + w, base}, {cx, base}}, Scale(c, 0.72));
}

// Expects an unused 32 x 32 tile, since the outline at the end is applied to the whole bitmap. Any
// number without its own case, not just 31, draws the cliff.
void DrawObstacle(TBitmap32& b, int n) {
  switch (n) {
    case 0:  // boulder
      GroundShadow(b, kCx, kCy, 11);
      Boulder(b, kCx, 18, 11, 9, 0xFF9A9890);
      break;
    case 1:  // rock pile
      GroundShadow(b, kCx, kCy, 12);
      Boulder(b, 10, 21, 6, 5, 0xFF8E8C84);
      Boulder(b, 21, 22, 7, 5, 0xFF9A968C);
      Boulder(b, 16, 15, 6, 5, 0xFFA8A49A);
      break;
    case 2: Pine(b, 0xFF3E7A44, false); break;
    case 3: RoundTree(b, 0xFF5A9A46); break;
    case 4:  // berry bush
      GroundShadow(b, kCx, kCy, 11);
      for (int i = 0; i < 4; ++i) FillCircle(b, 9 + i * 4.5, 19 - (i % 2) * 3, 5.5, i % 2 ? 0xFF4E8A3E : 0xFF3E7234);
      for (int i = 0; i < 5; ++i) FillCircle(b, 9 + i * 3.5, 17 + (i % 3), 1.2, 0xFFD03A50);
      break;
    case 5:  // stump
      GroundShadow(b, kCx, kCy, 8);
      IsoCylinder(b, kCx, kCy, 6, 6, 0xFF7A5634);
      StrokePolyline(b, Ellipse(kCx, kCy - 6, 3.5, 1.7, 16), 0.8, 0xFF9A7450, true);
      break;
    case 6:  // log pile
      GroundShadow(b, kCx, kCy, 12);
      // Logs 0 and 1 lie side by side at x = 11 and 21; log 2 comes last, 5 rows higher at x = 16,
      // so that it rests on both.
      for (int i = 0; i < 3; ++i) {
        const double y = 22 - (i == 2 ? 5 : 0), x = i == 2 ? 16 : 11 + i * 10;
        StrokeLine(b, x - 6, y + 3, x + 4, y - 2, 5, 0xFF8A6240);
        FillPath(b, Ellipse(x - 6, y + 3, 2.5, 2.5, 16), 0xFFD8B080);
      }
      break;
    case 7:  // pond
      FillPath(b, Ellipse(kCx, kCy, 14, 6.5, 32), 0xFF3E7AA8);
      FillPath(b, Ellipse(kCx - 2, kCy - 1, 10, 4, 32), 0xFF5A9AC8);
      StrokeLine(b, 10, 23, 15, 23, 1, 0xA0FFFFFF);
      for (double x : {4.0, 6.5}) StrokeLine(b, x, kCy, x + 1, kCy - 9, 1, 0xFF4E7A3A);
      break;
    case 8:  // stone block
      IsoBox(b, kCx, 31, 15, 13, ShadesOf(0xFFA8A498));
      StrokeLine(b, 1, 21, 16, 28.5, 0.8, WithAlpha(kInk, 60));
      StrokeLine(b, 16, 28.5, 31, 21, 0.8, WithAlpha(kInk, 60));
      break;
    case 9:  // broken pillar
      GroundShadow(b, kCx, kCy, 9);
      IsoCylinder(b, kCx, kCy, 5.5, 16, 0xFFE4DCCA);
      // The jagged top starts at y = 8, where the 16 high shaft ends (24 - 16), and spans the same
      // 10.5 to 21.5 as its radius of 5.5.
      FillPath(b, TPath{{10.5, 8}, {13, 4}, {16, 7}, {19, 3}, {21.5, 8}}, 0xFFE4DCCA);
      Boulder(b, 24, 25, 3, 2, 0xFFD4CCBA);
      break;
    case 10:  // broken wall
      IsoBox(b, kCx, 30, 14, 9, ShadesOf(0xFFB8B0A0));
      FillPath(b, TPath{{16, 21}, {22, 18}, {24, 12}, {27, 15}, {30, 13}, {30, 21}, {16, 29}}, Scale(0xFFB8B0A0, 0.68));
      Boulder(b, 8, 27, 3, 2, 0xFFA8A090);
      break;
    case 11:  // fence
      // Posts climb 4 rows for every 8 columns, and the rails below rise 12 over 24, so both
      // follow the same grid direction. Change one slope and the rails leave the posts.
      for (int i = 0; i < 4; ++i) StrokeLine(b, 4 + i * 8, 28 - i * 4, 4 + i * 8, 18 - i * 4, 2, 0xFF8A6440);
      StrokeLine(b, 4, 21, 28, 9, 1.6, 0xFFA87A4C);
      StrokeLine(b, 4, 25, 28, 13, 1.6, 0xFFA87A4C);
      break;
    case 12:  // crates
      GroundShadow(b, kCx, kCy, 12);
      Crate(b, 12, 27, 8);
      Crate(b, 21, 23, 7);
      Crate(b, 16, 15, 6);
      break;
    case 13:  // hut
      IsoBox(b, kCx, 29, 12, 9, ShadesOf(0xFFE0CCA0));
      // The roof's base at y = 20 is the wall's foot less its height, 29 - 9, and its half width
      // of 14 leaves eaves of 2 beyond the walls.
      IsoPyramid(b, kCx, 20, 14, 14, 0xFFB0503A);
      FillPath(b, TPath{{8, 27}, {12, 29}, {12, 23}, {8, 21}}, 0xFF5A3E2A);
      break;
    case 14:  // well
      GroundShadow(b, kCx, kCy, 11);
      IsoCylinder(b, kCx, kCy, 8, 7, 0xFFA8A294);
      FillPath(b, Ellipse(kCx, kCy - 7, 6, 3, 24), 0xFF2A4A6A);
      for (double x : {8.5, 23.5}) StrokeLine(b, x, kCy - 5, x, 4, 1.6, 0xFF7A5634);
      FillPath(b, TPath{{5, 6}, {16, 0}, {27, 6}, {16, 9}}, 0xFFB0503A);
      break;
    case 15:  // flower bed
      FillPath(b, Ellipse(kCx, kCy, 13, 6, 32), 0xFF6A4A32);
      for (int i = 0; i < 12; ++i) {
        // The different second arguments keep x and y independent; with the same one the flowers
        // would line up on a slant.
        const double x = 6 + Noise(i, 1, 9) * 20, y = 20 + Noise(i, 2, 9) * 7;
        StrokeLine(b, x, y, x, y - 4, 1, 0xFF3E7A3A);
        FillCircle(b, x, y - 4.5, 1.8, i % 3 == 0 ? 0xFFF0A0C0 : i % 3 == 1 ? 0xFFF4E27A : 0xFFFFFFFF);
      }
      break;
    case 16: Pine(b, 0xFF2E6A4A, true); break;
    case 17:  // snowy rock
      GroundShadow(b, kCx, kCy, 11);
      Boulder(b, kCx, 18, 11, 9, 0xFF8A909A);
      FillPath(b, TPath{{6, 15}, {10, 10}, {16, 9}, {23, 10}, {26, 14}, {20, 13}, {14, 15}}, 0xFFF4F8FF);
      break;
    case 18:  // ice block
      // The three face colours are given directly instead of through ShadesOf because their alpha
      // is below full, which lets the ground show through the ice.
      IsoBox(b, kCx, 31, 13, 14, {0xE0E8F8FF, 0xD0B0D8F0, 0xD08AB0D8});
      StrokeLine(b, 8, 14, 12, 22, 1, 0xB0FFFFFF);
      break;
    case 19:  // sandstone
      GroundShadow(b, kCx, kCy, 11);
      Boulder(b, kCx, 19, 12, 8, 0xFFC8A46A);
      for (double y : {16.0, 20.0}) StrokeLine(b, 6, y, 26, y + 1, 0.8, 0x80805A30);
      break;
    case 20:  // cactus
      GroundShadow(b, kCx, kCy, 6);
      StrokeLine(b, kCx, kCy, kCx, 5, 5, 0xFF4E8A4A);
      StrokeLine(b, 11, 16, 11, 10, 3, 0xFF4E8A4A);
      StrokeLine(b, 11, 16, 16, 16, 3, 0xFF4E8A4A);
      StrokeLine(b, 21, 13, 21, 8, 3, 0xFF3E7A3E);
      StrokeLine(b, 16, 14, 21, 13, 3, 0xFF3E7A3E);
      FillCircle(b, kCx, 4, 1.5, 0xFFF0A0C0);
      break;
    case 21:  // dry shrub
      GroundShadow(b, kCx, kCy, 10);
      for (int i = 0; i < 7; ++i) {
        // Spreads seven twigs from 0.15 to 0.85 of a half turn; i = 3 gives a right angle and a
        // twig straight up to about (16, 12). The product 0.7 * i is formed before the division,
        // so no integer division cuts the fraction to zero.
        const double a = 3.14159 * (0.15 + 0.7 * i / 6);
        StrokeLine(b, kCx, kCy, kCx - 11 * std::cos(a), kCy - 12 * std::sin(a), 1.2, 0xFF9A7A4A);
      }
      break;
    case 22:  // reeds in a puddle
      FillPath(b, Ellipse(kCx, kCy, 12, 5.5, 32), 0xFF46625E);
      for (int i = 0; i < 7; ++i) {
        const double x = 8 + i * 2.6;
        StrokeLine(b, x, kCy + 1, x + (i % 2 ? 1 : -1), 8 + (i % 3) * 3, 1.2, 0xFF6A8A3A);
      }
      for (double x : {10.0, 18.0}) FillPath(b, Ellipse(x, 9, 1.2, 3, 12), 0xFF7A5232);
      break;
    case 23:  // dead tree
      GroundShadow(b, kCx, kCy, 8);
      StrokeLine(b, kCx, kCy, kCx, 8, 3, 0xFF6A5A4A);
      StrokeLine(b, kCx, 14, 9, 6, 1.8, 0xFF6A5A4A);
      StrokeLine(b, kCx, 11, 24, 4, 1.8, 0xFF6A5A4A);
      StrokeLine(b, 11, 8, 7, 7, 1, 0xFF6A5A4A);
      break;
    case 24:  // mushrooms
      GroundShadow(b, kCx, kCy, 10);
      // Naming the array type on the first entry lets the second be a plain brace list. The sizes
      // all follow r: for r = 5 at y = 22 the stem ends at 19, just inside the cap whose lower
      // edge is at 19.5, so the cap must be painted after it.
      for (auto [x, y, r] : {std::array<double, 3>{11, 22, 5}, {20, 20, 7}}) {
        StrokeLine(b, x, y + 2, x, y - r * 0.6, r * 0.55, 0xFFF4ECD8);
        FillPath(b, TPath{{x - r, y - r * 0.5}, {x - r * 0.6, y - r * 1.3}, {x, y - r * 1.6}, {x + r * 0.6, y - r * 1.3}, {x + r, y - r * 0.5}}, 0xFFD0403A);
        FillCircle(b, x - r * 0.3, y - r * 1.1, r * 0.16, 0xFFFFFFFF);
        FillCircle(b, x + r * 0.35, y - r * 0.9, r * 0.13, 0xFFFFFFFF);
      }
      break;
    case 25:  // crystals
      GroundShadow(b, kCx, kCy, 10);
      Glow(b, kCx, 14, 12, 0x60C0A0FF);
      Crystal(b, 11, 25, 4, 14, 0xFFA888E8);
      Crystal(b, 20, 25, 4.5, 19, 0xFFC0A8F8);
      Crystal(b, 15, 27, 3, 8, 0xFF9070D8);
      break;
    case 26:  // dark spires
      GroundShadow(b, kCx, kCy, 11);
      Crystal(b, 10, 26, 4, 16, 0xFF3A3446);
      Crystal(b, 19, 25, 5, 22, 0xFF4A4258);
      Crystal(b, 25, 27, 3, 9, 0xFF302A3A);
      break;
    case 27:  // deep water, filling the whole cell
      // Tests pixel centres, so the top row sets only x = 15 and 16, while row 23 sets 1 to 30.
      for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          if (std::abs(x + 0.5 - 16) / 16 + std::abs(y + 0.5 - 24) / 8 < 1) b.SetPixel(x, y, 0xFF2A5A8A);
      StrokeLine(b, 9, 23, 15, 23, 1, 0x90FFFFFF);
      StrokeLine(b, 17, 27, 22, 27, 1, 0x70FFFFFF);
      // Returning here skips AddOutline, whose line would show as a seam between adjoining water
      // cells.
      return;  // water has no outline
    case 28:  // statue of a knight
      IsoBox(b, kCx, 29, 8, 6, ShadesOf(0xFFB8B2A4));
      FillPath(b, TPath{{12, 22}, {13, 12}, {19, 12}, {20, 22}}, 0xFFC8C2B4);
      FillCircle(b, 16, 9, 3.3, 0xFFD4CEC0);
      StrokeLine(b, 21, 22, 23, 5, 1.4, 0xFFA8A294);
      break;
    case 29:  // tent
      GroundShadow(b, kCx, kCy, 13);
      FillPath(b, TPath{{3, 26}, {14, 6}, {18, 30}}, 0xFFE8DCC0);
      FillPath(b, TPath{{14, 6}, {29, 22}, {18, 30}}, 0xFFB8A888);
      FillPath(b, TPath{{11, 27}, {14, 16}, {16, 29}}, 0xFF5A4A3A);
      Flag(b, 14, 0, 0xFF3454A8);
      break;
    case 30:  // lantern post
      GroundShadow(b, kCx, kCy, 5);
      StrokeLine(b, kCx, kCy, kCx, 7, 2, 0xFF4A4A52);
      StrokeLine(b, kCx, 7, 21, 7, 1.5, 0xFF4A4A52);
      Glow(b, 21, 12, 9, 0x80FFD27A);
      FillPath(b, RoundRect(19, 9, 23, 15, 1.5), 0xFFFFE08A);
      break;
    default:  // cliff
      IsoBox(b, kCx, 31, 15, 22, ShadesOf(0xFF8A7A66));
      for (double y : {14.0, 20.0, 26.0}) {
        StrokeLine(b, 1, y - 4, 16, y + 3.5, 0.8, WithAlpha(kInk, 70));
        StrokeLine(b, 16, y + 3.5, 31, y - 4, 0.8, WithAlpha(kInk, 70));
      }
      FillPath(b, TPath{{3, 9}, {16, 2}, {29, 9}, {16, 14}}, 0xFF6A9A4A);
      break;
  }
  // Must follow all the painting, or later shapes would cover the line or stand without one.
  AddOutline(b, 1, WithAlpha(kInk, 190));
}
}  // namespace

TBitmap32 DrawObstacleSheet() {
  TBitmap32 sheet(512, 64);
  for (int n = 0; n < 32; ++n) {
    TBitmap32 p(32, 32);
    DrawObstacle(p, n);
    // The column is n % 16 and the row n / 16, so picture 17 lands at (32, 32). Drawing on a
    // separate tile first keeps outlines and overhanging parts out of the neighbouring pictures.
    Compose(sheet, p, n % 16 * 32, n / 16 * 32);
  }
  return sheet;
}

}  // namespace battleart
