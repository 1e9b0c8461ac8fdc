// The sound player's work per output buffer: 22 playing stereo channels decoded and mixed into one
// 16384-byte block (4096 frames, 92.9 ms of sound), against the baseline of ov_read alone decoding
// the same amount from 22 decoders.
#include <benchmark/benchmark.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>

#include "BenchCommon.h"
#include "sound/OggEncoder.h"
#include "sound/ROggData.h"
#include "sound/RSoundPlayer.h"

namespace {
constexpr int kChannels = TSoundPlayer::kChannelCount;
constexpr int32_t kBlockBytes = static_cast<int32_t>(TSoundPlayer::kBufferSize);

// Ten seconds of music-like stereo (chords, a beat and some noise) at the usual quality, so that
// decoding costs what real music costs.
const std::vector<uint8_t>& MusicOgg() {
  static const std::vector<uint8_t> ogg = [] {
    constexpr size_t kFrames = 10 * 44100;
    std::vector<int16_t> pcm(kFrames * 2);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double tones[] = {220.0, 277.2, 329.6, 440.0, 554.4};
    for (size_t i = 0; i < kFrames; ++i) {
      const double t = static_cast<double>(i) / 44100.0;
      double v = 0;
      for (double f : tones) v += std::sin(2 * std::numbers::pi * f * t * (1.0 + 0.01 * std::sin(t)));
      const double beat = std::exp(-20.0 * std::fmod(t, 0.5));
      const double left = 0.12 * v + 0.25 * beat * noise(rng);
      const double right = 0.12 * v * std::cos(t) + 0.25 * beat * noise(rng);
      pcm[2 * i] = static_cast<int16_t>(std::clamp(left, -1.0, 1.0) * 30000);
      pcm[2 * i + 1] = static_cast<int16_t>(std::clamp(right, -1.0, 1.0) * 30000);
    }
    return EncodeOggVorbis(pcm.data(), kFrames, 2, 44100, 0.4f);
  }();
  return ogg;
}

void BM_Mix22(benchmark::State& state) {
  std::array<std::unique_ptr<TOggData>, kChannels> channels;
  for (int i = 0; i < kChannels; ++i) {
    channels[static_cast<size_t>(i)] = std::make_unique<TOggData>(nullptr);
    TOggData& channel = *channels[static_cast<size_t>(i)];
    channel.OpenData(u"music.ogg", MusicOgg().data(), MusicOgg().size());
    channel.SetVolume(40);
    channel.Play(true);
  }
  std::array<int16_t, kBlockBytes / 2> block{};
  for (auto _ : state) {
    // What TSoundPlayer::Mix does before its Write.
    block.fill(0);
    for (auto& channel : channels) channel->MixIfPlaying(block.data(), kBlockBytes);
    benchmark::DoNotOptimize(block.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mix22)->Unit(benchmark::kMicrosecond);

struct TMemorySource {
  const std::vector<uint8_t>* Bytes;
  size_t Position = 0;
};
size_t ReadSource(void* ptr, size_t size, size_t count, void* source) {
  auto* s = static_cast<TMemorySource*>(source);
  const size_t n = std::min(size * count, s->Bytes->size() - s->Position);
  std::memcpy(ptr, s->Bytes->data() + s->Position, n);
  s->Position += n;
  return n / size;
}
int SeekSource(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<TMemorySource*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->Position)
                                                                    : static_cast<int64_t>(s->Bytes->size());
  if (base + offset < 0 || base + offset > static_cast<int64_t>(s->Bytes->size())) return -1;
  s->Position = static_cast<size_t>(base + offset);
  return 0;
}
long TellSource(void* source) { return static_cast<long>(static_cast<TMemorySource*>(source)->Position); }

void BM_OvRead22(benchmark::State& state) {
  std::array<TMemorySource, kChannels> sources;
  std::array<OggVorbis_File, kChannels> decoders;
  const ov_callbacks callbacks{&ReadSource, &SeekSource, nullptr, &TellSource};
  for (int i = 0; i < kChannels; ++i) {
    sources[static_cast<size_t>(i)].Bytes = &MusicOgg();
    if (ov_open_callbacks(&sources[static_cast<size_t>(i)], &decoders[static_cast<size_t>(i)], nullptr, 0,
                          callbacks) < 0) {
      state.SkipWithError("ov_open_callbacks failed");
      return;
    }
  }
  std::vector<char> pcm(kBlockBytes);
  for (auto _ : state) {
    for (OggVorbis_File& vf : decoders) {
      int got = 0;
      while (got < kBlockBytes) {
        int bitstream = 0;
        const long n = ov_read(&vf, pcm.data() + got, kBlockBytes - got, 0, 2, 1, &bitstream);
        if (n <= 0) {
          ov_pcm_seek(&vf, 0);
          continue;
        }
        got += static_cast<int>(n);
      }
    }
    benchmark::DoNotOptimize(pcm.data());
    benchmark::ClobberMemory();
  }
  for (OggVorbis_File& vf : decoders) ov_clear(&vf);
}
BENCHMARK(BM_OvRead22)->Unit(benchmark::kMicrosecond);
}  // namespace

LF_RATIO("sound_mix22_over_ov_read", "BM_Mix22", "BM_OvRead22");

// A short effect restarted over and over, as a battle does (Stop, Rewind, Play, then mixed until it
// ends), from the samples decoded once against decoding them again on every play; and the battle's
// other pattern, a channel of the pool opening one of a few effects and playing it through.
#include "sound/DecodedSoundCache.h"

namespace {
constexpr int kPlays = 100;

// Half a second of stereo effect: a falling chirp with a noisy attack, decaying.
std::vector<uint8_t> EffectOgg(uint32_t seed) {
  constexpr size_t kFrames = 44100 / 2;
  std::vector<int16_t> pcm(kFrames * 2);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (size_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / 44100.0;
    const double envelope = std::exp(-6.0 * t);
    const double tone =
        std::sin(2 * std::numbers::pi * (900.0 - 600.0 * t) * t * (1.0 + 0.1 * seed));
    const double attack = std::exp(-40.0 * t) * noise(rng);
    pcm[2 * i] =
        static_cast<int16_t>(std::clamp(envelope * (0.5 * tone + 0.4 * attack), -1.0, 1.0) * 30000);
    pcm[2 * i + 1] = static_cast<int16_t>(
        std::clamp(envelope * (0.45 * tone - 0.4 * attack), -1.0, 1.0) * 30000);
  }
  return EncodeOggVorbis(pcm.data(), kFrames, 2, 44100, 0.4f);
}

const std::vector<std::vector<uint8_t>>& Effects() {
  static const std::vector<std::vector<uint8_t>> effects = {EffectOgg(1), EffectOgg(2),
                                                            EffectOgg(3), EffectOgg(4)};
  return effects;
}

// Opens effect n on channel, decoded from the cache or (decoded false) streaming.
bool OpenEffect(TOggData& channel, size_t n, bool decoded) {
  TDecodedSoundCache& cache = TDecodedSoundCache::Instance();
  const int64_t limit = cache.FrameLimit();
  if (!decoded) cache.SetFrameLimit(0);
  const char16_t* names[] = {u"se-1.ogg", u"se-2.ogg", u"se-3.ogg", u"se-4.ogg"};
  channel.OpenData(names[n], Effects()[n].data(), Effects()[n].size());
  cache.SetFrameLimit(limit);
  return channel.Opened() && channel.Decoded() == decoded;
}

int64_t MixToTheEnd(TOggData& channel, std::array<int16_t, kBlockBytes / 2>& block) {
  int64_t samples = 0;
  while (channel.Playing()) {
    block.fill(0);
    samples += channel.MixIfPlaying(block.data(), kBlockBytes);
    benchmark::DoNotOptimize(block.data());
  }
  return samples;
}

// kPlays plays of an effect mixed to their ends: restarts of effect 0 (Stop, Rewind, Play), or
// (reopen) each play opening the next of the effects first.
void EffectPlays(benchmark::State& state, bool decoded, bool reopen) {
  TOggData channel(nullptr);
  for (size_t n = Effects().size(); n-- > 0;) {
    if (!OpenEffect(channel, n, decoded)) {
      state.SkipWithError("an effect did not open as wanted");
      return;
    }
  }
  std::array<int16_t, kBlockBytes / 2> block{};
  int64_t samples = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPlays; ++i) {
      if (reopen) {
        OpenEffect(channel, static_cast<size_t>(i) % Effects().size(), decoded);
      } else {
        channel.Stop();
        channel.Rewind();
      }
      channel.Play(false);
      samples += MixToTheEnd(channel, block);
    }
  }
  benchmark::DoNotOptimize(samples);
}
void BM_EffectRestartDecoded(benchmark::State& state) { EffectPlays(state, true, false); }
void BM_EffectRestartStreamed(benchmark::State& state) { EffectPlays(state, false, false); }
void BM_EffectOpenAndPlayDecoded(benchmark::State& state) { EffectPlays(state, true, true); }
void BM_EffectOpenAndPlayStreamed(benchmark::State& state) { EffectPlays(state, false, true); }
BENCHMARK(BM_EffectRestartDecoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectRestartStreamed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectOpenAndPlayDecoded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectOpenAndPlayStreamed)->Unit(benchmark::kMicrosecond);
}  // namespace

