// Short files played from decoded samples shared through the cache, against the same files decoded
// block by block as they play: every block, count and state must be the same over plays, stops,
// rewinds, fades and loop wraps. And the cache itself: keyed by content, bounded, least recently
// used entries dropped while channels keep theirs.
#include "sound/DecodedSoundCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SoundFixture.h"
#include "sound/OggEncoder.h"
#include "sound/ROggData.h"

namespace {
constexpr int32_t kBlockBytes = static_cast<int32_t>(kBlockFrames * 4);
constexpr int64_t kLimit = 20000;  // frames; the tests' limit, so that files around it stay small

// Every test starts with an empty cache at the tests' limit and leaves the defaults behind.
struct CacheTest : ::testing::Test {
  TDecodedSoundCache& Cache = TDecodedSoundCache::Instance();
  void SetUp() override {
    Cache.Clear();
    Cache.SetFrameLimit(kLimit);
    Cache.SetByteLimit(TDecodedSoundCache::kDefaultByteLimit);
  }
  void TearDown() override {
    Cache.Clear();
    Cache.SetFrameLimit(TDecodedSoundCache::kDefaultFrameLimit);
    Cache.SetByteLimit(TDecodedSoundCache::kDefaultByteLimit);
  }
};

// The same file on two channels: Stream opened with every file streaming, Cached with the limit
// (or, unheard, made a channel nobody hears: it must move on as Stream does and add nothing).
struct TTwin {
  TOggData Stream, Cached;
  bool Unheard;
  int64_t Audible = 0;  // samples either channel added that were not zero

  TTwin(TFileCache* files, TDecodedSoundCache& cache, const char16_t* name, bool unheard = false)
      : Stream(files), Cached(files), Unheard(unheard) {
    const int64_t limit = cache.FrameLimit();
    cache.SetFrameLimit(0);
    Stream.Open(name);
    cache.SetFrameLimit(limit);
    Cached.SetUnheard(unheard);
    Cached.Open(name);
  }
  template <typename F>
  void Both(F f) {
    f(Stream);
    f(Cached);
  }
  // One block mixed into the same non-silent output on each: everything must agree.
  void Mix(int32_t bytes, const std::string& where) {
    std::vector<int16_t> a(static_cast<size_t>(bytes + 1) / 2, 1000), b = a;
    const int32_t addedA = Stream.MixIfPlaying(a.data(), bytes);
    const int32_t addedB = Cached.MixIfPlaying(b.data(), bytes);
    if (Unheard) {
      EXPECT_EQ(b, std::vector<int16_t>(b.size(), 1000)) << where;
      b = a;
    }
    EXPECT_EQ(a, b) << where;
    EXPECT_EQ(addedA, addedB) << where;
    EXPECT_EQ(Stream.SamplesPlayed(), Cached.SamplesPlayed()) << where;
    EXPECT_EQ(Stream.Playing(), Cached.Playing()) << where;
    EXPECT_EQ(Stream.Loop(), Cached.Loop()) << where;
    EXPECT_EQ(Stream.Gain(), Cached.Gain()) << where;
    EXPECT_EQ(Stream.GainStep(), Cached.GainStep()) << where;
    for (int16_t s : b) Audible += s != 1000;
  }
};

enum TOp {
  kPlay,
  kPlayLoop,
  kStop,
  kRewind,
  kFade,
  kVolume,
  kMix,
  kMixOdd,
  kMixToStop,
  kReopen,
  kDropCache
};
struct TStep {
  TOp Op;
  int A = 0, B = 0;
};

// Noise as Ogg Vorbis: it does not compress away, so its audio pages outweigh the headers.
std::vector<uint8_t> NoiseOgg(int channels, size_t frames) {
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  uint32_t x = 1;
  for (int16_t& s : pcm) {
    x = x * 1664525u + 1013904223u;
    s = static_cast<int16_t>((static_cast<int>(x >> 20) - 2048) * 4);
  }
  return EncodeOggVorbis(pcm.data(), frames, channels, kRate);
}

// Plays to the end, replays, stops and resumes, rewinds mid-way, mixes a block of an odd size,
// fades to silence (which stops), loops past the end more than once with a fade running, reopens
// the open file and plays on after the cache has dropped every entry.
const TStep kScript[] = {
    {kPlay},        {kMixToStop}, {kPlay},          {kMix},       {kMix},          {kStop},
    {kMix},         {kPlay},      {kMix},           {kRewind},    {kPlay},         {kMixOdd},
    {kVolume, 150}, {kMix},       {kFade, 0, 150},  {kMixToStop}, {kFade, 100, 0}, {kRewind},
    {kPlayLoop},    {kMix, 8},    {kFade, 40, 120}, {kMix, 4},    {kReopen},       {kMix, 2},
    {kDropCache},   {kMix, 6},    {kStop},          {kPlay},      {kMixToStop}};

void RunScript(TTwin& twin, TDecodedSoundCache& cache, const char16_t* name) {
  int stepNo = 0;
  for (const TStep& step : kScript) {
    const std::string where = "step " + std::to_string(stepNo++);
    switch (step.Op) {
      case kPlay: twin.Both([](TOggData& c) { c.Play(false); }); break;
      case kPlayLoop: twin.Both([](TOggData& c) { c.Play(true); }); break;
      case kStop: twin.Both([](TOggData& c) { c.Stop(); }); break;
      case kRewind: twin.Both([](TOggData& c) { c.Rewind(); }); break;
      case kFade: twin.Both([&](TOggData& c) { c.SetFade(step.A, step.B); }); break;
      case kVolume: twin.Both([&](TOggData& c) { c.SetVolume(step.A); }); break;
      case kReopen: twin.Both([&](TOggData& c) { c.Open(name); }); break;
      case kDropCache:
        cache.SetByteLimit(0);
        EXPECT_EQ(cache.Count(), 0u);
        break;
      case kMix:
        for (int i = 0; i < std::max(step.A, 1); ++i) twin.Mix(kBlockBytes, where);
        break;
      case kMixOdd: twin.Mix(4 * 777 + 3, where); break;  // not whole frames either
      case kMixToStop:
        for (int i = 0; i < 40 && twin.Stream.Playing(); ++i) twin.Mix(kBlockBytes, where);
        EXPECT_FALSE(twin.Stream.Playing()) << where;
        break;
    }
  }
}
}  // namespace

