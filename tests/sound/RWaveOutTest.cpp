// The wave output: its properties, the command hand-off and states, the ring of buffers and Write,
// the end of the data, and the refusal of a device.
#include "sound/RWaveOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "core/QuestionBox.h"
#include "sound/CaptureWaveDevice.h"

namespace {
// 8000 Hz 16-bit mono: 16 bytes per ms; a 160-byte buffer is 10 ms.
constexpr uint32_t kBufferBytes = 160;
// Follows from kBufferBytes (160 / 16); the two must change together.
constexpr uint32_t kBufferMs = 10;

// Waits (up to 10 s) until done() holds.
template <class F>
bool WaitFor(F done) {
  // A steady clock, so setting the system time cannot shorten or stretch the wait. The condition
  // is tested before the deadline, so one that already holds returns at once. done() runs on the
  // calling thread and has to do its own locking for data that other threads change.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What the handlers saw, from whichever thread they ran on.
struct TEventLog {
  std::mutex Mutex;
  std::vector<std::string> Events;
  // Parallel to Events: entry i is the thread that reported event i. Add extends both under one
  // lock, so the indexes stay matched.
  std::vector<std::thread::id> Threads;
  std::vector<UString> WriteErrors;
  void Add(const std::string& event) {
    std::lock_guard lock(Mutex);
    Events.push_back(event);
    Threads.push_back(std::this_thread::get_id());
  }
  // Returns a copy, so a test can search it while the buffer thread goes on adding events.
  std::vector<std::string> Copy() {
    std::lock_guard lock(Mutex);
    return Events;
  }
  size_t Count(const std::string& event) {
    std::lock_guard lock(Mutex);
    return static_cast<size_t>(std::count(Events.begin(), Events.end(), event));
  }
};

// An output on a virtual-time capture, with handlers that number the blocks and log their calls.
// Capture and Log are declared before Out and so are destroyed after it, which matters because a
// test may end while the output is still playing.
struct WaveOutRing : ::testing::Test {
  TWaveCapture Capture{{}, TCaptureTiming::Virtual};
  TEventLog Log;
  TRWaveOut Out;
  int BlocksLeft = 1 << 30;  // blocks the handler writes before it ends the data
  // Wraps to 0 after 255, so the byte identifies a block only within a run of 256.
  uint8_t NextBlock = 0;     // the handler fills block n with the byte n

  void SetUp() override {
    Out.SetnChannels(1);
    Out.SetnSamplesPerSec(8000);
    Out.SetwBitsPerSample(16);
    Out.SetBufferSize(kBufferBytes);
    Out.SetNumOfBuffers(3);
    Out.SetDeviceFactory(Capture.Factory());
    // Runs on the output's buffer thread, not on the test's.
    Out.OnBufferEmpty = [this](void*) {
      Log.Add("empty");
      // The count is tested before it is lowered: with BlocksLeft = 4, four calls write a block
      // and the fifth ends the data. Further calls find it negative and end the data again.
      if (BlocksLeft-- <= 0) {
        // A null block of size 0 is the signal for the end of the data.
        Out.Write(nullptr, 0);
        return;
      }
      const std::vector<uint8_t> block(kBufferBytes, NextBlock++);
      Out.Write(block.data(), kBufferBytes);
    };
    Out.OnPlayStart = [this](void*) { Log.Add("start"); };
    Out.OnPlayStop = [this](void*) { Log.Add("stop"); };
    Out.OnPlayEnd = [this](void*) { Log.Add("end"); };
  }

  // The byte that fills each captured block, in order.
  std::vector<int> CapturedBlocks() {
    std::vector<int> blocks;
    const std::vector<uint8_t> data = Capture.Data();
    // Reads only the first byte of each whole block and ignores a partial one at the end: 400
    // bytes give two entries, from offsets 0 and 160.
    for (size_t at = 0; at + kBufferBytes <= data.size(); at += kBufferBytes) blocks.push_back(data[at]);
    return blocks;
  }
};

// Refuses in Open; the remaining methods answer as if their work were done, so nothing has to wait
// for this device.
class TRefusingDevice final : public IWaveDevice {
 public:
  const char* Name() const override { return "refusing"; }
  bool Open(const TWaveFormat&, uint32_t, std::function<void()>) override { return false; }
  uint64_t Write(const uint8_t*, size_t) override { return 0; }
  bool IsDone(uint64_t) override { return true; }
  void Pause() override {}
  void Restart() override {}
  bool Reset() override { return true; }
  bool Close() override { return true; }
};
}  // namespace

TEST(WaveOut, RefusedPropertyValuesRaiseAndKeepTheOldValue) {
  TRWaveOut out;
  // These defaults are also the Kept values in the table below, so a changed default has to be
  // changed in both places.
  EXPECT_EQ(out.GetnChannels(), 1);
  EXPECT_EQ(out.GetnSamplesPerSec(), 22050u);
  EXPECT_EQ(out.GetwBitsPerSample(), 8);
  EXPECT_EQ(out.GetBufferSize(), 4096u);
  EXPECT_EQ(out.GetNumOfBuffers(), 4);
  EXPECT_EQ(out.GetDeviceID(), 0xFFFFFFFFu);
  EXPECT_EQ(out.GetlhWaveOut(), 0u);
  struct TCase {
    std::function<void()> Set;
    std::function<uint32_t()> Get;
    uint32_t Kept;
    const char16_t* Text;
  };
  // Most of the values lie just outside a limit: 0 and 3 channels around 1 and 2, 65536 after
  // 65535, 8 buffers after 7. The accepted side of these limits is checked after the loop.
  const TCase cases[] = {
      {[&] { out.SetnChannels(3); }, [&] { return out.GetnChannels(); }, 1, u"nChannel が範囲外です"},
      {[&] { out.SetnChannels(0); }, [&] { return out.GetnChannels(); }, 1, u"nChannel が範囲外です"},
      {[&] { out.SetwBitsPerSample(24); }, [&] { return out.GetwBitsPerSample(); }, 8, u"wBitsPerSample が範囲外です"},
      {[&] { out.SetnSamplesPerSec(0); }, [&] { return out.GetnSamplesPerSec(); }, 22050, u"nSamplesPerSec が範囲外です"},
      {[&] { out.SetnSamplesPerSec(65536); }, [&] { return out.GetnSamplesPerSec(); }, 22050, u"nSamplesPerSec が範囲外です"},
      {[&] { out.SetBufferSize(0); }, [&] { return out.GetBufferSize(); }, 4096, u"BufferSize が範囲外です"},
      {[&] { out.SetNumOfBuffers(0); }, [&] { return out.GetNumOfBuffers(); }, 4, u"NumOfBuffers が範囲外です"},
      {[&] { out.SetNumOfBuffers(8); }, [&] { return out.GetNumOfBuffers(); }, 4, u"NumOfBuffers が範囲外です"},
  };
  for (const TCase& c : cases) {
    try {
      c.Set();
      // Reached only if the setter did not raise. The value is read after the try block, so it is
      // checked in either case.
      ADD_FAILURE() << "accepted: " << UToUtf8(c.Text);
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message, c.Text);
    }
    EXPECT_EQ(c.Get(), c.Kept) << UToUtf8(c.Text);
  }
  out.SetnChannels(2);
  out.SetwBitsPerSample(16);
  out.SetnSamplesPerSec(65535);
  out.SetBufferSize(1);
  out.SetNumOfBuffers(7);
  EXPECT_EQ(out.GetnChannels(), 2);
  EXPECT_EQ(out.GetwBitsPerSample(), 16);
  EXPECT_EQ(out.GetnSamplesPerSec(), 65535u);
  EXPECT_EQ(out.GetBufferSize(), 1u);
  EXPECT_EQ(out.GetNumOfBuffers(), 7);
}

