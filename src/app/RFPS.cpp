#include "app/RFPS.h"

#include <algorithm>

TFPSControl::TFPSControl(int rate, IClock& clock) : Clock(clock) {
  SetRate(rate);
  FReference = Clock.NowMs();
  FPreviousReference = FReference - static_cast<uint32_t>(FIntervals[0]);
  FLastInterval = FIntervals[0];
}

void TFPSControl::SetRate(int rate) {
  FCycle = 0;
  FRate = std::clamp(rate, 1, 200);
  FIntervals.resize(static_cast<size_t>(FRate));
  // Entry i = (i+1)*1000 div r - i*1000 div r, so one second's entries sum to exactly 1000.
  for (int i = 0; i < FRate; ++i) FIntervals[static_cast<size_t>(i)] = (i + 1) * 1000 / FRate - i * 1000 / FRate;
}

bool TFPSControl::Tick() {
  // The system timer resolution is requested per call on the original platform; the steady clock
  // used here has millisecond resolution already, so there is nothing to request or release.
  const uint32_t start = Clock.NowMs();
  if (start - FReference < static_cast<uint32_t>(FIntervals[static_cast<size_t>(FCycle)])) {
    Clock.SleepMs(1);
    return false;
  }
  FLastInterval = static_cast<int32_t>(FReference - FPreviousReference);
  FPreviousReference = FReference;
  FCycle = (FCycle + 1) % FRate;
  if (OnFrame) OnFrame();
  const uint32_t end = Clock.NowMs();
  const int32_t interval = FIntervals[static_cast<size_t>(FCycle)];
  FReference = FPreviousReference + static_cast<uint32_t>(interval);
  const int32_t slack = static_cast<int32_t>(FReference + static_cast<uint32_t>(interval) - end);
  if (slack >= 2) {
    Clock.SleepMs(static_cast<uint32_t>(slack - 1));
  } else if (slack < -interval) {
    FReference = end;  // more than one interval late: drop the missed frames
  }
  return true;
}
