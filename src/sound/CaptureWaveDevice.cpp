/*
 * Keeps what is written to a wave device in memory or a WAV file and times its playing by a clock
 * instead of hardware. Devices from Factory or CreateDevice share one state with the capture, so a
 * recording continues across devices of the same format. Write records the bytes at once and
 * queues them on the device's timeline, from which IsDone answers. With virtual timing the clock
 * moves only in Advance, which stops at block ends for the buffer thread to refill the output. One
 * mutex guards the state and the timelines.
 */
#include "sound/CaptureWaveDevice.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <system_error>

#include "sound/NullWaveDevice.h"

namespace {
// How long Advance waits for the wave output at one block end before it gives up (a stuck owner).
constexpr auto kCatchUpTimeout = std::chrono::seconds(30);
// Stored in CaughtGeneration when the device goes away, so that a waiting Advance stops waiting
// for an answer.
constexpr uint64_t kNoGeneration = ~uint64_t{0};

// Lowest byte first, whatever the machine's own order: 44100 (0xAC44) in 4 bytes gives 44 AC 00
// 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 44-byte header of a PCM WAV file holding dataSize bytes of samples.
std::vector<uint8_t> WavHeader(const TWaveFormat& format, uint64_t dataSize) {
  // Held 36 below the 32-bit maximum, because the RIFF size written next is data + 36 and would
  // wrap otherwise.
  const uint32_t data = dataSize > 0xFFFFFFFFu - 36u ? 0xFFFFFFFFu - 36u : static_cast<uint32_t>(dataSize);
  std::vector<uint8_t> h;
  h.reserve(44);
  for (char c : std::string_view("RIFF")) h.push_back(static_cast<uint8_t>(c));
  PutLe(h, data + 36u, 4);
  for (char c : std::string_view("WAVEfmt ")) h.push_back(static_cast<uint8_t>(c));
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, format.Channels, 2);
  PutLe(h, format.SamplesPerSec, 4);
  PutLe(h, format.BytesPerSec(), 4);
  PutLe(h, format.BlockAlign(), 2);
  PutLe(h, format.BitsPerSample, 2);
  for (char c : std::string_view("data")) h.push_back(static_cast<uint8_t>(c));
  PutLe(h, data, 4);
  return h;
}
}  // namespace

class TCaptureDevice;

// Owned jointly by the capture, its factories and its devices, so any of them may be destroyed
// first. Methods ending in Locked expect the caller to hold Mutex.
struct TWaveCapture::TState {
  TState(std::filesystem::path path, TCaptureTiming timing, bool keep)
      : Path(std::move(path)), Timing(timing), Keep(keep) {}
  // No lock is needed here: the last owner is gone, so no other thread can reach the state.
  ~TState() { FlushLocked(); }

  uint64_t NowUsLocked() const { return Timing == TCaptureTiming::Virtual ? VirtualUs : SteadyNowUs(); }

  // Rewrites the header with the sizes so far, then returns to the end so that later samples are
  // appended. After 1000 bytes of samples the header says 1000 for the data and 1036 for the RIFF
  // size.
  void FlushLocked() {
    if (!File.is_open() || !Format) return;
    const std::vector<uint8_t> header = WavHeader(*Format, Bytes);
    File.seekp(0);
    File.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    File.seekp(0, std::ios::end);
    File.flush();
    if (!File) FileFailed = true;
  }

  // Opens the recording for format: the first device fixes it, later ones must match.
  bool StartLocked(const TWaveFormat& format) {
    // A later device with the same format goes on with the open recording; the file is not
    // truncated again.
    if (Format) return *Format == format;
    Format = format;
    if (!Path.empty()) {
      File.open(Path, std::ios::binary | std::ios::trunc | std::ios::out);
      if (File) {
        // The sizes are not known yet. This header holds the first 44 bytes until FlushLocked
        // overwrites it.
        const std::vector<uint8_t> header = WavHeader(format, 0);
        File.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
      }
      // A file that cannot be opened does not stop the device: the clock, the byte count and any
      // copy in memory still work.
      if (!File) FileFailed = true;
    }
    return true;
  }

  void AppendLocked(const uint8_t* data, size_t size) {
    const uint8_t* bytes = data;
    std::vector<uint8_t> swapped;
    if constexpr (std::endian::native == std::endian::big) {
      if (Format->BitsPerSample == 16) {  // WAV samples are little-endian
        // Swapped in a copy, since the caller's buffer is const.
        swapped.assign(data, data + size);
        for (size_t i = 0; i + 1 < size; i += 2) std::swap(swapped[i], swapped[i + 1]);
        bytes = swapped.data();
      }
    }
    if (Keep) Memory.insert(Memory.end(), bytes, bytes + size);
    if (File.is_open() && !FileFailed) {
      File.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
      if (!File) FileFailed = true;
    }
    Bytes += size;
  }

