// The wave output's two threads: the buffer thread that owns the device and the ring of buffers,
// and the play-end thread that raises OnPlayEnd.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "sound/NullWaveDevice.h"
#include "sound/RWaveOut.h"

TOnPlayEndThread::TOnPlayEndThread(TWaveErrorList* errors) : Errors(errors), Thread([this] { Execute(); }) {}

// Wakes not yet served are dropped, but a handler already running is waited for.
TOnPlayEndThread::~TOnPlayEndThread() {
  {
    std::lock_guard lock(Mutex);
    Terminated = true;
  }
  Woken.notify_all();
  Thread.join();
}

void TOnPlayEndThread::SetEvent(TWaveNotify onPlayEnd) {
  std::lock_guard lock(Mutex);
  OnPlayEnd = std::move(onPlayEnd);
}

void TOnPlayEndThread::Wake() {
  {
    std::lock_guard lock(Mutex);
    // A count rather than a flag: two wakes during one long handler still raise the event twice.
    ++Pending;
  }
  Woken.notify_all();
}

void TOnPlayEndThread::Execute() {
  std::unique_lock lock(Mutex);
  for (;;) {
    Woken.wait(lock, [&] { return Terminated || Pending > 0; });
    if (Terminated) return;
    --Pending;
    // The handler runs on a copy and without the lock, so SetEvent and Wake never wait for it to
    // finish.
    TWaveNotify event = OnPlayEnd;
    lock.unlock();
    if (event) {
      try {
        event(this);
      } catch (...) {
        Errors->Add(std::current_exception());
      }
    }
    lock.lock();
  }
}

TRWaveOutThread::TRWaveOutThread(TWaveErrorList* errors)
    : Errors(errors), PlayEnd(errors), Thread([this] { Execute(); }) {}

TRWaveOutThread::~TRWaveOutThread() {
  // The stop must come before Terminated is set: once Execute has left its loop, nobody would
  // answer the command and this wait would not end.
  try {
    SendCommand(kStop);
  } catch (...) {
    Errors->Add(std::current_exception());
  }
  {
    std::lock_guard lock(Mutex);
    Terminated = true;
  }
  WakeCv.notify_all();
  Thread.join();
  // A device whose close failed is released with the thread's members; the play-end thread ends
  // after this one (it is destroyed after Thread).
}

void TRWaveOutThread::Configure(TConfig config) {
  std::lock_guard lock(Mutex);
  Pending = std::move(config);
}

void TRWaveOutThread::SendCommand(int command) {
  // Held until the result has been read, so the error rethrown below belongs to this sender's
  // command.
  std::lock_guard send(SendMutex);
  std::unique_lock lock(Mutex);
  CommandCv.wait(lock, [&] { return Command == kNone; });
  Command = command;
  CommandError = nullptr;
  WakeCv.notify_all();
  // A pause toggle passes through kPause or kResume before Command returns to kNone, so this wait
  // covers both steps.
  CommandCv.wait(lock, [&] { return Command == kNone; });
  if (CommandError) std::rethrow_exception(std::exchange(CommandError, nullptr));
}

bool TRWaveOutThread::TakeRefusal() {
  std::lock_guard lock(Mutex);
  return std::exchange(Refused, false);
}

// Given to the device as its wake callback. The buffer thread holds no lock while it calls the
// device, so the device may call this from inside such a call.
void TRWaveOutThread::WakeUp() {
  {
    std::lock_guard lock(Mutex);
    WakePending = true;
  }
  WakeCv.notify_all();
}

void TRWaveOutThread::Execute() {
  std::unique_lock lock(Mutex);
  while (!Terminated) {
    if (Command != kNone) {
      const int command = Command;
      // Act takes Mutex itself and runs handlers and device calls, so keeping the lock here would
      // deadlock.
      lock.unlock();
      int next = kNone;
      std::exception_ptr error;
      try {
        next = Act(command);
      } catch (...) {
        error = std::current_exception();
      }
      lock.lock();
      // When Act threw, next is still kNone, so the sender is released and finds the error.
      Command = next;
      if (error) CommandError = error;
      if (next != kNone) continue;  // pause toggle: act on the pause or resume at once
      CommandCv.notify_all();
    }
    if (State.load() == kOutputPlaying) {
      lock.unlock();
      try {
        ServiceRing();
      } catch (...) {
        Errors->Add(std::current_exception());
      }
      lock.lock();
    }
    // WakePending remembers a wake that came while ServiceRing ran unlocked; the predicate then
    // ends the sleep at once. Without any wake the device is polled every PollMs.
    WakeCv.wait_for(lock, std::chrono::milliseconds(PollMs),
                    [&] { return Terminated || Command != kNone || WakePending; });
    WakePending = false;
  }
}

