// Picture decoding (every PNG colour type and depth, JPEG) and TAImageCache.
#include <gtest/gtest.h>

#include <algorithm>

#include "ResourceFixtures.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {
// Goes row by row from the top and left to right, the order in which the expected lists are
// written, so comparing two vectors checks positions as well as colours.
std::vector<TColor32> Pixels(const TBitmap32& b) {
  std::vector<TColor32> out;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) out.push_back(b.Pixel(x, y));
  return out;
}

// Entry i is (3i+1, 3i+2, 3i+3). No two components are equal, so a wrong index or swapped channels
// cannot pass unnoticed.
const std::vector<png_color> kPalette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

// One picture to encode and the colours it must decode to, one for each pixel in row order.
struct TPngCase {
  const char* Name;
  TPngLayout Layout;
  std::vector<TColor32> Expected;
};

// Some cases get their transparency further down by their position in the list, so a case inserted
// in the middle shifts the indices 7, 12, 15 and 16.
std::vector<TPngCase> PngCases() {
  // Leaves the height at its default. Each case passes the bytes of one row, and EncodeTestPng
  // returns nothing if the size does not fit.
  auto layout = [](int type, int depth, int w, std::vector<uint8_t> px) {
    TPngLayout s;
    s.ColorType = type;
    s.BitDepth = depth;
    s.Width = w;
    s.Pixels = std::move(px);
    return s;
  };
  // Samples below 8 bits are packed from the high bits down and grey is scaled to 0..255: 0x1B is
  // 00 01 10 11, so 0, 1, 2, 3 times 85, and 0x3F at 4 bits gives 3 * 17 = 51 and 15 * 17 = 255.
  // Palette indices are not scaled: 0xE4 is 3, 2, 1, 0. The 16-bit samples repeat one byte, so
  // 0x0A0A becomes 10 whether it is rounded or cut to its high byte.
  std::vector<TPngCase> cases = {
      {"rgba8", layout(PNG_COLOR_TYPE_RGBA, 8, 2, {10, 20, 30, 128, 200, 100, 50, 0}),
       {Color32(10, 20, 30, 128), Color32(200, 100, 50, 0)}},
      {"rgb8", layout(PNG_COLOR_TYPE_RGB, 8, 1, {1, 2, 3}), {Color32(1, 2, 3)}},
      {"grey8", layout(PNG_COLOR_TYPE_GRAY, 8, 2, {0, 77}), {Color32(0, 0, 0), Color32(77, 77, 77)}},
      {"grey1", layout(PNG_COLOR_TYPE_GRAY, 1, 4, {0xA0}),
       {Color32(255, 255, 255), Color32(0, 0, 0), Color32(255, 255, 255), Color32(0, 0, 0)}},
      {"grey2", layout(PNG_COLOR_TYPE_GRAY, 2, 4, {0x1B}),
       {Color32(0, 0, 0), Color32(85, 85, 85), Color32(170, 170, 170), Color32(255, 255, 255)}},
      {"grey4", layout(PNG_COLOR_TYPE_GRAY, 4, 2, {0x3F}), {Color32(51, 51, 51), Color32(255, 255, 255)}},
      {"grey-alpha8", layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, {90, 128}), {Color32(90, 90, 90, 128)}},
      {"palette8-trns", layout(PNG_COLOR_TYPE_PALETTE, 8, 3, {0, 1, 2}),
       {Color32(1, 2, 3, 0), Color32(4, 5, 6, 128), Color32(7, 8, 9, 255)}},
      {"palette4", layout(PNG_COLOR_TYPE_PALETTE, 4, 2, {0x13}), {Color32(4, 5, 6), Color32(10, 11, 12)}},
      {"palette2", layout(PNG_COLOR_TYPE_PALETTE, 2, 4, {0xE4}),
       {Color32(10, 11, 12), Color32(7, 8, 9), Color32(4, 5, 6), Color32(1, 2, 3)}},
      {"palette1", layout(PNG_COLOR_TYPE_PALETTE, 1, 2, {0x40}), {Color32(1, 2, 3), Color32(4, 5, 6)}},
      {"rgba16", layout(PNG_COLOR_TYPE_RGBA, 16, 1, {10, 10, 20, 20, 30, 30, 128, 128}), {Color32(10, 20, 30, 128)}},
      {"rgb16-trns", layout(PNG_COLOR_TYPE_RGB, 16, 2, {10, 10, 20, 20, 30, 30, 40, 40, 50, 50, 60, 60}),
       {Color32(10, 20, 30, 0), Color32(40, 50, 60)}},
      {"grey16", layout(PNG_COLOR_TYPE_GRAY, 16, 1, {0x80, 0x80}), {Color32(128, 128, 128)}},
      {"grey-alpha16", layout(PNG_COLOR_TYPE_GRAY_ALPHA, 16, 1, {0x40, 0x40, 0x80, 0x80}), {Color32(64, 64, 64, 128)}},
      {"grey8-trns", layout(PNG_COLOR_TYPE_GRAY, 8, 2, {0, 77}), {Color32(0, 0, 0), Color32(77, 77, 77, 0)}},
      {"rgb8-trns", layout(PNG_COLOR_TYPE_RGB, 8, 2, {1, 2, 3, 4, 5, 6}), {Color32(1, 2, 3), Color32(4, 5, 6, 0)}},
  };
  // Depth 1 gets two palette entries and the greater depths all four; libpng refuses a palette
  // longer than the depth can index.
  for (TPngCase& c : cases) {
    if (c.Layout.ColorType == PNG_COLOR_TYPE_PALETTE)  // at most 2^depth entries
      c.Layout.Palette.assign(kPalette.begin(), kPalette.begin() + std::min(4, 1 << c.Layout.BitDepth));
  }
  cases[7].Layout.TransAlpha = {0, 128};  // palette entries 0 and 1; the others stay opaque
  // The transparent colour is given at the file's own depth: 0x0A0A, 0x1414, 0x1E1E are the byte
  // pairs 10,10 20,20 30,30 of the first pixel, which keeps its colour and gets alpha 0.
  cases[12].Layout.TransColour = png_color_16{0, 0x0A0A, 0x1414, 0x1E1E, 0};
  // The last field is the grey value, so the second pixel, 77, becomes transparent.
  cases[15].Layout.TransColour = png_color_16{0, 0, 0, 0, 77};
  cases[16].Layout.TransColour = png_color_16{0, 4, 5, 6, 0};
  // Adam7: every pixel of a 9 x 9 picture lands in its place.
  TPngCase interlaced{"rgba8-interlaced", layout(PNG_COLOR_TYPE_RGBA, 8, 9, {}), {}};
  // Nine is one more than the 8 x 8 Adam7 pattern, so the pattern also starts again at the right
  // and bottom edges.
  interlaced.Layout.Height = 9;
  // The pixels are still supplied in plain row order; png_write_image splits them into passes.
  interlaced.Layout.Interlaced = true;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      // Red and green alone identify the pixel. With x and y up to 8 nothing wraps: the largest
      // red is 160 and the smallest alpha 255 - 64 = 191.
      const uint8_t r = uint8_t(x * 20), g = uint8_t(y * 20), b = uint8_t(x + y), a = uint8_t(255 - x * y);
      interlaced.Layout.Pixels.insert(interlaced.Layout.Pixels.end(), {r, g, b, a});
      interlaced.Expected.push_back(Color32(r, g, b, a));
    }
  cases.push_back(interlaced);
  return cases;
}

