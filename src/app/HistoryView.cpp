#include "app/HistoryView.h"

#include <algorithm>

namespace {

constexpr TColor32 kTextColor = 0xFFFFFFFF;    // opaque white
constexpr TColor32 kShadowColor = 0xFF000000;  // opaque black
constexpr TColor32 kDimColor = 0xFFA0A8B8;     // the heading and the hint
constexpr TColor32 kRuleColor = 0x50FFFFFF;    // the line between two pages
constexpr TColor32 kTrackColor = 0x30FFFFFF;
constexpr TColor32 kThumbColor = 0xA0FFFFFF;
constexpr int kScrollBarX = 776;    // left edge of the scroll bar, pixels
constexpr int kScrollBarWidth = 6;  // pixels
constexpr UStringView kNoRowStart = u"、。」』】ーッっ-,.・…)]}!?！？";
constexpr UStringView kOpenBrackets = u"「『【（";
constexpr char16_t kIndent = u'　';  // a full-width space: about a bracket's width

// The scene at a sixth of its brightness with a blue tint, opaque: what lies behind the history
// stays recognisable without competing with its text.
TBitmap32 Darkened(const TBitmap32& scene) {
  TBitmap32 ground(THistoryView::kWidth, THistoryView::kHeight);
  ground.Clear(0xFF000000);
  const int w = std::min(scene.Width(), ground.Width());
  const int h = std::min(scene.Height(), ground.Height());
  for (int y = 0; y < h; ++y) {
    const TColor32* src = scene.ScanLine(y);
    TColor32* dst = ground.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const TColor32 c = src[x];
      dst[x] = Color32(RedOf(c) / 6 + 6, GreenOf(c) / 6 + 8, BlueOf(c) / 6 + 18);
    }
  }
  return ground;
}

void ShadowedText(TBitmap32& target, const TFont& font, int x, int y, UStringView text,
                  TColor32 color) {
  font.TextOut(target, x + 1, y + 1, text, kShadowColor, 1);
  font.TextOut(target, x, y, text, color, 1);
}

}  // namespace

std::vector<UString> WrapHistoryLine(UStringView line, const TFont& font, int width) {
  std::vector<UString> rows;
  const bool indented = !line.empty() && kOpenBrackets.find(line[0]) != UStringView::npos;
  UString row;
  int rowWidth = 0;
  for (const char16_t ch : line) {
    const int w = font.TextWidth(UStringView(&ch, 1));
    const bool starts = !(row.empty() || (indented && row.size() == 1 && row[0] == kIndent));
    if (starts && rowWidth + w > width && kNoRowStart.find(ch) == UStringView::npos) {
      rows.push_back(std::move(row));
      row.clear();
      rowWidth = 0;
      if (indented) {
        row += kIndent;
        rowWidth = font.TextWidth(UStringView(&kIndent, 1));
      }
    }
    row += ch;
    rowWidth += w;
  }
  if (!row.empty() || rows.empty()) rows.push_back(std::move(row));
  return rows;
}

void THistoryView::Open(const TNovelHistory& history, const TBitmap32& scene,
                        UStringView fontName) {
  FFont = TFont(UString(fontName), kFontHeight, true);  // bold, as the message window draws it
  FRows.clear();
  const int width = kWidth - kMarginLeft - kMarginRight;
  bool first = true;
  for (const TNovelPage& page : history.Pages()) {
    if (!first) FRows.push_back(THistoryRow{UString(), true});
    first = false;
    for (const UString& line : page.Lines)
      for (UString& row : WrapHistoryLine(line, FFont, width))
        FRows.push_back(THistoryRow{std::move(row), false});
  }
  FGround = Darkened(scene);
  FScroll = 0;
  FOpen = true;
  Render();
}

void THistoryView::Close() {
  FOpen = false;
  FRows.clear();
  FGround = TBitmap32();
  FPicture = TBitmap32();
}

int THistoryView::MaxScroll() const {
  return std::max(0, static_cast<int>(FRows.size()) - kVisibleRows);
}

bool THistoryView::ScrollBy(int rows) {
  const int next = std::clamp(FScroll + rows, 0, MaxScroll());
  if (next == FScroll) return false;
  FScroll = next;
  if (FOpen) Render();
  return true;
}

void THistoryView::Render() {
  FPicture = FGround;
  const TFont small(u"ＭＳ Ｐゴシック", 14);
  ShadowedText(FPicture, small, kMarginLeft, 18, u"メッセージ履歴", kDimColor);
  const UStringView hint = u"ホイール・PageUp/PageDown で移動　Esc・クリックで閉じる";
  ShadowedText(FPicture, small, kWidth - kMarginRight - small.TextWidth(hint), 18, hint, kDimColor);

  const int count = static_cast<int>(FRows.size());
  // Oldest at the top while everything fits; otherwise the window of rows ends FScroll rows before
  // the newest.
  const int first = std::max(0, count - kVisibleRows - FScroll);
  const int last = std::min(count, first + kVisibleRows);
  for (int i = first; i < last; ++i) {
    const THistoryRow& row = FRows[static_cast<size_t>(i)];
    const int y = kTextTop + (i - first) * kRowPitch;
    if (row.Separator)
      FPicture.FillRectBlend(
          Rect(kMarginLeft, y + kRowPitch / 2, kWidth - kMarginRight, y + kRowPitch / 2 + 1),
          kRuleColor);
    else
      ShadowedText(FPicture, FFont, kMarginLeft, y + (kRowPitch - kFontHeight) / 2, row.Text,
                   kTextColor);
  }
  if (count > kVisibleRows) {
    const int track = kTextBottom - kTextTop;
    const int thumb = std::max(16, track * kVisibleRows / count);
    const int top = kTextTop + (track - thumb) * first / (count - kVisibleRows);
    FPicture.FillRectBlend(Rect(kScrollBarX, kTextTop, kScrollBarX + kScrollBarWidth, kTextBottom),
                           kTrackColor);
    FPicture.FillRectBlend(Rect(kScrollBarX, top, kScrollBarX + kScrollBarWidth, top + thumb),
                           kThumbColor);
  }
}
