#include "app/RFPS.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Runs Tick until a frame ran, with a frame body of workMs; returns the clock at the frame's start.
uint32_t RunNextFrame(TFPSControl& fps, VirtualClock& clock, uint32_t workMs, int* frames) {
  uint32_t startedAt = 0;
  const int before = *frames;
  fps.OnFrame = [&] {
    startedAt = clock.Now;
    ++*frames;
    clock.Advance(workMs);
  };
  for (int guard = 0; guard < 10000 && *frames == before; ++guard) fps.Tick();
  return startedAt;
}

TEST(FPSControl, RateIsClampedAndIntervalsSumToOneSecond) {
  VirtualClock clock;
  struct Case { int rate, expectRate, firstInterval; } cases[] = {
      {0, 1, 1000}, {-5, 1, 1000}, {500, 200, 5}, {50, 50, 20}, {60, 60, 16}, {200, 200, 5}};
  for (const auto& c : cases) {
    TFPSControl fps(c.rate, clock);
    EXPECT_EQ(fps.Rate(), c.expectRate) << c.rate;
    EXPECT_EQ(fps.Intervals()[0], c.firstInterval) << c.rate;
    EXPECT_EQ(std::accumulate(fps.Intervals().begin(), fps.Intervals().end(), 0), 1000) << c.rate;
  }
  TFPSControl sixty(60, clock);
  const std::vector<int32_t> head(sixty.Intervals().begin(), sixty.Intervals().begin() + 6);
  EXPECT_EQ(head, (std::vector<int32_t>{16, 17, 17, 16, 17, 17}));
}

TEST(FPSControl, FirstFrameRunsAfterOneIntervalWithLastIntervalTwenty) {
  VirtualClock clock(1000);
  TFPSControl fps(50, clock);
  int frames = 0;
  fps.OnFrame = [&] { ++frames; };
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(fps.Tick());  // 1000 .. 1019, each sleeps 1 ms
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(clock.Now, 1020u);
  EXPECT_TRUE(fps.Tick());
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(fps.LastInterval(), 20);
}

TEST(FPSControl, ShortFramesKeepTheTwentyMillisecondGrid) {
  VirtualClock clock;
  TFPSControl fps(50, clock);
  int frames = 0;
  std::vector<uint32_t> starts;
  for (int i = 0; i < 5; ++i) starts.push_back(RunNextFrame(fps, clock, 5, &frames));
  EXPECT_EQ(starts, (std::vector<uint32_t>{20, 40, 60, 80, 100}));
  // After a 5 ms frame the pacer sleeps 14 ms: 1 ms before the next frame is due.
  EXPECT_EQ(clock.Now, 119u);
}

TEST(FPSControl, SlowFrameResetsTheScheduleAndReportsTheGap) {
  VirtualClock clock;
  TFPSControl fps(50, clock);
  int frames = 0;
  EXPECT_EQ(RunNextFrame(fps, clock, 100, &frames), 20u);  // slack 20 + 20 - 120 = -80 < -20
  EXPECT_EQ(fps.Reference(), 120u);
  EXPECT_EQ(RunNextFrame(fps, clock, 0, &frames), 140u);
  EXPECT_EQ(fps.LastInterval(), 120);  // from the reference before the slow frame to its end
  EXPECT_EQ(RunNextFrame(fps, clock, 0, &frames), 160u);
  EXPECT_EQ(fps.LastInterval(), 20);
}

TEST(FPSControl, ThirtyMillisecondFrameCatchesUpWithoutReset) {
  VirtualClock clock;
  TFPSControl fps(50, clock);
  int frames = 0;
  EXPECT_EQ(RunNextFrame(fps, clock, 30, &frames), 20u);  // ends at 50, slack 20 + 20 - 50 = -10
  EXPECT_EQ(fps.Reference(), 20u);
  EXPECT_EQ(RunNextFrame(fps, clock, 0, &frames), 50u);   // runs at once
  EXPECT_EQ(RunNextFrame(fps, clock, 0, &frames), 60u);   // back on the grid
}

TEST(FPSControl, KeepsScheduleWithoutHandlerAndAcrossClockWrap) {
  VirtualClock clock(0xFFFFFFF0u);
  TFPSControl fps(50, clock);
  int ticks = 0;
  for (int i = 0; i < 200; ++i)
    if (fps.Tick()) ++ticks;
  // 20 ticks of 1 ms until the first frame is due; from then on every frame sleeps 19 ms and is
  // followed by one 1 ms wait, so the 180 remaining ticks give 90 frames, across the wrap.
  EXPECT_EQ(ticks, 90);
  EXPECT_LT(clock.Now, 0xFFFFFFF0u);
}

}  // namespace
