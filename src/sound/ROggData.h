#pragma once
// TOggData: one sound channel. An Ogg Vorbis file held in memory (a private copy), decoded on
// demand by libvorbisfile into 16-bit PCM, scaled by two volumes and a fade gain and added into
// the stereo output block of the sound player.
//
// A short file (at most TDecodedSoundCache::FrameLimit frames) is decoded whole once when it is
// opened, with the same ov_read calls the streaming mix makes, and its PCM is shared through the
// process-wide TDecodedSoundCache (DecodedSoundCache.h): the channel then mixes from those samples,
// block for block what streaming would give, and a rewind only resets its place. Longer files, and
// files whose whole decode meets an error or does not give the stream's stated length, are decoded
// block by block as they play.
//
// A channel nobody hears (SetUnheard: the headless runner without an audio file) mixes nothing into
// the output but moves on exactly as a heard one does: the same counts, ends, rewinds, stops and
// fades. It opens a plainly well-formed file by its length alone, measured without decoding
// (OggStreamLength.h) and shared through TDecodedSoundCache::Lengths(); any other file it opens and
// decodes as a heard channel does, and throws the samples away.
//
// Threads: Mix runs on the wave output's buffer thread; everything else on the main thread. Every
// call that touches the decoder or the mixing state (flags, volumes, gain, position, the decoded
// samples held) holds SoundLock (RWaveOut.h), so the main thread's changes land between two
// channel mixes, never inside one. OpenData opens the file (and decodes a short one whole) before
// that, without SoundLock, on a decoder and a copy of the file that the mixing thread cannot see
// yet, and hands them to the channel under the lock.
// FileName is only written and read on the main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/UString.h"

class TFileCache;
class TMemoryStream;
struct OggVorbis_File;
struct TDecodedSound;

class TOggData {
 public:
  static constexpr int32_t kVolumeFull = 4096;     // 100 percent
  static constexpr int32_t kVolumeMax = 8192;      // 200 percent
  static constexpr int64_t kGainFull = 1LL << 32;  // 100 percent
  static constexpr int32_t kFramesPerSecond = 44100;

  // fileCache: where Open finds files (not owned; nullptr: Open never opens anything).
  explicit TOggData(TFileCache* fileCache);
  ~TOggData();
  TOggData(const TOggData&) = delete;
  TOggData& operator=(const TOggData&) = delete;

  // Opens name from the file cache. The file already open (same name, case-sensitive) only gets its
  // level back to 100 percent and keeps its position and playing state. A file that is missing, is
  // not Ogg Vorbis, or has more than two channels leaves the channel closed; nothing is reported.
  void Open(UStringView name);
  // Closes, then opens the bytes given as the file name: Open's steps after the look-up. The bytes
  // are copied (into the channel for a file that streams, into the cache as the key of a decoded
  // one; a file found decoded in the cache is not copied again).
  void OpenData(UStringView name, const uint8_t* data, size_t size);
  void Close();
  void Play(bool loop);  // only when open; does not rewind
  void Stop();           // clears Playing and Loop
  void Rewind();         // to the first sample; SamplesPlayed = 0

  // Percent volumes: setting stores (p * 8192 + 99) div 200 clamped to 0..8192 (100 -> 4096,
  // 60 -> 2458, 200 -> 8192); reading gives (v * 200 + 4000) div 8192.
  void SetVolume(int percent);
  void SetMasterVolume(int percent);
  int GetVolume() const;
  int GetMasterVolume() const;
  // Fades the gain to percent (0 to 100) linearly over ms, one step per stereo frame at 44100
  // frames per second; ms <= 0 sets it at once. A fade with a positive time that reaches 0 stops
  // the channel.
  void SetFade(int percent, int ms);

  // Decodes one block and adds it, scaled, into out: size bytes of interleaved 16-bit stereo
  // (size / 4 frames), adding with saturation at -32768 and 32767. Returns the count added to
  // SamplesPlayed. A closed channel adds nothing.
  int32_t Mix(int16_t* out, int32_t size);
  // Mix if the channel is playing (checked under the same lock), else 0.
  int32_t MixIfPlaying(int16_t* out, int32_t size);

  // Nobody hears this channel: Mix adds nothing to out, and files opened from now on that are
  // plainly well formed are known by their length alone. Set it before opening anything: a file
  // opened so and then heard plays as silence.
  void SetUnheard(bool unheard);
  bool IsUnheard() const;

  const UString& FileName() const { return Name; }
  bool Opened() const;
  bool Playing() const;
  bool Loop() const;
  int Channels() const;
  // The channel mixes from decoded samples shared through the cache (false: it decodes as it
  // plays).
  bool Decoded() const;
  // The channel, unheard, plays a file known by its length alone (nothing is decoded).
  bool KnownByLength() const;
  // Decoded bytes times the stream's channel count since the last Rewind (wraps at 32 bits).
  int32_t SamplesPlayed() const;
  // The stored values: volumes 0 to 8192 (4096 = 100 percent), gains with 2^32 = 100 percent.
  int32_t Volume() const;
  int32_t MasterVolume() const;
  int64_t Gain() const;
  int64_t GainStep() const;
  int64_t TargetGain() const;

 private:
  void CloseLocked();
  void StopLocked();
  bool RewindLocked();
  void SetFadeLocked(int percent, int ms);
  int32_t MixLocked(int16_t* out, int32_t size);
  // The next frames of the channel as stereo samples, for MixLocked: they add the count to
  // SamplesPlayed and, at the end of the stream, rewind and stop unless looping.
  const int16_t* DecodeBlockLocked(size_t frames, uint32_t& added);
  const int16_t* TakeDecodedLocked(size_t frames, uint32_t& added);

  TFileCache* FileCache;
  UString Name;
  std::unique_ptr<TMemoryStream> Source;  // the private copy; freed when the decoder is cleared
  std::unique_ptr<OggVorbis_File> Decoder;  // reads Source; valid while open without Pcm
  std::vector<int16_t> DecodeBuffer;  // one block of decoded PCM
  std::shared_ptr<const TDecodedSound> Pcm;  // set instead of Source and Decoder for a short file
  size_t PcmPosition = 0;                    // the next sample of Pcm (frames times channels)
  bool IsOpened = false;
  bool IsPlaying = false;
  bool IsLooping = false;
  bool Unheard = false;  // written on the main thread under SoundLock
  int ChannelCount = 0;
  uint32_t Played = 0;  // SamplesPlayed, wrapping
  int32_t VolumeValue = kVolumeFull;
  int32_t MasterVolumeValue = 2458;
  int64_t GainValue = kGainFull;
  int64_t GainStepValue = 0;
  int64_t TargetGainValue = kGainFull;
};
