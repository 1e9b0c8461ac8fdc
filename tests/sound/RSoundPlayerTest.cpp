// The sound player end to end, heard through the capture back-end on virtual time: what reaches
// the device block by block.
#include "sound/RSoundPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "SoundFixture.h"
#include "core/QuestionBox.h"
#include "sound/CaptureWaveDevice.h"

namespace {
// Plays through a player into a capture device and reads back what the device was given. Folder
// and Capture are declared before Player, so they are destroyed after it; the player holds a
// pointer to the folder's cache. Time moves only when a test calls Advance, directly or through
// Blocks, which is why the block counts below can be exact.
struct SoundPlayerOutput : ::testing::Test {
  TSoundFolder Folder;
  TWaveCapture Capture{{}, TCaptureTiming::Virtual};
  TSoundPlayer Player{&Folder.Cache(), nullptr};

  // Set before any StartOutput, so the output opens the capture and not a default device.
  void SetUp() override { Player.SetDeviceFactory(Capture.Factory()); }

  // Advances by whole blocks (the player's buffers), blocks at a time.
  void Blocks(int blocks) {
    for (int i = 0; i < blocks; ++i) Capture.Advance(kBlockMs);
  }
  // Captured stereo frames [first, first + count).
  std::vector<int16_t> Captured(size_t first, size_t count) {
    const std::vector<int16_t> all = Capture.Samples16();
    // Frame f sits at samples 2f and 2f + 1. Too few samples give an empty vector, which the
    // callers notice by a size check or by comparing.
    if (all.size() < 2 * (first + count)) return {};
    return std::vector<int16_t>(all.begin() + static_cast<long>(2 * first),
                                all.begin() + static_cast<long>(2 * (first + count)));
  }
};

// Applies a fixed-point gain in which 4096 is full volume. Division truncates toward zero: with
// factor 2458, 10000 becomes 6000 (24580000 / 4096 = 6000.97) and -10000 becomes -6000, where a
// right shift would give -6001.
std::vector<int16_t> Scaled(std::vector<int16_t> samples, int64_t factor) {
  for (int16_t& s : samples) s = static_cast<int16_t>(s * factor / 4096);
  return samples;
}
}  // namespace

TEST_F(SoundPlayerOutput, NothingPlayingGivesContinuousSilence) {
  EXPECT_TRUE(Player.LoadCodecs("/nowhere"));  // the codecs are linked in
  Player.StartOutput();
  // Play states: 0 is playing, 1 stopped, 2 paused.
  EXPECT_EQ(Player.PlayState(), 0);
  EXPECT_STREQ(Player.Output().DeviceName(), "capture");
  Blocks(5);
  const std::vector<int16_t> samples = Capture.Samples16();
  // A block is captured when it is written, not when it has been heard. The capture therefore runs
  // three blocks ahead, and later tests skip 3 * kBlockFrames to find a channel's first frame.
  EXPECT_EQ(samples.size(), 8 * kBlockFrames * 2);  // three buffers ahead, five more played
  EXPECT_EQ(samples, std::vector<int16_t>(samples.size(), 0));
  const std::optional<TWaveFormat> format = Capture.Format();
  ASSERT_TRUE(format);
  EXPECT_EQ(*format, (TWaveFormat{2, 44100, 16}));
  Player.StopOutput();
  EXPECT_EQ(Player.PlayState(), 1);
}

TEST_F(SoundPlayerOutput, ChannelSamplesReachTheDeviceScaledByTheVolumes) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 440, 20000);
  Folder.Add("bgm01.ogg", ogg);
  // The reference is decoded from the same ogg bytes instead of computed as a sine, so encoding
  // loss cannot look like a player error.
  const std::vector<int16_t> decoded = DecodeOgg(ogg);
  struct TCase {
    int Channel, Master;
    int64_t Factor;
  };
  // Volume 60 gives 4096 * 60 / 100 = 2457.6, rounded to 2458.
  for (const TCase& c : {TCase{0, 100, 4096}, TCase{21, 60, 2458}}) {
    // A fresh capture per case makes the sample count start from zero. It lives only for this pass
    // of the loop, so the output has to stop before the pass ends.
    TWaveCapture capture({}, TCaptureTiming::Virtual);
    Player.SetDeviceFactory(capture.Factory());
    Player.StartOutput();
    TOggData& channel = Player.Channel(c.Channel);
    channel.Open(u"bgm01.ogg");
    channel.SetMasterVolume(c.Master);
    channel.Play(true);
    for (int i = 0; i < 3; ++i) capture.Advance(kBlockMs);
    const std::vector<int16_t> all = capture.Samples16();
    ASSERT_EQ(all.size(), 6 * kBlockFrames * 2);
    // The first three blocks were mixed before the channel started; then it plays from its start.
    const std::vector<int16_t> heard(all.begin() + 3 * kBlockFrames * 2, all.end());
    EXPECT_EQ(heard, Scaled(StereoFrames(decoded, 2, 0, 3 * kBlockFrames), c.Factor)) << c.Channel;
    channel.Close();
    Player.StopOutput();
  }
}

