// One channel on its own: opening, volumes, fades, looping and the mix arithmetic, checked sample by
// sample against a plain decoding of the same file.
#include "sound/ROggData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "SoundFixture.h"
#include "sound/OggEncoder.h"

namespace {
constexpr int32_t kBlockBytes = static_cast<int32_t>(kBlockFrames * 4);

struct OggChannel : ::testing::Test {
  TSoundFolder Folder;
  TOggData Channel{&Folder.Cache()};

  // Mixes one block into silence.
  std::vector<int16_t> MixBlock() {
    std::vector<int16_t> out(kBlockFrames * 2, 0);
    Channel.Mix(out.data(), kBlockBytes);
    return out;
  }
};

// Sample i of a block scaled by factor/4096 the way the mix does (truncating towards zero).
std::vector<int16_t> Scaled(const std::vector<int16_t>& samples, int64_t factor) {
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<int16_t>(samples[i] * factor / 4096);
  return out;
}
}  // namespace

TEST(OggData, PercentConversionsRoundTrip) {
  struct TCase {
    int Percent;
    int32_t Stored;
    int ReadBack;
  };
  const TCase cases[] = {{100, 4096, 100}, {60, 2458, 60}, {150, 6144, 150}, {200, 8192, 200},
                         {250, 8192, 200}, {0, 0, 0},      {-5, 0, 0},      {1, 41, 1}};
  TOggData channel(nullptr);
  for (const TCase& c : cases) {
    channel.SetVolume(c.Percent);
    channel.SetMasterVolume(c.Percent);
    EXPECT_EQ(channel.Volume(), c.Stored) << c.Percent;
    EXPECT_EQ(channel.MasterVolume(), c.Stored) << c.Percent;
    EXPECT_EQ(channel.GetVolume(), c.ReadBack) << c.Percent;
    EXPECT_EQ(channel.GetMasterVolume(), c.ReadBack) << c.Percent;
  }
}

TEST(OggData, ConstructionDefaultsAndFadeTargets) {
  TOggData channel(nullptr);
  EXPECT_FALSE(channel.Opened());
  EXPECT_FALSE(channel.Playing());
  EXPECT_EQ(channel.MasterVolume(), 2458);
  EXPECT_EQ(channel.Volume(), 4096);
  EXPECT_EQ(channel.Gain(), int64_t{1} << 32);
  channel.SetFade(50, 0);
  EXPECT_EQ(channel.Gain(), int64_t{1} << 31);
  channel.SetFade(0, 1000);  // from half gain: 2^31 over 44100 frames, rounded towards zero
  EXPECT_EQ(channel.TargetGain(), 0);
  EXPECT_EQ(channel.GainStep(), -48695);
  channel.SetFade(130, 0);  // clamped to 100
  EXPECT_EQ(channel.Gain(), int64_t{1} << 32);
  EXPECT_EQ(channel.GainStep(), 0);
}

TEST_F(OggChannel, VolumesScaleEverySampleExactly) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 440, 20000);
  const std::vector<int16_t> reference = StereoFrames(DecodeOgg(ogg), 2, 0, kBlockFrames);
  struct TCase {
    int Master, Volume, Fade;
    int64_t Factor;  // of 4096
  };
  const TCase cases[] = {{100, 100, 100, 4096}, {60, 100, 100, 2458}, {60, 60, 100, 1475},
                         {100, 100, 50, 2048},  {200, 50, 100, 4096}, {150, 60, 100, 3687}};
  for (const TCase& c : cases) {
    Channel.OpenData(u"a.ogg", ogg.data(), ogg.size());
    ASSERT_TRUE(Channel.Opened());
    Channel.SetMasterVolume(c.Master);
    Channel.SetVolume(c.Volume);
    Channel.SetFade(c.Fade, 0);
    EXPECT_EQ(MixBlock(), Scaled(reference, c.Factor)) << c.Master << "/" << c.Volume << "/" << c.Fade;
    Channel.Close();
  }
}