TEST(WaveOut, PlayWithoutBufferHandlerRaises) {
  TRWaveOut out;
  try {
    out.Play();
    ADD_FAILURE() << "Play started without OnBufferEmpty";
  } catch (const ERWaveOutError& e) {
    EXPECT_EQ(e.Message, u"OnBufferEmpty に関連付けられていません");
  }
  // The refusal reaches the caller of Play and leaves the output stopped.
  EXPECT_EQ(out.PlayState(), 1);
}

TEST_F(WaveOutRing, RingRefillsEachBufferInOrderAsItPlays) {
  Out.Play();
  EXPECT_EQ(Out.PlayState(), 0);
  EXPECT_NE(Out.GetlhWaveOut(), 0u);
  EXPECT_STREQ(Out.DeviceName(), "capture");
  EXPECT_EQ(CapturedBlocks(), (std::vector<int>{0, 1, 2}));  // one block per buffer at the start
  // At 25 ms the buffers that ended at 10 and 20 ms have been refilled with blocks 3 and 4. The
  // odd 5 ms keeps the check away from the moment a buffer ends.
  Capture.Advance(kBufferMs * 2 + 5);  // two buffers have played
  EXPECT_EQ(CapturedBlocks(), (std::vector<int>{0, 1, 2, 3, 4}));
  Capture.Advance(kBufferMs * 10);
  // 125 ms in total: twelve buffers have ended and been refilled, and with the three from the
  // start that makes 15 blocks, numbered 0 to 14.
  EXPECT_EQ(CapturedBlocks().size(), 15u);
  EXPECT_EQ(CapturedBlocks().back(), 14);
  Out.Stop();
  EXPECT_EQ(Out.PlayState(), 1);
  EXPECT_EQ(Out.GetlhWaveOut(), 0u);
  EXPECT_STREQ(Out.DeviceName(), "");
  // The first buffer is requested before the start is announced.
  EXPECT_EQ(Log.Copy().front(), "empty");
  EXPECT_EQ(Log.Copy().back(), "stop");
}

