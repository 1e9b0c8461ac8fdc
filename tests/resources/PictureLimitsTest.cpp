// Hostile pictures: chunk lengths and picture sizes that would make the decoders take memory the
// file cannot justify. Each is refused with a small, measured peak of heap memory, real pictures
// with the same chunks still decode, and the image cache logs the pictures it could not decode.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "AllocationMeter.h"
#include "ResourceFixtures.h"
#include "resources/RCacheFile.h"
#include "resources/Zlib.h"
#include "resources/RCacheImg.h"

namespace {

// Far below the 2 GiB and 1 GiB the files below announce, far above what a refusal needs.
constexpr size_t kCeiling = 8u << 20;

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// One chunk: its length field (the data's length unless given), type, data and CRC.
std::vector<uint8_t> Chunk(const char* type, const std::vector<uint8_t>& data, int64_t lengthField = -1) {
  std::vector<uint8_t> out;
  PutBe32(out, lengthField < 0 ? uint32_t(data.size()) : uint32_t(lengthField));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = uint32_t(crc32(0, out.data() + 4, uInt(out.size() - 4)));
  PutBe32(out, crc);
  return out;
}

// The signature and a valid header.
std::vector<uint8_t> PngHead(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, width);
  PutBe32(ihdr, height);
  ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
  const std::vector<uint8_t> c = Chunk("IHDR", ihdr);
  out.insert(out.end(), c.begin(), c.end());
  return out;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

struct TOutcome {
  bool Ok = false;
  TPictureFault Fault = TPictureFault::None;
  size_t Peak = 0;  // bytes
};

TOutcome Decode(const std::vector<uint8_t>& file) {
  TOutcome o;
  TBitmap32 bitmap;
  o.Peak = PeakAllocatedBy([&] { o.Ok = DecodePicture(file.data(), file.size(), bitmap, kMaxPictureSide, &o.Fault); });
  return o;
}

const char* const kAncillary[] = {"tEXt", "zTXt", "iTXt", "sPLT", "eXIf", "iCCP", "prVt"};

TEST(PictureLimitsTest, ChunkLengthsOfTwoGibibytesTakeNoMemory) {
  for (const char* type : kAncillary) {
    SCOPED_TRACE(type);
    // 44 bytes: a 4 x 4 picture's header, then a chunk that claims 0x7ffffff0 bytes.
    std::vector<uint8_t> file = PngHead(4, 4, 8, PNG_COLOR_TYPE_RGBA);
    std::vector<uint8_t> start = Chunk(type, Bytes("abc"), 0x7ffffff0);
    file.insert(file.end(), start.begin(), start.end() - 4);  // cut after its first bytes
    ASSERT_EQ(file.size(), 44u);
    const TOutcome o = Decode(file);
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(o.Fault, TPictureFault::Damaged);
    EXPECT_LT(o.Peak, kCeiling);
  }
}

TEST(PictureLimitsTest, RealPicturesWithUnusedChunksDecodeAsWithout) {
  TPngLayout layout;
  layout.Width = 3;
  layout.Height = 2;
  layout.Pixels = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 1, 13, 14, 15, 2, 16, 17, 18, 3};
  const std::vector<uint8_t> plain = EncodeTestPng(layout);
  TBitmap32 expected;
  ASSERT_TRUE(DecodePicture(plain.data(), plain.size(), expected));
  for (const char* type : kAncillary) {
    SCOPED_TRACE(type);
    // After the header: an ancillary chunk with a body the decoder must not need.
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 33);
    Append(file, Chunk(type, Bytes("Comment\x01\x02\x03 not a valid body of this type at all")));
    file.insert(file.end(), plain.begin() + 33, plain.end());
    TBitmap32 bitmap;
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), bitmap));
    ASSERT_EQ(bitmap.Width(), 3);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
  }
}

