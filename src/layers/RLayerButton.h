#pragma once
// TLayerButton: a picture button. Its picture holds three images of equal height stacked vertically
// (normal, hover, pressed); the button shows one of them by moving its SourceRect.
#include "layers/RLayerImg.h"

class TLayerButton : public TLayerItem {
 public:
  // The picture `name` from the image cache; anchor 7; Width = picture width, Height = picture height
  // div 3; the normal image shown. A missing picture gives a layer without a bitmap (never drawn, never
  // hit).
  explicit TLayerButton(UStringView name);

  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

  // The three images of the picture (W wide, H = its height div 3): rows 0 to H, H to 2H, 2H to 3H.
  TRect NormalRect() const { return Rect(0, 0, ImageWidth, ImageHeight); }
  TRect HoverRect() const { return Rect(0, ImageHeight, ImageWidth, 2 * ImageHeight); }
  TRect PressedRect() const { return Rect(0, 2 * ImageHeight, ImageWidth, 3 * ImageHeight); }

  // For the owner; the button does not read them.
  UString TargetScript, TargetLabel, HoverSound, ClickSound;
  // Frame switching: when false the button keeps its normal image under the pointer and when
  // pressed (a disabled entry); it still reports the mouse to its owner.
  bool Enabled = true;

 private:
  int32_t ImageWidth = 0, ImageHeight = 0;
};