TEST(PictureDecodeTest, EveryPngColourTypeAndDepthGivesTheFileColoursAndAlpha) {
  for (const TPngCase& c : PngCases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> file = EncodeTestPng(c.Layout);
    // An empty file means that the case itself is malformed, so it stops here and is not mistaken
    // for a decoder failure.
    ASSERT_FALSE(file.empty());
    TBitmap32 bitmap;
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), bitmap));
    EXPECT_EQ(bitmap.Width(), c.Layout.Width);
    EXPECT_EQ(bitmap.Height(), c.Layout.Height);
    EXPECT_EQ(bitmap.DrawMode, TDrawMode::dmBlend);
    // The comparison is exact and includes the colour of invisible pixels: (200, 100, 50, 0) must
    // not come back as zeros.
    EXPECT_EQ(Pixels(bitmap), c.Expected);
  }
}

// JPEG is lossy, so colours may differ by up to 4 a channel, while alpha must be exact. A uniform
// picture at quality 100 keeps the loss down to rounding.
TEST(PictureDecodeTest, JpegIsFullyOpaque) {
  struct TJpegCase {
    const char* Name;
    int Components;
    // The bytes of one pixel, as many as Components, repeated over the whole picture.
    std::vector<uint8_t> Sample;
    TColor32 Expected;
  } cases[] = {
      {"rgb", 3, {200, 100, 50}, Color32(200, 100, 50)},
      {"grey", 1, {100}, Color32(100, 100, 100)},
      {"cmyk-white", 4, {255, 255, 255, 255}, Color32(255, 255, 255)},  // Adobe: inks stored inverted
      {"cmyk-black", 4, {255, 255, 255, 0}, Color32(0, 0, 0)},
  };
  for (const TJpegCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16 * 8; ++i) pixels.insert(pixels.end(), c.Sample.begin(), c.Sample.end());
    const std::vector<uint8_t> file = EncodeTestJpeg(16, 8, c.Components, pixels, 100);
    TBitmap32 bitmap;
    ASSERT_TRUE(DecodePicture(file.data(), file.size(), bitmap));
    ASSERT_EQ(bitmap.Width(), 16);
    ASSERT_EQ(bitmap.Height(), 8);
    EXPECT_EQ(bitmap.DrawMode, TDrawMode::dmBlend);
    for (TColor32 p : Pixels(bitmap)) {
      ASSERT_EQ(AlphaOf(p), 255);
      ASSERT_NEAR(RedOf(p), RedOf(c.Expected), 4);
      ASSERT_NEAR(GreenOf(p), GreenOf(c.Expected), 4);
      ASSERT_NEAR(BlueOf(p), BlueOf(c.Expected), 4);
    }
  }
}

