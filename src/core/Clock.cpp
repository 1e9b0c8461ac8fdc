/*
 * Reads the steady clock in milliseconds, keeping the low 32 bits, and sleeps the calling thread.
 */
#include "core/Clock.h"

#include <chrono>
#include <thread>

uint32_t RealClock::NowMs() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