TEST_F(CacheTest, DecodedChannelsMixWhatStreamingChannelsMix) {
  struct TCase {
    const char* Name;
    int Channels;
    size_t Frames;
    bool Decoded;
  };
  const TCase cases[] = {
      {"mono.ogg", 1, 11025, true},
      {"stereo.ogg", 2, 9000, true},
      {"short.ogg", 1, 1000, true},               // less than one block
      {"blocks.ogg", 2, 2 * kBlockFrames, true},  // ends exactly on a block's end
      {"under.ogg", 2, kLimit - 1, true},
      {"limit.ogg", 1, kLimit, true},
      {"over.ogg", 2, kLimit + 1, false},  // streams on both channels
  };
  TSoundFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> ogg = SineOgg(c.Channels, c.Frames, 500, 12000);
    ASSERT_EQ(DecodeOgg(ogg).size(), c.Frames * static_cast<size_t>(c.Channels));
    folder.Add(c.Name, ogg);
    Cache.SetByteLimit(TDecodedSoundCache::kDefaultByteLimit);
    const std::u16string name = Utf8ToU(c.Name);
    TTwin twin(&folder.Cache(), Cache, name.c_str());
    ASSERT_TRUE(twin.Stream.Opened());
    ASSERT_TRUE(twin.Cached.Opened());
    EXPECT_FALSE(twin.Stream.Decoded());
    EXPECT_EQ(twin.Cached.Decoded(), c.Decoded);
    EXPECT_EQ(twin.Cached.Channels(), c.Channels);
    RunScript(twin, Cache, name.c_str());
    EXPECT_GT(twin.Audible, static_cast<int64_t>(c.Frames));  // the blocks compared held the sound
  }
}

TEST_F(CacheTest, FilesOfOneNameWithOtherContentsPlayTheirOwnSamples) {
  const std::vector<uint8_t> low = SineOgg(2, 6000, 300, 9000), high = SineOgg(2, 6000, 1200, 9000);
  ASSERT_NE(low, high);
  TOggData first(nullptr), second(nullptr);
  first.OpenData(u"se.ogg", low.data(), low.size());
  second.OpenData(u"se.ogg", high.data(), high.size());
  EXPECT_TRUE(first.Decoded());
  EXPECT_TRUE(second.Decoded());
  EXPECT_EQ(Cache.Count(), 2u);
  // The first channel then opens the other file under the same name; its own file stays cached.
  for (TOggData* channel : {&first, &second}) {
    channel->SetMasterVolume(100);
    channel->Play(false);
  }
  std::vector<int16_t> a(kBlockFrames * 2, 0), b = a;
  first.Mix(a.data(), kBlockBytes);
  second.Mix(b.data(), kBlockBytes);
  EXPECT_EQ(a, StereoFrames(DecodeOgg(low), 2, 0, kBlockFrames));
  EXPECT_EQ(b, StereoFrames(DecodeOgg(high), 2, 0, kBlockFrames));
  first.OpenData(u"se.ogg", high.data(), high.size());
  first.SetMasterVolume(100);
  first.Play(false);
  std::fill(a.begin(), a.end(), int16_t{0});
  first.Mix(a.data(), kBlockBytes);
  EXPECT_EQ(a, StereoFrames(DecodeOgg(high), 2, 0, kBlockFrames));
  EXPECT_EQ(Cache.Count(), 2u);
}

