// Enemy sheets "敵ユニット%.2d.png": 3 walking frames (32 x 32) by 8 headings, 96 x 256 each.
//
// Every monster is a small model of balls, tapered limbs and flat sheets (wings, shields) in its own
// space (right, forward, up; pixels), turned towards the heading of its sheet row, seen from the
// battle's raised view (ground squashed to one half, heights to 0.87), painted far to near with a
// two-tone shading lit from the upper left and one dark outline. The rows are the screen directions
// left to right in the order the battle picks them: 0 towards the viewer, 1 left, 2 right, 3 away,
// 4 down-left, 5 up-left, 6 down-right, 7 up-right. The columns are the steps of a walk (left foot
// forward, passing, right foot forward).
#include <algorithm>
#include <cmath>
#include <functional>

#include "BattleArt.h"

namespace battleart {
namespace {
constexpr double kGroundY = 24;     // frame row of the point the monster stands on
constexpr double kGroundSquash = 0.5, kHeightScale = 0.87;
constexpr TColor32 kDarkEye = 0xFF1A1420;

struct TV {
  double R = 0, F = 0, Z = 0;  // right, forward, up
};

struct TPart {
  enum class TKind { Limb, Eye, Sheet } Kind = TKind::Limb;
  TV A, B;
  double RA = 0, RB = 0;
  TColor32 Colour = 0;
  std::vector<TV> Points;  // sheets
};

struct TModel {
  std::vector<TPart> Parts;
  void Ball(TV p, double r, TColor32 c) { Parts.push_back({TPart::TKind::Limb, p, p, r, r, c, {}}); }
  void Limb(TV a, TV b, double ra, double rb, TColor32 c) { Parts.push_back({TPart::TKind::Limb, a, b, ra, rb, c, {}}); }
  void Eye(TV p, double r, TColor32 c = kDarkEye) { Parts.push_back({TPart::TKind::Eye, p, p, r, r, c, {}}); }
  void Sheet(std::vector<TV> points, TColor32 c) { Parts.push_back({TPart::TKind::Sheet, {}, {}, 0, 0, c, std::move(points)}); }
  // A part and its mirror image across the monster's middle.
  void Pair(const std::function<void(double side)>& add) {
    add(-1);
    add(1);
  }
};

// Screen directions of the sheet rows as unit vectors on the ground (x right, y away from the viewer).
constexpr double kDiag = 0.70710678118654752;
constexpr double kRowFacing[8][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}, {-kDiag, -kDiag}, {-kDiag, kDiag}, {kDiag, -kDiag}, {kDiag, kDiag}};

struct TScreen {
  double X, Y, Depth;
};

TScreen Project(const TV& v, double fx, double fy) {
  // Forward is (fx, fy); the monster's right is the forward direction turned clockwise.
  const double wx = v.R * fy + v.F * fx, wy = -v.R * fx + v.F * fy;
  return {16 + wx, kGroundY - wy * kGroundSquash - v.Z * kHeightScale, wy * 0.87 - v.Z * 0.5};
}

// Cel shading of a round body: dark on the side away from the light, a highlight towards it.
TColor32 Shade(TColor32 base, double u, double v) {
  const double t = u * 0.65 + v * 0.55;
  if (t > 0.3) return Scale(base, 0.72);
  if (t < -0.6) return Mix(base, 0xFFFFFFFF, 0.22);
  return base;
}

// The outline of two circles' hull, as a polygon.
TPath Hull(double ax, double ay, double ar, double bx, double by, double br) {
  std::vector<TPt> pts;
  for (int i = 0; i < 20; ++i) {
    const double a = 2 * 3.14159265358979 * i / 20;
    pts.push_back({ax + ar * std::cos(a), ay + ar * std::sin(a)});
    pts.push_back({bx + br * std::cos(a), by + br * std::sin(a)});
  }
  std::sort(pts.begin(), pts.end(), [](const TPt& p, const TPt& q) { return p.X < q.X || (p.X == q.X && p.Y < q.Y); });
  auto cross = [](const TPt& o, const TPt& a, const TPt& b) { return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X); };
  TPath hull(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

void DrawPart(TBitmap32& b, const TPart& part, double fx, double fy) {
  if (part.Kind == TPart::TKind::Sheet) {
    TPath p;
    for (const TV& v : part.Points) {
      const TScreen s = Project(v, fx, fy);
      p.push_back({s.X, s.Y});
    }
    FillPath(b, p, part.Colour);
    return;
  }
  const TScreen a = Project(part.A, fx, fy), e = Project(part.B, fx, fy);
  if (part.Kind == TPart::TKind::Eye) {
    FillCircle(b, a.X, a.Y, part.RA, part.Colour);
    if (part.RA >= 0.9) b.SetPixel(int(a.X - 0.3), int(a.Y - 0.4), 0xFFFFFFFF);
    return;
  }
  const double ra = part.RA, rb = part.RB, dx = e.X - a.X, dy = e.Y - a.Y, len2 = dx * dx + dy * dy;
  const TColor32 base = part.Colour;
  FillPath(b, Hull(a.X, a.Y, ra, e.X, e.Y, rb), [=](double x, double y) {
    const double t = len2 > 1e-9 ? std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / len2, 0.0, 1.0) : 0.0;
    const double r = ra + (rb - ra) * t;
    return Shade(base, (x - a.X - dx * t) / r, (y - a.Y - dy * t) / r);
  });
}

double DepthOf(const TPart& p, double fx, double fy) {
  if (p.Kind == TPart::TKind::Sheet) {
    double d = 0;
    for (const TV& v : p.Points) d += Project(v, fx, fy).Depth;
    return d / double(p.Points.size());
  }
  const double d = (Project(p.A, fx, fy).Depth + Project(p.B, fx, fy).Depth) / 2;
  // An eye sits on the surface of its head: a little nearer than its centre.
  return p.Kind == TPart::TKind::Eye ? d - 0.2 : d;
}

TBitmap32 RenderFrame(const TModel& m, double fx, double fy, double shadowRadius) {
  TBitmap32 f(32, 32);
  GroundShadow(f, 16, kGroundY, shadowRadius);
  std::vector<const TPart*> order;
  for (const TPart& p : m.Parts) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [&](const TPart* l, const TPart* r) { return DepthOf(*l, fx, fy) > DepthOf(*r, fx, fy); });
  TBitmap32 body(32, 32);
  for (const TPart* p : order) DrawPart(body, *p, fx, fy);
  AddOutline(body, 1, WithAlpha(kInk, 220));
  Compose(f, body, 0, 0);
  return f;
}

