// A capture that keeps no samples: they are only counted, or streamed to the file; and the WAV
// file cut or padded with silence to an exact length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "sound/CaptureWaveDevice.h"

namespace {

// One 1600-byte block in this format is 800 samples, a tenth of a second.
const TWaveFormat kMono16{1, 8000, 16};

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a little-endian header field whatever the host's byte order. Bytes are widened before
// shifting so that a high top byte cannot overflow a signed int; at + 3 must lie inside b.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The process id keeps test processes running side by side off each other's files; within one
// process, equal names give the same path.
std::filesystem::path TempWav(const char* name) {
  return std::filesystem::path(LF_TEST_OUTPUT_DIR) / (name + std::to_string(getpid()) + ".wav");
}

// Writes count blocks of 1600 bytes, block i filled with i + 1.
void WriteBlocks(TWaveCapture& capture, int count, const TWaveFormat& format = kMono16) {
  std::unique_ptr<IWaveDevice> device = capture.CreateDevice();
  // A failed assertion here returns from this helper only; the calling test carries on.
  ASSERT_TRUE(device->Open(format, kWaveMapper, {}));
  for (int i = 0; i < count; ++i) {
    // Counting from 1 keeps the first block distinct from 16-bit silence, which is 0.
    const std::vector<uint8_t> block(1600, uint8_t(i + 1));
    device->Write(block.data(), block.size());
  }
  device->Close();
}

TEST(CaptureStream, WithoutAFileNothingIsKeptButEverythingCounted) {
  TWaveCapture capture({}, TCaptureTiming::Virtual, TKeepNoSamples{});
  WriteBlocks(capture, 50);
  EXPECT_EQ(capture.BytesCaptured(), 50u * 1600u);
  EXPECT_TRUE(capture.Data().empty());
  EXPECT_FALSE(capture.FileFailed());
}

TEST(CaptureStream, WithAFileTheSamplesAreStreamedAndNotKept) {
  const std::filesystem::path path = TempWav("stream");
  {
    TWaveCapture capture(path, TCaptureTiming::Virtual, TKeepNoSamples{});
    WriteBlocks(capture, 3);
    EXPECT_TRUE(capture.Data().empty());
  }
  // Read only after the inner scope has destroyed the capture.
  const std::vector<uint8_t> file = ReadAll(path);
  ASSERT_EQ(file.size(), 44u + 3u * 1600u);
  EXPECT_EQ(Le32(file, 40), 3u * 1600u);
  EXPECT_EQ(file[44], 1);
  EXPECT_EQ(file.back(), 3);
  std::filesystem::remove(path);
}

TEST(CaptureStream, FinishCutsOrPadsToTheExactLength) {
  struct TCase {
    const char* Name;
    int Blocks;  // written by the capture; -1: no file at all
    uint64_t Wanted;
    TWaveFormat Format;
    // 8-bit WAV samples are unsigned, so their silence is the midpoint 0x80.
    uint8_t Silence;
  } cases[] = {
      {"cut", 3, 2000, kMono16, 0},
      {"padded", 1, 5000, kMono16, 0},
      {"exact", 2, 3200, kMono16, 0},
      {"no file", -1, 1000, kMono16, 0},
      {"padded 8-bit", 1, 2000, TWaveFormat{1, 8000, 8}, 0x80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::filesystem::path path = TempWav("finish");
    // A leftover from an aborted run would spoil the "no file" case.
    std::filesystem::remove(path);
    if (c.Blocks >= 0) {
      TWaveCapture capture(path, TCaptureTiming::Virtual, TKeepNoSamples{});
      WriteBlocks(capture, c.Blocks, c.Format);
    }
    ASSERT_TRUE(FinishWavFile(path, c.Format, c.Wanted));
    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_EQ(file.size(), 44u + c.Wanted);
    // The RIFF size leaves out its own first 8 bytes: 44 + 2000 - 8 = 2036 for "cut".
    EXPECT_EQ(Le32(file, 4), 36u + c.Wanted);
    EXPECT_EQ(Le32(file, 40), c.Wanted);
    // Bytes that must survive from the capture: "cut" keeps min(2000, 4800) = 2000, "padded"
    // min(5000, 1600) = 1600. The -1 is handled apart, since cast to unsigned it would become
    // huge.
    const uint64_t kept = c.Blocks < 0 ? 0 : std::min<uint64_t>(c.Wanted, uint64_t(c.Blocks) * 1600u);
    for (uint64_t i = 0; i < c.Wanted; ++i)
      ASSERT_EQ(file[44 + i], i < kept ? uint8_t(i / 1600 + 1) : c.Silence) << i;
    std::filesystem::remove(path);
  }
  EXPECT_FALSE(FinishWavFile("/no/such/folder/x.wav", kMono16, 10));
}

}  // namespace
