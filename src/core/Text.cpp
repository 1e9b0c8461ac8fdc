#include "core/Text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// One iconv descriptor per direction and thread, opened on first use and closed when the thread
// ends. A descriptor that cannot be opened (a C library without code page 932) stays invalid and
// the converters below fall back to ASCII only.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
  ~TIconv() {
    if (Valid()) iconv_close(FHandle);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Valid() const { return FHandle != reinterpret_cast<iconv_t>(-1); }
  // Back to the initial shift state before each conversion.
  iconv_t Reset() {
    iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
    return FHandle;
  }

 private:
  iconv_t FHandle;
};

TIconv& Cp932Decoder() {
  thread_local TIconv cd("UTF-16LE", "CP932");
  return cd;
}

TIconv& Cp932Encoder() {
  thread_local TIconv cd("CP932", "UTF-16LE");
  return cd;
}

bool IsCp932Lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 code units from bytes in the given order; an odd last byte and lone surrogates become
// U+FFFD.
UString DecodeUtf16(const uint8_t* data, size_t size, bool bigEndian) {
  UString raw;
  raw.reserve(size / 2 + 1);
  for (size_t i = 0; i + 1 < size; i += 2)
    raw.push_back(bigEndian ? char16_t((data[i] << 8) | data[i + 1]) : char16_t(data[i] | (data[i + 1] << 8)));
  if (size % 2 != 0) raw.push_back(kReplacement);
  for (size_t i = 0; i < raw.size(); ++i) {
    if (IsHighSurrogate(raw[i]) && i + 1 < raw.size() && IsLowSurrogate(raw[i + 1])) {
      ++i;
    } else if (IsHighSurrogate(raw[i]) || IsLowSurrogate(raw[i])) {
      raw[i] = kReplacement;
    }
  }
  return raw;
}

// Appends UTF-16LE bytes as code units (the converter only ever writes whole units).
void AppendUtf16Le(UString& out, const char* bytes, size_t size) {
  for (size_t i = 0; i + 1 < size; i += 2)
    out.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
}

}  // namespace

UString DecodeCp932(const uint8_t* data, size_t size) {
  UString out;
  if (size == 0) return out;
  out.reserve(size);
  TIconv& cd = Cp932Decoder();
  if (!cd.Valid()) {
    for (size_t i = 0; i < size; ++i) out.push_back(data[i] < 0x80 ? char16_t(data[i]) : kReplacement);
    return out;
  }
  iconv_t handle = cd.Reset();
  char buffer[4096];
  char* in = const_cast<char*>(reinterpret_cast<const char*>(data));
  size_t inLeft = size;
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    AppendUtf16Le(out, buffer, sizeof buffer - outLeft);
    if (rc != size_t(-1)) break;  // all input converted
    if (err == E2BIG) continue;   // buffer full: flush and go on
    // EILSEQ: the bytes at `in` start no valid character; EINVAL: the input ends inside one.
    // Either way they become one U+FFFD and decoding resumes after them: a lead byte with a
    // non-ASCII trail byte is dropped as a pair, anything else one byte at a time, so a stray lead
    // byte never swallows the ASCII character that follows it.
    out.push_back(kReplacement);
    const size_t skip = (inLeft >= 2 && IsCp932Lead(uint8_t(in[0])) && uint8_t(in[1]) >= 0x80 &&
                         uint8_t(in[1]) <= 0xFC)
                            ? 2
                            : 1;
    in += skip;
    inLeft -= skip;
    handle = cd.Reset();
  }
  return out;
}

UString DecodeText(const uint8_t* data, size_t size) {
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
    return Utf8ToU(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) return DecodeUtf16(data + 2, size - 2, false);
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) return DecodeUtf16(data + 2, size - 2, true);
  return DecodeCp932(data, size);
}

UString DecodeText(const std::string& bytes) {
  return DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string EncodeCp932(UStringView text) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  TIconv& cd = Cp932Encoder();
  if (!cd.Valid()) {
    for (size_t i = 0; i < text.size(); ++i) {
      if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
      out.push_back(text[i] < 0x80 ? char(text[i]) : '?');
    }
    return out;
  }
  std::string units;
  units.reserve(text.size() * 2);
  for (char16_t c : text) {
    units.push_back(char(c & 0xFF));
    units.push_back(char(c >> 8));
  }
  iconv_t handle = cd.Reset();
  char buffer[4096];
  char* in = units.data();
  size_t inLeft = units.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    out.append(buffer, sizeof buffer - outLeft);
    if (rc != size_t(-1)) break;
    if (err == E2BIG) continue;
    // A character code page 932 cannot hold (or a lone surrogate): one '?' for the character, a
    // surrogate pair counting as one.
    const char16_t c = char16_t(uint8_t(in[0]) | (inLeft > 1 ? uint8_t(in[1]) << 8 : 0));  // inLeft >= 1
    size_t skip = inLeft >= 2 ? 2 : inLeft;
    if (IsHighSurrogate(c) && inLeft >= 4) {
      const char16_t next = char16_t(uint8_t(in[2]) | (uint8_t(in[3]) << 8));
      if (IsLowSurrogate(next)) skip = 4;
    }
    out.push_back('?');
    in += skip;
    inLeft -= skip;
    handle = cd.Reset();
  }
  return out;
}

std::vector<UString> SplitLines(UStringView text) {
  std::vector<UString> lines;
  size_t start = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

UString JoinLinesCrLf(const std::vector<UString>& lines) {
  size_t total = 0;
  for (const UString& line : lines) total += line.size() + 2;
  UString out;
  out.reserve(total);
  for (const UString& line : lines) {
    out += line;
    out += u"\r\n";
  }
  return out;
}