TEST_F(SoundPlayerOutput, FadeToZeroOverOneSecondReachesSilenceAfter44100FramesAndStops) {
  // The music is longer than the twelve blocks compared, so the silence at the end comes from the
  // fade and not from the end of the file.
  const std::vector<uint8_t> ogg = SineOgg(2, 2 * kRate, 500, 16000);
  Folder.Add("bgm03.ogg", ogg);
  Player.StartOutput();
  TOggData& music = Player.Channel(0);
  music.Open(u"bgm03.ogg");
  music.SetMasterVolume(100);
  music.Play(true);
  // No time passes between Play and SetFade, so the fade begins with the first frame of the music.
  music.SetFade(0, 1000);
  Blocks(10);
  EXPECT_TRUE(music.Playing());
  Blocks(1);  // the 11th block holds frame 44101, where the gain passes 0
  EXPECT_FALSE(music.Playing());
  EXPECT_EQ(music.Gain(), 0);
  Blocks(1);
  // Twelve blocks advanced after the three queued ones make fifteen; skipping three leaves the
  // twelve that hold the music.
  const std::vector<int16_t> heard = Captured(3 * kBlockFrames, 12 * kBlockFrames);
  ASSERT_FALSE(heard.empty());
  const std::vector<int16_t> reference = StereoFrames(DecodeOgg(ogg), 2, 0, 12 * kBlockFrames);
  for (size_t f = 0; f < 12 * kBlockFrames; ++f) {
    // The first frame is already one step down: frame 0 has 44099/44100 of the level, frame 22049
    // one half, frame 44099 zero.
    const double level = f < 44100 ? 1.0 - double(f + 1) / 44100.0 : 0.0;  // a linear fall
    // One gain step of 1/4096 on a peak of 16000 is about 3.9, so a tolerance of 6 leaves room for
    // a step of gain and the rounding of samples.
    for (size_t side = 0; side < 2; ++side)
      ASSERT_NEAR(heard[2 * f + side], reference[2 * f + side] * level, 6.0) << "frame " << f;
  }
  // The tolerance above would let a faint remainder through; after the fade the left side must be
  // exactly zero.
  for (size_t f = 44100; f < 12 * kBlockFrames; ++f) ASSERT_EQ(heard[2 * f], 0) << "frame " << f;
}

TEST_F(SoundPlayerOutput, LoudChannelsSaturateInsteadOfWrappingAround) {
  const std::vector<uint8_t> ogg = SineOgg(2, kRate, 100, 28000);
  Folder.Add("se01.ogg", ogg);
  const std::vector<int16_t> one = StereoFrames(DecodeOgg(ogg), 2, 0, kBlockFrames);
  Player.StartOutput();
  // Both channels start before the same Advance, so they run in phase and every mixed sample is
  // twice the single one.
  for (int n : {1, 2}) {
    Player.Channel(n).Open(u"se01.ogg");
    Player.Channel(n).SetMasterVolume(100);
    Player.Channel(n).Play(false);
  }
  Blocks(1);
  const std::vector<int16_t> mixed = Captured(3 * kBlockFrames, kBlockFrames);
  ASSERT_EQ(mixed.size(), one.size());
  int clipped = 0;
  for (size_t i = 0; i < one.size(); ++i) {
    // The sum is made in int, so it cannot wrap here: 20000 doubled is 40000 and is held at 32767,
    // where 16-bit wrapping would give -25536.
    ASSERT_EQ(mixed[i], std::clamp(2 * one[i], -32768, 32767)) << "sample " << i;
    clipped += std::abs(2 * one[i]) > 32767;
  }
  EXPECT_GT(clipped, 100);  // the case really is loud enough to overflow 16 bits
}

TEST_F(SoundPlayerOutput, AFileThatIsNotOggNeverPlaysAndTheOthersAreUnaffected) {
  const std::vector<uint8_t> ogg = SineOgg(1, kRate, 330, 15000);
  Folder.Add("cv0001.ogg", ogg);
  Folder.Add("se02.ogg", NotOgg());
  Player.StartOutput();
  Player.Channel(2).Open(u"se02.ogg");
  Player.Channel(2).Play(false);
  Player.Channel(4).Open(u"cv0001.ogg");
  Player.Channel(4).SetMasterVolume(100);
  Player.Channel(4).Play(false);
  // Asked before time advances: Playing() must already tell the two channels apart, and neither
  // Open nor Play may raise for the bad file.
  EXPECT_FALSE(Player.Channel(2).Playing());
  EXPECT_TRUE(Player.Channel(4).Playing());
  Blocks(2);
  EXPECT_EQ(Captured(3 * kBlockFrames, 2 * kBlockFrames), StereoFrames(DecodeOgg(ogg), 1, 0, 2 * kBlockFrames));
}