TEST_F(OggChannel, FullVolumeMatchesTheToneWithinTheCodecsError) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 1000, 16000);
  Channel.OpenData(u"a.ogg", ogg.data(), ogg.size());
  Channel.SetMasterVolume(100);
  const std::vector<int16_t> tone = SineWave(kBlockFrames, 2, kRate, 1000, 16000);
  const std::vector<int16_t> mixed = MixBlock();
  double error = 0, power = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    error += double(mixed[i] - tone[i]) * (mixed[i] - tone[i]);
    power += double(tone[i]) * tone[i];
  }
  EXPECT_LT(error / power, 0.01);  // better than 20 dB signal to noise
}

TEST_F(OggChannel, MonoIsSpreadToBothSides) {
  const std::vector<uint8_t> ogg = SineOgg(1, kRate, 300, 12000);
  Channel.OpenData(u"m.ogg", ogg.data(), ogg.size());
  Channel.SetMasterVolume(100);
  ASSERT_EQ(Channel.Channels(), 1);
  const std::vector<int16_t> mixed = MixBlock();
  EXPECT_EQ(mixed, StereoFrames(DecodeOgg(ogg), 1, 0, kBlockFrames));
  EXPECT_EQ(Channel.SamplesPlayed(), static_cast<int32_t>(kBlockFrames * 2));  // bytes x 1 channel
}

TEST_F(OggChannel, MixAddsWithSaturation) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 200, 25000);
  const std::vector<int16_t> reference = StereoFrames(DecodeOgg(ogg), 2, 0, kBlockFrames);
  for (const int16_t base : {int16_t(30000), int16_t(-30000)}) {
    Channel.OpenData(u"loud.ogg", ogg.data(), ogg.size());
    Channel.SetMasterVolume(100);
    std::vector<int16_t> out(kBlockFrames * 2, base);
    Channel.Mix(out.data(), kBlockBytes);
    for (size_t i = 0; i < out.size(); ++i) {
      const int expected = std::clamp(base + reference[i], -32768, 32767);
      ASSERT_EQ(out[i], expected) << "sample " << i << " on " << base;
    }
    Channel.Close();
  }
}

// Saturation reaches the most negative sample, -32768, on every path of the mix: while a fade
// runs (sample by sample), in the vector loop and in its scalar tail once the fade has ended.
TEST_F(OggChannel, NegativeSumsSaturateAtMinus32768) {
  const std::vector<uint8_t> ogg = SineOgg(2, 8 * kBlockFrames, 200, 25000);
  const std::vector<int16_t> decoded = DecodeOgg(ogg);
  int tailSamplesChecked = 0, saturated = 0;
  // A fade from full to 99 percent over ms milliseconds, started after `before` plain blocks: it
  // ends a few frames into the block, and the rest of the block is mixed at one gain.
  for (int before = 0; before < 4; ++before)
    for (int ms : {1, 2, 3, 5, 8, 13, 21, 10000}) {
      Channel.OpenData(u"loud.ogg", ogg.data(), ogg.size());
      Channel.SetMasterVolume(100);
      Channel.Play(true);
      for (int b = 0; b < before; ++b) MixBlock();
      Channel.SetFade(99, ms);
      // Frames mixed one by one while the fade runs; the vector loop takes the rest of the block
      // in groups of 8 samples and leaves the last (rest mod 8) to the scalar tail.
      const int64_t step = -Channel.GainStep();
      ASSERT_GT(step, 0);
      const int64_t fadeFrames = (Channel.Gain() - Channel.TargetGain() + step - 1) / step;
      const size_t rest = fadeFrames < int64_t(kBlockFrames) ? 2 * (kBlockFrames - size_t(fadeFrames)) : 0;
      const size_t tailStart = kBlockFrames * 2 - rest % 8;
      std::vector<int16_t> out(kBlockFrames * 2, -32768);
      Channel.Mix(out.data(), kBlockBytes);
      const std::vector<int16_t> ref = StereoFrames(decoded, 2, before * kBlockFrames, kBlockFrames);
      for (size_t i = 0; i < out.size(); ++i) {
        if (ref[i] >= 0) continue;  // a positive sum leaves the bottom; 0 adds nothing
        ASSERT_EQ(out[i], -32768) << "sample " << i << " after " << before << " blocks, fade " << ms;
        ++saturated;
        if (i >= tailStart) ++tailSamplesChecked;
      }
      Channel.Close();
    }
  EXPECT_GT(saturated, 1000);
  EXPECT_GT(tailSamplesChecked, 0);  // the scalar tail after the vector loop was reached
}

