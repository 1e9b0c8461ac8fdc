#include "sound/ROggData.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "resources/MemoryStream.h"
#include "resources/RCacheFile.h"
#include "sound/RWaveOut.h"

static_assert(std::is_same_v<ogg_int64_t, int64_t>, "the seek callback is declared with int64_t");

namespace {
int32_t PercentToValue(int percent) {
  const int64_t value = (static_cast<int64_t>(percent) * 8192 + 99) / 200;
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, TOggData::kVolumeMax));
}

int ValueToPercent(int32_t value) { return static_cast<int>((static_cast<int64_t>(value) * 200 + 4000) / 8192); }

int16_t SaturatingAdd(int16_t a, int64_t b) {
  return static_cast<int16_t>(std::clamp<int64_t>(a + b, -32768, 32767));
}

// out[i] += src[i] * g div 4096 (towards zero), saturating, for count samples. g is at most 16384
// plus less than one fade step; below 2^15 the product fits 32 bits and, on SSE2, g fits the 16-bit
// multipliers, with the same result as the 64-bit arithmetic of SaturatingAdd (used otherwise).
void AddScaled(int16_t* out, const int16_t* src, size_t count, int64_t g) {
  size_t i = 0;
  if (g < 0 || g > 32767) {
    for (; i < count; ++i) out[i] = SaturatingAdd(out[i], src[i] * g / 4096);
    return;
  }
#if defined(__SSE2__)
  const __m128i gain = _mm_set1_epi16(static_cast<int16_t>(g));
  const __m128i roundTowardsZero = _mm_set1_epi32(4095);
  for (; i + 8 <= count; i += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i lo = _mm_mullo_epi16(s, gain);
    const __m128i hi = _mm_mulhi_epi16(s, gain);
    __m128i p0 = _mm_unpacklo_epi16(lo, hi);  // 32-bit products
    __m128i p1 = _mm_unpackhi_epi16(lo, hi);
    p0 = _mm_srai_epi32(_mm_add_epi32(p0, _mm_and_si128(_mm_srai_epi32(p0, 31), roundTowardsZero)), 12);
    p1 = _mm_srai_epi32(_mm_add_epi32(p1, _mm_and_si128(_mm_srai_epi32(p1, 31), roundTowardsZero)), 12);
    p0 = _mm_add_epi32(p0, _mm_srai_epi32(_mm_unpacklo_epi16(o, o), 16));
    p1 = _mm_add_epi32(p1, _mm_srai_epi32(_mm_unpackhi_epi16(o, o), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(p0, p1));  // saturates
  }
#endif
  const int32_t g32 = static_cast<int32_t>(g);
  for (; i < count; ++i) {
    const int32_t product = src[i] * g32;
    const int32_t scaled = (product + ((product >> 31) & 4095)) >> 12;  // div 4096 towards zero
    out[i] = static_cast<int16_t>(std::clamp(out[i] + scaled, -32768, 32767));
  }
}
}  // namespace

TOggData::TOggData(TFileCache* fileCache)
    : FileCache(fileCache), Decoder(std::make_unique<OggVorbis_File>()) {
  SetMasterVolume(60);
  SetVolume(100);
  SetFade(100, 0);
}

TOggData::~TOggData() { Close(); }

size_t TOggData::ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  TMemoryStream* stream = static_cast<TOggData*>(source)->Source.get();
  if (!stream || size == 0 || count == 0) return 0;
  count = std::min(count, std::numeric_limits<size_t>::max() / size);
  return stream->Read(ptr, size * count) / size;
}

int TOggData::SeekCallback(void* source, int64_t offset, int whence) {
  TMemoryStream* stream = static_cast<TOggData*>(source)->Source.get();
  if (!stream) return -1;
  int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(stream->Position); break;
    case SEEK_END: base = static_cast<int64_t>(stream->Size()); break;
    default: return -1;
  }
  if (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset) return -1;
  const int64_t position = base + offset;
  if (position < 0 || position > static_cast<int64_t>(stream->Size())) return -1;
  stream->Position = static_cast<size_t>(position);
  return 0;
}

int TOggData::CloseCallback(void* source) {
  static_cast<TOggData*>(source)->Source.reset();
  return 0;
}

