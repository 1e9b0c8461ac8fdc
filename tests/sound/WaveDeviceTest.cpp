// The null and capture back-ends on their own: when blocks count as played, pausing, dropping, and
// the WAV file the capture writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "core/Clock.h"
#include "sound/CaptureWaveDevice.h"
#include "sound/NullWaveDevice.h"

namespace {
// 8000 Hz 16-bit mono: 1600 bytes are 100 ms.
const TWaveFormat kFormat{1, 8000, 16};
constexpr size_t k100Ms = 1600;

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
}  // namespace

TEST(NullWaveDevice, BlocksPlayForTheirDurationAndPauseHoldsThem) {
  VirtualClock clock(1000);
  TNullWaveDevice device(&clock);
  ASSERT_TRUE(device.Open(kFormat, kWaveMapper, {}));
  const std::vector<uint8_t> block(k100Ms);
  EXPECT_EQ(device.Write(block.data(), block.size()), 0u);
  EXPECT_EQ(device.Write(block.data(), block.size()), 1u);
  clock.Advance(99);
  EXPECT_FALSE(device.IsDone(0));
  clock.Advance(1);
  EXPECT_TRUE(device.IsDone(0));
  EXPECT_FALSE(device.IsDone(1));  // the second block follows the first
  clock.Advance(50);
  device.Pause();
  clock.Advance(500);
  EXPECT_FALSE(device.IsDone(1));
  device.Restart();
  clock.Advance(49);
  EXPECT_FALSE(device.IsDone(1));
  clock.Advance(1);
  EXPECT_TRUE(device.IsDone(1));
  EXPECT_TRUE(device.IsDone(0));  // done stays done
  // Run dry for a while: the next block starts when written, not in the past.
  clock.Advance(1000);
  EXPECT_EQ(device.Write(block.data(), block.size()), 2u);
  EXPECT_FALSE(device.IsDone(2));
  clock.Advance(100);
  EXPECT_TRUE(device.IsDone(2));
  // Reset drops what is queued: it counts as played.
  device.Write(block.data(), block.size());
  device.Write(block.data(), block.size());
  EXPECT_TRUE(device.Reset());
  EXPECT_TRUE(device.IsDone(3));
  EXPECT_TRUE(device.IsDone(4));
  EXPECT_FALSE(device.IsDone(5));  // not yet written
}

TEST(NullWaveDevice, ClockWrapAroundKeepsCounting) {
  VirtualClock clock(0xFFFFFFFFu - 40);
  TNullWaveDevice device(&clock);
  device.Open(kFormat, kWaveMapper, {});
  const std::vector<uint8_t> block(k100Ms);
  device.Write(block.data(), block.size());
  clock.Advance(99);  // passes 2^32
  EXPECT_FALSE(device.IsDone(0));
  clock.Advance(1);
  EXPECT_TRUE(device.IsDone(0));
}

TEST(CaptureWaveDevice, WritesAWavFileOfEveryBlock) {
  const std::filesystem::path path = std::filesystem::path(LF_TEST_OUTPUT_DIR) / ("capture-blocks-" + std::to_string(getpid()) + ".wav");
  std::vector<uint8_t> written;
  {
    TWaveCapture capture(path, TCaptureTiming::Virtual, true);
    std::unique_ptr<IWaveDevice> device = capture.CreateDevice();
    ASSERT_TRUE(device->Open(kFormat, kWaveMapper, {}));
    for (int i = 0; i < 3; ++i) {
      std::vector<uint8_t> block(k100Ms);
      for (size_t j = 0; j < block.size(); ++j) block[j] = static_cast<uint8_t>(i * 31 + j);
      device->Write(block.data(), block.size());
      written.insert(written.end(), block.begin(), block.end());
    }
    EXPECT_FALSE(device->IsDone(0));  // virtual time has not moved
    device->Close();
    // A second device must keep to the recording's format.
    std::unique_ptr<IWaveDevice> other = capture.CreateDevice();
    EXPECT_FALSE(other->Open(TWaveFormat{2, 44100, 16}, kWaveMapper, {}));
    EXPECT_EQ(capture.Data(), written);
    EXPECT_FALSE(capture.FileFailed());
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 44 + written.size());
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(Le(file, 4, 4), 36 + written.size());
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(file, 20, 2), 1u);     // PCM
  EXPECT_EQ(Le(file, 22, 2), 1u);     // channels
  EXPECT_EQ(Le(file, 24, 4), 8000u);  // rate
  EXPECT_EQ(Le(file, 28, 4), 16000u);
  EXPECT_EQ(Le(file, 32, 2), 2u);
  EXPECT_EQ(Le(file, 34, 2), 16u);
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(Le(file, 40, 4), written.size());
  EXPECT_TRUE(std::equal(written.begin(), written.end(), file.begin() + 44));
  std::filesystem::remove(path);
}

TEST(CaptureWaveDevice, VirtualTimeMovesOnlyInAdvanceAndNotWhilePaused) {
  // (Advance across a block end waits for the owner's buffer thread; RWaveOutTest covers that.)
  TWaveCapture capture({}, TCaptureTiming::Virtual);
  std::unique_ptr<IWaveDevice> device = capture.CreateDevice();
  device->Open(kFormat, kWaveMapper, {});
  const std::vector<uint8_t> block(k100Ms);
  device->Write(block.data(), block.size());
  capture.Advance(99);
  EXPECT_FALSE(device->IsDone(0));
  EXPECT_EQ(capture.VirtualTimeUs(), 99000u);
  device->Pause();
  capture.Advance(300);  // the paused device's block does not end: Advance does not wait
  EXPECT_FALSE(device->IsDone(0));
  device->Restart();
  EXPECT_FALSE(device->IsDone(0));
  device->Close();
  capture.Advance(1000);  // nothing open: time simply moves
  EXPECT_EQ(capture.VirtualTimeUs(), 1399000u);
}