int TRWaveOutThread::Act(int command) {
  switch (command) {
    case kPlay: {
      if (State.load() != kOutputStopped) return kNone;
      {
        std::lock_guard lock(Mutex);
        // Active is changed only here, while stopped, so a Configure during playing cannot disturb
        // the open device or the ring.
        Active = Pending;
      }
      PlayEnd.SetEvent(Active.Events.OnPlayEnd);
      {
        std::lock_guard lock(WaveLock());
        EndOfData = false;
        FillIndex = 0;
        BytesWritten = 0;
      }
      PlayIndex = 0;
      // Half a buffer's duration, at most 100 ms (46 ms for 16384 bytes of 44100 Hz 16-bit stereo).
      const uint64_t bytesPerSec = std::max<uint64_t>(1, Active.Format.BytesPerSec());
      // For example, 4096 bytes at 22050 bytes per second last 185 ms, which gives a poll every 92
      // ms. The lower bound of 1 keeps tiny buffers from turning the wait into a busy loop.
      PollMs = static_cast<uint32_t>(std::clamp<uint64_t>(Active.BufferSize * 1000u / bytesPerSec / 2, 1, 100));
      // If this throws, State stays kOutputStopped. OnBufferEmpty already runs in here, so during
      // the first filling PlayState still reports stopped.
      OpenDevice();
      State = kOutputPlaying;
      Raise(Active.Events.OnPlayStart);
      return kNone;
    }
    case kStop:
      if (State.load() == kOutputStopped) return kNone;
      // If closing throws, State is left as it was and Device is kept, so a later stop tries
      // again.
      CloseDevice();
      State = kOutputStopped;
      Raise(Active.Events.OnPlayStop);
      return kNone;
    case kPauseToggle:
      // Only chooses the follow-up command; Execute acts on it before it releases the sender.
      // While stopped the toggle does nothing.
      return State.load() == kOutputPlaying ? kPause : State.load() == kOutputPaused ? kResume : kNone;
    case kPause:
      if (State.load() == kOutputPlaying) {
        Device->Pause();
        State = kOutputPaused;
      }
      return kNone;
    case kResume:
      if (State.load() == kOutputPaused) {
        Device->Restart();
        State = kOutputPlaying;
      }
      return kNone;
    default:
      return kNone;
  }
}

void TRWaveOutThread::OpenDevice() {
  const int count = Active.NumOfBuffers;
  // Unsigned 8-bit samples rest at their midpoint 128, signed 16-bit samples at 0.
  const uint8_t silence = Active.Format.BitsPerSample == 8 ? 128 : 0;
  try {
    std::lock_guard lock(WaveLock());
    for (int i = 0; i < count; ++i) {
      TBuffer& buffer = Buffers[static_cast<size_t>(i)];
      buffer.Data.assign(Active.BufferSize, silence);
      buffer.Length = 0;
      buffer.ByteCount = 0;
      buffer.State = kFree;
      buffer.Sent = false;
    }
    // Must be set before the first OnBufferEmpty below, because Write refuses every block while
    // this is 0.
    BuffersInUse = count;
  } catch (const std::bad_alloc&) {
    std::lock_guard lock(WaveLock());
    for (TBuffer& buffer : Buffers) std::vector<uint8_t>().swap(buffer.Data);
    BuffersInUse = 0;
    throw ERWaveOutError(u"メモリが足りません");
  }

  auto wake = [this] { WakeUp(); };
  std::unique_ptr<IWaveDevice> device;
  bool opened = false;
  try {
    TWaveDeviceFactory factory = Active.Factory ? Active.Factory : DefaultWaveDeviceFactory();
    device = factory();
    // A missing factory result, a false Open and an exception all lead to the null device; the
    // exception is also kept for the owner.
    opened = device && device->Open(Active.Format, Active.DeviceID, wake);
  } catch (...) {
    Errors->Add(std::current_exception());
    opened = false;
  }
  if (!opened) {
    // The owner shows the refusal on its own thread; the output goes on silently.
    {
      std::lock_guard lock(Mutex);
      Refused = true;
    }
    device = CreateNullWaveDevice();
    device->Open(Active.Format, Active.DeviceID, wake);
  }
  Device = std::move(device);
  // Counting up before storing gives each open a new number and leaves 0 to mean closed.
  DeviceHandle = ++OpenCount;
  CurrentDeviceName = Device->Name();

  // Asks once per buffer, and each Write moves FillIndex on, so 4 buffers are filled by 4 calls.
  // An end mark stops the asking and leaves the remaining buffers free.
  for (int i = 0; i < count; ++i) {
    bool endOfData;
    {
      std::lock_guard lock(WaveLock());
      Buffers[static_cast<size_t>(i)].ByteCount = 0;
      endOfData = EndOfData;
    }
    if (!endOfData) RaiseBufferEmpty();
  }
  // The device is held while the filled buffers are queued, so the first cannot run out before the
  // next ones are there.
  Device->Pause();
  for (int i = 0; i < count; ++i) {
    TBuffer& buffer = Buffers[static_cast<size_t>(i)];
    // Buffers are filled in order, so the first one not written ends the queueing.
    if (BufferState(buffer) != kWritten) break;
    QueueBuffer(buffer);
  }
  PlayIndex = 0;
  Device->Restart();
}

