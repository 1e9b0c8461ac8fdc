#pragma once
// The decoded PCM of short sound files, shared by every channel of the process. Effects, voices and
// jingles are restarted many times (a battle plays the same few effects hundreds of times); a
// channel that finds its file here mixes from the samples instead of decoding them again.
//
// Entries are keyed by the file's bytes, never by its name (two files of one name may differ): a
// 64-bit hash of the content picks the candidates and a full compare of the bytes decides. The
// cache keeps at most ByteLimit bytes (samples plus key bytes), dropping the least recently used
// entries; a channel holds its entry through a shared_ptr, so a dropped entry lives on until the
// last channel using it lets it go.
//
// Threads: every member may be called from any thread; one mutex of the cache's own guards the
// table. The cache never takes SoundLock, so callers may hold it or not.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// One decoded file. Immutable once it is in the cache.
struct TDecodedSound {
  std::vector<uint8_t> File;  // the Ogg Vorbis file's bytes: the key
  uint64_t Hash = 0;          // HashBytes of File
  std::vector<int16_t>
      Samples;       // the whole stream as ov_read gives it: interleaved, Channels a frame
  int Channels = 0;  // 1 or 2
  int64_t Frames = 0;  // the stream's length: Samples holds Frames * Channels samples
  // Known by its length alone (Samples is empty): for channels nobody hears, which need only
  // where the sound ends (TDecodedSoundCache::Lengths).
  bool LengthOnly = false;

  size_t ByteSize() const { return File.size() + Samples.size() * sizeof(int16_t); }
};

class TDecodedSoundCache {
 public:
  // 3 seconds at 44100 frames a second (at most 517 KiB of stereo PCM). Effects and voices, the
  // sounds that are played again and again, are shorter. The file is decoded whole on the main
  // thread when it is first opened, about 3 ms a second of stereo: 3 seconds take about half of
  // one 20 ms frame. Longer sounds (jingles, ambient loops, music) are mostly cut off or played
  // once per scene, so decoding them whole costs more than replaying saves; they stream as they
  // play.
  static constexpr int64_t kDefaultFrameLimit = 3 * 44100;
  static constexpr size_t kDefaultByteLimit = size_t{64} << 20;  // 64 MiB

  static TDecodedSoundCache& Instance();
  // The process-wide cache of sounds known by their length alone (LengthOnly entries of any
  // length; its frame limit is not used).
  static TDecodedSoundCache& Lengths();

  // A 64-bit hash of size bytes (well mixed; equal bytes give equal hashes).
  static uint64_t HashBytes(const uint8_t* data, size_t size);

  // The entry whose file equals the bytes given, hash = HashBytes(data, size) (it becomes the most
  // recently used), or nullptr.
  std::shared_ptr<const TDecodedSound> Find(uint64_t hash, const uint8_t* data, size_t size);
  // Adds sound (its Hash already set) and drops least recently used entries down to ByteLimit.
  // Returns what a channel should hold: an equal entry already cached, else sound itself (kept
  // only when it fits the limit on its own).
  std::shared_ptr<const TDecodedSound> Insert(std::shared_ptr<TDecodedSound> sound);

  // Files decoding to more frames than this stream as before (0: every file streams).
  int64_t FrameLimit() const;
  void SetFrameLimit(int64_t frames);
  size_t ByteLimit() const;
  void SetByteLimit(size_t bytes);  // drops entries down to the new limit

  size_t Count() const;
  size_t Bytes() const;  // the ByteSize of the entries kept
  void Clear();

 private:
  using TEntryList = std::list<std::shared_ptr<const TDecodedSound>>;
  void TrimLocked();
  void EraseLocked(TEntryList::iterator entry);

  mutable std::mutex Mutex;
  TEntryList Entries;  // most recently used first
  std::unordered_multimap<uint64_t, TEntryList::iterator> ByHash;
  size_t BytesKept = 0;
  size_t ByteLimitValue = kDefaultByteLimit;
  int64_t FrameLimitValue = kDefaultFrameLimit;
};
