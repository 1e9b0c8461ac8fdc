/*
 * Setters check a value and store it in Config, and nothing reaches the buffer thread until Play.
 * Play stops whatever is playing, hands over a copy of Config with the current handlers and then
 * starts it, while the other controls only send a command. Each command blocks until the buffer
 * thread has acted on it, so none may be sent from a handler that runs there.
 */
#include "sound/RWaveOut.h"

#include <cassert>
#include <utility>

#include "core/QuestionBox.h"

// Built once on first use, even when several threads arrive together.
std::mutex& WaveLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& SoundLock() {
  static std::mutex lock;
  return lock;
}

void TWaveErrorList::Add(std::exception_ptr error) {
  // The texts are built before the lock is taken. Only the first one is kept, and once 16 are
  // waiting, later errors are dropped until Take empties the list.
  std::vector<UString> messages = ErrorMessages(error);
  std::lock_guard lock(Mutex);
  if (Messages.size() >= kMaxKept || messages.empty()) return;
  Messages.push_back(messages.front());
}

std::vector<UString> TWaveErrorList::Take() {
  std::lock_guard lock(Mutex);
  return std::exchange(Messages, {});
}

TRWaveOut::TRWaveOut() {
  Config.Format.Channels = 1;
  Config.Format.SamplesPerSec = 22050;
  Config.Format.BitsPerSample = 8;
  Config.BufferSize = 4096;
  Config.NumOfBuffers = 4;
  Config.DeviceID = kWaveMapper;
  Thread = std::make_unique<TRWaveOutThread>(&Errors);
}

TRWaveOut::~TRWaveOut() = default;  // the thread's destructor stops the output

void TRWaveOut::SetnChannels(uint16_t value) {
  if (value != 1 && value != 2) throw EPropertyError(u"nChannel が範囲外です");
  Config.Format.Channels = value;
}

void TRWaveOut::SetnSamplesPerSec(uint32_t value) {
  if (value < 1 || value > 65535) throw EPropertyError(u"nSamplesPerSec が範囲外です");
  Config.Format.SamplesPerSec = value;
}

void TRWaveOut::SetwBitsPerSample(uint16_t value) {
  if (value != 8 && value != 16) throw EPropertyError(u"wBitsPerSample が範囲外です");
  Config.Format.BitsPerSample = value;
}

void TRWaveOut::SetBufferSize(uint32_t value) {
  if (value < 1) throw EPropertyError(u"BufferSize が範囲外です");
  Config.BufferSize = value;
}

void TRWaveOut::SetNumOfBuffers(uint16_t value) {
  if (value < 1 || value > 7) throw EPropertyError(u"NumOfBuffers が範囲外です");
  Config.NumOfBuffers = value;
}

void TRWaveOut::Play() {
  if (!OnBufferEmpty) throw ERWaveOutError(u"OnBufferEmpty に関連付けられていません");
  // A command sent from the buffer thread would wait for itself.
  assert(!Thread->IsBufferThread());
  // kPlay is ignored unless the output is stopped. If this stop throws, the new configuration is
  // not handed over.
  Thread->SendCommand(TRWaveOutThread::kStop);
  TRWaveOutThread::TConfig config = Config;
  config.Events = {OnBufferEmpty, OnPlayStart, OnPlayStop, OnPlayEnd};
  Thread->Configure(std::move(config));
  Thread->SendCommand(TRWaveOutThread::kPlay);
  // The refusal is shown here, on the owner's thread; the buffer thread only reported it.
  if (Thread->TakeRefusal() && QuestionBox)
    QuestionBox->Ask(u"Wave デバイスを使用できません", u"Error", TQuestionIcon::Error, TQuestionButtons::Ok);
}

void TRWaveOut::Stop() {
  assert(!Thread->IsBufferThread());
  Thread->SendCommand(TRWaveOutThread::kStop);
}

void TRWaveOut::PauseToggle() {
  assert(!Thread->IsBufferThread());
  Thread->SendCommand(TRWaveOutThread::kPauseToggle);
}

void TRWaveOut::Resume() {
  assert(!Thread->IsBufferThread());
  Thread->SendCommand(TRWaveOutThread::kResume);
}