// Legs of a biped: hips at the given height and width, feet swinging with the step.
void Legs(TModel& m, double hipZ, double width, double r, double step, TColor32 c) {
  m.Pair([&](double s) { m.Limb({s * width, 0, hipZ}, {s * width, s * step * 2.2, 1}, r, r * 0.9, c); });
}

// Four legs of a beast: hips at +-reach forward, the diagonal pairs swinging together.
void FourLegs(TModel& m, double width, double reach, double hipZ, double r, double swing, TColor32 c) {
  m.Pair([&](double s) {
    m.Limb({s * width, reach, hipZ}, {s * width, reach + s * swing, 0.8}, r, r * 0.8, c);
    m.Limb({s * width, -reach, hipZ}, {s * width, -reach - s * swing, 0.8}, r, r * 0.8, c);
  });
}

// The monsters, each for a step phase of -1, 0 or 1.
TModel Slime(double p) {
  // A drop: a wide base of four balls, a rounder middle and a little tip, squashed between steps.
  TModel m;
  const TColor32 jelly = 0xFF58C850;
  const double sq = p == 0 ? 1.0 : 0.85, wide = p == 0 ? 1.0 : 1.1;
  for (int i = 0; i < 4; ++i) {
    const double a = 1.5708 * i + 0.785;
    m.Ball({3.2 * wide * std::cos(a), 3.2 * wide * std::sin(a), 3.8 * sq}, 4.6, jelly);
  }
  m.Ball({0, 0, 6.5 * sq}, 5.6, Mix(jelly, 0xFFFFFFFF, 0.08));
  m.Ball({0, -1, 11 * sq}, 2.4, Mix(jelly, 0xFFFFFFFF, 0.08));
  m.Pair([&](double s) { m.Eye({s * 2.4, 5.6, 6.8 * sq}, 1.5); });
  m.Eye({0, 6.2, 4.6 * sq}, 0.7, 0xFF1E5A24);
  m.Ball({-2.2, 1.5, 9.5 * sq}, 1.2, 0xFFE0FFD8);
  return m;
}

