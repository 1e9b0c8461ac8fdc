#pragma once
// TQTDLayerArrow: the layer of one flying shot or one debris particle of a defeated enemy. It keeps
// the last eight screen points it was placed at (newest first) and draws itself by the tower kind of
// its shot: a sprite with two trailing sprites, a small sprite, a dot with a streak, or, for debris,
// a fading trail of squares in the particle's colour.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "layers/RLayerImg.h"

class TFont;

class TQTDLayerArrow : public TLayerItem {
 public:
  static constexpr int kTrailPoints = 8;
  static constexpr int32_t kNoPoint = -65535;  // trail coordinate of a point not recorded yet
  static constexpr int kDebrisKind = -1;
  static constexpr int kDebrisSquare = 5;  // side of a debris particle's scratch bitmap, pixels

  // A layer around bitmap (owned; nullptr for none), or holding the picture sheet `name`.
  explicit TQTDLayerArrow(std::unique_ptr<TBitmap32> bitmap = nullptr);
  TQTDLayerArrow(TFromImage, UStringView name);
  static std::unique_ptr<TQTDLayerArrow> CreateFromImage(UStringView name);
  ~TQTDLayerArrow() override;

  // Shifts the trail by one point and records the layer's current position (X, Y) as the newest.
  void RecordTrail();
  // Draws straight into target by Kind (nothing while invisible); the layer's own bitmap is the
  // shot sheet or, for debris, a scratch square.
  void Draw(TBitmap32& target) override;

  std::array<int32_t, kTrailPoints> TrailX{};  // screen x, newest first; kNoPoint for none
  std::array<int32_t, kTrailPoints> TrailY{};
  int32_t Age = 0;   // steps since creation, counted by the battle
  int32_t Kind = 0;  // tower kind 0 to 8 of the shot; -1 (kDebrisKind) for a debris particle
  // A debris particle's colour is kept in Tag as a 24-bit RGB value.

 private:
  void InitArrow();
  void DrawSheetShot(TBitmap32& target, const TRect& trailSource, const TRect& shotSource, bool trail);
  void DrawDot(TBitmap32& target, TColor32 dot, TColor32 streak);
  void DrawDebris(TBitmap32& target);
};

// A text panel of the battle screen: a bitmap of its own (blending) showing boxes and texts without
// smoothing. What it shows is recorded as it changes and drawn into the bitmap only when the panel
// is drawn or Render is called, so that frames nobody looks at render no text.
class TQTDPanelLayer : public TLayerItem {
 public:
  TQTDPanelLayer(int width, int height);

  // Shows nothing from now on.
  void ClearItems();
  // A box (filled, or its one-pixel outline) in colour.
  void AddBox(const TRect& box, TColor32 colour, bool filled);
  // A text with its cell's top-left corner at (x, y); font must outlive the panel.
  void AddText(const TFont& font, int x, int y, UStringView text, TColor32 colour);
  // Draws what the panel shows into its bitmap (cleared first) when it changed since the last time.
  void Render();
  void Draw(TBitmap32& target) override;

 private:
  struct TItem {
    const TFont* Font = nullptr;  // nullptr: a box
    TRect Box;
    bool Filled = false;
    int32_t X = 0, Y = 0;
    UString Text;
    TColor32 Colour = 0;
  };
  std::vector<TItem> Items;
  bool Stale = false;  // the bitmap does not show Items yet
};
