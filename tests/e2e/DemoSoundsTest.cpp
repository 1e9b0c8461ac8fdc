// Every sound of the demo is a plain Ogg Vorbis file whose length is known without decoding, and
// that length is what a heard channel plays: the runner without an audio file decodes none of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "sound/DecodedSoundCache.h"
#include "sound/OggStreamLength.h"
#include "sound/ROggData.h"

namespace {
const std::filesystem::path kDemo = LF_DEMO_DIR;  // holds "dev" and "player"

// The frames a heard channel plays of the file, streaming, from its start to where it stops.
int64_t PlayedFrames(const std::vector<uint8_t>& file, int& channels) {
  TDecodedSoundCache& cache = TDecodedSoundCache::Instance();
  const int64_t limit = cache.FrameLimit();
  cache.SetFrameLimit(0);
  TOggData channel(nullptr);
  channel.OpenData(u"demo.ogg", file.data(), file.size());
  cache.SetFrameLimit(limit);
  channels = channel.Channels();
  if (!channel.Opened()) return -1;
  channel.Play(false);
  std::vector<int16_t> out(4096 * 2);
  int64_t added = 0;  // bytes times channels
  for (int i = 0; i < 100000 && channel.Playing(); ++i) added += channel.Mix(out.data(), 4096 * 4);
  return added / (2 * channels * channels);
}
}  // namespace

TEST(DemoSounds, EveryFileIsKnownByItsLengthAndPlaysThatLong) {
  const std::filesystem::path dev = kDemo / "dev";
  ASSERT_TRUE(std::filesystem::is_directory(dev)) << "the content target has not run";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dev)) {
    if (entry.path().extension() != ".ogg") continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<TOggStreamLength> length = PlainStreamLength(bytes.data(), bytes.size());
    ASSERT_TRUE(length.has_value());
    int channels = 0;
    EXPECT_EQ(length->Frames, PlayedFrames(bytes, channels));
    EXPECT_EQ(length->Channels, channels);
    ++files;
  }
  EXPECT_GT(files, 20);
}
