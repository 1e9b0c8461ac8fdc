/*
 * Splits a text into appended lines; an empty text adds one empty line, while a final break adds
 * no further one.
 */
#include "core/StringList.h"

void TStringList::AddText(UStringView text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      Lines.emplace_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size() || text.empty()) Lines.emplace_back(text.substr(start));
}
