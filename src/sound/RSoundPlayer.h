#pragma once
// TSoundPlayer: the program's one sound service. It owns a wave output set to 44100 Hz 16-bit
// stereo in three buffers of 16384 bytes (4096 frames, about 92.9 ms), and 22 channels that it
// mixes into every buffer on the output's buffer thread. Everything else runs on the main thread:
// the shell starts the output once and pauses and resumes it with the focus; the story engine and
// the battle open, play, stop and fade channels by number.
//
// Channel numbers by convention of the callers (their roles are named in SoundChannels.h): 0 music,
// 1 to 3 effects, 4 to 15 voices, 16 to 21 the pool of free effect channels (the story engine's
// choice and button sounds, the battle's effects).
#include <array>
#include <filesystem>
#include <memory>

#include "sound/ROggData.h"
#include "sound/RWaveOut.h"
#include "sound/SoundChannels.h"

class IQuestionBox;
class TFileCache;

class TSoundPlayer {
 public:
  static constexpr int kChannelCount = kSoundChannelCount;
  static constexpr uint32_t kBufferSize = 16384;  // bytes per output buffer
  static constexpr uint16_t kNumOfBuffers = 3;

  // fileCache: where the channels find their files; questionBox: where a refused sound device is
  // reported (either may be nullptr). Neither is owned; both must outlive the player.
  TSoundPlayer(TFileCache* fileCache, IQuestionBox* questionBox);
  ~TSoundPlayer();  // stops the output, then frees the channels and the output
  TSoundPlayer(const TSoundPlayer&) = delete;
  TSoundPlayer& operator=(const TSoundPlayer&) = delete;

  // The Ogg Vorbis libraries are linked into the program: always true.
  bool LoadCodecs(const std::filesystem::path& folder);
  // The wave device StartOutput uses (empty: DefaultWaveDeviceFactory(), the null device unless
  // the program installed another). Takes effect at the next StartOutput.
  void SetDeviceFactory(TWaveDeviceFactory factory);

  void StartOutput();  // Play of the wave output; called once at the end of start-up
  void StopOutput();   // Stop of the wave output (shutdown)
  void PauseToggle();
  void Resume();
  int PlayState() const { return WaveOut->PlayState(); }  // a TPlayState

  // Nobody hears the output (a device that throws the sound away): every channel is made unheard
  // (TOggData::SetUnheard). Set before anything plays.
  void SetUnheard(bool unheard);

  // Channel n, 0 to 21.
  TOggData& Channel(int n);
  const TOggData& Channel(int n) const;
  TRWaveOut& Output() { return *WaveOut; }

  // The output's OnBufferEmpty: silence, plus every playing channel in channel order (an error in
  // one channel is swallowed and the next one goes on), written as one whole buffer.
  void Mix();

 private:
  std::array<int16_t, kBufferSize / 2> MixBuffer{};
  std::unique_ptr<TRWaveOut> WaveOut;
  std::array<std::unique_ptr<TOggData>, kChannelCount> Channels;
};