void TRWaveOutThread::CloseDevice() {
  if (!Device) return;
  // Reset drops the queued blocks before Close. Either failure leaves the buffers and the device
  // in place.
  if (!Device->Reset()) throw ERWaveOutError(u"演奏を終了できません。");
  if (!Device->Close()) throw ERWaveOutError(u"Wave デバイスを開放できません。");
  Device.reset();
  DeviceHandle = 0;
  CurrentDeviceName = "";
  std::lock_guard lock(WaveLock());
  for (TBuffer& buffer : Buffers) {
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
    std::vector<uint8_t>().swap(buffer.Data);
    buffer.State = kFree;
    buffer.Sent = false;
  }
  BuffersInUse = 0;
}

int TRWaveOutThread::BufferState(const TBuffer& buffer) const {
  std::lock_guard lock(WaveLock());
  return buffer.State;
}

void TRWaveOutThread::QueueBuffer(TBuffer& buffer) {
  // Reads the data without WaveLock: Write touches only a buffer in state kFree, and this one is
  // still kWritten.
  buffer.Ticket = Device->Write(buffer.Data.data(), buffer.Length);
  buffer.Sent = true;
  std::lock_guard lock(WaveLock());
  buffer.State = kQueued;
}

// Walks the ring from PlayIndex, in the order of queueing, freeing and refilling the buffers that
// have played. Suppose 4 buffers were open and the handler wrote two blocks, then the end mark.
// Buffers 0 and 1 become free as they finish, buffer 2 was never sent and is free, so the output
// closes there and OnPlayEnd follows.
void TRWaveOutThread::ServiceRing() {
  // Each buffer comes back at most once per round; the bound keeps a device that reports every
  // block done at once from holding the thread away from its commands.
  for (int round = 0; round < 2 * kMaxBuffers && Device; ++round) {
    TBuffer& buffer = Buffers[static_cast<size_t>(PlayIndex)];
    // A buffer never sent since the open counts as played: it ends the data like any free one.
    if (buffer.Sent && !Device->IsDone(buffer.Ticket)) return;
    if (BufferState(buffer) == kFree) {
      // Nothing was written for it after the end of the data: the stream has played out.
      CloseDevice();
      State = kOutputStopped;
      Raise(Active.Events.OnPlayStop);
      if (Active.Events.OnPlayEnd) PlayEnd.Wake();
      return;
    }
    if (BufferState(buffer) == kQueued) {
      bool endOfData;
      {
        std::lock_guard lock(WaveLock());
        buffer.State = kFree;
        endOfData = EndOfData;
      }
      // Raised without WaveLock, because the handler's Write takes that lock and it is not
      // recursive.
      if (!endOfData) RaiseBufferEmpty();  // the handler writes into this buffer (at FillIndex)
    }
    if (BufferState(buffer) == kWritten) QueueBuffer(buffer);
    PlayIndex = (PlayIndex + 1) % BuffersInUse;
  }
}

// A handler's exception is kept for the owner and goes no further, so the steps after the event
// still run.
void TRWaveOutThread::Raise(const TWaveNotify& event) {
  if (!event) return;
  try {
    event(this);
  } catch (...) {
    Errors->Add(std::current_exception());
  }
}

void TRWaveOutThread::RaiseBufferEmpty() { Raise(Active.Events.OnBufferEmpty); }

void TRWaveOutThread::Write(const void* data, int64_t size) {
  std::lock_guard lock(WaveLock());
  // The end mark needs a free buffer too: with a full ring it raises this error and EndOfData
  // stays unset.
  if (BuffersInUse == 0 || Buffers[static_cast<size_t>(FillIndex)].State != kFree)
    throw ERWaveOutError(u"バッファがいっぱいです.");
  if (!data || size <= 0) {
    EndOfData = true;
    return;
  }
  TBuffer& buffer = Buffers[static_cast<size_t>(FillIndex)];
  if (static_cast<uint64_t>(size) > buffer.Data.size()) throw ERWaveOutError(u"サイズが大きすぎます");
  std::memcpy(buffer.Data.data(), data, static_cast<size_t>(size));
  buffer.Length = static_cast<uint32_t>(size);
  // The stream position of the block's first byte: three blocks of 4096 bytes get 0, 4096 and
  // 8192.
  buffer.ByteCount = BytesWritten;
  BytesWritten += static_cast<uint64_t>(size);
  buffer.State = kWritten;
  // Wraps at the buffers in use, not at kMaxBuffers: with 4 in use, index 3 is followed by 0.
  if (BuffersInUse > 1) FillIndex = (FillIndex + 1) % BuffersInUse;
}
