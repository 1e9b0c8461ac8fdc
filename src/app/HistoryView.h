#pragma once
// THistoryView: the message history as the player reads it: the text of the recent pages over a
// darkened copy of the scene, oldest at the top, each script line wrapped to the text width, a thin
// line between two pages and a scroll bar at the right. It opens on the newest rows and scrolls by
// rows. It only lays out and draws; the shell decides when it opens, scrolls and closes.
#include <vector>

#include "core/Bitmap32.h"
#include "core/UString.h"
#include "layers/RFont.h"
#include "novel/RNovelHistory.h"

struct THistoryRow {
  UString Text;            // what the row shows (empty for the line between two pages)
  bool Separator = false;  // the line between two pages
};

class THistoryView {
 public:
  static constexpr int kWidth = 800, kHeight = 600;          // the picture, pixels
  static constexpr int kMarginLeft = 56, kMarginRight = 56;  // of the text, pixels
  static constexpr int kTextTop = 52;                        // y of the first row's top
  static constexpr int kTextBottom = 580;                    // the rows end above this y
  static constexpr int kFontHeight = 20;                     // pixels
  static constexpr int kRowPitch = 28;  // pixels from one row's top to the next
  static constexpr int kVisibleRows = (kTextBottom - kTextTop) / kRowPitch;

  // Lays the pages out in rows in the font named, darkens a copy of scene (800 x 600; any other
  // size is drawn from its top-left corner) as the ground and shows the newest rows.
  void Open(const TNovelHistory& history, const TBitmap32& scene, UStringView fontName);
  void Close();
  bool IsOpen() const { return FOpen; }
  // Rows scrolled back from the newest: 0 (the end) to MaxScroll().
  int Scroll() const { return FScroll; }
  int MaxScroll() const;
  // Moves by rows towards older text (positive) or newer text (negative), kept within 0 and
  // MaxScroll(); false when it could not move at all.
  bool ScrollBy(int rows);
  const std::vector<THistoryRow>& Rows() const { return FRows; }
  // The 800 x 600 picture of the open view.
  const TBitmap32& Picture() const { return FPicture; }

 private:
  void Render();
  bool FOpen = false;
  int FScroll = 0;
  std::vector<THistoryRow> FRows;
  TBitmap32 FGround;
  TBitmap32 FPicture;
  TFont FFont;
};

// One script line cut into rows no wider than width in font (pixels). Characters that may not begin
// a row stay on the row before it, past the width; a line that opens with a bracket continues on
// indented rows.
std::vector<UString> WrapHistoryLine(UStringView line, const TFont& font, int width);