TModel Goblin(double p) {
  TModel m;
  const TColor32 skin = 0xFF7AAE4A, tunic = 0xFF8A5A34;
  const double lift = p == 0 ? 0.6 : 0;
  Legs(m, 6 + lift, 1.8, 1.5, p, 0xFF5A3E24);
  m.Ball({0, 0, 9 + lift}, 4.2, tunic);
  m.Ball({0, 0.5, 15 + lift}, 4.5, skin);
  m.Pair([&](double s) { m.Limb({s * 4, 0, 16 + lift}, {s * 8, -1, 18.5 + lift}, 1.6, 0.4, skin); });
  m.Pair([&](double s) { m.Eye({s * 1.7, 4.3, 15.8 + lift}, 1.0, 0xFFF4E040); });
  m.Pair([&](double s) { m.Limb({s * 4, 0, 11 + lift}, {s * 5, -s * p * 2, 7.5 + lift}, 1.3, 1.2, skin); });
  m.Limb({5, -p * 2, 7.5 + lift}, {5.5, 3, 14 + lift}, 0.9, 1.9, 0xFF6A4A2C);
  return m;
}

TModel Wolf(double p) {
  TModel m;
  const TColor32 fur = 0xFF8A8E9A, light = 0xFFC8CCD4;
  FourLegs(m, 2.4, 4, 6, 1.4, p * 2.2, fur);
  m.Limb({0, -5, 7.5}, {0, 4, 8.5}, 4, 4.2, fur);
  m.Ball({0, 4.5, 7}, 3, light);
  m.Limb({0, -6, 8.5}, {0, -10, 11.5 + p}, 1.6, 0.8, fur);
  m.Ball({0, 7.5, 11}, 3.6, fur);
  m.Limb({0, 9, 10.5}, {0, 12, 9.8}, 2.1, 1.3, light);
  m.Ball({0, 12.4, 10}, 0.8, kDarkEye);
  m.Pair([&](double s) { m.Limb({s * 1.8, 6.8, 13.5}, {s * 2.3, 6.3, 16.5}, 1.3, 0.2, fur); });
  m.Pair([&](double s) { m.Eye({s * 1.6, 10.2, 12}, 0.9, 0xFFF4C040); });
  return m;
}

TModel Bat(double p) {
  TModel m;
  const TColor32 fur = 0xFF6A4A8A, wing = 0xFF4A3466;
  const double flap = p * 4, bob = p == 0 ? 1 : 0;
  m.Pair([&](double s) {
    m.Sheet({{s * 2.5, 0, 13 + bob}, {s * 9, -0.5, 15 + bob + flap}, {s * 13, -1, 13 + bob + flap * 1.4},
             {s * 10.5, -1, 10 + bob + flap * 0.8}, {s * 7.5, -0.5, 11 + bob + flap * 0.5}, {s * 4.5, 0, 9.5 + bob}},
            wing);
  });
  m.Ball({0, 0, 12 + bob}, 4, fur);
  m.Ball({0, 0.8, 16 + bob}, 3.4, fur);
  m.Pair([&](double s) { m.Limb({s * 1.8, 0.3, 18.5 + bob}, {s * 2.8, 0, 21.5 + bob}, 1.2, 0.2, fur); });
  m.Pair([&](double s) { m.Eye({s * 1.3, 3.9, 16.4 + bob}, 0.9, 0xFFFF5040); });
  return m;
}

