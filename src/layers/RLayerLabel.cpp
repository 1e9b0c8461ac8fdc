#include "layers/RLayerLabel.h"

#include <algorithm>

TLayerLabel::TLayerLabel() : TLayerItem(std::make_unique<TBitmap32>()) {
  Bitmap->DrawMode = TDrawMode::dmBlend;
  SetAnchor(7);
  HitAlpha = 0;
}

void TLayerLabel::SetText(UStringView text) {
  Caption = UString(text);
  Redraw();
}

void TLayerLabel::Redraw() {
  Font.Bold = true;
  const int w = Font.TextWidth(Caption) + 8;
  // The font draws at most kMaxFontHeight pixels tall; a larger height (a script's font size) would
  // only size the bitmap past any memory, or overflow 3 H.
  const int h = std::clamp(Font.Height, 0, kMaxFontHeight);
  const int hh = h + 4;
  ImageWidth = w;
  ImageHeight = hh;
  SetSize(w, hh);
  SourceRect = Rect(0, 0, w, hh);
  Bitmap->SetSize(w, HighlightEnabled ? 3 * hh : hh);
  Bitmap->Clear(0);
  // Normal image: the caption over its shadow one pixel right and down.
  Font.TextOut(*Bitmap, 3, 2, Caption, ShadowColor);
  Font.TextOut(*Bitmap, 2, 1, Caption, TextColor);
  if (HighlightEnabled) {
    Bitmap->FillRect(Rect(0, hh, w, 3 * hh), HighlightColor);
    // Hover image, then the pressed one a pixel further right and down; their shadow is the
    // highlight colour itself, which thickens the highlight just behind the caption.
    Font.TextOut(*Bitmap, 3, h + 6, Caption, HighlightColor);
    Font.TextOut(*Bitmap, 2, h + 5, Caption, TextColor);
    Font.TextOut(*Bitmap, 4, 2 * hh + 3, Caption, HighlightColor);
    Font.TextOut(*Bitmap, 3, 2 * hh + 2, Caption, TextColor);
  }
  Invalidate();
}

void TLayerLabel::MouseEnter() {
  if (HighlightEnabled) {
    SourceRect = Rect(0, ImageHeight, ImageWidth, 2 * ImageHeight);
    Invalidate();
  }
  TLayerItem::MouseEnter();
}

void TLayerLabel::MouseLeave() {
  if (HighlightEnabled) {
    SourceRect = Rect(0, 0, ImageWidth, ImageHeight);
    Invalidate();
  }
  TLayerItem::MouseLeave();
}
