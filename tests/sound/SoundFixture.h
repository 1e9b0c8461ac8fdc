#pragma once
// Fixtures of the sound tests: sine tones encoded as Ogg Vorbis, a reference decoding of them with
// plain ov_read, and a file cache over a temporary folder holding them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/StringList.h"
#include "resources/RCacheFile.h"

constexpr long kRate = 44100;
constexpr size_t kBlockFrames = 4096;  // one output buffer of the sound player
constexpr uint32_t kBlockMs = 93;      // a little more than one block (92.88 ms)

// A sine of frequency Hz and peak amplitude as Ogg Vorbis, channels 1 to 3, frames long.
std::vector<uint8_t> SineOgg(int channels, size_t frames, double frequency, int amplitude);
// Bytes that are not Ogg Vorbis.
std::vector<uint8_t> NotOgg();
// Every sample of the stream as ov_read gives it (interleaved, the stream's channels).
std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& ogg);
// Stereo frames [first, first + count) of a decoding (mono: both sides the same), zeros past its end.
std::vector<int16_t> StereoFrames(const std::vector<int16_t>& decoded, int channels, size_t first, size_t count);

// A fresh folder under the test output folder with a file cache over it.
class TSoundFolder {
 public:
  TSoundFolder();
  ~TSoundFolder();
  void Add(const std::string& name, const std::vector<uint8_t>& bytes);
  TFileCache& Cache() { return *FileCache; }
  TStringList Log;

 private:
  std::filesystem::path Folder;
  std::unique_ptr<TFileCache> FileCache;
};
