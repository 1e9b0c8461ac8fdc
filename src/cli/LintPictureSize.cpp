#include "cli/LintPictureSize.h"

#include <algorithm>

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
int BigEndian16(const uint8_t* p) { return (int(p[0]) << 8) | int(p[1]); }

std::optional<TPictureSize> PngSize(const uint8_t* data, size_t size) {
  // Signature (8), then the first chunk: length (4), "IHDR" (4), width (4), height (4).
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24) return std::nullopt;
  for (int i = 0; i < 8; ++i)
    if (data[i] != kSignature[i]) return std::nullopt;
  if (data[12] != 'I' || data[13] != 'H' || data[14] != 'D' || data[15] != 'R') return std::nullopt;
  const uint32_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  return TPictureSize{int(w), int(h)};
}

// The start-of-frame markers that carry the picture's size: C0 to CF except C4 (Huffman tables),
// C8 (reserved) and CC (arithmetic conditioning).
bool IsFrameHeader(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<TPictureSize> JpegSize(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
  size_t at = 2;
  while (at + 1 < size) {
    if (data[at] != 0xFF) {  // stray bytes before a marker are passed over, as decoders do
      ++at;
      continue;
    }
    const uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x00) continue;  // a stuffed zero byte: no marker
    // Markers without a length: the restart markers, start of image, and the temporary marker.
    if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) continue;
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image, or the scan before any frame
    if (at + 2 > size) return std::nullopt;
    const size_t length = size_t(BigEndian16(data + at));
    if (IsFrameHeader(marker)) {
      // Length (2), precision (1), height (2), width (2).
      if (length < 7 || at + 7 > size) return std::nullopt;
      const int h = BigEndian16(data + at + 3), w = BigEndian16(data + at + 5);
      if (w == 0 || h == 0) return std::nullopt;
      return TPictureSize{w, h};
    }
    // A length below 2 counts as 2 (an empty segment), as decoders read it.
    at += std::max<size_t>(length, 2);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TPictureSize> ReadPictureSize(const uint8_t* data, size_t size) {
  if (!data) return std::nullopt;
  if (std::optional<TPictureSize> png = PngSize(data, size)) return png;
  return JpegSize(data, size);
}
