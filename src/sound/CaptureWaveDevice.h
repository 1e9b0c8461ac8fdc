#pragma once
// The capture wave device: writes every block to a WAV file (and, if asked, keeps it in memory)
// and reports it played. TWaveCapture is the recording; it hands out devices (one per Play of the
// wave output) that all append to it, in the format of the first one.
//
// Timing:
// - Real: a block is done after its real duration, like the null device.
// - Virtual: time only moves in Advance. Advance returns when the wave output has refilled every
//   block that finished meanwhile, so what gets mixed depends only on what the caller did between
//   its Advance calls: the same calls give the same file.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "sound/WaveDevice.h"
#include "sound/WaveTimeline.h"

enum class TCaptureTiming { Real, Virtual };

// Asks a capture to keep no samples in memory, also without a file.
struct TKeepNoSamples {};

class TWaveCapture {
 public:
  // path empty: nothing is written to disk and the samples are kept in memory. keepInMemory keeps
  // them in memory as well when a path is given.
  TWaveCapture(std::filesystem::path path, TCaptureTiming timing, bool keepInMemory = false);
  // The samples go to the file at path only, streamed as they come; with an empty path they are
  // only counted (BytesCaptured), so that a long run takes no memory for its sound.
  TWaveCapture(std::filesystem::path path, TCaptureTiming timing, TKeepNoSamples);
  ~TWaveCapture();  // completes the file's header
  TWaveCapture(const TWaveCapture&) = delete;
  TWaveCapture& operator=(const TWaveCapture&) = delete;

  // Devices recording into this capture (they keep its state alive).
  TWaveDeviceFactory Factory();
  std::unique_ptr<IWaveDevice> CreateDevice();

  // Virtual timing only (real timing ignores it): moves the time on by ms milliseconds, stepping
  // from one block end to the next and waiting at each until the wave output has refilled the
  // finished block. A paused or closed device does not move.
  void Advance(uint32_t ms);
  uint64_t VirtualTimeUs() const;

  // The PCM bytes captured so far (memory kept), their count, and the format (once a device opened).
  std::vector<uint8_t> Data() const;
  std::vector<int16_t> Samples16() const;  // Data as 16-bit samples
  uint64_t BytesCaptured() const;
  std::optional<TWaveFormat> Format() const;
  // True when the file could not be created or written (the capture goes on in memory, if kept).
  bool FileFailed() const;
  // Brings the file's header up to date and flushes it.
  void Flush();

  struct TState;

 private:
  std::shared_ptr<TState> State;
};

// Writes a whole canonical 44-byte-header PCM WAV file; false when it cannot be written.
bool WriteWavFile(const std::filesystem::path& path, const TWaveFormat& format, const uint8_t* data,
                  size_t size);
// Makes the WAV file at path (a 44-byte header, then samples, as a capture writes it) hold exactly
// dataBytes of samples: those past it are cut off, silence is added up to it, and the header is
// written anew. The file is made when it does not exist. False when it cannot be written.
bool FinishWavFile(const std::filesystem::path& path, const TWaveFormat& format, uint64_t dataBytes);
