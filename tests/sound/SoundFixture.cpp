/*
 * Makes sound test data in memory and turns it back into samples to compare with. A tone goes from
 * SineWave through the encoder to Ogg bytes; DecodeOgg reads such bytes back through Read, and
 * StereoFrames cuts a stereo window out of the result. TSoundFolder puts bytes on disk under a
 * file cache for as long as the fixture lives.
 */
#include "SoundFixture.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "sound/OggEncoder.h"

std::vector<uint8_t> SineOgg(int channels, size_t frames, double frequency, int amplitude) {
  const std::vector<int16_t> pcm = SineWave(frames, channels, kRate, frequency, amplitude);
  return EncodeOggVorbis(pcm.data(), frames, channels, kRate, 0.4f);
}

std::vector<uint8_t> NotOgg() {
  std::vector<uint8_t> bytes(6000);
  // The values wrap at 256 and start 3, 10, 17, so the "OggS" page mark is missing at the start.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

namespace {
struct TMemory {
  const std::vector<uint8_t>* Bytes;
  size_t Position = 0;
};
size_t Read(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<TMemory*>(source);
  // Clamped to the bytes left, so at the end it returns 0, which vorbisfile takes as end of
  // stream.
  const size_t n = std::min(size * count, m->Bytes->size() - m->Position);
  std::memcpy(ptr, m->Bytes->data() + m->Position, n);
  m->Position += n;
  return n / size;
}
}  // namespace

std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& ogg) {
  TMemory memory{&ogg};
  OggVorbis_File vf;
  // Without a seek callback the stream is read strictly forwards; without a close callback
  // ov_clear leaves the caller's bytes alone.
  const ov_callbacks callbacks{&Read, nullptr, nullptr, nullptr};
  std::vector<int16_t> out;
  if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) < 0) return out;
  char buffer[8192];
  int bitstream = 0;
  for (;;) {
    const long n = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream);
    if (n <= 0) break;
    const size_t at = out.size();
    // ov_read counts bytes, not samples: 4096 bytes add 2048 values.
    out.resize(at + static_cast<size_t>(n) / 2);
    std::memcpy(out.data() + at, buffer, static_cast<size_t>(n));
  }
  ov_clear(&vf);
  return out;
}

std::vector<int16_t> StereoFrames(const std::vector<int16_t>& decoded, int channels, size_t first, size_t count) {
  std::vector<int16_t> out(count * 2, 0);
  const size_t frames = decoded.size() / static_cast<size_t>(channels);
  // With 10 decoded frames, first 8 and count 4, frames 8 and 9 are copied and the last two stay
  // zero.
  for (size_t i = 0; i < count && first + i < frames; ++i) {
    const size_t f = first + i;
    out[2 * i] = decoded[f * static_cast<size_t>(channels)];
    // Three channels, like mono, give the first channel on both sides.
    out[2 * i + 1] = decoded[f * static_cast<size_t>(channels) + (channels == 2 ? 1 : 0)];
  }
  return out;
}

TSoundFolder::TSoundFolder() {
  static std::atomic<int> counter{0};
  // The process id separates parallel test runs, the counter fixtures within one run.
  Folder = std::filesystem::path(LF_TEST_OUTPUT_DIR) /
           ("sound-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  FileCache = std::make_unique<TFileCache>(Folder, 1 << 24, &Log);
}

TSoundFolder::~TSoundFolder() {
  FileCache.reset();
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(Folder, ec);
}

void TSoundFolder::Add(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(Folder / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