TEST_F(CacheTest, DamagedFilesPlayAsTheyDidWhenStreamed) {
  const std::vector<uint8_t> good = NoiseOgg(2, 40000);
  auto cutAt = [&](size_t percent) {
    return std::vector<uint8_t>(
        good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * percent / 100));
  };
  std::vector<uint8_t> hole =
      good;  // a page in the middle fails its checksum: ov_read reports a hole
  for (size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i) hole[i] ^= 0x5A;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Opens, Decoded;
  };
  // Cut inside a page, the file ends at the last whole page: a shorter stream, decoded as such.
  // Cut before the first audio page, it opens but cannot seek to its start: the channel stays
  // closed, as it did.
  const TCase cases[] = {{"cut.ogg", cutAt(60), true, true},
                         {"headers.ogg", cutAt(35), false, false},
                         {"hole.ogg", hole, true, false}};
  Cache.SetFrameLimit(100000);
  TSoundFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    folder.Add(c.Name, c.Bytes);
    const std::u16string name = Utf8ToU(c.Name);
    TTwin twin(&folder.Cache(), Cache, name.c_str());
    EXPECT_EQ(twin.Stream.Opened(), c.Opens);
    EXPECT_EQ(twin.Cached.Opened(), c.Opens);
    EXPECT_EQ(twin.Cached.Decoded(), c.Decoded);
    if (!c.Opens) continue;
    RunScript(twin, Cache, name.c_str());
    EXPECT_GT(twin.Audible, 10000);
  }
}

// A channel nobody hears opens plain files by their length alone and anything else as a heard
// channel does; either way every count, stop, rewind and fade is that of the heard channel.
TEST_F(CacheTest, UnheardChannelsMoveOnAsHeardOnesDo) {
  const std::vector<uint8_t> noise = NoiseOgg(2, 40000);
  std::vector<uint8_t> hole = noise;
  for (size_t i = noise.size() / 2; i < noise.size() / 2 + 40; ++i) hole[i] ^= 0x5A;
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool ByLength;
  };
  const TCase cases[] = {
      {"mono.ogg", SineOgg(1, 11025, 500, 12000), true},
      {"blocks.ogg", SineOgg(2, 2 * kBlockFrames, 500, 12000), true},
      {"long.ogg", noise, true},  // longer than the limit: heard, it streams
      {"cut.ogg", std::vector<uint8_t>(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(noise.size() * 6 / 10)),
       false},                    // no end page: decoded to know where it ends
      {"hole.ogg", hole, false},  // ends early where the hole is
  };
  TSoundFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    folder.Add(c.Name, c.Bytes);
    const std::u16string name = Utf8ToU(c.Name);
    TTwin twin(&folder.Cache(), Cache, name.c_str(), true);
    ASSERT_TRUE(twin.Cached.Opened());
    EXPECT_EQ(twin.Cached.KnownByLength(), c.ByLength);
    EXPECT_FALSE(twin.Stream.KnownByLength());
    RunScript(twin, Cache, name.c_str());
    EXPECT_GT(twin.Audible, 10000);  // the heard channel played: the blocks compared held sound
  }
  EXPECT_EQ(TDecodedSoundCache::Lengths().Count(), 3u);
  TDecodedSoundCache::Lengths().Clear();
}

TEST_F(CacheTest, OneDecodingIsSharedAndOutlivesItsEntry) {
  const std::vector<uint8_t> ogg = SineOgg(1, 8000, 440, 9000);
  TOggData first(nullptr), second(nullptr);
  first.OpenData(u"a.ogg", ogg.data(), ogg.size());
  second.OpenData(u"b.ogg", ogg.data(), ogg.size());  // another name, the same bytes
  ASSERT_TRUE(first.Decoded());
  ASSERT_TRUE(second.Decoded());
  EXPECT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Bytes(), ogg.size() + 8000 * sizeof(int16_t));
  Cache.Clear();  // the channels keep the samples they hold
  second.Close();
  first.SetMasterVolume(100);
  first.Play(false);
  std::vector<int16_t> out(kBlockFrames * 2, 0);
  first.Mix(out.data(), kBlockBytes);
  EXPECT_EQ(out, StereoFrames(DecodeOgg(ogg), 1, 0, kBlockFrames));
}