  const std::filesystem::path Path;
  const TCaptureTiming Timing;
  const bool Keep;
  mutable std::mutex Mutex;
  std::condition_variable CaughtUp;
  std::optional<TWaveFormat> Format;
  std::ofstream File;
  bool FileFailed = false;
  std::vector<uint8_t> Memory;
  // Sample bytes accepted from all devices, counted even when neither memory nor a file takes
  // them.
  uint64_t Bytes = 0;
  uint64_t VirtualUs = 0;
  // The device that is open (at most one plays at a time), and the hand-shake of Advance: Advance
  // raises Generation; the device's first "not done" answer after that proves that the buffer
  // thread has refilled everything that finished, and sets CaughtGeneration.
  TCaptureDevice* Active = nullptr;
  uint64_t Generation = 0;
  uint64_t CaughtGeneration = 0;
};

class TCaptureDevice final : public IWaveDevice {
 public:
  explicit TCaptureDevice(std::shared_ptr<TWaveCapture::TState> state) : State(std::move(state)) {}
  ~TCaptureDevice() override { Detach(); }
  const char* Name() const override { return "capture"; }

  // Fails when the format differs from the recording's first one, leaving the active device as it
  // was. On success this device becomes the one Advance follows.
  bool Open(const TWaveFormat& format, uint32_t, std::function<void()> wake) override {
    std::lock_guard lock(State->Mutex);
    if (!State->StartLocked(format)) return false;
    Wake = std::move(wake);
    Timeline.Start(format, State->NowUsLocked());
    State->Active = this;
    return true;
  }

  uint64_t Write(const uint8_t* data, size_t size) override {
    std::lock_guard lock(State->Mutex);
    // Samples are recorded when written, not when played, so a later Reset does not take them out
    // of the recording.
    State->AppendLocked(data, size);
    return Timeline.Add(size, State->NowUsLocked());
  }

  bool IsDone(uint64_t ticket) override {
    std::lock_guard lock(State->Mutex);
    const bool done = Timeline.IsDone(ticket, State->NowUsLocked());
    // Only the active device may answer for Advance; one that was closed or replaced must not
    // confirm a refill.
    if (!done && State->Active == this) {
      State->CaughtGeneration = State->Generation;
      State->CaughtUp.notify_all();
    }
    return done;
  }

  void Pause() override {
    std::lock_guard lock(State->Mutex);
    Timeline.Pause(State->NowUsLocked());
  }
  void Restart() override {
    std::lock_guard lock(State->Mutex);
    Timeline.Restart(State->NowUsLocked());
  }
  bool Reset() override {
    std::lock_guard lock(State->Mutex);
    Timeline.Reset(State->NowUsLocked());
    return true;
  }
  bool Close() override {
    Detach();
    return true;
  }

  // Called by Advance under the state's lock.
  TWaveTimeline Timeline;
  // Advance copies this under the lock but calls it after unlocking.
  std::function<void()> Wake;

 private:
  // Does nothing unless this device is the active one, so the destructor may follow Close, and a
  // replaced device does not disconnect its successor. Flushing here leaves a WAV file with
  // correct sizes after each close.
  void Detach() {
    std::lock_guard lock(State->Mutex);
    if (State->Active != this) return;
    State->Active = nullptr;
    State->CaughtGeneration = kNoGeneration;
    State->CaughtUp.notify_all();
    State->FlushLocked();
  }
  std::shared_ptr<TWaveCapture::TState> State;
};

// Without a path the samples would be kept nowhere, so memory is then used whatever keepInMemory
// says.
TWaveCapture::TWaveCapture(std::filesystem::path path, TCaptureTiming timing, bool keepInMemory)
    : State(std::make_shared<TState>(path, timing, keepInMemory || path.empty())) {}

// Keeps no samples in memory even when path is empty; then just the clock, the format and the byte
// count remain.
TWaveCapture::TWaveCapture(std::filesystem::path path, TCaptureTiming timing, TKeepNoSamples)
    : State(std::make_shared<TState>(std::move(path), timing, false)) {}

TWaveCapture::~TWaveCapture() { Flush(); }

TWaveDeviceFactory TWaveCapture::Factory() {
  // The factory holds the state itself and can still make devices after the capture is destroyed.
  std::shared_ptr<TState> state = State;
  return [state]() -> std::unique_ptr<IWaveDevice> { return std::make_unique<TCaptureDevice>(state); };
}

std::unique_ptr<IWaveDevice> TWaveCapture::CreateDevice() { return std::make_unique<TCaptureDevice>(State); }