// Every refusal must also clear the caller's bitmap, which is why each case starts with a 5 x 5
// one and expects 0 x 0 afterwards.
TEST(PictureDecodeTest, DamagedUnknownOrOversizedDataDecodesToAnEmptyBitmap) {
  TPngLayout rgba;
  rgba.Width = rgba.Height = 16;
  rgba.Pixels.assign(16 * 16 * 4, 0x5A);
  const std::vector<uint8_t> png = EncodeTestPng(rgba);
  std::vector<uint8_t> jpegPixels(16 * 16 * 3, 0x80);
  const std::vector<uint8_t> jpeg = EncodeTestJpeg(16, 16, 3, jpegPixels);
  auto wide = [](int width) {
    TPngLayout s;
    s.ColorType = PNG_COLOR_TYPE_GRAY;
    s.BitDepth = 1;
    s.Width = width;
    // Rounded up to whole bytes: 16385 one-bit pixels need 2049 bytes, 16384 need 2048.
    s.Pixels.assign(size_t(width + 7) / 8, 0);
    return EncodeTestPng(s);
  };
  std::vector<uint8_t> badCrc = png;
  badCrc[40] ^= 1;  // inside the image data
  const std::vector<uint8_t> wideJpeg = EncodeTestJpeg(16385, 1, 1, std::vector<uint8_t>(16385, 9));
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Data;
  } cases[] = {
      {"empty", {}},
      {"text", Bytes("not a picture at all")},
      {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
      {"png cut in its image data", std::vector<uint8_t>(png.begin(), png.end() - 20)},
      {"png with a damaged chunk", badCrc},
      {"png 16385 wide", wide(16385)},
      {"jpeg cut short", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))},
      {"jpeg marker only", {0xFF, 0xD8, 0xFF}},
      {"jpeg 16385 wide", wideJpeg},
  };
  // libjpeg by itself only warns about a file that ends early and fills in the rest, so the cut
  // JPEG checks that the decoder turns this into a failure.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBitmap32 bitmap(5, 5);
    // For the empty case data() may be null, with a size of 0.
    EXPECT_FALSE(DecodePicture(c.Data.data(), c.Data.size(), bitmap));
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
  }
  TBitmap32 bitmap;
  // The default limit is inclusive: 16384 passes where 16385 was refused above.
  const std::vector<uint8_t> edge = wide(16384);
  EXPECT_TRUE(DecodePicture(edge.data(), edge.size(), bitmap));
  EXPECT_EQ(bitmap.Width(), 16384);
  // Both pictures are 16 x 16, so a limit of 15 refuses them and 16 lets them through; the limit
  // applies to PNG and JPEG alike.
  EXPECT_FALSE(DecodePicture(png.data(), png.size(), bitmap, 15));  // a lower limit of the caller's
  EXPECT_TRUE(DecodePicture(png.data(), png.size(), bitmap, 16));
  EXPECT_TRUE(DecodePicture(jpeg.data(), jpeg.size(), bitmap, 16));
  EXPECT_FALSE(DecodePicture(jpeg.data(), jpeg.size(), bitmap, 15));
}