// A fade that lands exactly on 0 (from 1 percent over 737 ms: 32513 steps of 1321) stops its
// channel like one that passes below 0.
TEST_F(OggChannel, AFadeLandingExactlyOnZeroStopsTheChannel) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 300, 12000);
  Channel.OpenData(u"f.ogg", ogg.data(), ogg.size());
  Channel.Play(true);
  Channel.SetFade(1, 0);
  Channel.SetFade(0, 737);
  ASSERT_EQ(Channel.GainStep(), -1321);
  ASSERT_EQ(Channel.Gain(), int64_t{1321} * 32513);
  for (int b = 0; b < 7; ++b) MixBlock();  // 28672 frames: still fading
  EXPECT_TRUE(Channel.Playing());
  EXPECT_GT(Channel.Gain(), 0);
  MixBlock();  // frame 32513 of the fade lies in the eighth block
  EXPECT_EQ(Channel.Gain(), 0);
  EXPECT_FALSE(Channel.Playing());
}

TEST_F(OggChannel, FadeToZeroAtOnceSilencesWithoutStopping) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 500, 16000);
  Channel.OpenData(u"f.ogg", ogg.data(), ogg.size());
  Channel.Play(true);
  Channel.SetFade(0, 0);
  EXPECT_EQ(MixBlock(), std::vector<int16_t>(kBlockFrames * 2, 0));
  EXPECT_TRUE(Channel.Playing());
  EXPECT_EQ(Channel.SamplesPlayed(), static_cast<int32_t>(kBlockFrames * 4 * 2));  // it went on decoding
  Channel.SetFade(100, 500);  // fades back in from silence
  EXPECT_GT(Channel.GainStep(), 0);
  MixBlock();
  EXPECT_GT(Channel.Gain(), 0);
  EXPECT_TRUE(Channel.Playing());
}

TEST_F(OggChannel, EndOfStreamPadsWithSilenceThenStopsOrLoops) {
  constexpr size_t kFrames = 10000;  // ends inside the third block
  const std::vector<uint8_t> ogg = SineOgg(2, kFrames, 700, 10000);
  const std::vector<int16_t> decoded = DecodeOgg(ogg);
  ASSERT_EQ(decoded.size(), kFrames * 2);
  const std::vector<int16_t> firstBlock = StereoFrames(decoded, 2, 0, kBlockFrames);
  for (const bool loop : {false, true}) {
    Channel.OpenData(u"s.ogg", ogg.data(), ogg.size());
    Channel.SetMasterVolume(100);
    Channel.Play(loop);
    MixBlock();
    MixBlock();
    EXPECT_EQ(MixBlock(), StereoFrames(decoded, 2, 2 * kBlockFrames, kBlockFrames)) << loop;  // zeros past the end
    EXPECT_EQ(Channel.Playing(), loop);
    EXPECT_EQ(Channel.Loop(), loop);
    EXPECT_EQ(Channel.SamplesPlayed(), 0);  // rewound
    if (!loop) Channel.Play(false);  // a stopped channel starts again where it was: the beginning
    EXPECT_EQ(MixBlock(), firstBlock) << loop;
    Channel.Close();
  }
}

TEST_F(OggChannel, StopKeepsThePositionAndRewindGoesBack) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 440, 15000);
  const std::vector<int16_t> decoded = DecodeOgg(ogg);
  Channel.OpenData(u"a.ogg", ogg.data(), ogg.size());
  Channel.SetMasterVolume(100);
  Channel.Play(true);
  MixBlock();
  Channel.Stop();
  EXPECT_FALSE(Channel.Playing());
  EXPECT_FALSE(Channel.Loop());
  Channel.Play(false);
  EXPECT_EQ(MixBlock(), StereoFrames(decoded, 2, kBlockFrames, kBlockFrames));
  Channel.Rewind();
  EXPECT_EQ(Channel.SamplesPlayed(), 0);
  EXPECT_EQ(MixBlock(), StereoFrames(decoded, 2, 0, kBlockFrames));
}

