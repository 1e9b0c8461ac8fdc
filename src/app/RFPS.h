#pragma once
// TFPSControl: turns the idle loop into a fixed-rate frame clock. Tick runs one frame when it is
// due (and then sleeps until 1 ms before the next one), otherwise sleeps 1 ms. Clock arithmetic is
// 32-bit unsigned (the clock wraps after about 49.7 days); the slack is 32-bit signed.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Clock.h"

class TFPSControl {
 public:
  // rate: frames per second, clamped to 1 .. 200. clock is used, not owned.
  TFPSControl(int rate, IClock& clock);

  void SetRate(int rate);
  bool Tick();

  int Rate() const { return FRate; }
  int Cycle() const { return FCycle; }
  const std::vector<int32_t>& Intervals() const { return FIntervals; }
  // Scheduled time between the two latest frames, ms.
  int32_t LastInterval() const { return FLastInterval; }
  uint32_t Reference() const { return FReference; }

  std::function<void()> OnFrame;  // called once per frame when assigned

 private:
  IClock& Clock;
  uint32_t FReference = 0;          // ms, clock value from which the next frame is due
  uint32_t FPreviousReference = 0;  // ms, Reference at the start of the previous frame
  std::vector<int32_t> FIntervals;  // ms, one second's frame intervals, summing to 1000
  int FCycle = 0;
  int FRate = 1;
  int32_t FLastInterval = 0;
};
