/*
 * Places, draws and hit-tests picture layers and turns routed mouse calls into their owner's
 * handlers. A changed position value calls OnChanged, which the layer binds to Reposition; that
 * derives DestRect from the anchor, reports a new depth to the list and marks a visible layer
 * Dirty until Draw clears it. The bitmap shown is either owned or held from the image cache, and
 * ReleaseBitmap ends both cases. The shared cache pointer has to be set before layers are made
 * from pictures, or they get no bitmap.
 */
#include "layers/RLayerImg.h"

#include <algorithm>
#include <climits>

#include "layers/RLayerList.h"
#include "resources/RCacheImg.h"

namespace {
TAImageCache* gImageCache = nullptr;
}

void SetLayerImageCache(TAImageCache* cache) { gImageCache = cache; }
TAImageCache* LayerImageCache() { return gImageCache; }

// TLayerPosition

void TLayerPosition::Changed() {
  if (OnChanged) OnChanged(this);
}

void TLayerPosition::SetPosition(int32_t x, int32_t y, int32_t z) {
  if (x == X && y == Y && z == Z) return;
  X = x;
  Y = y;
  Z = z;
  Changed();
}

void TLayerPosition::SetAlpha(int32_t a) {
  if (a == Alpha) return;
  Alpha = a;
  Changed();
}

void TLayerPosition::SetAnchor(int32_t n) {
  if (n == Anchor) return;
  Anchor = n;
  Changed();
}

void AnchorTopLeft(int32_t anchor, int32_t x, int32_t y, int32_t width, int32_t height, int32_t& left,
                   int32_t& top) {
  // Columns: 7 4 1 left, 8 5 2 centre, 9 6 3 right; rows: 7 8 9 top, 4 5 6 middle, 1 2 3 bottom.
  // Division truncates towards zero, as C++ does; extreme values saturate instead of wrapping.
  int64_t l = x, t = y;
  switch (anchor) {
    // Half the width is rounded down: x 100 with width 25 gives 100 - 12 = 88.
    case 8: case 5: case 2: l = int64_t(x) - width / 2; break;
    case 9: case 6: case 3: l = int64_t(x) - width; break;
    default: break;
  }
  switch (anchor) {
    case 4: case 5: case 6: t = int64_t(y) - height / 2; break;
    case 1: case 2: case 3: t = int64_t(y) - height; break;
    default: break;
  }
  left = int32_t(std::clamp<int64_t>(l, INT32_MIN, INT32_MAX));
  top = int32_t(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

// TLayerItem

TLayerItem::TLayerItem(std::unique_ptr<TBitmap32> bitmap) : Position(std::make_unique<TLayerPosition>()) {
  OwnedBitmap = std::move(bitmap);
  Bitmap = OwnedBitmap.get();
  if (Bitmap) {
    Width = Bitmap->Width();
    Height = Bitmap->Height();
    SourceRect = Bitmap->BoundsRect();
  }
  Position->OnChanged = [this](TLayerPosition*) { Reposition(); };
  Reposition();
}

TLayerItem::TLayerItem(TFromImage, UStringView name) : TLayerItem(nullptr) {
  TAImageCache* cache = gImageCache;
  TBitmap32* picture = cache ? cache->GetImage(name) : nullptr;
  Name = AsciiLower(name);
  // A file that did not decode is cached as an empty picture: for the layer it is missing.
  if (picture && picture->Empty()) {
    cache->Release(picture);
    picture = nullptr;
  }
  if (picture) {
    Bitmap = picture;
    // Remembered per layer, so the picture goes back to the cache it came from even if the shared
    // pointer is changed later.
    HeldFrom = cache;
    Width = picture->Width();
    Height = picture->Height();
    SourceRect = picture->BoundsRect();
    Reposition();
  }
}

std::unique_ptr<TLayerItem> TLayerItem::CreateFromImage(UStringView name) {
  return std::make_unique<TLayerItem>(TFromImage{}, name);
}

TLayerItem::~TLayerItem() {
  // Called from the destructor this runs the base behaviour: the owner still hears of the leave.
  TLayerItem::MouseLeave();
  ReleaseBitmap();
}

void TLayerItem::ReleaseBitmap() {
  if (HeldFrom && Bitmap) HeldFrom->Release(Bitmap);
  HeldFrom = nullptr;
  Bitmap = nullptr;
  OwnedBitmap.reset();
}

void TLayerItem::SetBitmap(std::unique_ptr<TBitmap32> bitmap) {
  ReleaseBitmap();
  Name.clear();
  OwnedBitmap = std::move(bitmap);
  Bitmap = OwnedBitmap.get();
}

void TLayerItem::MouseEnter() {
  if (Hovered) return;
  if (OnMouseEnter) OnMouseEnter(this);
  // Set after the handler, which therefore still sees Hovered as false.
  Hovered = true;
}

void TLayerItem::MouseLeave() {
  // Cleared even when not hovered: a button released after the pointer has left and come back
  // makes no click.
  Pressed = false;
  if (!Hovered) return;
  if (OnMouseLeave) OnMouseLeave(this);
  Hovered = false;
}

void TLayerItem::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
  if (button == TMouseButton::mbLeft) Pressed = true;
}

void TLayerItem::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  if (button == TMouseButton::mbLeft) {
    // The click needs the press to have begun on this layer. Pressed is written after the handlers
    // return, so they must not destroy the layer.
    if (Pressed && OnClick) OnClick(this);
    Pressed = false;
  }
}

