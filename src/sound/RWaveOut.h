#pragma once
// TRWaveOut plays an endless stream of PCM through a wave device (WaveDevice.h). It keeps a ring of
// buffers queued at the device; whenever one comes back played it asks its owner for the next
// block through OnBufferEmpty, and the owner answers with Write. All device work happens on the
// buffer thread (TRWaveOutThread), which polls the device; Play, Stop, PauseToggle and Resume are
// handed to that thread as commands and return once it has acted on them.
//
// Threads: the owner's (main) thread calls the properties, Play, Stop, PauseToggle, Resume and
// PlayState. OnBufferEmpty, OnPlayStart and OnPlayStop run on the buffer thread (sender: the
// TRWaveOutThread), OnPlayEnd on the play-end thread (sender: the TOnPlayEndThread). Write is meant
// for OnBufferEmpty. Errors raised by the handlers are kept for TakeThreadErrors, never thrown on.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Errors.h"
#include "sound/WaveDevice.h"

class IQuestionBox;

// The output's play state, as PlayState() of the output, its thread and the sound player give it.
enum TPlayState : int { kOutputPlaying = 0, kOutputStopped = 1, kOutputPaused = 2 };

// Failures of the wave output (texts in Japanese, as the player would report them).
class ERWaveOutError : public EError {
 public:
  using EError::EError;
};

// A property set to a value outside its range; the property keeps its old value.
class EPropertyError : public EError {
 public:
  using EError::EError;
};

// The two process-wide locks: the wave lock guards the copy in Write and the buffers' states and
// blocks; SoundLock guards the channels' decoders and their mixing state (ROggData).
std::mutex& WaveLock();
std::mutex& SoundLock();

using TWaveNotify = std::function<void(void* sender)>;

struct TWaveEvents {
  TWaveNotify OnBufferEmpty, OnPlayStart, OnPlayStop, OnPlayEnd;
};

// The errors the output's threads caught (handlers that threw, a device that failed), for the owner
// to log. At most kMaxKept are kept until taken.
class TWaveErrorList {
 public:
  static constexpr size_t kMaxKept = 16;
  void Add(std::exception_ptr error);
  std::vector<UString> Take();

 private:
  std::mutex Mutex;
  std::vector<UString> Messages;
};

// Raises OnPlayEnd outside the buffer thread: sleeps until woken, raises the event once per wake.
class TOnPlayEndThread {
 public:
  explicit TOnPlayEndThread(TWaveErrorList* errors);
  ~TOnPlayEndThread();  // terminates, wakes and waits for the thread
  void SetEvent(TWaveNotify onPlayEnd);
  void Wake();

 private:
  void Execute();
  TWaveErrorList* Errors;
  std::mutex Mutex;
  std::condition_variable Woken;
  TWaveNotify OnPlayEnd;
  int Pending = 0;
  bool Terminated = false;
  std::thread Thread;
};

class TRWaveOutThread {
 public:
  static constexpr int kMaxBuffers = 8;
  enum TCommand : int { kNone = 0, kPlay = 1, kStop = 2, kPauseToggle = 4, kPause = 5, kResume = 6 };
  enum TBufferState : int { kFree = 1, kQueued = 2, kWritten = 3 };

  struct TConfig {
    TWaveFormat Format;
    uint32_t BufferSize = 4096;  // bytes per buffer
    uint16_t NumOfBuffers = 4;   // 1 to 7
    uint32_t DeviceID = kWaveMapper;
    TWaveEvents Events;
    TWaveDeviceFactory Factory;  // empty: DefaultWaveDeviceFactory()
  };

  explicit TRWaveOutThread(TWaveErrorList* errors);
  ~TRWaveOutThread();  // stops, terminates and waits for the thread, then the play-end thread
  TRWaveOutThread(const TRWaveOutThread&) = delete;
  TRWaveOutThread& operator=(const TRWaveOutThread&) = delete;

  // Owner's thread. Configure takes effect at the next play command.
  void Configure(TConfig config);
  // Hands a command to the thread and waits until it has acted on it; rethrows what it raised.
  void SendCommand(int command);
  // True (once) when the last play command found the device refusing and fell back to null.
  bool TakeRefusal();
  int PlayState() const { return State.load(); }
  uintptr_t Handle() const { return DeviceHandle.load(); }
  const char* DeviceName() const { return CurrentDeviceName.load(); }
  bool IsBufferThread() const { return std::this_thread::get_id() == Thread.get_id(); }

  // Hands one block to the buffer at FillIndex (see TRWaveOut::Write).
  void Write(const void* data, int64_t size);

 private:
  struct TBuffer {
    std::vector<uint8_t> Data;  // BufferSize bytes while the device is open
    uint32_t Length = 0;        // bytes written into it
    uint64_t ByteCount = 0;     // running byte count when it was written
    int State = kFree;
    bool Sent = false;          // written to the device at least once since the open
    uint64_t Ticket = 0;        // the device's ticket of the last write
  };

