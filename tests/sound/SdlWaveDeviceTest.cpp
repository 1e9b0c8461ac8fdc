// The SDL2 back-end through the wave output, on SDL's dummy driver (which consumes sound in real
// time without hardware), and its refusal when SDL has no usable driver.
#ifdef LF_HAVE_SDL_DEVICE
#include "platform/sdl/SdlWaveDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/QuestionBox.h"
#include "sound/RWaveOut.h"

namespace {
struct TRun {
  int Calls;               // buffers asked for
  std::string DeviceName;  // while playing
};

// Plays 10 ms buffers of 44100 Hz stereo until twenty were asked for (10 s at most), then stops.
TRun PlayBriefly(TRWaveOut& out, IQuestionBox* box) {
  std::atomic<int> calls{0};
  out.SetnChannels(2);
  out.SetnSamplesPerSec(44100);
  out.SetwBitsPerSample(16);
  out.SetBufferSize(1764);
  out.SetNumOfBuffers(3);
  out.SetQuestionBox(box);
  out.SetDeviceFactory(&CreateSdlWaveDevice);
  out.OnBufferEmpty = [&](void*) {
    ++calls;
    const std::vector<uint8_t> block(1764, 0);
    out.Write(block.data(), block.size());
  };
  out.Play();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls < 20 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TRun run{calls, out.DeviceName()};
  out.Stop();
  return run;
}
}  // namespace

TEST(SdlWaveDevice, DummyDriverConsumesBlocksInRealTime) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TRecordingQuestionBox box;
  TRWaveOut out;
  const auto start = std::chrono::steady_clock::now();
  const TRun run = PlayBriefly(out, &box);
  EXPECT_GE(run.Calls, 20);
  EXPECT_EQ(run.DeviceName, "sdl");
  EXPECT_TRUE(box.Asked().empty());
  // Twenty 10 ms buffers (three of them queued at the start) take real time to be consumed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_EQ(out.PlayState(), 1);
}

TEST(SdlWaveDevice, NoUsableDriverFallsBackToNull) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  TRecordingQuestionBox box;
  TRWaveOut out;
  const TRun run = PlayBriefly(out, &box);
  EXPECT_GE(run.Calls, 20);
  EXPECT_EQ(run.DeviceName, "null");
  ASSERT_EQ(box.Asked().size(), 1u);
  EXPECT_EQ(box.Asked()[0].Text, u"Wave デバイスを使用できません");
}
#endif
