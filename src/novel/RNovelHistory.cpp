/*
 * Files each character under the page its clear count belongs to: a changed count, or no page yet,
 * opens a page after dropping the oldest at the limit, and a closed line makes the next character
 * start another entry.
 */
#include "novel/RNovelHistory.h"

void TNovelHistory::AddChar(char16_t ch, uint32_t clearCount) {
  if (FPages.empty() || clearCount != FClearCount) {
    if (FPages.size() >= kMaxPages) FPages.pop_front();
    FPages.emplace_back();
    FClearCount = clearCount;
    FLineOpen = false;
  }
  TNovelPage& page = FPages.back();
  if (page.Chars >= kMaxPageChars) return;
  if (!FLineOpen) {
    page.Lines.emplace_back();
    FLineOpen = true;
  }
  page.Lines.back() += ch;
  ++page.Chars;
}

void TNovelHistory::EndLine() { FLineOpen = false; }

void TNovelHistory::Clear() {
  FPages.clear();
  FLineOpen = false;
}

int32_t TNovelHistory::PageChars(uint32_t clearCount) const {
  return FPages.empty() || clearCount != FClearCount ? 0 : FPages.back().Chars;
}
