#pragma once
// The program's one pseudo-random generator for game decisions (xorshift64*), seedable so that
// tests and headless runs repeat themselves.
#include <cstdint>

class TRandom {
 public:
  explicit TRandom(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed) { State = seed ? seed : 0x9E3779B97F4A7C15ull; }
  uint32_t Next() {
    State ^= State >> 12;
    State ^= State << 25;
    State ^= State >> 27;
    return static_cast<uint32_t>((State * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // A whole number in 0 .. range-1 (0 when range <= 0), like the platform's Random(range).
  int Below(int range) {
    if (range <= 0) return 0;
    return static_cast<int>((static_cast<uint64_t>(Next()) * static_cast<uint64_t>(range)) >> 32);
  }

 private:
  uint64_t State;
};

// The process-wide generator used by game logic; the shell seeds it at start-up.
TRandom& GameRandom();