TEST(PictureDecodeTest, EncodePngRoundTripsEveryWordExactly) {
  TBitmap32 bitmap(3, 2);
  // Includes words with strong colour under little or no alpha, such as 0x01FEDCBA, which would be
  // lost if the colour were premultiplied on the way.
  const TColor32 words[] = {0x00FFFFFF, 0x80102030, 0xFF000000, 0x01FEDCBA, 0x7F7F7F7F, 0xFFFFFFFF};
  // Fills the two rows in order: word 4 goes to x = 1, y = 1.
  for (int i = 0; i < 6; ++i) bitmap.SetPixel(i % 3, i / 3, words[i]);
  const std::vector<uint8_t> file = EncodePng(bitmap);
  TBitmap32 back;
  ASSERT_TRUE(DecodePicture(file.data(), file.size(), back));
  EXPECT_EQ(Pixels(back), Pixels(bitmap));

  const fs::path dir = FreshDir("EncodePng");
  ASSERT_TRUE(WritePng(bitmap, (dir / "shot.png").string()));
  const std::vector<uint8_t> onDisk = ReadBytes(dir / "shot.png");
  EXPECT_EQ(onDisk, file);
  // A bitmap without pixels has no PNG form: the encoder returns no bytes and WritePng reports
  // failure. WritePng also fails, and does not create the folder, when the target folder is
  // absent.
  EXPECT_TRUE(EncodePng(TBitmap32()).empty());
  EXPECT_FALSE(WritePng(TBitmap32(), (dir / "none.png").string()));
  EXPECT_FALSE(WritePng(bitmap, (dir / "no-such-folder" / "x.png").string()));
}

// Counts decodings.
class TCountingImageCache : public TAImageCache {
 public:
  using TAImageCache::TAImageCache;
  int Loads = 0;

 protected:
  // Counts before decoding, so failed decodings are included. A request answered from the cache
  // does not get here, which lets the tests tell a hit from a second load.
  std::unique_ptr<TBitmap32> LoadItem(UStringView name) override {
    ++Loads;
    return TAImageCache::LoadItem(name);
  }
};