TEST_F(OggChannel, OpeningTheOpenFileKeepsItsPlaceAndRestoresTheLevel) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 440, 15000);
  const std::vector<int16_t> decoded = DecodeOgg(ogg);
  Folder.Add("bgm01.ogg", ogg);
  Channel.Open(u"bgm01.ogg");
  ASSERT_TRUE(Channel.Opened());
  EXPECT_EQ(Channel.FileName(), u"bgm01.ogg");
  Channel.SetMasterVolume(100);
  Channel.Play(true);
  MixBlock();
  Channel.SetFade(0, 2000);
  MixBlock();
  Channel.Open(u"bgm01.ogg");
  EXPECT_TRUE(Channel.Playing());
  EXPECT_EQ(Channel.Gain(), int64_t{1} << 32);
  EXPECT_EQ(Channel.GainStep(), 0);
  EXPECT_EQ(MixBlock(), StereoFrames(decoded, 2, 2 * kBlockFrames, kBlockFrames));
  // Another spelling is another file name: the channel is opened afresh, stopped, at the start.
  Channel.Open(u"BGM01.ogg");
  EXPECT_EQ(Channel.FileName(), u"BGM01.ogg");
  EXPECT_FALSE(Channel.Playing());
  EXPECT_EQ(Channel.GetMasterVolume(), 100);  // volumes survive another Open
  EXPECT_EQ(MixBlock(), StereoFrames(decoded, 2, 0, kBlockFrames));
}

TEST_F(OggChannel, FilesThatCannotPlayLeaveTheChannelClosed) {
  Folder.Add("bad.ogg", NotOgg());
  Folder.Add("three.ogg", SineOgg(3, 8000, 440, 8000));
  Folder.Add("empty.ogg", {});
  const std::vector<uint8_t> good = SineOgg(2, 8000, 440, 8000);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 200);  // inside the headers
  Folder.Add("cut.ogg", truncated);
  for (const char16_t* name : {u"bad.ogg", u"three.ogg", u"empty.ogg", u"missing.ogg", u"cut.ogg"}) {
    Channel.OpenData(u"good.ogg", good.data(), good.size());
    ASSERT_TRUE(Channel.Opened());
    Channel.Open(name);
    Channel.Play(false);
    EXPECT_FALSE(Channel.Opened()) << UToUtf8(name);
    EXPECT_FALSE(Channel.Playing()) << UToUtf8(name);
    EXPECT_EQ(Channel.FileName(), u"") << UToUtf8(name);
    std::vector<int16_t> out(kBlockFrames * 2, 5);
    EXPECT_EQ(Channel.Mix(out.data(), kBlockBytes), 0);
    EXPECT_EQ(out, std::vector<int16_t>(kBlockFrames * 2, 5)) << UToUtf8(name);
  }
  EXPECT_EQ(Folder.Log.Count(), 1u);  // the missing file was logged by the cache
}

TEST_F(OggChannel, MainThreadChangesRaceFreeWithMixing) {
  // The buffer thread mixes while the main thread opens, plays, fades, sets volumes and closes; the
  // shared state is only touched under SoundLock (ThreadSanitizer checks this test).
  const std::vector<uint8_t> ogg = SineOgg(1, 20000, 440, 8000);
  Folder.Add("a.ogg", ogg);
  Folder.Add("b.ogg", SineOgg(2, 20000, 660, 8000));
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread mixer([&] {
    std::vector<int16_t> out(kBlockFrames * 2);
    while (!done) {
      Channel.MixIfPlaying(out.data(), kBlockBytes);
      ++blocks;
    }
  });
  for (int i = 0; i < 200; ++i) {
    Channel.Open(i % 3 ? u"a.ogg" : u"b.ogg");
    Channel.Play(i % 2 == 0);
    Channel.SetFade(i % 100, i % 7);
    Channel.SetVolume(i % 150);
    Channel.SetMasterVolume(100 - i % 50);
    if (i % 5 == 0) Channel.Rewind();
    if (i % 4 == 0) Channel.Stop();
    if (i % 9 == 0) Channel.Close();
  }
  while (blocks < 50) std::this_thread::yield();
  done = true;
  mixer.join();
  Channel.Close();
  EXPECT_FALSE(Channel.Opened());
  std::vector<int16_t> out(kBlockFrames * 2, 0);
  EXPECT_EQ(Channel.MixIfPlaying(out.data(), kBlockBytes), 0);
}