TEST_F(WaveOutRing, PauseHoldsThePlaceAndCommandsOutOfTurnDoNothing) {
  Out.PauseToggle();  // stopped: nothing to pause
  Out.Resume();
  EXPECT_EQ(Out.PlayState(), 1);
  Out.Play();
  Out.Resume();  // playing: nothing to resume
  EXPECT_EQ(Out.PlayState(), 0);
  Out.PauseToggle();
  EXPECT_EQ(Out.PlayState(), 2);
  // Five buffers' time, enough to empty the whole ring if the device were still running.
  Capture.Advance(kBufferMs * 5);
  EXPECT_EQ(CapturedBlocks().size(), 3u);  // a paused device consumes nothing
  Out.PauseToggle();
  EXPECT_EQ(Out.PlayState(), 0);
  Out.PauseToggle();
  Out.Resume();
  EXPECT_EQ(Out.PlayState(), 0);
  // Nothing had played before the pauses, so 11 ms of playing ends just the first buffer and
  // brings one new block.
  Capture.Advance(kBufferMs + 1);
  EXPECT_EQ(CapturedBlocks(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(WaveOutRing, PlayWhilePlayingStopsThenStarts) {
  Out.Play();
  Out.Play();
  std::vector<std::string> events = Log.Copy();
  // Requests for data fall between the state changes; only the order of starts and stops matters
  // here.
  std::erase(events, "empty");
  EXPECT_EQ(events, (std::vector<std::string>{"start", "stop", "start"}));
  EXPECT_EQ(Out.PlayState(), 0);
}

TEST_F(WaveOutRing, EndOfDataStopsOnceTheQueuedBuffersHavePlayed) {
  // Three blocks go out at the start and the fourth at 10 ms; the request at 20 ms ends the data.
  // The fourth plays from 30 to 40 ms, so the output still plays at 30 ms and has run dry by 50
  // ms.
  BlocksLeft = 4;
  Out.Play();
  Capture.Advance(kBufferMs * 3);
  EXPECT_EQ(Out.PlayState(), 0);  // the fourth block is still playing
  Capture.Advance(kBufferMs * 2);
  // The end is reported from a thread of its own, which virtual time does not drive, so the test
  // has to wait in real time.
  ASSERT_TRUE(WaitFor([&] { return Log.Count("end") == 1; }));
  EXPECT_EQ(Out.PlayState(), 1);
  EXPECT_EQ(CapturedBlocks(), (std::vector<int>{0, 1, 2, 3}));
  // Held to the end of the test, so Copy and Count must not be called from here on: they lock the
  // same mutex, which is not recursive.
  std::lock_guard lock(Log.Mutex);
  const auto stop = std::find(Log.Events.begin(), Log.Events.end(), "stop") - Log.Events.begin();
  const auto end = std::find(Log.Events.begin(), Log.Events.end(), "end") - Log.Events.begin();
  // The first event is a request for data, so its thread is the buffer thread.
  const std::thread::id bufferThread = Log.Threads[0];
  EXPECT_NE(bufferThread, std::this_thread::get_id());
  EXPECT_EQ(Log.Threads[static_cast<size_t>(stop)], bufferThread);
  EXPECT_NE(Log.Threads[static_cast<size_t>(end)], bufferThread);  // the play-end thread
}

TEST_F(WaveOutRing, WriteRefusesTooMuchAndASecondBlockForTheSameBuffer) {
  Out.SetNumOfBuffers(1);  // FillIndex stays on the one buffer
  std::vector<UString> errors;
  int calls = 0;
  // Replaces the fixture's handler. The errors are caught inside it because it runs on the buffer
  // thread, where a try block around Play could not reach them.
  Out.OnBufferEmpty = [&](void*) {
    const std::vector<uint8_t> block(kBufferBytes + 1, 7);
    if (calls++ == 0) {
      try {
        Out.Write(block.data(), kBufferBytes + 1);
      } catch (const ERWaveOutError& e) {
        errors.push_back(e.Message);
      }
    }
    // Must succeed: the refused oversized block has to leave the buffer free.
    Out.Write(block.data(), kBufferBytes);
    try {
      Out.Write(block.data(), kBufferBytes);
    } catch (const ERWaveOutError& e) {
      errors.push_back(e.Message);
    }
  };
  Out.Play();  // the three buffers are filled before Play returns
  Out.Stop();
  EXPECT_EQ(errors, (std::vector<UString>{u"サイズが大きすぎます", u"バッファがいっぱいです."}));
  // No virtual time passes, so the buffer never plays out and is not requested a second time.
  EXPECT_EQ(calls, 1);
  try {  // stopped: there is no buffer at all
    Out.Write(errors.data(), 2);
    ADD_FAILURE() << "Write accepted a block while stopped";
  } catch (const ERWaveOutError& e) {
    EXPECT_EQ(e.Message, u"バッファがいっぱいです.");
  }
}

TEST_F(WaveOutRing, HandlerErrorsAreKeptForTheOwner) {
  Out.OnBufferEmpty = [&](void*) { throw EError(u"mix failed"); };
  Out.Play();
  Out.Stop();
  // Read after Stop, when the handler no longer adds errors. Taking them also empties the list, as
  // the last check shows, and kMaxKept bounds it for a handler that fails again and again.
  const std::vector<UString> errors = Out.TakeThreadErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], u"mix failed");
  EXPECT_LE(errors.size(), TWaveErrorList::kMaxKept);
  EXPECT_TRUE(Out.TakeThreadErrors().empty());
}

TEST_F(WaveOutRing, RefusedDeviceIsReportedOnTheCallersThreadAndFallsBackToNull) {
  // Three ways to have no device: Open returns false, the factory returns nothing, the factory
  // raises. The outcome must be the same for each, and Play itself must not raise.
  const TWaveDeviceFactory refusing[] = {
      [] { return std::unique_ptr<IWaveDevice>(std::make_unique<TRefusingDevice>()); },
      [] { return std::unique_ptr<IWaveDevice>(); },
      []() -> std::unique_ptr<IWaveDevice> { throw EError(u"no sound server"); },
  };
  for (const TWaveDeviceFactory& factory : refusing) {
    TRecordingQuestionBox box;
    Out.SetQuestionBox(&box);
    Out.SetDeviceFactory(factory);
    Out.Play();
    const auto asked = box.Asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, u"Wave デバイスを使用できません");
    EXPECT_EQ(asked[0].Caption, u"Error");
    EXPECT_EQ(asked[0].Buttons, TQuestionButtons::Ok);
    EXPECT_EQ(asked[0].Thread, std::this_thread::get_id());
    EXPECT_EQ(Out.PlayState(), 0);
    EXPECT_STREQ(Out.DeviceName(), "null");
    // The null device consumes the blocks in real time: the output keeps asking for more.
    const size_t before = Log.Count("empty");
    EXPECT_TRUE(WaitFor([&] { return Log.Count("empty") > before + 3; }));
    Out.Stop();
    // The box lives only for this pass of the loop, so the output must let go of it.
    Out.SetQuestionBox(nullptr);
  }
}

