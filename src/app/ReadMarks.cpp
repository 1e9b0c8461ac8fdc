/*
 * Orders and compares read marks without regard to case, and builds the marks of scripts and
 * labels from their names. Sorting, insertion and lookup all rest on CompareMarks, so they agree
 * on which marks are equal. AddReadMark relies on that order to find the right place, and
 * SortReadMarks brings a list into it.
 */
#include "app/ReadMarks.h"

#include <algorithm>

namespace {

// The lower-case partner of an upper-case letter of the scripts' alphabets; other characters stay.
char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<char16_t>(c + 0x20);  // full-width A to Z
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0100 && c <= 0x017F) {  // Latin Extended-A: pairs of upper and lower case
    // Without these exceptions U+0130 would fold onto U+0131 and U+0138 onto U+0139, letters that
    // are no pair.
    if (c == 0x0130 || c == 0x0131 || c == 0x0138 || c == 0x0149 || c == 0x017F) return c;
    if (c == 0x0178) return 0x00FF;
    // In these two stretches the capitals have odd codes, so U+0139 becomes U+013A; elsewhere in
    // the block they are even, so U+0100 becomes U+0101.
    const bool oddUpper = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
    if (oddUpper) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
    return (c & 1) ? c : static_cast<char16_t>(c + 1);
  }
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);  // Greek
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);  // Cyrillic А to Я
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);  // Cyrillic Ѐ to Џ
  return c;
}

bool MarkLess(const UString& a, const UString& b) { return CompareMarks(a, b) < 0; }

}  // namespace

int CompareMarks(UStringView a, UStringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldCase(a[i]), y = FoldCase(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool HasReadMark(const TStringList& marks, UStringView mark) {
  return std::any_of(marks.Lines.begin(), marks.Lines.end(),
                     [&](const UString& m) { return CompareMarks(m, mark) == 0; });
}

bool AddReadMark(TStringList& marks, UString mark) {
  auto& lines = marks.Lines;
  auto at = std::lower_bound(lines.begin(), lines.end(), mark, MarkLess);
  if (at != lines.end() && CompareMarks(*at, mark) == 0) return false;
  // A list that someone filled out of order still gets no duplicate.
  if (HasReadMark(marks, mark)) return false;
  // In an unsorted list this is only where the binary search ended; inserting does not put the
  // list in order.
  lines.insert(at, std::move(mark));
  return true;
}

void SortReadMarks(TStringList& marks) {
  auto& lines = marks.Lines;
  // The stable sort keeps equal marks in their list order and brings them side by side, which
  // std::unique needs to keep just the first.
  std::stable_sort(lines.begin(), lines.end(), MarkLess);
  lines.erase(std::unique(lines.begin(), lines.end(),
                          [](const UString& a, const UString& b) { return CompareMarks(a, b) == 0; }),
              lines.end());
}

UString ScriptMark(UStringView scriptName) {
  const size_t dot = scriptName.rfind(u'.');
  return UString(dot == UStringView::npos ? scriptName : scriptName.substr(0, dot));
}

UString LabelMark(UStringView scriptName, UStringView labelName) {
  // An empty label has no character to drop; its mark then ends in the underscore, as in "title_".
  const UStringView label = labelName.empty() ? labelName : labelName.substr(1);
  return ScriptMark(scriptName) + u'_' + UString(label);
}
