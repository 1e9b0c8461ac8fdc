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
#include "sound/DecodedSoundCache.h"
#include "sound/OggStreamLength.h"
#include "sound/RWaveOut.h"

static_assert(std::is_same_v<ogg_int64_t, int64_t>, "the seek callback is declared with int64_t");

namespace {
int32_t PercentToValue(int percent) {
  const int64_t value = (static_cast<int64_t>(percent) * 8192 + 99) / 200;
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, TOggData::kVolumeMax));
}

int ValueToPercent(int32_t value) { return static_cast<int>((static_cast<int64_t>(value) * 200 + 4000) / 8192); }

constexpr int kBigEndian =
    std::endian::native == std::endian::big ? 1 : 0;  // ov_read in native order

// The decoder's reads, seeks and tells over a memory stream.
size_t ReadStream(TMemoryStream* stream, void* ptr, size_t size, size_t count) {
  if (!stream || size == 0 || count == 0) return 0;
  count = std::min(count, std::numeric_limits<size_t>::max() / size);
  return stream->Read(ptr, size * count) / size;
}

int SeekStream(TMemoryStream* stream, int64_t offset, int whence) {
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

long TellStream(TMemoryStream* stream) { return stream ? static_cast<long>(stream->Position) : -1; }

// The decoder's callbacks; their source is the channel's memory stream, which the decoder never
// closes (the channel frees it after clearing the decoder).
size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  return ReadStream(static_cast<TMemoryStream*>(source), ptr, size, count);
}
int SeekCallback(void* source, int64_t offset, int whence) {
  return SeekStream(static_cast<TMemoryStream*>(source), offset, whence);
}
long TellCallback(void* source) { return TellStream(static_cast<TMemoryStream*>(source)); }
constexpr ov_callbacks kCallbacks{&ReadCallback, &SeekCallback, nullptr, &TellCallback};

enum class TOpened { kYes, kNotPlayable, kNoStart };

// vf opened on source the way a channel opens its file: an Ogg Vorbis stream of one or two
// channels, sought to its first sample. Anything but kYes leaves vf cleared; kNoStart is a stream
// that opened but could not seek to its start.
TOpened OpenDecoder(TMemoryStream& source, OggVorbis_File& vf) {
  source.Position = 0;
  // On failure the library has cleared the decoder.
  if (ov_open_callbacks(&source, &vf, nullptr, 0, kCallbacks) < 0) return TOpened::kNotPlayable;
  const vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2) {  // only mono and stereo are mixed
    ov_clear(&vf);
    return TOpened::kNotPlayable;
  }
  if (ov_pcm_seek(&vf, 0) != 0) {
    ov_clear(&vf);
    return TOpened::kNoStart;
  }
  return TOpened::kYes;
}

// The whole stream of vf (just opened by OpenDecoder) as the streaming mix decodes it, when it is
// one seekable stream of at most frameLimit frames; else nullptr. A decode that fails, stops early
// or runs past the stream's stated length gives nullptr too: such a file streams as it always did.
// read tells whether vf was read from (it then no longer stands at the start).
std::shared_ptr<TDecodedSound> DecodeWhole(OggVorbis_File& vf, int64_t frameLimit, bool& read) {
  read = false;
  if (frameLimit <= 0 || !ov_seekable(&vf) || ov_streams(&vf) != 1) return nullptr;
  const int64_t frames = ov_pcm_total(&vf, -1);
  if (frames < 0 || frames > frameLimit) return nullptr;
  const vorbis_info* info = ov_info(&vf, -1);
  auto sound = std::make_shared<TDecodedSound>();
  sound->Channels = info->channels;
  sound->Frames = frames;
  sound->Samples.resize(static_cast<size_t>(frames) * static_cast<size_t>(info->channels));
  char* pcm = reinterpret_cast<char*>(sound->Samples.data());
  const size_t wanted = sound->Samples.size() * sizeof(int16_t);
  size_t got = 0;
  int bitstream = 0;
  read = true;
  while (got < wanted) {
    const int length =
        static_cast<int>(std::min<size_t>(wanted - got, std::numeric_limits<int>::max()));
    const long n = ov_read(&vf, pcm + got, length, kBigEndian, 2, 1, &bitstream);
    if (n <= 0) return nullptr;  // a hole, an error or an early end
    got += static_cast<size_t>(n);
  }
  // The streaming mix ends the stream where ov_read gives 0 twice in a row; so must it here.
  char past[256];
  for (int i = 0; i < 2; ++i) {
    if (ov_read(&vf, past, sizeof past, kBigEndian, 2, 1, &bitstream) != 0) return nullptr;
  }
  return sound;
}

