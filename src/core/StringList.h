#pragma once
// An ordered list of text lines (duplicates allowed), the program's equivalent of a string list.
#include <vector>

#include "core/UString.h"

class TStringList {
 public:
  void Add(UString line) { Lines.push_back(std::move(line)); }
  // Adds every line of a text that may hold CR, LF or CR LF breaks.
  void AddText(UStringView text);
  void Delete(size_t index) {
    if (index < Lines.size()) Lines.erase(Lines.begin() + static_cast<long>(index));
  }
  void Clear() { Lines.clear(); }
  size_t Count() const { return Lines.size(); }
  const UString& operator[](size_t i) const { return Lines[i]; }
  std::vector<UString> Lines;
};