  void Execute();
  int Act(int command);  // returns the command for the next round (0 when done)
  void OpenDevice();
  void CloseDevice();
  void ServiceRing();
  void QueueBuffer(TBuffer& buffer);
  void Raise(const TWaveNotify& event);
  void RaiseBufferEmpty();
  int BufferState(const TBuffer& buffer) const;
  void WakeUp();

  TWaveErrorList* Errors;
  TOnPlayEndThread PlayEnd;

  // Guarded by Mutex: the command hand-off and the pending configuration.
  mutable std::mutex Mutex;
  std::condition_variable WakeCv;     // the thread's sleep between rounds
  std::condition_variable CommandCv;  // the sender's wait
  std::mutex SendMutex;               // one command at a time
  int Command = kNone;
  std::exception_ptr CommandError;
  bool Terminated = false;
  bool WakePending = false;
  bool Refused = false;
  TConfig Pending;

  // The buffer thread's own: the configuration in use, the device and the ring.
  TConfig Active;
  std::unique_ptr<IWaveDevice> Device;
  uint32_t PollMs = 100;
  std::atomic<int> State{kOutputStopped};
  std::atomic<uintptr_t> DeviceHandle{0};
  std::atomic<const char*> CurrentDeviceName{""};
  uintptr_t OpenCount = 0;

  // Guarded by WaveLock (Write may come from the handler).
  std::array<TBuffer, kMaxBuffers> Buffers;
  int BuffersInUse = 0;  // 0 while the device is closed
  bool EndOfData = false;
  uint64_t BytesWritten = 0;  // since Play
  int FillIndex = 0;
  int PlayIndex = 0;  // buffer thread only

  std::thread Thread;  // last: starts when everything above exists
};

class TRWaveOut {
 public:
  TRWaveOut();
  ~TRWaveOut();  // stops the output and ends both threads
  TRWaveOut(const TRWaveOut&) = delete;
  TRWaveOut& operator=(const TRWaveOut&) = delete;

  // Properties. A refused value raises EPropertyError with the text shown and is not stored.
  uint16_t GetnChannels() const { return Config.Format.Channels; }
  void SetnChannels(uint16_t value);  // 1 or 2: "nChannel が範囲外です"
  uint32_t GetnSamplesPerSec() const { return Config.Format.SamplesPerSec; }
  void SetnSamplesPerSec(uint32_t value);  // 1 to 65535: "nSamplesPerSec が範囲外です"
  uint16_t GetwBitsPerSample() const { return Config.Format.BitsPerSample; }
  void SetwBitsPerSample(uint16_t value);  // 8 or 16: "wBitsPerSample が範囲外です"
  uint32_t GetBufferSize() const { return Config.BufferSize; }
  void SetBufferSize(uint32_t value);  // bytes, 1 or more: "BufferSize が範囲外です"
  uint16_t GetNumOfBuffers() const { return Config.NumOfBuffers; }
  void SetNumOfBuffers(uint16_t value);  // 1 to 7: "NumOfBuffers が範囲外です"
  uint32_t GetDeviceID() const { return Config.DeviceID; }
  void SetDeviceID(uint32_t value) { Config.DeviceID = value; }
  // The open device's handle (a number), 0 while closed.
  uintptr_t GetlhWaveOut() const { return Thread->Handle(); }

  TWaveNotify OnBufferEmpty, OnPlayStart, OnPlayStop, OnPlayEnd;

  // Where the device comes from at the next Play (empty: DefaultWaveDeviceFactory()), and where the
  // refusal of a device is reported (nullptr: nowhere). Neither is owned.
  void SetDeviceFactory(TWaveDeviceFactory factory) { Config.Factory = std::move(factory); }
  void SetQuestionBox(IQuestionBox* questionBox) { QuestionBox = questionBox; }

  // Stops, then starts with the current properties. A refusing device is reported through the
  // question box ("Wave デバイスを使用できません", caption "Error") on this thread, and the output
  // plays on the null device instead.
  void Play();
  void Stop();
  void PauseToggle();  // pauses when playing, resumes when paused
  void Resume();
  int PlayState() const { return Thread->PlayState(); }  // a TPlayState
  // "sdl", "null", "capture"; "" while stopped.
  const char* DeviceName() const { return Thread->DeviceName(); }

  // Hands one block (at most BufferSize bytes) to the ring; no data or size <= 0 marks the end of
  // the data (the output stops once the queued buffers have played).
  void Write(const void* data, int64_t size) { Thread->Write(data, size); }

  std::vector<UString> TakeThreadErrors() { return Errors.Take(); }

 private:
  TRWaveOutThread::TConfig Config;
  IQuestionBox* QuestionBox = nullptr;
  TWaveErrorList Errors;
  std::unique_ptr<TRWaveOutThread> Thread;
};