long TOggData::TellCallback(void* source) {
  TMemoryStream* stream = static_cast<TOggData*>(source)->Source.get();
  return stream ? static_cast<long>(stream->Position) : -1;
}

void TOggData::Open(UStringView name) {
  if (name == Name) {  // the file already open keeps its decoder, position and playing state
    SetFade(100, 0);
    return;
  }
  Close();
  if (!FileCache) return;
  TMemoryStream* stream = FileCache->GetFile(name);
  if (!stream) return;
  try {
    OpenData(name, stream->Data(), stream->Size());
  } catch (...) {
    FileCache->Release(stream);
    throw;
  }
  FileCache->Release(stream);
}

void TOggData::OpenData(UStringView name, const uint8_t* data, size_t size) {
  Close();
  std::unique_ptr<TMemoryStream> source;
  try {
    source = std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size));
  } catch (const std::bad_alloc&) {
    return;  // stays closed
  }
  std::lock_guard lock(SoundLock());
  Source = std::move(source);
  const ov_callbacks callbacks{&TOggData::ReadCallback, &TOggData::SeekCallback, &TOggData::CloseCallback,
                               &TOggData::TellCallback};
  // On failure the library has cleared the decoder without closing the source.
  if (ov_open_callbacks(this, Decoder.get(), nullptr, 0, callbacks) < 0) {
    Source.reset();
    return;
  }
  const vorbis_info* info = ov_info(Decoder.get(), -1);
  if (!info || info->channels < 1 || info->channels > 2) {  // only mono and stereo are mixed
    ov_clear(Decoder.get());
    Source.reset();
    return;
  }
  Name = UString(name);
  IsOpened = true;
  ChannelCount = info->channels;
  if (!RewindLocked()) {
    CloseLocked();
    return;
  }
  SetFadeLocked(100, 0);
}

void TOggData::Close() {
  std::lock_guard lock(SoundLock());
  StopLocked();
  CloseLocked();
}

void TOggData::CloseLocked() {
  if (!IsOpened) return;
  ov_clear(Decoder.get());  // closes the source through CloseCallback
  Source.reset();
  Name.clear();
  IsOpened = false;
}

void TOggData::Play(bool loop) {
  std::lock_guard lock(SoundLock());
  if (!IsOpened) return;
  IsLooping = loop;
  IsPlaying = true;
}

void TOggData::Stop() {
  std::lock_guard lock(SoundLock());
  StopLocked();
}

void TOggData::StopLocked() {
  if (!IsPlaying) return;
  IsPlaying = false;
  IsLooping = false;
}

void TOggData::Rewind() {
  std::lock_guard lock(SoundLock());
  RewindLocked();
}

bool TOggData::RewindLocked() {
  bool ok = true;
  if (IsOpened) ok = ov_pcm_seek(Decoder.get(), 0) == 0;
  Played = 0;
  return ok;
}

void TOggData::SetVolume(int percent) {
  std::lock_guard lock(SoundLock());
  VolumeValue = PercentToValue(percent);
}

void TOggData::SetMasterVolume(int percent) {
  std::lock_guard lock(SoundLock());
  MasterVolumeValue = PercentToValue(percent);
}

int TOggData::GetVolume() const { return ValueToPercent(Volume()); }
int TOggData::GetMasterVolume() const { return ValueToPercent(MasterVolume()); }

void TOggData::SetFade(int percent, int ms) {
  std::lock_guard lock(SoundLock());
  SetFadeLocked(percent, ms);
}

void TOggData::SetFadeLocked(int percent, int ms) {
  percent = std::clamp(percent, 0, 100);
  TargetGainValue = (static_cast<int64_t>(percent) * (int64_t{1} << 30) + 12) / 25;  // 100 -> 2^32
  if (ms > 0) {
    GainStepValue = (TargetGainValue - GainValue) * 1000 / (static_cast<int64_t>(ms) * kFramesPerSecond);
  } else {
    GainValue = TargetGainValue;
    GainStepValue = 0;
  }
}

int32_t TOggData::Mix(int16_t* out, int32_t size) {
  std::lock_guard lock(SoundLock());
  return MixLocked(out, size);
}

