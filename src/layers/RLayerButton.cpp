/*
 * Switches a button between the three stacked images of its picture by changing SourceRect, then
 * passes each mouse event to TLayerItem, which keeps the Hovered and Pressed state.
 */
#include "layers/RLayerButton.h"

TLayerButton::TLayerButton(UStringView name) : TLayerItem(TFromImage{}, name) {
  SetAnchor(7);
  if (!Bitmap) return;  // a missing picture: a layer without a bitmap, never drawn, never hit
  Bitmap->DrawMode = TDrawMode::dmBlend;
  ImageWidth = Bitmap->Width();
  // Rounds down: 100 rows give images of 33, and the last row stays unused.
  ImageHeight = Bitmap->Height() / 3;
  SetSize(ImageWidth, ImageHeight);
  SourceRect = NormalRect();
}

void TLayerButton::MouseEnter() {
  SourceRect = Enabled ? HoverRect() : NormalRect();
  Invalidate();
  TLayerItem::MouseEnter();
}

void TLayerButton::MouseLeave() {
  SourceRect = NormalRect();
  Invalidate();
  TLayerItem::MouseLeave();
}

void TLayerButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    SourceRect = Enabled ? PressedRect() : NormalRect();
    Invalidate();
  }
  TLayerItem::MouseDown(button, shift, x, y);
}

void TLayerButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Tested before the base call, which clears Pressed.
  if (Pressed) {
    SourceRect = Hovered && Enabled ? HoverRect() : NormalRect();
    Invalidate();
  }
  TLayerItem::MouseUp(button, shift, x, y);
}