// A sound known by its length alone, for a channel nobody hears: found in the lengths cache, or
// measured without decoding and kept there. nullptr for a file that is not plainly well formed
// (it is opened and decoded as for a channel that is heard) or when there is no room.
std::shared_ptr<const TDecodedSound> KnownLength(uint64_t hash, const uint8_t* data, size_t size) {
  TDecodedSoundCache& lengths = TDecodedSoundCache::Lengths();
  try {
    if (std::shared_ptr<const TDecodedSound> found = lengths.Find(hash, data, size)) return found;
    const std::optional<TOggStreamLength> length = PlainStreamLength(data, size);
    if (!length) return nullptr;
    auto sound = std::make_shared<TDecodedSound>();
    sound->File.assign(data, data + size);
    sound->Hash = hash;
    sound->Channels = length->Channels;
    sound->Frames = length->Frames;
    sound->LengthOnly = true;
    return lengths.Insert(std::move(sound));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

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
  TDecodedSoundCache& cache = TDecodedSoundCache::Instance();
  const int64_t frameLimit = cache.FrameLimit();
  const uint64_t hash = TDecodedSoundCache::HashBytes(data, size);
  // Unheard is only written on this thread.
  std::shared_ptr<const TDecodedSound> pcm = Unheard ? KnownLength(hash, data, size) : nullptr;
  if (!pcm) {
    pcm = cache.Find(hash, data, size);
    if (pcm && pcm->Frames > frameLimit) pcm.reset();  // kept from before the limit was lowered
  }
  // The file is opened on a decoder of its own, which becomes the channel's (under SoundLock) if
  // the file streams; the channel's cleared decoder is freed with it after the lock.
  std::unique_ptr<TMemoryStream> source;
  std::unique_ptr<OggVorbis_File> decoder;
  if (!pcm) {
    try {
      source = std::make_unique<TMemoryStream>(std::vector<uint8_t>(data, data + size));
      decoder = std::make_unique<OggVorbis_File>();
    } catch (const std::bad_alloc&) {
      return;  // stays closed
    }
    TOpened opened = OpenDecoder(*source, *decoder);
    if (opened == TOpened::kYes) {
      bool read = false;
      std::shared_ptr<TDecodedSound> decoded;
      try {
        decoded = DecodeWhole(*decoder, frameLimit, read);
      } catch (const std::bad_alloc&) {
        decoded.reset();  // no room for the samples: the file streams
      }
      if (decoded) {
        ov_clear(decoder.get());
        decoded->File = std::move(source->Bytes);  // the key; the channel needs no copy of its own
        decoded->Hash = hash;
        try {
          pcm = cache.Insert(decoded);
        } catch (const std::bad_alloc&) {
          pcm = std::move(decoded);  // not kept, but this channel can still play it
        }
      } else if (read) {  // streaming starts from a decoder that has read nothing yet
        ov_clear(decoder.get());
        opened = OpenDecoder(*source, *decoder);
      }
    }
    if (!pcm && opened != TOpened::kYes) {
      if (opened == TOpened::kNoStart) {  // the file was open when its rewind failed
        std::lock_guard lock(SoundLock());
        Played = 0;
      }
      return;  // stays closed
    }
  }
  std::lock_guard lock(SoundLock());
  Name = UString(name);
  IsOpened = true;
  if (pcm) {
    Pcm = std::move(pcm);
    PcmPosition = 0;
    ChannelCount = Pcm->Channels;
  } else {
    Source = std::move(source);
    Decoder.swap(decoder);
    ChannelCount = ov_info(Decoder.get(), -1)->channels;
  }
  Played = 0;  // the rewind of the opening
  SetFadeLocked(100, 0);
}

void TOggData::Close() {
  std::lock_guard lock(SoundLock());
  StopLocked();
  CloseLocked();
}

void TOggData::CloseLocked() {
  if (!IsOpened) return;
  if (Pcm) {
    Pcm.reset();  // the cache, or another channel, may keep the samples
    PcmPosition = 0;
  } else {
    ov_clear(Decoder.get());  // the decoder does not close Source: it is freed below
  }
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
  if (Pcm) {
    PcmPosition = 0;
  } else if (IsOpened) {
    ok = ov_pcm_seek(Decoder.get(), 0) == 0;
  }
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

const int16_t* TOggData::DecodeBlockLocked(size_t frames, uint32_t& added) {
  DecodeBuffer.resize(frames * 2);
  char* decoded = reinterpret_cast<char*>(DecodeBuffer.data());
  const size_t wanted = ChannelCount == 1 ? frames * 2 : frames * 4;  // bytes; mono is doubled below

  size_t got = 0;
  added = 0;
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
  return DecodeBuffer.data();
}

// The decoded samples give what DecodeBlockLocked gives for the same place in the stream: the same
// count added, the same end (the block filled to the end, silence after it, rewound, stopped unless
// looping). A whole stereo block is mixed straight from the shared samples. A sound known by its
// length alone moves on the same way and gives nullptr (nothing to mix).
const int16_t* TOggData::TakeDecodedLocked(size_t frames, uint32_t& added) {
  const size_t channels = static_cast<size_t>(ChannelCount);
  const size_t total = static_cast<size_t>(Pcm->Frames) * channels;
  const size_t wanted = frames * channels;
  const size_t left = total - std::min(PcmPosition, total);
  const size_t count = std::min(wanted, left);
  const size_t first = total - left;
  added = static_cast<uint32_t>(count * sizeof(int16_t) * channels);  // bytes times channels
  Played += added;
  PcmPosition += count;
  if (count < wanted) {
    RewindLocked();
    if (!IsLooping) StopLocked();
  }
  if (Pcm->LengthOnly) return nullptr;
  const int16_t* from = Pcm->Samples.data() + first;
  if (count == wanted && channels == 2) return from;
  DecodeBuffer.resize(frames * 2);
  int16_t* block = DecodeBuffer.data();
  if (channels == 2) {
    std::copy_n(from, count, block);
    std::fill(block + count, block + frames * 2, int16_t{0});
  } else {
    for (size_t i = 0; i < count; ++i) block[2 * i] = block[2 * i + 1] = from[i];
    std::fill(block + 2 * count, block + frames * 2, int16_t{0});
  }
  return block;
}

int32_t TOggData::MixLocked(int16_t* out, int32_t size) {
  if (!IsOpened || !out || size < 4) return 0;
  const size_t frames = static_cast<size_t>(size) / 4;
  uint32_t added = 0;
  const int16_t* src = Pcm ? TakeDecodedLocked(frames, added) : DecodeBlockLocked(frames, added);
  if (Unheard) src = nullptr;  // nobody hears it: only its place and its fade move on

  const int64_t vol = (static_cast<int64_t>(MasterVolumeValue) * VolumeValue) >> 12;  // 0 to 16384
  int64_t g = (GainValue * vol) >> 32;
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
    if (!src) continue;
    g = (GainValue * vol) >> 32;
    out[2 * frame] = SaturatingAdd(out[2 * frame], src[2 * frame] * g / 4096);
    out[2 * frame + 1] = SaturatingAdd(out[2 * frame + 1], src[2 * frame + 1] * g / 4096);
  }
  // No fade running: one gain for the rest of the block.
  if (src) AddScaled(out + 2 * frame, src + 2 * frame, 2 * (frames - frame), g);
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
bool TOggData::Decoded() const {
  std::lock_guard lock(SoundLock());
  return Pcm && !Pcm->LengthOnly;
}
bool TOggData::KnownByLength() const {
  std::lock_guard lock(SoundLock());
  return Pcm && Pcm->LengthOnly;
}
void TOggData::SetUnheard(bool unheard) {
  std::lock_guard lock(SoundLock());
  Unheard = unheard;
}
bool TOggData::IsUnheard() const {
  std::lock_guard lock(SoundLock());
  return Unheard;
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