TModel Mushroom(double p) {
  TModel m;
  const TColor32 stem = 0xFFF0E4C8, cap = 0xFFD0403A;
  m.Pair([&](double s) { m.Ball({s * 2.5, s * p * 2, 1.4}, 1.8, 0xFFC8B898); });
  m.Limb({0, 0, 3}, {0, 0, 8}, 4, 3.6, stem);
  m.Pair([&](double s) { m.Eye({s * 1.5, 3.6, 6.5}, 0.9); });
  m.Ball({0, 0, 12.5 + (p == 0 ? 0.5 : 0)}, 7, cap);
  m.Ball({-2.5, 2.5, 17.5}, 1.4, 0xFFFFFFFF);
  m.Ball({3, 1.5, 16.5}, 1.1, 0xFFFFFFFF);
  m.Ball({0, -3.5, 17}, 1.2, 0xFFFFFFFF);
  m.Ball({1, 5.5, 13.5}, 1.0, 0xFFFFFFFF);
  return m;
}

TModel Knight(double p) {
  TModel m;
  const TColor32 steel = 0xFFA8B0C0, cloth = 0xFF3454A8;
  const double lift = p == 0 ? 0.6 : 0;
  Legs(m, 6.5 + lift, 2, 1.7, p, steel);
  m.Ball({0, 0, 8 + lift}, 3.8, cloth);
  m.Ball({0, 0, 11 + lift}, 4.2, steel);
  m.Ball({0, 0.3, 16.5 + lift}, 3.8, steel);
  m.Limb({0, -0.5, 19 + lift}, {0, -4, 22 + lift}, 1.4, 0.6, 0xFFC8323E);
  m.Pair([&](double s) { m.Eye({s * 1.3, 3.7, 16.3 + lift}, 0.7, 0xFF101018); });
  // Shield on the left arm, sword in the right hand.
  m.Sheet({{-4.8, 2.5, 14 + lift}, {-5.2, 4.5, 11 + lift}, {-4.8, 3.5, 7 + lift}, {-4.6, 0.5, 7 + lift}, {-4.8, -0.5, 11 + lift}}, 0xFF2F3D86);
  m.Limb({4.5, 0, 12 + lift}, {5, 1.5 - p, 8 + lift}, 1.3, 1.2, steel);
  m.Limb({5, 1.5 - p, 8 + lift}, {5.2, 6 - p, 15 + lift}, 0.7, 0.6, 0xFFE8ECF4);
  return m;
}

TModel Golem(double p) {
  TModel m;
  const TColor32 stone = 0xFF9A8E7A;
  const double lift = p == 0 ? 0.4 : 0;
  m.Pair([&](double s) { m.Limb({s * 3, 0, 6}, {s * 3.3, s * p * 1.8, 1.5}, 2.6, 2.4, Scale(stone, 0.9)); });
  m.Ball({0, 0, 11 + lift}, 6.5, stone);
  m.Ball({0, 1.5, 18 + lift}, 3.4, stone);
  m.Pair([&](double s) {
    m.Limb({s * 6, 0, 14 + lift}, {s * 8, -s * p * 1.5, 8 + lift}, 2.4, 2.2, stone);
    m.Ball({s * 8.2, -s * p * 1.5, 6.5 + lift}, 2.8, Scale(stone, 0.95));
  });
  m.Ball({-2.5, 3.5, 15 + lift}, 1.5, 0xFF6A9A4A);
  m.Ball({3, -2, 16 + lift}, 1.4, 0xFF6A9A4A);
  m.Pair([&](double s) { m.Eye({s * 1.4, 4.6, 18.5 + lift}, 0.9, 0xFF70F0FF); });
  return m;
}

