#pragma once
// The millisecond clock the program paces itself by. RealClock follows the steady system clock;
// VirtualClock only moves when told, so tests and headless runs are deterministic.
#include <cstdint>

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary start, wrapping at 2^32 like the system timer.
  virtual uint32_t NowMs() = 0;
  // Waits about ms milliseconds (a virtual clock advances by ms instead).
  virtual void SleepMs(uint32_t ms) = 0;
};

class RealClock final : public IClock {
 public:
  uint32_t NowMs() override;
  void SleepMs(uint32_t ms) override;
};

class VirtualClock final : public IClock {
 public:
  explicit VirtualClock(uint32_t start = 0) : Now(start) {}
  uint32_t NowMs() override { return Now; }
  void SleepMs(uint32_t ms) override { Now += ms; }
  void Advance(uint32_t ms) { Now += ms; }
  uint32_t Now;
};
