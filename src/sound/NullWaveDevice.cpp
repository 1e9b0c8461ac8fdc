/*
 * Stamps each call with the current time and leaves it to the timeline to say when a block is
 * done; the samples themselves are never looked at.
 */
#include "sound/NullWaveDevice.h"

#include <chrono>

uint64_t SteadyNowUs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

std::unique_ptr<IWaveDevice> CreateNullWaveDevice() { return std::make_unique<TNullWaveDevice>(); }

uint64_t TNullWaveDevice::NowUs() {
  if (!Clock) return SteadyNowUs();
  const uint32_t ms = Clock->NowMs();
  // The 32-bit subtraction survives a wrap of the millisecond counter: from 0xFFFFFFF0 to 0x10 it
  // gives 32 ms, adding 32000. The first call only records the base.
  if (ClockStarted) ClockUs += static_cast<uint64_t>(static_cast<uint32_t>(ms - LastMs)) * 1000u;
  ClockStarted = true;
  LastMs = ms;
  return ClockUs;
}

bool TNullWaveDevice::Open(const TWaveFormat& format, uint32_t, std::function<void()>) {
  Timeline.Start(format, NowUs());
  return true;
}

uint64_t TNullWaveDevice::Write(const uint8_t*, size_t size) { return Timeline.Add(size, NowUs()); }
bool TNullWaveDevice::IsDone(uint64_t ticket) { return Timeline.IsDone(ticket, NowUs()); }
void TNullWaveDevice::Pause() { Timeline.Pause(NowUs()); }
void TNullWaveDevice::Restart() { Timeline.Restart(NowUs()); }

bool TNullWaveDevice::Reset() {
  Timeline.Reset(NowUs());
  return true;
}
