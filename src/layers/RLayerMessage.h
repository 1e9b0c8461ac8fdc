#pragma once
// TLayerMessage: the transparent layer of the message window on which story text is drawn one
// character at a time. It keeps a text cursor, breaks lines by width with Japanese line-breaking rules
// (characters that never begin a line, hanging indentation after an opening bracket) and draws every
// character with a one-pixel drop shadow, anti-aliased through 3x supersampling and the 3 x 3
// reduction, or plainly.
#include <memory>
#include <vector>

#include "layers/RFont.h"
#include "layers/RLayerImg.h"
#include "layers/RTextReduce.h"

struct TMargins {
  int32_t Left = 32, Top = 16, Right = 32, Bottom = 16;  // pixels
};

// One open bracket not yet closed, and the x just after it.
struct TIndent {
  char16_t Bracket = 0;
  int32_t X = 0;
};

class TLayerMessage : public TLayerItem {
 public:
  // A new empty bitmap in blend mode with a bold font, HitAlpha 256 (never takes the mouse). The
  // owner gives the bitmap and the layer their size, sets Font, and calls ClearText.
  TLayerMessage();
  ~TLayerMessage() override;

  // Draws one character (one UTF-16 unit) at the cursor and advances it. A character that does not
  // fit vertically (CursorY + font height >= bitmap height) is dropped.
  void PutChar(char16_t ch);
  void PutChar(UStringView ch) {
    if (!ch.empty()) PutChar(ch[0]);
  }
  // The cursor to the start of the next line, unless it is at a line start already.
  void NewLine();
  // The whole bitmap shown and cleared to transparent, the cursor at the top-left margins, no indents.
  void ClearText();

  UString NoLineStart = u"、。」』】ーッっ-,.・…)]}!?！？";  // drawn on the line even past its end
  UString OpenBrackets = u"「『【（";    // start a hanging indentation
  UString CloseBrackets = u"」』】）";  // the matching closing brackets, in the same order
  bool AtLineStart = true;  // nothing drawn since the last clear or new line
  int32_t CursorX = 32, CursorY = 16;  // top-left of the next character, bitmap pixels
  std::vector<TIndent> Indents;
  TMargins Margins;
  bool AntiAlias = true;             // draw through the 3x path
  TColor32 TextColor = 0xFFFFFFFF;   // opaque white
  TColor32 ShadowColor = 0xFF000000; // opaque black
  int32_t LinePitch = 28;            // pixels from one line's top to the next
  TFont Font{u"ＭＳ Ｐ明朝", 22, true};  // the window bitmap's font (bold); the engine sets name and height
  uint32_t ClearCount = 0;  // ClearText calls so far (wraps around); tells one page from the next

 private:
  std::unique_ptr<TBitmap32> Scratch;  // glyphs at three times the size
  TFont ScratchFont{u"ＭＳ Ｐ明朝", 66, true};
  TPixelBuffer ScratchBuffer, WindowBuffer;
};
