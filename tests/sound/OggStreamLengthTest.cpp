// The length of a plain Ogg Vorbis file found without decoding, against what a channel really
// plays of it: encoded files of every shape give their decoded length; files edited page by page
// (checksums mended, so that only the edit counts) are either still plain and give what the channel
// plays, or give no answer.
#include "sound/OggStreamLength.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "SoundFixture.h"
#include "sound/DecodedSoundCache.h"
#include "sound/OggEncoder.h"
#include "sound/ROggData.h"

namespace {
// One page of a file, header and body, editable; Bytes() mends its checksum.
struct TPage {
  std::vector<uint8_t> Header, Body;

  int64_t Granule() const {
    int64_t g = 0;
    std::memcpy(&g, Header.data() + 6, 8);  // little-endian on the machines this runs on
    return g;
  }
  void SetGranule(int64_t g) { std::memcpy(Header.data() + 6, &g, 8); }
  void SetFlag(uint8_t flag, bool on) { Header[5] = static_cast<uint8_t>(on ? Header[5] | flag : Header[5] & ~flag); }
  void SetSequence(uint32_t n) { std::memcpy(Header.data() + 18, &n, 4); }
  std::vector<uint8_t> Bytes() {
    ogg_page page{Header.data(), static_cast<long>(Header.size()), Body.data(), static_cast<long>(Body.size())};
    ogg_page_checksum_set(&page);
    std::vector<uint8_t> out(Header);
    out.insert(out.end(), Body.begin(), Body.end());
    return out;
  }
};

std::vector<TPage> SplitPages(const std::vector<uint8_t>& file) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
  std::memcpy(buffer, file.data(), file.size());
  ogg_sync_wrote(&sync, static_cast<long>(file.size()));
  std::vector<TPage> pages;
  ogg_page page;
  while (ogg_sync_pageout(&sync, &page) == 1) {
    pages.push_back({std::vector<uint8_t>(page.header, page.header + page.header_len),
                     std::vector<uint8_t>(page.body, page.body + page.body_len)});
  }
  ogg_sync_clear(&sync);
  return pages;
}

std::vector<uint8_t> JoinPages(std::vector<TPage> pages) {
  std::vector<uint8_t> out;
  for (TPage& p : pages) {
    const std::vector<uint8_t> bytes = p.Bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// Noise: it does not compress away, so a few seconds make many pages.
std::vector<uint8_t> NoiseOgg(int channels, size_t frames, int serial = 1) {
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  uint32_t x = 7;
  for (int16_t& s : pcm) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<int16_t>((static_cast<int>(x >> 20) - 2048) * 4);
  }
  return EncodeOggVorbis(pcm.data(), frames, channels, kRate, 0.4f, serial);
}

// The frames a heard channel plays of the file from its start to where it stops (streaming, as
// the long sounds do), or -1 when it does not open.
int64_t PlayedFrames(const std::vector<uint8_t>& file) {
  TDecodedSoundCache& cache = TDecodedSoundCache::Instance();
  const int64_t limit = cache.FrameLimit();
  cache.SetFrameLimit(0);
  TOggData channel(nullptr);
  channel.OpenData(u"t.ogg", file.data(), file.size());
  cache.SetFrameLimit(limit);
  if (!channel.Opened()) return -1;
  channel.Play(false);
  std::vector<int16_t> out(kBlockFrames * 2);
  int64_t added = 0;
  for (int i = 0; i < 100000 && channel.Playing(); ++i) added += channel.Mix(out.data(), static_cast<int32_t>(kBlockFrames * 4));
  const int64_t c = channel.Channels();
  return added / (2 * c * c);  // bytes times channels
}

// The file's pages from the first audio page on (the headers take the first two here).
constexpr size_t kFirstAudioPage = 2;
}  // namespace

TEST(OggStreamLength, EncodedFilesGiveWhatAChannelPlays) {
  struct TCase {
    int Channels;
    size_t Frames;
  };
  // One frame, less than a block, one page, exactly a few output blocks, many pages.
  const TCase cases[] = {{1, 1}, {2, 1}, {1, 300}, {2, 5000}, {2, 4 * kBlockFrames}, {1, 70000}, {2, 200000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Channels) + " channels, " + std::to_string(c.Frames) + " frames");
    const std::vector<uint8_t> ogg = NoiseOgg(c.Channels, c.Frames);
    const std::optional<TOggStreamLength> length = PlainStreamLength(ogg.data(), ogg.size());
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(length->Channels, c.Channels);
    EXPECT_EQ(length->Frames, static_cast<int64_t>(c.Frames));
    EXPECT_EQ(length->Frames, PlayedFrames(ogg));
  }
}

