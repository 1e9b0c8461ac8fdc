/*
 * Converts between UTF-8 and UTF-16 and holds small text helpers that know only ASCII letters and
 * digits. Neither converter fails: whatever is not valid becomes U+FFFD and the conversion goes on
 * behind it.
 */
#include "core/UString.h"

#include <climits>

UString Utf8ToU(std::string_view s) {
  UString out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // These defaults stand unless a whole valid sequence is read, so a bad byte costs only itself:
    // E3 81 41 gives U+FFFD twice and then "A".
    char32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if (c >= 0xC2 && c <= 0xF4) {
      const size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (i + need <= n) {
        char32_t v = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (size_t k = 1; k < need; ++k) {
          const unsigned char cc = static_cast<unsigned char>(s[i + k]);
          if ((cc & 0xC0) != 0x80) { ok = false; break; }
          v = (v << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, such as E0 80 80 for U+0000, which the bit pattern alone would
        // let through.
        const char32_t minimum = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
        if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the top ten bits give D83D, the low ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string UToUtf8(UStringView t) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    char32_t cp = t[i];
    // A high surrogate counts only with a low one right after it; one standing alone falls to the
    // next branch.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (t[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

UString AsciiLower(UStringView text) {
  UString out(text);
  for (auto& c : out) c = AsciiLower(c);
  return out;
}

UStringView FileExtension(UStringView name) {
  const size_t dot = name.rfind(u'.');
  // The dot is part of the result: "a.tar.gz" gives ".gz".
  return dot == UStringView::npos ? UStringView() : name.substr(dot);
}

int StrToIntDef(UStringView text, int def) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Reached with an empty text or a sign alone.
  if (i >= text.size()) return def;
  long long v = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return def;
    v = v * 10 + (c - u'0');
    // Checked at each digit so that v cannot overflow however long the text is. The one extra step
    // past INT_MAX admits "-2147483648"; without a minus sign the test below refuses it.
    if (v > static_cast<long long>(INT_MAX) + 1) return def;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return def;
  return static_cast<int>(v);
}

UString IntToU(long long value) {
  const std::string s = std::to_string(value);
  // The digits and sign are ASCII, so each char widens to one code unit.
  return UString(s.begin(), s.end());
}