namespace {
// A scene: music, an effect, a fade, a stop. pauseAt >= 0 pauses the output after that many blocks
// for pauseMs, then resumes. Returns the capture's samples.
std::vector<int16_t> PlayScene(TSoundFolder& folder, int pauseAt, uint32_t pauseMs,
                               const std::filesystem::path& wav = {}) {
  // Each call has its own capture and player and shares only the folder, so two runs can be
  // compared sample by sample.
  TWaveCapture capture(wav, TCaptureTiming::Virtual, true);
  TSoundPlayer player(&folder.Cache(), nullptr);
  player.SetDeviceFactory(capture.Factory());
  player.StartOutput();
  player.Channel(0).Open(u"bgm02.ogg");
  player.Channel(0).Play(true);
  // Each pass is 100 ms of playing time: the effect starts at 200 ms, the fade runs from 500 to
  // 900 ms, and the effect stops at 900 ms.
  for (int block = 0; block < 12; ++block) {
    if (block == 2) {
      player.Channel(1).Open(u"se03.ogg");
      player.Channel(1).Play(false);
    }
    if (block == 5) player.Channel(0).SetFade(30, 400);
    if (block == 9) player.Channel(1).Stop();
    if (block == pauseAt) {
      player.PauseToggle();
      EXPECT_EQ(player.PlayState(), 2);
      capture.Advance(pauseMs);
      player.Resume();
      EXPECT_EQ(player.PlayState(), 0);
    }
    // A frame clock of 20 ms, as the game's: the buffers end in between.
    for (uint32_t ms = 0; ms < 100; ms += 20) capture.Advance(20);
  }
  player.StopOutput();
  return capture.Samples16();
}
}  // namespace

TEST(SoundPlayer, PausingAndResumingContinuesEveryChannelWhereItWas) {
  TSoundFolder folder;
  folder.Add("bgm02.ogg", SineOgg(2, 2 * kRate, 220, 9000));
  folder.Add("se03.ogg", SineOgg(1, kRate, 880, 9000));
  const std::vector<int16_t> straight = PlayScene(folder, -1, 0);
  // Pass 6 is at 600 ms, in the middle of the fade and with the effect still sounding, so the
  // pause must hold the gain as well as both positions.
  const std::vector<int16_t> paused = PlayScene(folder, 6, 1500);
  ASSERT_FALSE(straight.empty());
  EXPECT_EQ(paused, straight);
  // Two silent runs would also be equal, so the scene must contain sound.
  EXPECT_NE(straight, std::vector<int16_t>(straight.size(), 0));
}

TEST(SoundPlayer, TheSameSceneGivesTheSameWavFile) {
  TSoundFolder folder;
  folder.Add("bgm02.ogg", SineOgg(2, 2 * kRate, 220, 9000));
  folder.Add("se03.ogg", SineOgg(1, kRate, 880, 9000));
  const std::filesystem::path out(LF_TEST_OUTPUT_DIR);
  // The process id keeps test processes that run at the same time from writing the same files.
  const std::string tag = std::to_string(getpid());
  PlayScene(folder, -1, 0, out / ("scene-a-" + tag + ".wav"));
  PlayScene(folder, -1, 0, out / ("scene-b-" + tag + ".wav"));
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<char> a = read(out / ("scene-a-" + tag + ".wav"));
  // 44 bytes of WAV header and 4 bytes per stereo frame. Without this, two unreadable files would
  // both read as empty and compare equal.
  EXPECT_GT(a.size(), 44u + 12 * kBlockFrames * 4);
  EXPECT_EQ(a, read(out / ("scene-b-" + tag + ".wav")));
  // The checks above are EXPECT and not ASSERT, so the files are removed even after a mismatch.
  std::filesystem::remove(out / ("scene-a-" + tag + ".wav"));
  std::filesystem::remove(out / ("scene-b-" + tag + ".wav"));
}

TEST(SoundPlayer, RefusedDeviceAsksOnceAndPlaysSilentlyOnNull) {
  TRecordingQuestionBox box;
  TSoundPlayer player(nullptr, &box);
  // An empty pointer from the factory counts as a refused device.
  player.SetDeviceFactory([] { return std::unique_ptr<IWaveDevice>(); });
  player.StartOutput();
  ASSERT_EQ(box.Asked().size(), 1u);
  EXPECT_EQ(box.Asked()[0].Text, u"Wave デバイスを使用できません");
  EXPECT_EQ(box.Asked()[0].Caption, u"Error");
  // The question must come on the thread that called StartOutput, not on one of the output's own
  // threads.
  EXPECT_EQ(box.Asked()[0].Thread, std::this_thread::get_id());
  EXPECT_EQ(player.PlayState(), 0);
  EXPECT_STREQ(player.Output().DeviceName(), "null");
  player.PauseToggle();
  EXPECT_EQ(player.PlayState(), 2);
  player.Resume();
  EXPECT_EQ(player.PlayState(), 0);
}