TModel Beetle(double p) {
  TModel m;
  const TColor32 shell = 0xFF3A8A8A, leg = 0xFF2A3A3A;
  for (int i = -1; i <= 1; ++i)
    m.Pair([&](double s) {
      const double swing = ((i + (s > 0 ? 1 : 0)) % 2 == 0 ? 1 : -1) * p * 1.5;
      m.Limb({s * 3, i * 3.0, 4}, {s * 7, i * 3.5 + swing, 0.8}, 0.8, 0.6, leg);
    });
  m.Ball({0, -2, 5.5}, 5.5, shell);
  m.Ball({0, 3, 5}, 4.2, Mix(shell, 0xFF1A3A4A, 0.3));
  m.Ball({0, 6.5, 4.5}, 2.6, leg);
  m.Limb({0, 7.5, 5.5}, {0, 10.5, 11}, 1.3, 0.4, 0xFF2A4A4A);
  m.Pair([&](double s) { m.Eye({s * 1.5, 8.5, 5}, 0.8, 0xFFF4E040); });
  m.Ball({-1.5, -3, 10.5}, 1.4, 0xFF9AE0D8);
  return m;
}

TModel Ghost(double p) {
  TModel m;
  const TColor32 sheet = 0xFFE8F0F8;
  const double bob = p * 1.2;
  m.Limb({0, -1, 9 + bob}, {0, -4.5, 4 + bob}, 5.5, 1.6, Scale(sheet, 0.93));
  m.Ball({0, 0, 12 + bob}, 6, sheet);
  m.Pair([&](double s) { m.Limb({s * 5, 1, 11 + bob}, {s * 8, 2.5, 9 + bob - s * p}, 1.6, 1.0, sheet); });
  m.Pair([&](double s) { m.Eye({s * 2.2, 5.6, 13 + bob}, 1.3); });
  m.Eye({0, 5.8, 10 + bob}, 0.8, 0xFF6A5A7A);
  return m;
}

TModel Lizard(double p) {
  TModel m;
  const TColor32 scales = 0xFF4A9A6A, belly = 0xFFE0D48A;
  const double lift = p == 0 ? 0.5 : 0;
  Legs(m, 6 + lift, 2, 1.6, p, scales);
  m.Limb({0, -2, 6 + lift}, {0, -8, 2}, 2.4, 0.8, scales);
  m.Ball({0, 0, 10 + lift}, 4.2, scales);
  m.Ball({0, 1.8, 9.5 + lift}, 2.8, belly);
  m.Ball({0, 0.5, 15.5 + lift}, 3.4, scales);
  m.Limb({0, 2.5, 15 + lift}, {0, 6, 14.2 + lift}, 2.2, 1.5, scales);
  m.Pair([&](double s) { m.Eye({s * 2, 2.6, 16.8 + lift}, 0.9, 0xFFF4C020); });
  // A spear held upright in the right hand.
  m.Limb({4.5, 0, 11 + lift}, {5, 2 - p, 9 + lift}, 1.3, 1.2, scales);
  m.Limb({5, 2 - p, 2 + lift}, {5, 2 - p, 21 + lift}, 0.6, 0.6, 0xFF8A6440);
  m.Limb({5, 2 - p, 21 + lift}, {5, 2 - p, 24 + lift}, 1.0, 0.2, 0xFFD8DCE4);
  return m;
}