LF_RATIO("sound_effect_restart_decoded_over_streamed", "BM_EffectRestartDecoded",
         "BM_EffectRestartStreamed");
LF_RATIO("sound_effect_open_decoded_over_streamed", "BM_EffectOpenAndPlayDecoded",
         "BM_EffectOpenAndPlayStreamed");

// The ten seconds of music opened and played to their end by a channel nobody hears (the runner without an
// audio file: the file's length is found without decoding, then only its place moves on) against
// a heard channel, which decodes it as it plays. Each unheard open measures the file anew (the
// lengths cache is emptied; the decoder setup for the encoder's headers stays, as in a run).
namespace {
void MusicPlay(benchmark::State& state, bool unheard) {
  TOggData channel(nullptr);
  channel.SetUnheard(unheard);
  std::array<int16_t, kBlockBytes / 2> block{};
  int64_t samples = 0;
  for (auto _ : state) {
    TDecodedSoundCache::Lengths().Clear();
    channel.Close();
    channel.OpenData(u"bgm.ogg", MusicOgg().data(), MusicOgg().size());
    if (!channel.Opened() || channel.KnownByLength() != unheard) {
      state.SkipWithError("the music did not open as wanted");
      return;
    }
    channel.Play(false);
    samples += MixToTheEnd(channel, block);
  }
  benchmark::DoNotOptimize(samples);
}
void BM_MusicUnheard(benchmark::State& state) { MusicPlay(state, true); }
void BM_MusicHeard(benchmark::State& state) { MusicPlay(state, false); }
BENCHMARK(BM_MusicUnheard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MusicHeard)->Unit(benchmark::kMicrosecond);
}  // namespace

LF_RATIO("sound_music_unheard_over_heard", "BM_MusicUnheard", "BM_MusicHeard");
