// Fuzz target: an archive image of any bytes, read from memory. Every loaded entry is looked up by
// its own name, read, and fetched through a file cache (which inflates ".txt" entries).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Errors.h"
#include "core/NameHash.h"
#include "core/StringList.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TggDPFile archive(std::vector<uint8_t>(data, data + size));
  TStringList log;
  TFileCache cache(std::filesystem::path(), 1 << 20, &log);  // no folder: archive only
  cache.SetInflateLimit(1 << 20);
  cache.AddArchive(&archive);
  for (int i = 0; i < archive.LoadedCount(); ++i) {
    const TggDPEntry& entry = archive.Entry(i);
    // A well-formed entry (lower-case name, its own hash) is found at its index or an earlier one.
    const bool wellFormed = entry.Name == AsciiLower(entry.Name) && entry.Hash == NameHash(entry.Name);
    const int found = archive.FindEntry(entry.Name);
    if (wellFormed && (found < 0 || found > i)) __builtin_trap();
    std::unique_ptr<TMemoryStream> stream = archive.ReadEntry(i);
    if (stream && stream->Size() != entry.Size) __builtin_trap();
    try {
      cache.Release(cache.GetFile(entry.Name));
    } catch (const EError&) {
      // a damaged ".txt" entry: the caller's rule reports it
    }
  }
  return 0;
}
