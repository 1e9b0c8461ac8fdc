#pragma once
// When the blocks queued at a device that plays in real time finish. Time is the device's played
// time in microseconds: it runs from Start, stops while paused, and a block starts when the one
// before it ends, or when it is written if the device had run dry (an underrun).
#include <cstddef>
#include <cstdint>
#include <deque>

#include "sound/WaveDevice.h"

class TWaveTimeline {
 public:
  void Start(const TWaveFormat& format, uint64_t nowUs);
  // Queues a block of bytes; returns its ticket (0, 1, 2, ... since Start).
  uint64_t Add(size_t bytes, uint64_t nowUs);
  // True when block ticket has finished by nowUs (tickets not yet written: false).
  bool IsDone(uint64_t ticket, uint64_t nowUs);
  // True when a block whose end has not yet been asked for by IsDone has finished by nowUs.
  bool HasUnreportedDone(uint64_t nowUs) const;
  // Played time at which the oldest block not yet reported done ends; 0 when none is queued.
  uint64_t NextEndUs() const { return Ends.empty() ? 0 : Ends.front(); }
  bool Empty() const { return Ends.empty(); }
  void Pause(uint64_t nowUs);
  void Restart(uint64_t nowUs);
  // Every queued block counts as done; the next block starts when it is written.
  void Reset(uint64_t nowUs);
  uint64_t PlayedUs(uint64_t nowUs) const { return PlayedBeforeUs + (Paused ? 0 : nowUs - RunStartUs); }
  bool IsPaused() const { return Paused; }

 private:
  uint32_t BytesPerSec = 1;
  bool Paused = false;
  uint64_t PlayedBeforeUs = 0;  // played time up to the last pause
  uint64_t RunStartUs = 0;      // clock time of the last start or restart
  // Blocks that follow each other without a gap form a segment; their ends are computed from the
  // segment's start and byte count, so that rounding never accumulates.
  uint64_t SegmentStartUs = 0;
  uint64_t SegmentBytes = 0;
  uint64_t QueueEndUs = 0;
  std::deque<uint64_t> Ends;  // end times of the blocks FirstTicket, FirstTicket + 1, ...
  uint64_t FirstTicket = 0;
  uint64_t NextTicket = 0;
};
