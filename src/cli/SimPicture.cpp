/*
 * Turns a finished or running battle into one bitmap, a top view of the map with a legend beside
 * it. RecordSimMapCells copies the game's grid into a TSimMap, and DrawSimMap later paints from
 * that copy alone, so the picture shows the battle as it stood when recorded. Spawn cells, paths,
 * area and seed are not filled in here; the caller adds them before drawing. DrawSimMap first
 * finds the farthest reachable distance and gives it to both the map and the legend, so the heat
 * colours and the printed scale agree. The helpers share cell rectangles whose right and bottom
 * edges are exclusive.
 */
#include "cli/SimPicture.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/GGQTD.h"
#include "battle/RRizelConst.h"
#include "layers/RFont.h"

namespace {

constexpr int kMargin = 8;                                     // pixels around the map
constexpr int kMapPixels = kSimMapCells * kSimCellPixels;      // 432
constexpr int kLegendLeft = kMargin + kMapPixels + 14;         // x of the legend
constexpr int kLegendWidth = 210;
constexpr int kPictureWidth = kLegendLeft + kLegendWidth;
// The picture comes to 664 by 448 pixels: 8 + 432 + 14 + 210 across, 8 + 432 + 8 down.
constexpr int kPictureHeight = kMargin * 2 + kMapPixels;
constexpr int kLegendRow = 17;  // pixels from one legend line to the next
// Distances from here up count as unreachable, which covers both 10000 (no route) and 20000
// (blocked).
constexpr int32_t kNoRoute = 10000;

constexpr TColor32 kBackground = Color32(24, 24, 28);
constexpr TColor32 kText = Color32(230, 230, 230);
constexpr TColor32 kGridLine = Color32(0, 0, 0, 70);
constexpr TColor32 kNoRouteColor = Color32(72, 28, 36);
constexpr TColor32 kObstacleColor = Color32(96, 78, 58);
constexpr TColor32 kObstacleMark = Color32(44, 34, 24);
constexpr TColor32 kCastleColor = Color32(245, 245, 245);
constexpr TColor32 kWallColor = Color32(165, 165, 170);
constexpr TColor32 kOutline = Color32(0, 0, 0);
constexpr TColor32 kSpawnColor = Color32(255, 40, 255);
// Translucent, so stretches that many enemies walked grow brighter with each path blended over
// them.
constexpr TColor32 kPathColor = Color32(255, 255, 255, 60);

// Tower kinds 1 to 8: bright colours, apart from the dim heat map under them.
constexpr std::array<TColor32, 9> kKindColors{
    Color32(245, 245, 245),                     // 0: the castle
    Color32(205, 170, 100), Color32(60, 210, 60), Color32(40, 220, 240), Color32(255, 140, 30),
    Color32(175, 70, 235),  Color32(255, 150, 205), Color32(70, 100, 255), Color32(235, 35, 35)};

// The heat map: near the castle warm, far away cool; t from 0 (the castle) to 1 (the farthest
// reachable cell).
TColor32 HeatColor(double t) {
  struct TStop {
    double At;
    int R, G, B;
  };
  // The stops must rise in At and span 0 to 1, because the loop takes the first stop not below t.
  // For t = 0.25 that is the middle one, f is 0.5 and the colour is (125, 143, 83).
  static constexpr TStop kStops[] = {{0.0, 190, 160, 60}, {0.5, 60, 125, 105}, {1.0, 38, 48, 105}};
  t = std::clamp(t, 0.0, 1.0);
  for (size_t i = 1; i < std::size(kStops); ++i) {
    const TStop& a = kStops[i - 1];
    const TStop& b = kStops[i];
    if (t > b.At) continue;
    const double f = (t - a.At) / (b.At - a.At);
    // The cast cuts off the fraction, so adding 0.5 rounds to the nearest value.
    auto mix = [f](int u, int v) { return static_cast<uint8_t>(u + (v - u) * f + 0.5); };
    return Color32(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
  }
  // The last stop is at 1.0 and t is clamped to it, so the loop has returned before this; it only
  // gives the function a value on every path.
  return Color32(38, 48, 105);
}

// Battle y grows upwards but picture y downwards, hence the subtraction from kSimMapMax. Cell
// (-13, 13) starts at pixel (8, 8), cell (0, 0) at (216, 216).
TRect CellRect(int x, int y) {
  const int left = kMargin + (x - kSimMapMin) * kSimCellPixels;
  const int top = kMargin + (kSimMapMax - y) * kSimCellPixels;
  return Rect(left, top, left + kSimCellPixels, top + kSimCellPixels);
}

TRect Inset(const TRect& r, int by) { return Rect(r.Left + by, r.Top + by, r.Right - by, r.Bottom - by); }

// Picture point of a fine position relative to the castle's centre.
void PathPixel(const TSimPoint& p, int& px, int& py) {
  // A cell's centre lies on a whole multiple of kFine, so half a cell is added to measure from the
  // map's edge. Position 0 gives (13 * 1024 + 512) * 16 / 1024 = 216, plus the margin 224: the
  // middle of the castle's cell. The 64-bit type keeps the product from overflowing before the
  // division.
  const int64_t fine = TQTDGame::kFine;
  const int64_t half = fine / 2;
  px = kMargin + static_cast<int>((int64_t{p.X} - kSimMapMin * fine + half) * kSimCellPixels / fine);
  py = kMargin + static_cast<int>((kSimMapMax * fine + half - int64_t{p.Y}) * kSimCellPixels / fine);
}

void BlendPoint(TBitmap32& b, int x, int y, TColor32 c) {
  // Path points may lie outside the drawn cells, even off the picture; those pixels are dropped.
  if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
  b.SetPixel(x, y, BlendPixel(c, b.Pixel(x, y), 255));
}

// A line blended over the picture, both ends included (the end is left out when skipEnd, so that a
// path's points are not blended twice).
void BlendLine(TBitmap32& b, int x0, int y0, int x1, int y1, TColor32 c, bool skipEnd) {
  // Stepping along the longer axis leaves no gaps: (0, 0) to (4, 2) takes 4 steps with y 0, 0, 1,
  // 1, 2. Equal ends give 0 steps, which the loop must not divide by; with skipEnd nothing is
  // drawn then, and the next segment supplies the point.
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int last = skipEnd ? steps - 1 : steps;
  for (int i = 0; i <= last; ++i) {
    const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
    const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
    BlendPoint(b, x, y, c);
  }
}

const TFont& LegendFont() {
  static const TFont font(u"ＭＳ ゴシック", 12);
  return font;
}

void Text(TBitmap32& b, int x, int y, const std::string& utf8) {
  LegendFont().TextOut(b, x, y, Utf8ToU(utf8), kText, 0);
}

void DrawObstacle(TBitmap32& b, const TRect& r) {
  b.FillRect(r, kObstacleColor);
  // Right and Bottom are exclusive, so minus 4 leaves the same 3 pixels free as plus 3 does on the
  // other side.
  b.Line(r.Left + 3, r.Top + 3, r.Right - 4, r.Bottom - 4, kObstacleMark);
  b.Line(r.Left + 3, r.Bottom - 4, r.Right - 4, r.Top + 3, kObstacleMark);
}

// The 2-pixel inset leaves the cell's heat colour visible around the tower. Pips sit at offsets 2,
// 4, 6, 8 and 10 of the 12-pixel body, so five is the most that fit; kind is clamped to stay
// inside the colour table.
void DrawTower(TBitmap32& b, const TRect& r, int kind, int level) {
  const TRect body = Inset(r, 2);
  b.FillRect(body, kKindColors[static_cast<size_t>(std::clamp(kind, 0, 8))]);
  b.FrameRect(body, kOutline);
  // One dark pip a level along the bottom.
  for (int i = 0; i < std::clamp(level, 0, 5); ++i)
    b.FillRect(Rect(body.Left + 2 + 2 * i, body.Bottom - 4, body.Left + 3 + 2 * i, body.Bottom - 2), kOutline);
}

void DrawSpawn(TBitmap32& b, const TRect& r) {
  b.FrameRect(r, kSpawnColor);
  b.FrameRect(Inset(r, 1), kSpawnColor);
}

// Later layers cover earlier ones: cells, then borders, paths and spawn frames.
void DrawMap(TBitmap32& b, const TSimMap& map, int32_t farthest) {
  for (int y = kSimMapMin; y <= kSimMapMax; ++y) {
    for (int x = kSimMapMin; x <= kSimMapMax; ++x) {
      const TSimMapCell& cell = map.Cell(x, y);
      const TRect r = CellRect(x, y);
      const bool reachable = cell.Distance < kNoRoute;
      // When no reachable cell is farther than 0, the division is skipped and the warmest colour
      // used.
      b.FillRect(r, reachable ? HeatColor(farthest > 0 ? double(cell.Distance) / farthest : 0.0) : kNoRouteColor);
      switch (cell.Thing) {
        case TSimCellThing::Obstacle: DrawObstacle(b, r); break;
        case TSimCellThing::Castle: DrawTower(b, r, 0, cell.Level); break;
        case TSimCellThing::Wall: b.FillRect(Inset(r, 1), kWallColor); break;
        case TSimCellThing::Tower: DrawTower(b, r, cell.Kind, cell.Level); break;
        case TSimCellThing::Empty: break;
      }
    }
  }
  // One line more than there are cells, to close the right and bottom edges.
  for (int i = 0; i <= kSimMapCells; ++i) {  // the cell borders
    const int at = kMargin + i * kSimCellPixels;
    BlendLine(b, at, kMargin, at, kMargin + kMapPixels - 1, kGridLine, false);
    BlendLine(b, kMargin, at, kMargin + kMapPixels - 1, at, kGridLine, false);
  }
  for (const std::vector<TSimPoint>& path : map.Paths) {
    for (size_t i = 1; i < path.size(); ++i) {
      int x0, y0, x1, y1;
      PathPixel(path[i - 1], x0, y0);
      PathPixel(path[i], x1, y1);
      // Every segment but the last omits its end, since the next one begins there. A path of fewer
      // than two points draws nothing.
      BlendLine(b, x0, y0, x1, y1, kPathColor, i + 1 < path.size());
    }
  }
  // A spawn cell outside the drawn range would get a rectangle beyond the map, at x = 14 reaching
  // into the legend, so it is left out.
  for (const TSimPoint& cell : map.SpawnCells)
    if (cell.X >= kSimMapMin && cell.X <= kSimMapMax && cell.Y >= kSimMapMin && cell.Y <= kSimMapMax)
      DrawSpawn(b, CellRect(cell.X, cell.Y));
}

// One legend line: a swatch drawn by the caller's function in a cell-sized square, then the text.
template <class TSwatch>
void LegendLine(TBitmap32& b, int& y, const std::string& text, TSwatch swatch) {
  // y is the caller's running position and moves down one row on each call.
  swatch(Rect(kLegendLeft, y, kLegendLeft + kSimCellPixels, y + kSimCellPixels));
  Text(b, kLegendLeft + kSimCellPixels + 6, y + 2, text);
  y += kLegendRow;
}

void DrawLegend(TBitmap32& b, const TSimMap& map, int32_t farthest) {
  int y = kMargin;
  Text(b, kLegendLeft, y, "area " + std::to_string(map.Area) + ", seed " + std::to_string(map.Seed));
  y += kLegendRow;
  Text(b, kLegendLeft, y, "x -13..13 right, y -13..13 up");
  y += kLegendRow + 4;
  // The heat scale: 0 at the castle to the farthest reachable cell.
  Text(b, kLegendLeft, y, "distance to the castle");
  y += kLegendRow;
  const int barWidth = kLegendWidth - 50;
  // Dividing by barWidth - 1 makes the last column exactly 1.0, the colour of the farthest cell.
  for (int i = 0; i < barWidth; ++i)
    b.FillRect(Rect(kLegendLeft + i, y, kLegendLeft + i + 1, y + 10), HeatColor(double(i) / (barWidth - 1)));
  y += 12;
  Text(b, kLegendLeft, y, "0");
  const std::string far = std::to_string(farthest);
  // Right-aligned, so the number ends under the bar's end.
  Text(b, kLegendLeft + barWidth - LegendFont().TextWidth(Utf8ToU(far)), y, far);
  y += kLegendRow + 4;
  LegendLine(b, y, "no route", [&](const TRect& r) { b.FillRect(r, kNoRouteColor); });
  LegendLine(b, y, "obstacle", [&](const TRect& r) { DrawObstacle(b, r); });
  LegendLine(b, y, "wall", [&](const TRect& r) { b.FillRect(Inset(r, 1), kWallColor); });
  LegendLine(b, y, "0 castle " + UToUtf8(rizel::kKindNames[0]), [&](const TRect& r) { DrawTower(b, r, 0, 1); });
  for (int kind = 1; kind <= 8; ++kind)
    LegendLine(b, y, std::to_string(kind) + " " + UToUtf8(rizel::kKindNames[static_cast<size_t>(kind)]),
               [&](const TRect& r) { DrawTower(b, r, kind, 0); });
  Text(b, kLegendLeft, y, "pips: the tower's level");
  y += kLegendRow + 4;
  LegendLine(b, y, "spawn cell", [&](const TRect& r) {
    b.FillRect(r, HeatColor(1.0));
    DrawSpawn(b, r);
  });
  LegendLine(b, y, "enemy paths", [&](const TRect& r) {
    b.FillRect(r, HeatColor(1.0));
    for (int i = 0; i < 3; ++i) BlendLine(b, r.Left, r.Bottom - 4 - i, r.Right - 1, r.Top + 3 - i, kPathColor, false);
  });
}

}  // namespace

void RecordSimMapCells(const TQTDGame& game, TSimMap& map) {
  for (int y = kSimMapMin; y <= kSimMapMax; ++y) {
    for (int x = kSimMapMin; x <= kSimMapMax; ++x) {
      const TBattleCell& cell = game.Cell(x, y);
      TSimMapCell& out = map.Cell(x, y);
      // Resetting first lets a map be recorded again without old kinds or levels staying behind.
      out = TSimMapCell{};
      out.Distance = cell.Distance;
      // The castle and its ring are told by position alone, before the Structure tests, so they
      // never show as towers or obstacles.
      const bool castleBlock = x >= -1 && x <= 1 && y >= -1 && y <= 1;
      if (x == 0 && y == 0) {
        out.Thing = TSimCellThing::Castle;
        out.Kind = 0;
        out.Level = cell.Level;
      } else if (castleBlock) {
        out.Thing = TSimCellThing::Wall;
      } else if (cell.Structure && cell.Kind >= 1 && cell.Kind <= 8) {
        out.Thing = TSimCellThing::Tower;
        out.Kind = cell.Kind;
        // A structure whose kind is outside 1 to 8 falls through to the next branch and becomes an
        // obstacle.
        out.Level = cell.Level;
      } else if (cell.Structure) {
        out.Thing = TSimCellThing::Obstacle;
      }
    }
  }
}

TBitmap32 DrawSimMap(const TSimMap& map) {
  TBitmap32 picture(kPictureWidth, kPictureHeight);
  picture.Clear(kBackground);
  // Unreachable cells are left out, as their 10000 or more would squeeze all real distances into
  // the warm end. With no reachable cell this stays 0.
  int32_t farthest = 0;
  for (const auto& column : map.Cells)
    for (const TSimMapCell& cell : column)
      if (cell.Distance < kNoRoute) farthest = std::max(farthest, cell.Distance);
  DrawMap(picture, map, farthest);
  DrawLegend(picture, map, farthest);
  return picture;
}
