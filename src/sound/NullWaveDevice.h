#pragma once
// The null wave device: accepts every block and reports it played once its real duration has
// passed, silently. The wave output falls back to it when the real device refuses, so the program
// runs silent instead of failing; it is also the default when no other device is installed.
#include <memory>

#include "core/Clock.h"
#include "sound/WaveDevice.h"
#include "sound/WaveTimeline.h"

class TNullWaveDevice final : public IWaveDevice {
 public:
  // clock: the time the blocks are played by (not owned; must outlive the device); nullptr: the
  // steady system clock in microseconds.
  explicit TNullWaveDevice(IClock* clock = nullptr) : Clock(clock) {}
  const char* Name() const override { return "null"; }
  bool Open(const TWaveFormat& format, uint32_t deviceId, std::function<void()> wake) override;
  uint64_t Write(const uint8_t* data, size_t size) override;
  bool IsDone(uint64_t ticket) override;
  void Pause() override;
  void Restart() override;
  bool Reset() override;
  bool Close() override { return true; }

 private:
  uint64_t NowUs();
  IClock* Clock;
  bool ClockStarted = false;
  uint32_t LastMs = 0;
  uint64_t ClockUs = 0;  // the injected clock's milliseconds, unwrapped, in microseconds
  TWaveTimeline Timeline;
};

std::unique_ptr<IWaveDevice> CreateNullWaveDevice();
// Microseconds of the steady system clock.
uint64_t SteadyNowUs();