TModel Boar(double p) {
  TModel m;
  const TColor32 hide = 0xFF7A5236, dark = 0xFF4A3222;
  FourLegs(m, 2.6, 3.5, 5, 1.5, p * 1.8, dark);
  m.Limb({0, -4.5, 7}, {0, 3, 7.5}, 5, 5.5, hide);
  for (int i = 0; i < 4; ++i) m.Ball({0, -3 + i * 2.2, 12.5 - std::abs(i - 1.5) * 0.5}, 1.5, dark);
  m.Ball({0, 7, 6.5}, 3.8, hide);
  m.Limb({0, 9, 6}, {0, 11, 5.5}, 2.2, 1.8, 0xFFC89A80);
  m.Pair([&](double s) {
    m.Limb({s * 1.8, 10, 5}, {s * 2.4, 10.8, 8}, 0.7, 0.3, 0xFFF8F4E8);
    m.Limb({s * 1.8, 6, 9.5}, {s * 2.5, 5, 12}, 1.2, 0.3, hide);
    m.Eye({s * 1.7, 9, 8}, 0.8);
  });
  return m;
}

TModel Whelp(double p) {
  TModel m;
  const TColor32 scales = 0xFFC8463A, belly = 0xFFF0C870, wing = 0xFF8A2E30;
  const double flap = p * 3;
  m.Pair([&](double s) { m.Limb({s * 2, 0, 5}, {s * 2, s * p * 1.8, 1}, 1.5, 1.2, scales); });
  m.Limb({0, -2.5, 6}, {0, -9, 4 + p}, 2.4, 0.7, scales);
  m.Pair([&](double s) {
    m.Sheet({{s * 2, -1, 12}, {s * 8, -3, 16 + flap}, {s * 11, -4, 13 + flap * 1.3}, {s * 7, -3, 10 + flap * 0.5}, {s * 3, -1.5, 9}}, wing);
  });
  m.Ball({0, 0, 8.5}, 4.6, scales);
  m.Ball({0, 1.8, 8}, 3.2, belly);
  m.Ball({0, 3, 13.5}, 3.4, scales);
  m.Limb({0, 4.5, 13}, {0, 8, 12.2}, 2.2, 1.5, scales);
  m.Pair([&](double s) {
    m.Limb({s * 1.5, 2, 16}, {s * 2, -0.5, 19}, 0.9, 0.2, belly);
    m.Eye({s * 1.8, 5.2, 14.5}, 0.9, 0xFFF4E040);
  });
  return m;
}

using TMaker = TModel (*)(double);
struct TMonster {
  TMaker Make;
  double Shadow;
};
constexpr TMonster kMonsters[] = {{Slime, 8},  {Goblin, 6}, {Wolf, 9},  {Bat, 6},    {Mushroom, 7}, {Knight, 7},
                                  {Golem, 10}, {Beetle, 9}, {Ghost, 6}, {Lizard, 7}, {Boar, 9},     {Whelp, 7}};

TBitmap32 DrawEnemySheet(const TMonster& monster) {
  TBitmap32 sheet(96, 256);
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 3; ++col) {
      const TModel model = monster.Make(col - 1.0);
      Compose(sheet, RenderFrame(model, kRowFacing[row][0], kRowFacing[row][1], monster.Shadow), col * 32, row * 32);
    }
  return sheet;
}
}  // namespace

void AddUnitPictures(std::vector<TPicture>& out) {
  // Enemies 1 to 12, then their stronger kin 13 to 24 in other colours.
  std::vector<TBitmap32> sheets;
  for (const TMonster& m : kMonsters) sheets.push_back(DrawEnemySheet(m));
  auto name = [](int id) { return u"敵ユニット" + UString(id < 10 ? u"0" : u"") + IntToU(id) + u".png"; };
  for (size_t i = 0; i < sheets.size(); ++i) out.push_back({"image", name(int(i) + 1), sheets[i]});
  for (size_t i = 0; i < sheets.size(); ++i)
    out.push_back({"image", name(int(i) + 13), Recolour(sheets[i], 150 + 20.0 * double(i % 3), 1.1, 0.92)});
}

}  // namespace battleart
