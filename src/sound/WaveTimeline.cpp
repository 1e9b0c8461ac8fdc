/*
 * Turns clock times passed in by the caller into played time and works out when each queued block
 * ends. Start comes first; Add then appends an end time, and IsDone removes those that have
 * passed. Clock times must not run backwards, since PlayedUs subtracts unsigned values.
 */
#include "sound/WaveTimeline.h"

void TWaveTimeline::Start(const TWaveFormat& format, uint64_t nowUs) {
  BytesPerSec = format.BytesPerSec() ? format.BytesPerSec() : 1;
  Paused = false;
  PlayedBeforeUs = 0;
  RunStartUs = nowUs;
  SegmentStartUs = SegmentBytes = QueueEndUs = 0;
  Ends.clear();
  FirstTicket = NextTicket = 0;
}

uint64_t TWaveTimeline::Add(size_t bytes, uint64_t nowUs) {
  const uint64_t played = PlayedUs(nowUs);
  if (QueueEndUs < played) {  // ran dry: this block starts now
    SegmentStartUs = played;
    SegmentBytes = 0;
  }
  SegmentBytes += bytes;
  // Rounded up so that no block ends early: 4096 bytes at 22050 bytes per second end after 185760
  // us.
  QueueEndUs = SegmentStartUs + (SegmentBytes * 1000000u + BytesPerSec - 1) / BytesPerSec;
  Ends.push_back(QueueEndUs);
  return NextTicket++;
}

bool TWaveTimeline::IsDone(uint64_t ticket, uint64_t nowUs) {
  if (ticket < FirstTicket) return true;
  if (ticket >= NextTicket) return false;
  const uint64_t played = PlayedUs(nowUs);
  // Stops at the ticket asked for, so later finished blocks stay visible to HasUnreportedDone.
  while (!Ends.empty() && FirstTicket <= ticket && Ends.front() <= played) {
    Ends.pop_front();
    ++FirstTicket;
  }
  return ticket < FirstTicket;
}

bool TWaveTimeline::HasUnreportedDone(uint64_t nowUs) const {
  return !Ends.empty() && Ends.front() <= PlayedUs(nowUs);
}

void TWaveTimeline::Pause(uint64_t nowUs) {
  if (Paused) return;
  PlayedBeforeUs = PlayedUs(nowUs);
  Paused = true;
}

void TWaveTimeline::Restart(uint64_t nowUs) {
  if (!Paused) return;
  RunStartUs = nowUs;
  Paused = false;
}

void TWaveTimeline::Reset(uint64_t nowUs) {
  const uint64_t played = PlayedUs(nowUs);
  // Makes every ticket given so far count as done while the numbering goes on.
  FirstTicket = NextTicket;
  Ends.clear();
  SegmentStartUs = QueueEndUs = played;
  SegmentBytes = 0;
}