TEST(OggStreamLength, EditedFilesAreEitherPlainAndExactOrUnanswered) {
  const std::vector<uint8_t> good = NoiseOgg(2, 60000);
  const std::vector<TPage> pages = SplitPages(good);
  ASSERT_GT(pages.size(), kFirstAudioPage + 4);
  ASSERT_EQ(JoinPages(pages), good);
  const size_t last = pages.size() - 1, middle = (kFirstAudioPage + last) / 2;
  auto edited = [&](auto edit) {
    std::vector<TPage> p = pages;
    edit(p);
    return JoinPages(p);
  };
  std::vector<uint8_t> flipped = good;  // a page that fails its checksum: the decoder meets a hole
  flipped[good.size() / 2] ^= 0x10;
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), 100, 0x55);
  std::vector<uint8_t> chained = good;
  const std::vector<uint8_t> second = NoiseOgg(2, 3000, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  const int64_t lastPacketCut = 10;  // well inside the last packet's frames

  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    int64_t Frames;  // the plain length, or -1: no answer
  };
  const TCase cases[] = {
      {"as encoded", good, 60000},
      {"the last granule cuts the last packet shorter",
       edited([&](auto& p) { p[last].SetGranule(p[last].Granule() - lastPacketCut); }), 60000 - lastPacketCut},
      {"the last granule cuts the last packet less", edited([&](auto& p) { p[last].SetGranule(p[last].Granule() + 1); }),
       60001},
      {"the last granule asks for more than the blocks give",
       edited([&](auto& p) { p[last].SetGranule(p[last].Granule() + 5000); }), -1},
      {"the last granule cuts more than the last packet",
       edited([&](auto& p) { p[last].SetGranule(p[last - 1].Granule() - 1); }), -1},
      {"a middle granule disagrees", edited([&](auto& p) { p[middle].SetGranule(p[middle].Granule() + 64); }), -1},
      {"the stream starts later than 0",
       edited([&](auto& p) {
         for (size_t i = kFirstAudioPage; i <= last; ++i) p[i].SetGranule(p[i].Granule() + 1024);
       }),
       -1},
      {"no end-of-stream flag", edited([&](auto& p) { p[last].SetFlag(4, false); }), -1},
      {"cut after a whole page", edited([&](auto& p) { p.pop_back(); }), -1},
      {"a page missing", edited([&](auto& p) { p.erase(p.begin() + static_cast<std::ptrdiff_t>(middle)); }), -1},
      {"a page's number out of line", edited([&](auto& p) { p[middle].SetSequence(1000); }), -1},
      {"a page marked as continued", edited([&](auto& p) { p[middle].SetFlag(1, true); }), -1},
      {"a second beginning of stream", edited([&](auto& p) { p[middle].SetFlag(2, true); }), -1},
      {"a flipped bit", flipped, -1},
      {"bytes after the end", trailing, -1},
      {"a second stream chained", chained, -1},
      {"three channels", NoiseOgg(3, 5000), -1},
      {"headers only", edited([&](auto& p) { p.resize(kFirstAudioPage); }), -1},
      {"not Ogg", NotOgg(), -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TOggStreamLength> length = PlainStreamLength(c.Bytes.data(), c.Bytes.size());
    EXPECT_EQ(length ? length->Frames : -1, c.Frames);
    if (length) {
      EXPECT_EQ(length->Frames, PlayedFrames(c.Bytes));
    }
  }
  EXPECT_FALSE(PlainStreamLength(nullptr, 0).has_value());
  EXPECT_FALSE(PlainStreamLength(good.data(), 0).has_value());
}

// Random edits of a small file: granules moved near their values and flags flipped (checksums
// mended), bytes changed, the file cut. Whenever an answer comes, it is what the channel plays.
TEST(OggStreamLength, AnAnswerAfterRandomEditsIsAlwaysWhatAChannelPlays) {
  const std::vector<uint8_t> good = NoiseOgg(1, 20000);
  const std::vector<TPage> pages = SplitPages(good);
  std::mt19937 random(12345);
  int answered = 0, unanswered = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<TPage> p = pages;
    const size_t page = random() % p.size();
    std::vector<uint8_t> bytes;
    switch (round % 4) {
      case 0: p[page].SetGranule(p[page].Granule() + static_cast<int>(random() % 2049) - 1024); break;
      case 1: p[page].SetFlag(static_cast<uint8_t>(1u << (random() % 3)), random() % 2 == 0); break;
      case 2: p[page].Body[random() % p[page].Body.size()] ^= static_cast<uint8_t>(1 + random() % 255); break;
      case 3: p.resize(1 + random() % p.size()); break;
    }
    bytes = JoinPages(p);
    if (round % 8 == 7) bytes.resize(bytes.size() - random() % std::min<size_t>(bytes.size(), 300));
    SCOPED_TRACE("round " + std::to_string(round));
    const std::optional<TOggStreamLength> length = PlainStreamLength(bytes.data(), bytes.size());
    if (!length) {
      ++unanswered;
      continue;
    }
    ++answered;
    EXPECT_EQ(length->Frames, PlayedFrames(bytes));
  }
  // Both kinds of result were met: the edits exercised the check.
  EXPECT_GT(answered, 20);
  EXPECT_GT(unanswered, 20);
}
