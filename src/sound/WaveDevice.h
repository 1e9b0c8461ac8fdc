#pragma once
// The wave device: the narrow interface between the wave output's buffer ring (TRWaveOut) and
// whatever really plays the sound. Back-ends: SDL2 (src/platform/sdl, the real device), null
// (silent, real time) and capture (a WAV file, real or virtual time).
//
// Contract, for every back-end:
// - Only the wave output's buffer thread calls a device, one call at a time: Open once, then any
//   of Write, IsDone, Pause, Restart and Reset, then Close once, then destruction (which must also
//   work without Close, or after a refused Open).
// - Blocks are whole frames of interleaved PCM in the format given to Open (16-bit samples in the
//   host's byte order, 8-bit samples unsigned). Write copies or consumes the bytes before it
//   returns; the device keeps no pointer to them.
// - Blocks play in the order written. Write returns the block's ticket: 0 for the first block after
//   Open, then 1, 2, ... IsDone(ticket) becomes true once the device has consumed that block (and
//   every block before it) and stays true; blocks dropped by Reset count as done.
// - A device that plays in real time keeps playing while nothing is written (an underrun): the
//   next block starts when it is written.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct TWaveFormat {
  uint16_t Channels = 2;          // 1 or 2
  uint32_t SamplesPerSec = 44100;  // frames per second, 1 to 65535
  uint16_t BitsPerSample = 16;     // 8 or 16

  uint32_t BlockAlign() const { return Channels * BitsPerSample / 8u; }
  uint32_t BytesPerSec() const { return SamplesPerSec * BlockAlign(); }
  bool operator==(const TWaveFormat&) const = default;
};

// The wave mapper: whichever device the system prefers.
constexpr uint32_t kWaveMapper = 0xFFFFFFFFu;

class IWaveDevice {
 public:
  virtual ~IWaveDevice() = default;
  // Short name for logs and tests: "sdl", "null", "capture".
  virtual const char* Name() const = 0;
  // Opens the device for format; deviceId is kWaveMapper or a device number of the back-end.
  // wake, when the device calls it (from any thread), makes the buffer thread look at the device
  // before its next poll; back-ends that are only polled ignore it. False: the device refuses.
  virtual bool Open(const TWaveFormat& format, uint32_t deviceId, std::function<void()> wake) = 0;
  virtual uint64_t Write(const uint8_t* data, size_t size) = 0;
  virtual bool IsDone(uint64_t ticket) = 0;
  // Pause holds the playing position; Restart goes on from it.
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Drops every block not yet played. False when the device cannot stop.
  virtual bool Reset() = 0;
  // False when the device cannot be released.
  virtual bool Close() = 0;
};

// Makes a device that is not yet open; nullptr counts as a refused device.
using TWaveDeviceFactory = std::function<std::unique_ptr<IWaveDevice>()>;

// The process-wide default for wave outputs that were given no factory of their own: the null
// device unless the program installs another (the game installs SDL2 at start-up, before it creates
// its sound player). An empty factory restores the null device.
void SetDefaultWaveDeviceFactory(TWaveDeviceFactory factory);
TWaveDeviceFactory DefaultWaveDeviceFactory();