void TLayerItem::Draw(TBitmap32& target) {
  if (!Bitmap) return;
  // The opacity is stored in the bitmap, not passed to the draw call, so it is set again before
  // each draw.
  Bitmap->MasterAlpha = uint8_t(std::clamp<int32_t>(Position->Alpha, 0, 255));
  if (Visible) target.Draw(DestRect, SourceRect, *Bitmap);
  Dirty = false;
}

void TLayerItem::SetSize(int32_t w, int32_t h) {
  if (w == Width && h == Height) return;
  Width = w;
  Height = h;
  Reposition();
}

void TLayerItem::SetVisible(bool v) {
  if (v == Visible) return;
  Visible = v;
  // Set when hiding as well, unlike in Reposition, since the place the layer leaves needs
  // redrawing.
  Dirty = true;
}

void TLayerItem::Reposition() {
  int32_t left = 0, top = 0;
  AnchorTopLeft(Position->Anchor, Position->X, Position->Y, Width, Height, left, top);
  const auto clampInt = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  DestRect = TRect{left, top, clampInt(int64_t(left) + Width), clampInt(int64_t(top) + Height)};
  if (Depth != Position->Z) {
    // Updated before the list is told, because the list sorts by Depth.
    Depth = Position->Z;
    if (List) List->DepthChanged(*this);
  }
  // Changes of opacity arrive here too, through OnChanged, and are marked for redrawing even
  // though DestRect stays the same.
  if (Visible) Dirty = true;
}

bool TLayerItem::HitTest(int x, int y) const {
  if (!Bitmap || !Visible || HitAlpha > 255) return false;
  if (!(x >= DestRect.Left && x < DestRect.Right && y >= DestRect.Top && y < DestRect.Bottom)) return false;
  if (HitAlpha <= 0) return true;
  // Width and Height are positive here: the destination rectangle holds the point.
  const int64_t sx = SourceRect.Left + (int64_t(x) - DestRect.Left) * SourceRect.Width() / Width;
  // Scales back from the stretched size: with DestRect.Top 100, Height 64 and a 32-row source from
  // row 0, y 131 maps to 31 * 32 / 64 = 15.
  const int64_t sy = SourceRect.Top + (int64_t(y) - DestRect.Top) * SourceRect.Height() / Height;
  // Owners may assign SourceRect directly, so it can reach outside the bitmap; such a point is no
  // hit.
  if (sx < 0 || sy < 0 || sx >= Bitmap->Width() || sy >= Bitmap->Height()) return false;
  return AlphaOf(Bitmap->Pixel(int(sx), int(sy))) >= HitAlpha;
}
