/*
 * Keeps decoded sounds in a recency list, with a multimap from content hash to list position as
 * its index. Each list entry has one index entry, and BytesKept is the sum of the entries'
 * ByteSize, so insertion, eviction and clearing change all three under one hold of Mutex.
 */
#include "sound/DecodedSoundCache.h"

#include <cstring>

namespace {
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;

uint64_t RotateLeft(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// The final mix of MurmurHash3: every input bit reaches every output bit.
uint64_t Avalanche(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

bool SameFile(const TDecodedSound& sound, const uint8_t* data, size_t size) {
  return sound.File.size() == size &&
         (size == 0 || std::memcmp(sound.File.data(), data, size) == 0);
}
}  // namespace

TDecodedSoundCache& TDecodedSoundCache::Instance() {
  static TDecodedSoundCache cache;
  return cache;
}

// Apart from Instance, so entries without samples never answer a Find there, and neither cache's
// evictions touch the other.
TDecodedSoundCache& TDecodedSoundCache::Lengths() {
  static TDecodedSoundCache cache;
  return cache;
}

uint64_t TDecodedSoundCache::HashBytes(const uint8_t* data, size_t size) {
  // Starting from the size keeps files apart that differ only in trailing zero bytes, since those
  // leave the tail word unchanged.
  uint64_t h = Avalanche(size ^ kPrime2);
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, data + i, 8);
    h = RotateLeft(h ^ (word * kPrime2), 31) * kPrime1;
  }
  uint64_t tail = 0;
  // Packs the last 0 to 7 bytes, lowest first: with size 11 the loop above stops at i = 8, and
  // bytes 8, 9 and 10 land at bits 0, 8 and 16.
  for (size_t k = 0; i + k < size; ++k) tail |= static_cast<uint64_t>(data[i + k]) << (8 * k);
  h = RotateLeft(h ^ (tail * kPrime2), 31) * kPrime1;
  return Avalanche(h);
}

std::shared_ptr<const TDecodedSound> TDecodedSoundCache::Find(uint64_t hash, const uint8_t* data,
                                                              size_t size) {
  std::lock_guard lock(Mutex);
  const auto [first, last] = ByHash.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (!SameFile(**it->second, data, size)) continue;
    Entries.splice(Entries.begin(), Entries, it->second);  // iterators stay valid
    return Entries.front();
  }
  return nullptr;
}

std::shared_ptr<const TDecodedSound> TDecodedSoundCache::Insert(
    std::shared_ptr<TDecodedSound> sound) {
  if (!sound) return nullptr;
  std::lock_guard lock(Mutex);
  const auto [first, last] = ByHash.equal_range(sound->Hash);
  for (auto it = first; it != last; ++it) {
    // Two callers may both miss in Find and decode the same file; the first one in wins, so the
    // bytes are counted once.
    if (SameFile(**it->second, sound->File.data(), sound->File.size())) return *it->second;
  }
  const size_t bytes = sound->ByteSize();
  // Without this test TrimLocked would drop every other entry and then this one too.
  if (bytes > ByteLimitValue) return sound;  // too big to keep: the channel has it to itself
  Entries.push_front(sound);
  try {
    ByHash.emplace(sound->Hash, Entries.begin());
  } catch (...) {
    // Undoes the push when the index cannot grow, so no entry stays in the list that EraseLocked
    // could not unlink.
    Entries.pop_front();
    throw;
  }
  BytesKept += bytes;
  TrimLocked();
  return sound;
}

// Call with Mutex held. Equal hashes may belong to different files, so the index entry is picked
// by its list position. The size is subtracted before the erase, which may free the sound.
void TDecodedSoundCache::EraseLocked(TEntryList::iterator entry) {
  const auto [first, last] = ByHash.equal_range((*entry)->Hash);
  for (auto it = first; it != last; ++it) {
    if (it->second == entry) {
      ByHash.erase(it);
      break;
    }
  }
  BytesKept -= (*entry)->ByteSize();
  Entries.erase(entry);  // channels holding the entry keep it alive
}

void TDecodedSoundCache::TrimLocked() {
  while (BytesKept > ByteLimitValue && !Entries.empty()) EraseLocked(std::prev(Entries.end()));
}

int64_t TDecodedSoundCache::FrameLimit() const {
  std::lock_guard lock(Mutex);
  return FrameLimitValue;
}

void TDecodedSoundCache::SetFrameLimit(int64_t frames) {
  std::lock_guard lock(Mutex);
  FrameLimitValue = frames < 0 ? 0 : frames;
}

size_t TDecodedSoundCache::ByteLimit() const {
  std::lock_guard lock(Mutex);
  return ByteLimitValue;
}

void TDecodedSoundCache::SetByteLimit(size_t bytes) {
  std::lock_guard lock(Mutex);
  ByteLimitValue = bytes;
  TrimLocked();
}

size_t TDecodedSoundCache::Count() const {
  std::lock_guard lock(Mutex);
  return Entries.size();
}

size_t TDecodedSoundCache::Bytes() const {
  std::lock_guard lock(Mutex);
  return BytesKept;
}

void TDecodedSoundCache::Clear() {
  std::lock_guard lock(Mutex);
  ByHash.clear();
  Entries.clear();
  BytesKept = 0;
}