int32_t TOggData::MixIfPlaying(int16_t* out, int32_t size) {
  std::lock_guard lock(SoundLock());
  return IsPlaying ? MixLocked(out, size) : 0;
}

int32_t TOggData::MixLocked(int16_t* out, int32_t size) {
  if (!IsOpened || !out || size < 4) return 0;
  const size_t frames = static_cast<size_t>(size) / 4;
  DecodeBuffer.resize(frames * 2);
  char* decoded = reinterpret_cast<char*>(DecodeBuffer.data());
  const size_t wanted = ChannelCount == 1 ? frames * 2 : frames * 4;  // bytes; mono is doubled below

  constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
  size_t got = 0;
  uint32_t added = 0;
  bool retried = false;
  while (got < wanted) {
    const int length = static_cast<int>(std::min<size_t>(wanted - got, std::numeric_limits<int>::max()));
    int bitstream = 0;
    const long n = ov_read(Decoder.get(), decoded + got, length, kBigEndian, 2, 1, &bitstream);
    if (n > 0) {
      got += static_cast<size_t>(n);
      added += static_cast<uint32_t>(n) * static_cast<uint32_t>(ChannelCount);
      continue;
    }
    if (n == 0 && !retried) {
      retried = true;
      continue;
    }
    break;
  }
  Played += added;
  if (got < wanted) {
    // The end of the stream: rewind for the next block; the rest of this one is silence.
    RewindLocked();
    if (!IsLooping) StopLocked();
    std::memset(decoded + got, 0, wanted - got);
  }
  if (ChannelCount == 1) {
    for (size_t i = frames; i-- > 0;) DecodeBuffer[2 * i] = DecodeBuffer[2 * i + 1] = DecodeBuffer[i];
  }

  const int64_t vol = (static_cast<int64_t>(MasterVolumeValue) * VolumeValue) >> 12;  // 0 to 16384
  int64_t g = (GainValue * vol) >> 32;
  const int16_t* src = DecodeBuffer.data();
  size_t frame = 0;
  for (; frame < frames && GainStepValue != 0; ++frame) {
    if (GainStepValue > 0) {
      GainValue += GainStepValue;
      if (GainValue >= TargetGainValue) GainStepValue = 0;  // may pass the target by under a step
    } else {
      GainValue += GainStepValue;
      if (GainValue <= TargetGainValue) GainStepValue = 0;
      if (GainValue <= 0) {  // a fade to silence ends the channel
        GainValue = 0;
        StopLocked();
      }
    }
    g = (GainValue * vol) >> 32;
    out[2 * frame] = SaturatingAdd(out[2 * frame], src[2 * frame] * g / 4096);
    out[2 * frame + 1] = SaturatingAdd(out[2 * frame + 1], src[2 * frame + 1] * g / 4096);
  }
  // No fade running: one gain for the rest of the block.
  AddScaled(out + 2 * frame, src + 2 * frame, 2 * (frames - frame), g);
  return static_cast<int32_t>(added);
}

bool TOggData::Opened() const {
  std::lock_guard lock(SoundLock());
  return IsOpened;
}
bool TOggData::Playing() const {
  std::lock_guard lock(SoundLock());
  return IsPlaying;
}
bool TOggData::Loop() const {
  std::lock_guard lock(SoundLock());
  return IsLooping;
}
int TOggData::Channels() const {
  std::lock_guard lock(SoundLock());
  return ChannelCount;
}
int32_t TOggData::SamplesPlayed() const {
  std::lock_guard lock(SoundLock());
  return static_cast<int32_t>(Played);
}
int32_t TOggData::Volume() const {
  std::lock_guard lock(SoundLock());
  return VolumeValue;
}
int32_t TOggData::MasterVolume() const {
  std::lock_guard lock(SoundLock());
  return MasterVolumeValue;
}
int64_t TOggData::Gain() const {
  std::lock_guard lock(SoundLock());
  return GainValue;
}
int64_t TOggData::GainStep() const {
  std::lock_guard lock(SoundLock());
  return GainStepValue;
}
int64_t TOggData::TargetGain() const {
  std::lock_guard lock(SoundLock());
  return TargetGainValue;
}
