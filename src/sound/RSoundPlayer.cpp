/*
 * Ties the wave output to the channels: an emptied buffer calls back into Mix, each playing
 * channel adds itself to MixBuffer, and Write hands the block over. Other calls are passed on to
 * the output or a channel.
 */
#include "sound/RSoundPlayer.h"

#include <cassert>

TSoundPlayer::TSoundPlayer(TFileCache* fileCache, IQuestionBox* questionBox)
    : WaveOut(std::make_unique<TRWaveOut>()) {
  WaveOut->SetnChannels(2);
  WaveOut->SetnSamplesPerSec(44100);
  WaveOut->SetNumOfBuffers(kNumOfBuffers);
  WaveOut->SetwBitsPerSample(16);
  WaveOut->SetBufferSize(kBufferSize);
  WaveOut->SetQuestionBox(questionBox);
  // Captures this, so the player must stay at one address while the output can call back.
  WaveOut->OnBufferEmpty = [this](void*) { Mix(); };
  for (auto& channel : Channels) channel = std::make_unique<TOggData>(fileCache);
}

TSoundPlayer::~TSoundPlayer() {
  // Mix walks Channels from the output's callback, so the output stops before they are freed.
  StopOutput();
  for (auto& channel : Channels) channel.reset();
  WaveOut.reset();
}

bool TSoundPlayer::LoadCodecs(const std::filesystem::path&) { return true; }

void TSoundPlayer::SetDeviceFactory(TWaveDeviceFactory factory) { WaveOut->SetDeviceFactory(std::move(factory)); }

void TSoundPlayer::StartOutput() { WaveOut->Play(); }

void TSoundPlayer::StopOutput() {
  if (WaveOut) WaveOut->Stop();
}

void TSoundPlayer::PauseToggle() { WaveOut->PauseToggle(); }
void TSoundPlayer::Resume() { WaveOut->Resume(); }

void TSoundPlayer::SetUnheard(bool unheard) {
  for (auto& channel : Channels) channel->SetUnheard(unheard);
}

TOggData& TSoundPlayer::Channel(int n) {
  assert(n >= 0 && n < kChannelCount);
  return *Channels[static_cast<size_t>(n)];
}

const TOggData& TSoundPlayer::Channel(int n) const {
  assert(n >= 0 && n < kChannelCount);
  return *Channels[static_cast<size_t>(n)];
}

void TSoundPlayer::Mix() {
  // Channels add to what is there; without clearing, the previous block would sound again.
  MixBuffer.fill(0);
  for (auto& channel : Channels) {
    try {
      // The size is in bytes: 16384 covers MixBuffer's 8192 samples.
      channel->MixIfPlaying(MixBuffer.data(), static_cast<int32_t>(kBufferSize));
    } catch (...) {
      // One channel's failure costs only its own sound; what it had added stays.
    }
  }
  WaveOut->Write(MixBuffer.data(), kBufferSize);
}