TEST(WaveOut, WithoutAFactoryTheDefaultIsTheNullDevice) {
  TRWaveOut out;
  out.OnBufferEmpty = [&](void*) {
    const uint8_t block[16] = {};
    out.Write(block, sizeof block);
  };
  out.Play();
  EXPECT_STREQ(out.DeviceName(), "null");
  // This default is shared by the whole process. The running output keeps its null device until
  // the next Play, which stops it and opens a device again.
  SetDefaultWaveDeviceFactory([] {
    return std::unique_ptr<IWaveDevice>(std::make_unique<TRefusingDevice>());
  });
  TRecordingQuestionBox box;
  out.SetQuestionBox(&box);
  out.Play();  // the installed default is used, and refuses
  EXPECT_EQ(box.Asked().size(), 1u);
  // Without this, later tests that set no factory would get the refusing device.
  SetDefaultWaveDeviceFactory({});
  out.Stop();
}

TEST(WaveOut, CaptureInRealTimeFollowsTheClock) {
  TWaveCapture capture({}, TCaptureTiming::Real);
  TRWaveOut out;
  // The channel count stays at its default of 1, which the 10 ms per buffer below depends on.
  out.SetnSamplesPerSec(8000);
  out.SetwBitsPerSample(16);
  out.SetBufferSize(kBufferBytes);  // 10 ms
  out.SetNumOfBuffers(2);
  out.SetDeviceFactory(capture.Factory());
  out.OnBufferEmpty = [&](void*) {
    const std::vector<uint8_t> block(kBufferBytes, 1);
    out.Write(block.data(), block.size());
  };
  // Taken before Play, so the measured time can only be too long. The test sets just a lower
  // limit, 95 ms with the 5 ms margin, so a slow machine cannot fail it.
  const auto start = std::chrono::steady_clock::now();
  out.Play();
  capture.Advance(1000);  // no virtual time in real timing: returns at once
  ASSERT_TRUE(WaitFor([&] { return capture.BytesCaptured() >= 12 * kBufferBytes; }));
  // Two buffers go out at once; ten more take at least ten buffers' time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10 * kBufferMs - 5));
  out.Stop();
}