// Moves virtual time forward by ms in steps that end at block ends, waiting at each for the
// refill. With 50000 us left, 10000 played and the next block ending at 30000, the first step is
// 20000. Does nothing with the real clock.
void TWaveCapture::Advance(uint32_t ms) {
  if (State->Timing != TCaptureTiming::Virtual) return;
  std::unique_lock lock(State->Mutex);
  uint64_t remaining = static_cast<uint64_t>(ms) * 1000u;
  for (;;) {
    // Read again in each round, because the device may be closed or replaced while the lock is
    // released.
    TCaptureDevice* device = State->Active;
    if (device && device->Timeline.HasUnreportedDone(State->VirtualUs)) {
      // A block has finished: let the buffer thread refill it before time moves on.
      const uint64_t generation = ++State->Generation;
      // A copy, since the device may be destroyed once the lock is released. The call must be made
      // unlocked: IsDone and Write take the same mutex.
      std::function<void()> wake = device->Wake;
      lock.unlock();
      if (wake) wake();
      lock.lock();
      State->CaughtUp.wait_for(lock, kCatchUpTimeout, [&] {
        return State->CaughtGeneration == kNoGeneration || State->CaughtGeneration >= generation;
      });
      // Timed out: the rest of the requested time is dropped, and the clock stays at the block
      // end.
      if (State->CaughtGeneration != kNoGeneration && State->CaughtGeneration < generation) return;
      continue;
    }
    // Tested after the check for finished blocks, so a block ending exactly at the requested time
    // is refilled before the return. Advance(0) therefore still handles blocks that are already
    // done.
    if (remaining == 0) return;
    uint64_t step = remaining;
    // A paused or empty timeline has no block end to stop at, so the whole remainder is taken in
    // one step.
    if (device && !device->Timeline.IsPaused() && !device->Timeline.Empty()) {
      const uint64_t played = device->Timeline.PlayedUs(State->VirtualUs);
      const uint64_t next = device->Timeline.NextEndUs();
      // The first test keeps the unsigned difference from wrapping when the end is not ahead.
      if (next > played && next - played < step) step = next - played;
    }
    State->VirtualUs += step;
    remaining -= step;
  }
}

uint64_t TWaveCapture::VirtualTimeUs() const {
  std::lock_guard lock(State->Mutex);
  return State->VirtualUs;
}

std::vector<uint8_t> TWaveCapture::Data() const {
  std::lock_guard lock(State->Mutex);
  return State->Memory;
}

// Joins the recorded bytes in little-endian pairs: 34 12 becomes 0x1234. An odd last byte is left
// out, and the result is empty when no samples are kept in memory.
std::vector<int16_t> TWaveCapture::Samples16() const {
  std::lock_guard lock(State->Mutex);
  std::vector<int16_t> out(State->Memory.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<int16_t>(State->Memory[2 * i] | (State->Memory[2 * i + 1] << 8));
  return out;
}

uint64_t TWaveCapture::BytesCaptured() const {
  std::lock_guard lock(State->Mutex);
  return State->Bytes;
}

// Empty until a device has been opened; after that it never changes.
std::optional<TWaveFormat> TWaveCapture::Format() const {
  std::lock_guard lock(State->Mutex);
  return State->Format;
}

bool TWaveCapture::FileFailed() const {
  std::lock_guard lock(State->Mutex);
  return State->FileFailed;
}

// Brings the file's header up to date in mid-recording, so that the file can be read while devices
// go on writing.
void TWaveCapture::Flush() {
  std::lock_guard lock(State->Mutex);
  State->FlushLocked();
}

bool WriteWavFile(const std::filesystem::path& path, const TWaveFormat& format, const uint8_t* data,
                  size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::vector<uint8_t> header = WavHeader(format, size);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  // data may be null when size is 0, which FinishWavFile uses to create a file of just a header.
  if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.flush();
  // A stream stays failed after an error, so this one test also covers the opening and the earlier
  // writes.
  return static_cast<bool>(out);
}

// Makes the file hold exactly dataBytes of samples, cutting or padding it as needed. For 1000
// bytes, a file of 1544 is cut to 1044, and one of 644 gets 400 bytes of silence.
bool FinishWavFile(const std::filesystem::path& path, const TWaveFormat& format, uint64_t dataBytes) {
  constexpr uint64_t kHeaderSize = 44;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) && !WriteWavFile(path, format, nullptr, 0)) return false;
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return false;
  const uint64_t written = size > kHeaderSize ? size - kHeaderSize : 0;
  // A file shorter than its header is stretched to 44 bytes, so that the padding starts where
  // samples belong; the header is written at the end.
  if (written > dataBytes || size < kHeaderSize) {
    std::filesystem::resize_file(path, kHeaderSize + std::min(written, dataBytes), ec);
    if (ec) return false;
  }
  // Opening for reading as well keeps the contents; with out alone the file would be truncated.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return false;
  // Silence where the output had not mixed yet: 0 for 16-bit samples, 128 for 8-bit ones.
  file.seekp(0, std::ios::end);
  const std::vector<char> silence(64 * 1024, format.BitsPerSample == 8 ? char(0x80) : char(0));
  // The comparison guards the unsigned subtraction, and a failed write ends the loop early.
  for (uint64_t left = written < dataBytes ? dataBytes - written : 0; left > 0 && file;) {
    const uint64_t n = std::min<uint64_t>(left, silence.size());
    file.write(silence.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  // Written whether or not the length changed, since the old header may hold outdated sizes.
  const std::vector<uint8_t> header = WavHeader(format, dataBytes);
  file.seekp(0);
  file.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  file.flush();
  return static_cast<bool>(file);
}
