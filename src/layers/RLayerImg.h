#pragma once
// TLayerPosition and TLayerItem: the one drawable type of every scene. A layer shows SourceRect of
// its bitmap stretched to Width x Height at DestRect, placed by the anchor point (X, Y) of its
// position, with depth Z (larger is farther back) and opacity Alpha; it answers hit tests by a
// per-pixel alpha threshold and turns the mouse routing of its list into notifications.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Bitmap32.h"
#include "core/UString.h"

class TAImageCache;
class TLayerItem;
class TLayerList;
class TLayerPosition;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift state of a mouse event: a set of the flags below, passed on unchanged from the platform.
using TShiftState = uint32_t;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32,
                      ssDouble = 64;

// Notifications are single handlers bound by the owner; an empty one is not called.
using TNotifyEvent = std::function<void(TLayerItem* sender)>;
using TLayerMouseEvent =
    std::function<void(TLayerItem* sender, TMouseButton button, TShiftState shift, int x, int y)>;

// The picture cache that CreateFromImage takes pictures from (and gives them back to). Set once at
// start-up by the program (and by tests); nullptr makes every CreateFromImage layer bitmap-less.
void SetLayerImageCache(TAImageCache* cache);
TAImageCache* LayerImageCache();

// Anchor point, depth, opacity and anchor mode of one layer.
class TLayerPosition {
 public:
  TLayerPosition() = default;
  TLayerPosition(const TLayerPosition&) = delete;
  TLayerPosition& operator=(const TLayerPosition&) = delete;

  int32_t X = 0;        // anchor point, back-buffer pixels
  int32_t Y = 0;        // anchor point, back-buffer pixels
  int32_t Z = 0;        // depth: larger is farther back
  int32_t Alpha = 255;  // opacity 0 (invisible) to 255 (as drawn)
  int32_t Anchor = 5;   // keypad numbering: 7 8 9 top row, 4 5 6 middle, 1 2 3 bottom; others = 7
  std::function<void(TLayerPosition* sender)> OnChanged;  // after any change (bound to Reposition)

  // Each stores and calls OnChanged only when a value differs from the stored one.
  void SetPosition(int32_t x, int32_t y, int32_t z);
  void SetAlpha(int32_t a);
  void SetAnchor(int32_t n);

 private:
  void Changed();
};

// The top-left corner of a width x height layer whose anchor point is (x, y) under anchor n.
void AnchorTopLeft(int32_t anchor, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t& left, int32_t& top);

class TLayerItem {
 public:
  // A layer around bitmap (owned; may be nullptr: then 1 x 1, SourceRect empty).
  explicit TLayerItem(std::unique_ptr<TBitmap32> bitmap = nullptr);
  // A layer holding the picture `name` from the image cache (given back on destruction); without a
  // bitmap when the picture is missing or does not decode. Name = name in ASCII lower case.
  struct TFromImage {};
  TLayerItem(TFromImage, UStringView name);
  static std::unique_ptr<TLayerItem> CreateFromImage(UStringView name);
  // Reports leaving first (MouseLeave), then gives the bitmap back to the cache or frees it.
  virtual ~TLayerItem();
  TLayerItem(const TLayerItem&) = delete;
  TLayerItem& operator=(const TLayerItem&) = delete;

  // The mouse, as routed by the layer list (coordinates in back-buffer pixels).
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  // Draws SourceRect of the bitmap into DestRect of target with the master alpha Position.Alpha
  // (when Visible; nothing without a bitmap) and clears Dirty.
  virtual void Draw(TBitmap32& target);

  void SetPosition(int32_t x, int32_t y, int32_t z) { Position->SetPosition(x, y, z); }
  void SetAlpha(int32_t a) { Position->SetAlpha(a); }
  void SetAnchor(int32_t n) { Position->SetAnchor(n); }
  void SetSize(int32_t w, int32_t h);
  void SetWidth(int32_t w) { SetSize(w, Height); }
  void SetHeight(int32_t h) { SetSize(Width, h); }
  void SetVisible(bool v);
  void Invalidate() { Dirty = true; }
  // DestRect from Position and the size by the anchor; Dirty when Visible.
  void Reposition();
  // True when (x, y) lies on the layer and, unless HitAlpha <= 0, the source pixel's alpha there is
  // at least HitAlpha. Never for a layer without a bitmap, an invisible one, or HitAlpha > 255.
  bool HitTest(int x, int y) const;

  // Replaces the bitmap by an owned one (the old one is freed or given back to the cache; Name is
  // cleared). SourceRect and the size are left alone; the owner sets them.
  void SetBitmap(std::unique_ptr<TBitmap32> bitmap);

  std::unique_ptr<TLayerPosition> Position;
  UString Name;  // lower-case picture name when the bitmap is held from the image cache
  int32_t Width = 1, Height = 1;  // displayed size; the source is stretched to it
  TRect SourceRect;               // the part of the bitmap shown; owners may assign it directly
  TRect DestRect;                 // where the layer lands on the back buffer (derived)
  int32_t Depth = 0;              // Position->Z as of the last Reposition (the list sorts by it)
  // The layer list holding it (kept by the list; nullptr for none), told of a change of depth.
  TLayerList* List = nullptr;
  bool Dirty = false;
  bool Visible = true;
  bool Pressed = false;  // the left button went down here and has not come up
  bool Hovered = false;
  TLayerMouseEvent OnMouseUp, OnMouseDown;
  TNotifyEvent OnMouseEnter, OnMouseLeave, OnClick;
  int32_t Tag = 0;        // free for the owner
  int32_t HitAlpha = 16;  // hit-test alpha threshold; <= 0 whole rectangle, > 255 never
  // The bitmap shown: owned, or held from the image cache when Name is set; nullptr for none.
  // Owners draw into it freely but replace it only through SetBitmap.
  TBitmap32* Bitmap = nullptr;

 private:
  void ReleaseBitmap();
  std::unique_ptr<TBitmap32> OwnedBitmap;
  TAImageCache* HeldFrom = nullptr;  // the cache Bitmap is to be released to
};
