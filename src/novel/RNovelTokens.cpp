/*
 * Cuts commands into words and conditions into operands and operators, and compares two numbers by
 * an operator's spelling. Both splitters pass over the text once, noting where the open item began
 * and its last non-space character, which trims the ends but keeps inner spaces.
 */
#include "novel/RNovelTokens.h"

void SplitCommand(UStringView text, TStringList& words) {
  words.Clear();
  bool open = false;
  size_t start = 0, last = 0;  // the open word's first and last non-space positions
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!open) {
      // A slash with no word open adds an empty word, so later words keep their index: "a//b"
      // gives "a", "", "b", while "a/" gives just "a".
      if (c == u'/') {
        words.Add(UString());
      } else if (c != u' ') {
        open = true;
        start = last = i;
      }
    } else if (c == u'/') {
      words.Add(UString(text.substr(start, last - start + 1)));
      open = false;
    } else if (c != u' ') {
      last = i;
    }
  }
  if (open) words.Add(UString(text.substr(start, last - start + 1)));
}

bool IsConditionOperator(char16_t c) {
  switch (c) {
    case u'+':
    case u'-':
    case u'>':
    case u'<':
    case u'=':
    case u'\uFF1D':  // ＝
    case u'\u2267':  // ≧
    case u'\u2266':  // ≦
    case u'\uFF1E':  // ＞
    case u'\uFF1C':  // ＜
    case u'!':
    case u'\u2260':  // ≠
      return true;
    default:
      return false;
  }
}

void SplitCondition(UStringView text, TStringList& items) {
  items.Clear();
  bool open = false;
  size_t start = 0, last = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!open) {
      if (IsConditionOperator(c)) {
        // With no operand open, the last item is always an operator, so further characters join
        // it: "x >= 5" gives "x", ">=", "5". The empty item lets a leading operator do the same.
        if (items.Count() == 0) items.Add(UString());
        items.Lines.back().push_back(c);
      } else if (c != u' ') {
        open = true;
        start = last = i;
      }
    } else if (IsConditionOperator(c)) {
      items.Add(UString(text.substr(start, last - start + 1)));
      items.Add(UString(1, c));
      open = false;
    } else if (c != u' ') {
      last = i;
    }
  }
  if (open) items.Add(UString(text.substr(start, last - start + 1)));
}

// Full-width and ASCII spellings are equal; an operator not listed, such as "+", gives false.
bool CompareValues(UStringView op, int left, int right) {
  if (op == u"=" || op == u"==" || op == u"\uFF1D") return left == right;
  if (op == u"!=" || op == u"=!" || op == u"<>" || op == u"\u2260") return left != right;
  if (op == u">" || op == u"\uFF1E") return left > right;
  if (op == u"<" || op == u"\uFF1C") return left < right;
  if (op == u">=" || op == u"\u2267") return left >= right;
  if (op == u"<=" || op == u"\u2266") return left <= right;
  return false;
}
