#include "battle/GGQTDLayer.h"

#include <algorithm>

#include "layers/RFont.h"

namespace {

// The 8 x 8 rectangle centred on (x, y).
TRect Centred8(int32_t x, int32_t y) { return TRect{x - 4, y - 4, x + 4, y + 4}; }

// Picture sheet "弾丸.png": trail and shot sprites of the sheet-drawn kinds.
constexpr TRect kTrailSprite{8, 8, 16, 16};     // kinds 0 and 7
constexpr TRect kShotSprite{0, 16, 16, 32};
constexpr TRect kDragonTrail{16, 8, 24, 16};   // kind 8
constexpr TRect kDragonShot{16, 16, 32, 32};
constexpr TRect kStoneSprite{0, 8, 8, 16};     // kind 4

}  // namespace

TQTDLayerArrow::TQTDLayerArrow(std::unique_ptr<TBitmap32> bitmap) : TLayerItem(std::move(bitmap)) {
  InitArrow();
}

TQTDLayerArrow::TQTDLayerArrow(TFromImage, UStringView name) : TLayerItem(TFromImage{}, name) {
  InitArrow();
}

std::unique_ptr<TQTDLayerArrow> TQTDLayerArrow::CreateFromImage(UStringView name) {
  return std::make_unique<TQTDLayerArrow>(TFromImage{}, name);
}

TQTDLayerArrow::~TQTDLayerArrow() = default;

void TQTDLayerArrow::InitArrow() {
  Age = 0;
  HitAlpha = 256;  // never takes the mouse
  SetAnchor(5);
  TrailX.fill(kNoPoint);
  TrailY.fill(kNoPoint);
}

void TQTDLayerArrow::RecordTrail() {
  // Point i takes point i - 1; the newest is the current position.
  const std::array<int32_t, kTrailPoints> x = TrailX, y = TrailY;
  TrailX = {Position->X, x[0], x[1], x[2], x[3], x[4], x[5], x[6]};
  TrailY = {Position->Y, y[0], y[1], y[2], y[3], y[4], y[5], y[6]};
}

void TQTDLayerArrow::Draw(TBitmap32& target) {
  Dirty = false;
  if (!Visible) return;
  if (Bitmap) Bitmap->MasterAlpha = uint8_t(std::clamp<int32_t>(Position->Alpha, 0, 255));
  switch (Kind) {
    case 0: case 7: DrawSheetShot(target, kTrailSprite, kShotSprite, true); break;
    case 8: DrawSheetShot(target, kDragonTrail, kDragonShot, true); break;
    case 4: DrawSheetShot(target, TRect{}, kStoneSprite, false); break;
    case 3: DrawDot(target, 0xFFFF3300, 0xFF660000); break;
    case 5: DrawDot(target, 0xFF00FF66, 0xFF003300); break;
    case 1: case 2: DrawDot(target, 0xFFFFFFFF, 0xFF663300); break;
    case kDebrisKind: DrawDebris(target); break;
    default: break;
  }
}

void TQTDLayerArrow::DrawSheetShot(TBitmap32& target, const TRect& trailSource, const TRect& shotSource,
                                   bool trail) {
  if (!Bitmap) return;
  if (trail) {
    // Oldest first, so the nearer trail sprite lies over the farther one.
    target.Draw(Centred8(TrailX[2], TrailY[2]), trailSource, *Bitmap);
    target.Draw(Centred8(TrailX[1], TrailY[1]), trailSource, *Bitmap);
  }
  target.Draw(DestRect, shotSource, *Bitmap);
}

void TQTDLayerArrow::DrawDot(TBitmap32& target, TColor32 dot, TColor32 streak) {
  const int32_t x = Position->X, y = Position->Y;
  target.FillRect(TRect{x - 1, y - 1, x + 1, y + 1}, dot);
  if (TrailX[2] > kNoPoint) target.Line(x, y, TrailX[2], TrailY[2], streak);
}

void TQTDLayerArrow::DrawDebris(TBitmap32& target) {
  if (!Bitmap) return;
  // Oldest point first, so the coloured head (point 0) is drawn last. Each square shrinks with its
  // place in the trail and with age (a step of size every 16 steps) and fades by 3 alpha a step.
  //
  // Each square is the d x d corner of the cleared 5 x 5 scratch bitmap drawn blended at the
  // point; its transparent rest leaves the target as it is, so the square is blended straight
  // into the target by the same rule and master alpha the drawing would use (at master alpha 255,
  // as debris always has, that is the bitmap's blended fill).
  const uint8_t master = Bitmap->MasterAlpha;
  const TRect bounds = target.BoundsRect();
  for (int i = kTrailPoints - 1; i >= 0; --i) {
    const int32_t d = std::clamp<int32_t>((11 - i - Age / 8) / 2, 1, kDebrisSquare);
    const int32_t a = i == 0 ? 255 - 3 * Age : 160 - 3 * Age - 11 * i;
    if (a <= 0) continue;
    const TColor32 rgb = i == 0 ? TColor32(Tag) & 0xFFFFFFu : 0xFFFFFFu;
    const TColor32 colour = (TColor32(std::min<int32_t>(a, 255)) << 24) | rgb;
    const int32_t left = TrailX[size_t(i)] - d / 2, top = TrailY[size_t(i)] - d / 2;
    if (master == 255) {
      target.FillRectBlend(TRect{left, top, left + d, top + d}, colour);
      continue;
    }
    const TRect square = IntersectRect(TRect{left, top, left + d, top + d}, bounds);
    for (int y = square.Top; y < square.Bottom; ++y) {
      TColor32* row = target.ScanLine(y);
      for (int x = square.Left; x < square.Right; ++x) row[x] = BlendPixel(colour, row[x], master);
    }
  }
}

// TQTDPanelLayer

TQTDPanelLayer::TQTDPanelLayer(int width, int height) : TLayerItem(std::make_unique<TBitmap32>(width, height)) {
  Bitmap->DrawMode = TDrawMode::dmBlend;
}

void TQTDPanelLayer::ClearItems() {
  Items.clear();
  Stale = true;
  Invalidate();
}

void TQTDPanelLayer::AddBox(const TRect& box, TColor32 colour, bool filled) {
  TItem item;
  item.Box = box;
  item.Filled = filled;
  item.Colour = colour;
  Items.push_back(std::move(item));
  Stale = true;
  Invalidate();
}

void TQTDPanelLayer::AddText(const TFont& font, int x, int y, UStringView text, TColor32 colour) {
  TItem item;
  item.Font = &font;
  item.X = x;
  item.Y = y;
  item.Text = UString(text);
  item.Colour = colour;
  Items.push_back(std::move(item));
  Stale = true;
  Invalidate();
}

void TQTDPanelLayer::Render() {
  if (!Stale || !Bitmap) return;
  Stale = false;
  Bitmap->Clear(0);
  for (const TItem& item : Items) {
    if (item.Font)
      item.Font->TextOut(*Bitmap, item.X, item.Y, item.Text, item.Colour, 0);
    else if (item.Filled)
      Bitmap->FillRect(item.Box, item.Colour);
    else
      Bitmap->FrameRect(item.Box, item.Colour);
  }
}

void TQTDPanelLayer::Draw(TBitmap32& target) {
  Render();
  TLayerItem::Draw(target);
}