TEST_F(CacheTest, KeyedByContentBoundedAndLeastRecentlyUsedFirstOut) {
  auto make = [](uint8_t fill, size_t fileBytes) {
    auto sound = std::make_shared<TDecodedSound>();
    sound->File.assign(fileBytes, fill);
    sound->Hash = TDecodedSoundCache::HashBytes(sound->File.data(), sound->File.size());
    sound->Samples.assign(450, fill);  // 900 bytes: with the file, 1000 an entry
    sound->Channels = 1;
    return sound;
  };
  Cache.SetByteLimit(2500);  // room for two
  const auto a = make(1, 100), b = make(2, 100), c = make(3, 100), d = make(4, 100);
  EXPECT_EQ(Cache.Insert(a), a);
  EXPECT_EQ(Cache.Insert(b), b);
  EXPECT_EQ(Cache.Insert(make(1, 100)), a);  // equal bytes: the entry already kept
  EXPECT_EQ(Cache.Find(a->Hash, a->File.data(), a->File.size()), a);  // a is now the most recent
  Cache.Insert(c);  // drops b, the least recently used
  EXPECT_EQ(Cache.Count(), 2u);
  EXPECT_EQ(Cache.Bytes(), 2000u);
  EXPECT_EQ(Cache.Find(b->Hash, b->File.data(), b->File.size()), nullptr);
  EXPECT_EQ(Cache.Find(a->Hash, a->File.data(), a->File.size()), a);
  EXPECT_EQ(Cache.Find(c->Hash, c->File.data(), c->File.size()), c);
  EXPECT_EQ(b->Samples.size(), 450u);  // a dropped entry lives on with its holders

  // Same size, one byte different: not the same file.
  std::vector<uint8_t> other = c->File;
  other[57] ^= 1;
  EXPECT_EQ(Cache.Find(c->Hash, other.data(), other.size()), nullptr);  // as if the hashes met
  EXPECT_EQ(Cache.Find(TDecodedSoundCache::HashBytes(other.data(), other.size()), other.data(),
                       other.size()),
            nullptr);
  EXPECT_NE(TDecodedSoundCache::HashBytes(other.data(), other.size()), c->Hash);

  // An entry bigger than the whole bound is handed back, not kept.
  auto big = make(5, 2000);
  EXPECT_EQ(Cache.Insert(big), big);
  EXPECT_EQ(Cache.Find(big->Hash, big->File.data(), big->File.size()), nullptr);
  Cache.SetByteLimit(1000);
  EXPECT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Find(c->Hash, c->File.data(), c->File.size()), c);  // found last, so kept
  EXPECT_EQ(Cache.Insert(d), d);
  EXPECT_EQ(Cache.Find(c->Hash, c->File.data(), c->File.size()), nullptr);
}

TEST_F(CacheTest, OpeningBothKindsRacesFreeWithMixing) {
  // The buffer thread mixes while the main thread opens files that stream and files that are
  // decoded (first decoded, then found), plays, rewinds and closes (ThreadSanitizer checks this).
  TSoundFolder folder;
  folder.Add("long.ogg", SineOgg(2, kLimit + 5000, 330, 8000));
  folder.Add("short.ogg", SineOgg(1, 6000, 880, 8000));
  folder.Add("other.ogg", SineOgg(2, 3000, 550, 8000));
  TOggData channel(&folder.Cache());
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread mixer([&] {
    std::vector<int16_t> out(kBlockFrames * 2);
    while (!done) {
      channel.MixIfPlaying(out.data(), kBlockBytes);
      ++blocks;
      std::this_thread::sleep_for(
          std::chrono::microseconds(50));  // as a buffer thread waits for its device
    }
  });
  const char16_t* names[] = {u"long.ogg", u"short.ogg", u"other.ogg"};
  for (int i = 0; i < 60; ++i) {
    channel.Open(names[i % 3]);
    channel.Play(i % 2 == 0);
    if (i % 4 == 0) channel.Rewind();
    if (i % 7 == 0) Cache.Clear();
    if (i % 5 == 0) channel.Close();
  }
  while (blocks < 50) std::this_thread::yield();
  done = true;
  mixer.join();
  channel.Open(u"long.ogg");
  EXPECT_TRUE(channel.Opened());
  EXPECT_FALSE(channel.Decoded());
  channel.Open(u"short.ogg");
  EXPECT_TRUE(channel.Decoded());
}
