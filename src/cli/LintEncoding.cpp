/*
 * Turns a script's bytes into text and decides whether to warn about its encoding. An unmarked
 * file is first tried as UTF-8; if that fits, it returns at once with its warning and no misread
 * lines. Otherwise DecodeText reads the bytes, lines holding U+FFFD are noted, and an unmarked
 * file is then judged by the characters that came out. Line numbers are positions in SplitLines of
 * the decoded text, counted from 1.
 */
#include "cli/LintEncoding.h"

#include <string>
#include <vector>

#include "core/Text.h"

namespace {

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0.
size_t Utf8SequenceLength(const uint8_t* p, size_t left) {
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  size_t n = 0;
  uint32_t lowest = 0, c = 0;
  if (b >= 0xC2 && b <= 0xDF) n = 2, lowest = 0x80, c = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, lowest = 0x800, c = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, lowest = 0x10000, c = b & 0x07;
  else return 0;
  // A sequence cut off by the end of the data is refused here, which also keeps the loop below
  // within the buffer.
  if (left < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // The lead byte alone does not rule out overlong forms: E0 9F BF gives 0x7FF, below the 0x800
  // that three bytes must reach, so it is refused.
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

bool HasMark(const uint8_t* data, size_t size) {
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) return true;
  return size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
}

bool IsHalfWidthKatakana(char16_t c) { return c >= 0xFF61 && c <= 0xFF9F; }
// UTF-16 stores an ASCII letter with a zero byte beside it, so zero counts as a control character
// here.
bool IsControl(char16_t c) { return (c < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c == 0x7F; }

// The first line (1-based) that holds a character for which test is true; 1 when none does.
template <class F>
int FirstLineWith(const std::vector<UString>& lines, F test) {
  for (size_t i = 0; i < lines.size(); ++i)
    for (char16_t c : lines[i])
      if (test(c)) return static_cast<int>(i) + 1;
  return 1;
}

constexpr const char16_t* kSaveHint = u"save as UTF-8 with a byte-order mark, or code page 932";

}  // namespace

bool IsValidUtf8(const uint8_t* data, size_t size) {
  // Empty data is valid; n is at least 1 past the check, so the loop advances.
  for (size_t at = 0; at < size;) {
    const size_t n = Utf8SequenceLength(data + at, size - at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

TLintDecodedScript DecodeLintScript(const uint8_t* data, size_t size) {
  TLintDecodedScript out;
  const bool marked = HasMark(data, size);
  bool wide = false;  // a character of three UTF-8 bytes or more (kana, kanji, full-width forms)
  // Two-byte sequences are not enough evidence: C3 B1 is one UTF-8 character but also two
  // half-width katakana in code page 932.
  for (size_t i = 0; i < size && !wide; ++i) wide = data[i] >= 0xE0;
  if (!marked && wide && IsValidUtf8(data, size)) {
    out.Text = Utf8ToU(std::string_view(reinterpret_cast<const char*>(data), size));
    const int line = FirstLineWith(SplitLines(out.Text), [](char16_t c) { return c >= 0x80; });
    out.Warning.emplace(line, u"the file is UTF-8 without a byte-order mark: the game reads it as code page 932 "
                              u"and shows it garbled; save with a byte-order mark");
    return out;
  }
  out.Text = DecodeText(data, size);
  const std::vector<UString> lines = SplitLines(out.Text);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(u'\uFFFD') != UString::npos) out.Misread.insert(static_cast<int>(i) + 1);
  // The tests below only make sense for code page 932, so a marked file keeps just its U+FFFD
  // lines.
  if (marked) return out;
  // Read as code page 932: is it sensible text in it?
  size_t nonAscii = 0, halfWidth = 0;
  bool control = false;
  for (char16_t c : out.Text) {
    control |= IsControl(c);
    if (c >= 0x80) ++nonAscii;
    if (IsHalfWidthKatakana(c)) ++halfWidth;
  }
  // Control characters take precedence, as only one warning is kept. For katakana, 8 among 15
  // non-ASCII characters warn, 8 among 16 do not.
  if (control) {
    out.Warning.emplace(FirstLineWith(lines, IsControl),
                        u"the file holds control characters when read as code page 932 (UTF-16 without a "
                        u"byte-order mark?); " + UString(kSaveHint));
  } else if (halfWidth >= 8 && halfWidth * 2 > nonAscii) {
    out.Warning.emplace(FirstLineWith(lines, IsHalfWidthKatakana),
                        u"the file reads as code page 932 mostly in half-width katakana, as text in another "
                        u"encoding does (EUC-JP?); " + UString(kSaveHint));
  }
  if (out.Warning)
    for (size_t i = 0; i < lines.size(); ++i) out.Misread.insert(static_cast<int>(i) + 1);
  return out;
}