TEST(PictureLimitsTest, HugePicturesAreRefusedBeforeTheirPixelsAreTaken) {
  // A few bytes of image data: a zlib stream of some empty rows.
  const std::vector<uint8_t> rows(64, 0);
  std::vector<uint8_t> idat = DeflateZlib(rows.data(), rows.size());
  idat.resize(24);  // padded so that the first file is 69 bytes long
  struct TCase {
    const char* Name;
    std::vector<uint8_t> File;
    TPictureFault Fault;
  };
  auto withData = [](std::vector<uint8_t> head, const std::vector<uint8_t>& data) {
    Append(head, Chunk("IDAT", data));
    return head;
  };
  std::vector<TCase> cases = {
      // 69 bytes claiming 16384 x 16384: above the area.
      {"16384 x 16384 in 69 bytes", withData(PngHead(16384, 16384, 8, PNG_COLOR_TYPE_RGBA), idat),
       TPictureFault::TooLarge},
      // Within every limit, but 69 bytes cannot inflate to 256 MiB of pixels.
      {"8192 x 8192 in 69 bytes", withData(PngHead(8192, 8192, 8, PNG_COLOR_TYPE_RGBA), idat), TPictureFault::Damaged},
      // Long enough for its 8 MiB of 1-bit pixels, but above 64 Mi pixels.
      {"16384 x 4097, 1 bit, 9000 bytes", withData(PngHead(16384, 4097, 1, PNG_COLOR_TYPE_GRAY), std::vector<uint8_t>(9000)),
       TPictureFault::TooLarge},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutcome o = Decode(c.File);
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(o.Fault, c.Fault);
    EXPECT_LT(o.Peak, kCeiling);
  }
  EXPECT_EQ(cases[0].File.size(), 69u);

  // A JPEG whose frame header claims 16384 x 4097.
  std::vector<uint8_t> jpeg = EncodeTestJpeg(16, 16, 1, std::vector<uint8_t>(256, 50));
  const uint8_t marker[] = {0xFF, 0xC0};  // baseline frame header
  auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
  ASSERT_NE(sof, jpeg.end());
  const size_t at = size_t(sof - jpeg.begin()) + 5;  // marker, length, precision
  jpeg[at] = 4097 >> 8, jpeg[at + 1] = 4097 & 255, jpeg[at + 2] = 16384 >> 8, jpeg[at + 3] = 0;
  const TOutcome o = Decode(jpeg);
  EXPECT_FALSE(o.Ok);
  EXPECT_EQ(o.Fault, TPictureFault::TooLarge);
  EXPECT_LT(o.Peak, kCeiling);
}

TEST(PictureLimitsTest, TheMeterSeesAPicturesPixels) {
  if (!AllocationMeterAvailable()) GTEST_SKIP() << "allocations are not counted in a sanitizer build";
  TPngLayout layout;
  layout.ColorType = PNG_COLOR_TYPE_GRAY;
  layout.BitDepth = 1;
  layout.Width = 2048;
  layout.Height = 1024;
  layout.Pixels.assign(256 * 1024, 0);
  const std::vector<uint8_t> file = EncodeTestPng(layout);
  const TOutcome o = Decode(file);
  EXPECT_TRUE(o.Ok);
  EXPECT_GE(o.Peak, 2048u * 1024u * 4u);  // the bitmap itself
  EXPECT_LT(o.Peak, 2048u * 1024u * 4u + kCeiling);
}

TEST(PictureLimitsTest, TheImageCacheLogsEveryPictureItCouldNotDecode) {
  const std::filesystem::path dir = FreshDir("PictureLimitsLog");
  std::vector<uint8_t> huge = PngHead(16384, 16384, 8, PNG_COLOR_TYPE_RGBA);
  Append(huge, Chunk("IDAT", DeflateZlib(std::vector<uint8_t>(64, 0).data(), 64)));
  WriteBytes(dir / "huge.png", huge);
  WriteBytes(dir / "cut.png", PngHead(4, 4, 8, PNG_COLOR_TYPE_RGBA));
  WriteBytes(dir / "note.png", Bytes("not a picture"));
  TStringList log;
  TFileCache files(dir, 1 << 24, &log);
  TAImageCache images(&files, 1 << 24);
  for (const char16_t* name : {u"huge.png", u"cut.png", u"note.png", u"cut.png"}) {
    TBitmap32* b = images.GetImage(name);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Empty());
    images.Release(b);
  }
  // One line a load: the second request for "cut.png" is a cache hit.
  EXPECT_EQ(log.Lines, (std::vector<UString>{u"画像 \"huge.png\" は大きすぎます.", u"画像 \"cut.png\" を読み込めません.",
                                             u"画像 \"note.png\" を読み込めません."}));
}

}  // namespace
