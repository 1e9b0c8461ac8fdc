// PNG writing with each choice of row filters, read back chunk by chunk: the rows' filter bytes, the
// pixels, and a file whose image data inflates cleanly to other pixels than its checksum covers.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>

#include "resources/PngCodec.h"
#include "resources/RCacheImg.h"
#include "resources/Zlib.h"

namespace {

// A drawn picture: a vertical gradient band (where libpng's adaptive choice takes Sub, Up or
// Paeth), a flat transparent field, a disc with an outline and a few words of every kind.
TBitmap32 DrawnPicture() {
  TBitmap32 b(61, 37);
  b.Clear(0x00000000);
  for (int y = 4; y < 30; ++y)
    for (int x = 0; x < 61; ++x) b.SetPixel(x, y, Color32(uint8_t(40 + y * 5), uint8_t(20 + y * 3), uint8_t(x * 4), 255));
  b.Ellipse(TRect{20, 2, 48, 34}, 0xFF101010, 0xC0E0A040);
  const TColor32 words[] = {0x00FFFFFF, 0x80102030, 0xFF000000, 0x01FEDCBA, 0x7F7F7F7F, 0xFFFFFFFF};
  for (int i = 0; i < 6; ++i) b.SetPixel(i, 36, words[i]);
  return b;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void AppendBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

struct TPngChunk {
  std::string Type;
  std::vector<uint8_t> Data;
};

// The chunks of a whole, well-formed file, in their order.
std::vector<TPngChunk> ChunksOf(const std::vector<uint8_t>& file) {
  std::vector<TPngChunk> chunks;
  size_t at = 8;
  while (at + 12 <= file.size()) {
    const uint32_t length = Be32(&file[at]);
    chunks.push_back({std::string(file.begin() + long(at) + 4, file.begin() + long(at) + 8),
                      std::vector<uint8_t>(file.begin() + long(at) + 8, file.begin() + long(at) + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

// A file of these chunks, each with its right CRC.
std::vector<uint8_t> FileOf(const std::vector<TPngChunk>& chunks) {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const TPngChunk& c : chunks) {
    AppendBe32(file, uint32_t(c.Data.size()));
    const size_t typeAt = file.size();
    file.insert(file.end(), c.Type.begin(), c.Type.end());
    file.insert(file.end(), c.Data.begin(), c.Data.end());
    AppendBe32(file, uint32_t(crc32(0, &file[typeAt], uInt(file.size() - typeAt))));
  }
  return file;
}

// The zlib stream of all IDAT chunks, inflated: each row is its filter byte and then its bytes.
std::vector<uint8_t> FilteredRows(const std::vector<TPngChunk>& chunks) {
  std::vector<uint8_t> stream;
  for (const TPngChunk& c : chunks)
    if (c.Type == "IDAT") stream.insert(stream.end(), c.Data.begin(), c.Data.end());
  return InflateZlib(stream.data(), stream.size());
}

std::set<int> FilterBytes(const std::vector<uint8_t>& file, int width, int height) {
  const std::vector<uint8_t> rows = FilteredRows(ChunksOf(file));
  const size_t stride = size_t(width) * 4 + 1;
  EXPECT_EQ(rows.size(), stride * size_t(height));
  std::set<int> filters;
  for (size_t at = 0; at + stride <= rows.size(); at += stride) filters.insert(rows[at]);
  return filters;
}

bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::memcmp(a.Bits(), b.Bits(), size_t(a.Width()) * size_t(a.Height()) * 4) == 0;
}

TEST(PngFilterTest, EachFilterChoiceRoundTripsEveryWordAndUnfilteredRowsStayUnfiltered) {
  const TBitmap32 picture = DrawnPicture();
  for (TPngFilters filters : {TPngFilters::Adaptive, TPngFilters::None}) {
    SCOPED_TRACE(int(filters));
    const std::vector<uint8_t> file = EncodePng(picture, filters);
    TBitmap32 back;
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), back));
    EXPECT_TRUE(SamePixels(back, picture));
    const std::set<int> used = FilterBytes(file, picture.Width(), picture.Height());
    if (filters == TPngFilters::None) {
      EXPECT_EQ(used, std::set<int>{0});
    } else {
      EXPECT_TRUE(used.count(1) || used.count(2) || used.count(4)) << "the gradient is written unfiltered";
    }
  }
  EXPECT_EQ(EncodePng(picture), EncodePng(picture, TPngFilters::Adaptive));
  EXPECT_TRUE(EncodePng(TBitmap32(), TPngFilters::None).empty());
}

// Chunk CRCs cover the bytes as stored; the zlib stream's Adler-32 covers the rows it inflates to.
// A file rewritten by a tool that damaged the stream and then computed new CRCs over it has right
// CRCs and inflates cleanly, and only the Adler-32 tells that its pixels are not the ones written.
TEST(PngFilterTest, ImageDataThatInflatesToOtherRowsThanItsChecksumIsRefused) {
  const TBitmap32 picture = DrawnPicture();
  for (TPngFilters filters : {TPngFilters::Adaptive, TPngFilters::None}) {
    SCOPED_TRACE(int(filters));
    const std::vector<TPngChunk> chunks = ChunksOf(EncodePng(picture, filters));
    std::vector<uint8_t> rows = FilteredRows(chunks);
    const size_t stride = size_t(picture.Width()) * 4 + 1;
    rows[stride * 10 + 1 + 4 * 30 + 1] ^= 0x40;  // a sample of row 10, not its filter byte
    const std::vector<uint8_t> stream = DeflateZlib(rows.data(), rows.size());
    // The original stream's last four bytes: the Adler-32 of the rows as written.
    std::vector<uint8_t> original;
    for (const TPngChunk& c : chunks)
      if (c.Type == "IDAT") original.insert(original.end(), c.Data.begin(), c.Data.end());
    ASSERT_GT(original.size(), 4u);
    std::vector<uint8_t> staleChecksum = stream;
    for (size_t i = 1; i <= 4; ++i) staleChecksum[staleChecksum.size() - i] = original[original.size() - i];
    ASSERT_NE(staleChecksum, stream);

    auto withImageData = [&](const std::vector<uint8_t>& data) {
      std::vector<TPngChunk> out;
      for (const TPngChunk& c : chunks) {
        if (c.Type == "IEND") out.push_back({"IDAT", data});
        if (c.Type != "IDAT") out.push_back(c);
      }
      return FileOf(out);
    };
    // With its own checksum the changed stream is a valid file of one changed sample ...
    const std::vector<uint8_t> valid = withImageData(stream);
    TBitmap32 changed;
    ASSERT_TRUE(DecodePicture(valid.data(), valid.size(), changed));
    EXPECT_FALSE(SamePixels(changed, picture));
    // ... and with the checksum of the rows as written it is damaged, whatever its CRCs say.
    const std::vector<uint8_t> stale = withImageData(staleChecksum);
    TBitmap32 bitmap(3, 3);
    TPictureFault fault = TPictureFault::None;
    EXPECT_FALSE(DecodePicture(stale.data(), stale.size(), bitmap, kMaxPictureSide, &fault));
    EXPECT_EQ(fault, TPictureFault::Damaged);
    EXPECT_TRUE(bitmap.Empty());
  }
}

}  // namespace
