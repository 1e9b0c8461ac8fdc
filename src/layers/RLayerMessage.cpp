#include "layers/RLayerMessage.h"

#include <algorithm>
#include <climits>

namespace {
// Cursor arithmetic on the engine's (script-given) margins and pitch, held to 32 bits instead of
// overflowing.
int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

TLayerMessage::TLayerMessage()
    : TLayerItem(std::make_unique<TBitmap32>()), Scratch(std::make_unique<TBitmap32>()) {
  Bitmap->DrawMode = TDrawMode::dmBlend;
  HitAlpha = 256;
}

TLayerMessage::~TLayerMessage() = default;

void TLayerMessage::PutChar(char16_t ch) {
  const int h = Font.Height;
  if (int64_t(CursorY) + h >= Bitmap->Height()) return;  // does not fit vertically: dropped
  Invalidate();
  AtLineStart = false;

  ScratchFont.Name = Font.Name;
  ScratchFont.Height = 3 * std::clamp(h, 0, kMaxFontHeight / 3);
  ScratchFont.Bold = true;
  const UStringView text(&ch, 1);
  const int w3 = ScratchFont.TextWidth(text);
  const int c = (w3 + 3) / 3;
  const int64_t limit = int64_t(Bitmap->Width()) - Margins.Left - Margins.Right;
  if (int64_t(CursorX) + c > limit && NoLineStart.find(ch) == UString::npos) {
    NewLine();
    // The new line may lie below the window: the character is dropped there as well, rather than
    // being drawn cut off at the bottom edge.
    if (int64_t(CursorY) + h >= Bitmap->Height()) return;
  }

  if (AntiAlias) {
    const int sh = ScratchFont.Height;
    Scratch->SetSize(w3 + 5, sh + 5);
    ScratchBuffer = DescribeBitmap(*Scratch);
    WindowBuffer = DescribeBitmap(*Bitmap);
    Scratch->Clear(0);
    // The shadow three scratch pixels (one window pixel) right and down, the glyph thickened by one
    // scratch pixel (a third of a window pixel) both ways.
    static constexpr int kShadow[4][2] = {{4, 4}, {3, 4}, {4, 3}, {3, 3}};
    static constexpr int kGlyph[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& p : kShadow) ScratchFont.TextOut(*Scratch, p[0], p[1], text, ShadowColor);
    for (const auto& p : kGlyph) ScratchFont.TextOut(*Scratch, p[0], p[1], text, TextColor);
    Reduce3x3(WindowBuffer, CursorX, CursorY, ScratchBuffer, 0, 0, w3 + 5, sh + 5);
  } else {
    Font.TextOut(*Bitmap, Saturate(int64_t(CursorX) + 1), Saturate(int64_t(CursorY) + 1), text, ShadowColor);
    Font.TextOut(*Bitmap, CursorX, CursorY, text, TextColor);
  }

  // Something is drawn on this line now, also when step 5 has just begun it: the end of the script
  // line must still break it.
  AtLineStart = false;
  CursorX = Saturate(int64_t(CursorX) + c);
  if (CursorX > limit) NewLine();

  const size_t open = OpenBrackets.find(ch);
  if (open != UString::npos) {
    auto it = std::find_if(Indents.begin(), Indents.end(), [ch](const TIndent& i) { return i.Bracket == ch; });
    if (it != Indents.end()) it->X = CursorX;
    else Indents.push_back(TIndent{ch, CursorX});
  } else {
    const size_t close = CloseBrackets.find(ch);
    if (close != UString::npos && close < OpenBrackets.size()) {
      const char16_t opening = OpenBrackets[close];
      std::erase_if(Indents, [opening](const TIndent& i) { return i.Bracket == opening; });
    }
  }
}

void TLayerMessage::NewLine() {
  if (AtLineStart) return;
  AtLineStart = true;
  int32_t x = 0;
  for (const TIndent& i : Indents) x = std::max(x, i.X);
  CursorX = x > 0 ? x : Margins.Left;
  CursorY = Saturate(int64_t(CursorY) + LinePitch);
}

void TLayerMessage::ClearText() {
  SourceRect = Bitmap->BoundsRect();
  Bitmap->Clear(0);
  CursorX = Margins.Left;
  CursorY = Margins.Top;
  Indents.clear();
  Invalidate();
  AtLineStart = true;
  ++ClearCount;
}