// Images holds a raw pointer to Files, and Files one to Log. Members are destroyed in reverse
// order, so each user goes before what it points to; keep the declaration order.
class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Both limits are 16777216, far above the largest picture here, so nothing has to be evicted
    // during a test.
    Files = std::make_unique<TFileCache>(Dir, 1 << 24, &Log);
    Images = std::make_unique<TCountingImageCache>(Files.get(), 1 << 24);
  }
  fs::path Dir;
  TStringList Log;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TCountingImageCache> Images;
};

// The charge is 800 * 600 * 4 = 1920000 bytes of pixels plus a fixed 1024 for the item.
TEST_F(ImageCacheTest, PictureIsDecodedOnceWithItsAlphaAndCharged1921024Bytes) {
  TPngLayout layout;
  layout.Width = 800;
  layout.Height = 600;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      layout.Pixels.insert(layout.Pixels.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x == 5 ? 128 : 255)});
  WriteBytes(Dir / "bg01.png", EncodeTestPng(layout));

  TBitmap32* first = Images->GetImage(u"bg01.png");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 800);
  EXPECT_EQ(first->Height(), 600);
  EXPECT_EQ(first->DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(first->Pixel(5, 7), Color32(5, 7, 5 ^ 7, 128));  // colour bytes not premultiplied
  // Coordinates above 255 wrap as they did when the file was built: 799 & 255 = 31, 599 & 255 =
  // 87, and their exclusive or is 72.
  EXPECT_EQ(first->Pixel(799, 599), Color32(799 & 255, 599 & 255, (799 ^ 599) & 255, 255));
  EXPECT_EQ(Images->Item(0).Cost, 1921024);
  EXPECT_EQ(Files->Item(0).RefCount, 0);  // the file's stream was given back
  // Names are matched without regard to case, so this is a hit: same pointer, no second decoding.
  EXPECT_EQ(Images->GetImage(u"BG01.PNG"), first);
  EXPECT_EQ(Images->Loads, 1);
  // One release for each of the two GetImage calls.
  Images->Release(first);
  Images->Release(first);
}

// A failed decoding is cached like a picture, so asking again neither decodes nor logs a second
// time. Its cost is just the fixed 1024, as there are no pixels.
TEST_F(ImageCacheTest, UndecodableFileGivesACachedEmptyBitmap) {
  WriteBytes(Dir / "junk.png", Bytes("this is not a png"));
  TBitmap32* junk = Images->GetImage(u"junk.png");
  ASSERT_NE(junk, nullptr);
  EXPECT_TRUE(junk->Empty());
  EXPECT_EQ(junk->DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(Images->Item(0).Cost, 1024);
  EXPECT_EQ(Files->Item(0).RefCount, 0);
  EXPECT_EQ(Images->GetImage(u"junk.png"), junk);
  EXPECT_EQ(Images->Loads, 1);
  EXPECT_EQ(Log.Lines, std::vector<UString>{u"画像 \"junk.png\" を読み込めません."});
}

// Unlike an undecodable file, a missing one gives null and leaves no item behind. The single
// expected line shows that the image cache adds no message of its own.
TEST_F(ImageCacheTest, MissingFileGivesNothingAndTheFileCachesLine) {
  EXPECT_EQ(Images->GetImage(u"none.png"), nullptr);
  EXPECT_EQ(Images->Count(), 0u);
  EXPECT_EQ(Log.Lines, std::vector<UString>{u"ファイル \"none.png\" は存在しません."});
}

// Only alpha is checked here, since colours after JPEG compression are not exact.
TEST_F(ImageCacheTest, JpegThroughTheCacheIsOpaque) {
  std::vector<uint8_t> pixels(8 * 8 * 3, 60);
  WriteBytes(Dir / "face.jpg", EncodeTestJpeg(8, 8, 3, pixels));
  TBitmap32* face = Images->GetImage(u"face.jpg");
  ASSERT_NE(face, nullptr);
  for (TColor32 p : Pixels(*face)) EXPECT_EQ(AlphaOf(p), 255);
  Images->Release(face);
}
}  // namespace
