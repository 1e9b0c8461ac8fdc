#pragma once
// TLayerLabel: a text button (the script's choices). It draws its caption with a drop shadow into a
// bitmap of its own, three image heights tall: normal, hover (on a translucent highlight) and pressed.
#include "layers/RFont.h"
#include "layers/RLayerImg.h"

class TLayerLabel : public TLayerItem {
 public:
  // An empty bitmap in blend mode, anchor 7, HitAlpha 0 (the whole rectangle takes the mouse). The
  // owner sets Font.Name and Font.Height, then calls SetText.
  TLayerLabel();

  // Stores Caption and redraws the images (the font is made bold).
  void SetText(UStringView text);
  void MouseEnter() override;
  void MouseLeave() override;

  UString Caption;
  UString TargetScript, TargetLabel, HoverSound, ClickSound;  // for the owner
  bool HighlightEnabled = true;  // has hover and pressed images and reacts to hovering
  TColor32 TextColor = 0xFFFFFFFF;       // opaque white
  TColor32 ShadowColor = 0xFF000000;     // opaque black
  TColor32 HighlightColor = 0x660033FF;  // blue at alpha 102
  TFont Font;  // the bitmap's font

 private:
  void Redraw();
  int32_t ImageWidth = 0, ImageHeight = 0;  // W and H of the last redraw
};
