#pragma once
// TNovelHistory: the text of the recent pages as the message window showed them, for the player's
// message history. The engine hands it every character it gives the message window, with the
// window's clear count, and every end of a script line; a character after the window was cleared
// begins a new page. Only the newest kMaxPages pages are kept, each with at most kMaxPageChars
// characters, so a script without page breaks cannot make it grow without end.
#include <cstdint>
#include <deque>
#include <vector>

#include "core/UString.h"

struct TNovelPage {
  // The page's script lines in order, as drawn (a line the window wrapped by width is one entry).
  std::vector<UString> Lines;
  int32_t Chars = 0;  // characters on the page, 0 to kMaxPageChars
};

class TNovelHistory {
 public:
  static constexpr size_t kMaxPages = 100;
  static constexpr int32_t kMaxPageChars = 4096;

  // A character given to the message window; clearCount: the window's ClearCount at that moment.
  void AddChar(char16_t ch, uint32_t clearCount);
  // The end of a script line: the next character of the page goes on a line of its own.
  void EndLine();
  void Clear();

  // Oldest first.
  const std::deque<TNovelPage>& Pages() const { return FPages; }
  // Characters the window holds now, given its ClearCount: those of the newest page while no clear
  // came after it, else 0.
  int32_t PageChars(uint32_t clearCount) const;

 private:
  std::deque<TNovelPage> FPages;
  uint32_t FClearCount = 0;  // the window's clear count when the newest page began
  bool FLineOpen = false;    // the newest page's last line takes the next character
};
