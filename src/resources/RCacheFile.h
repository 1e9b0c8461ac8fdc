#pragma once
// TFileCache: raw file bytes by bare name, from folders (last added first) and then archives. Folder
// files are found without regard to ASCII letter case, like archive entries and cache keys.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/StringList.h"
#include "resources/FolderIndex.h"
#include "resources/GGDP.h"
#include "resources/MemoryStream.h"
#include "resources/RCache.h"
#include "resources/Zlib.h"

struct TfcDataPos {
  std::filesystem::path Path;    // folder (empty for an archive source)
  TggDPFile* Archive = nullptr;  // not owned
  // A folder source's names, looked up without regard to ASCII case (nothing for an archive).
  std::unique_ptr<TFolderIndex> Index;
};

// True when name is a bare file name: not empty, no "/", "\", colon (drive) or NUL, and not "." or
// "..". Any other name is never looked up on disk or in an archive; it counts as missing.
bool IsSafeAssetName(UStringView name);

class TFileCache : public TCacheList<TMemoryStream> {
 public:
  static constexpr int kMaxSources = 16;
  // log receives the "missing file" lines (may be nullptr).
  TFileCache(const std::filesystem::path& folder, int32_t limit, TStringList* log);
  void AddFolder(const std::filesystem::path& folder);
  void AddArchive(TggDPFile* archive);
  // Get with the position set to 0; nullptr (and one log line) for a missing or unsafe name. Throws
  // EError for a damaged ".txt" archive entry and EFileError when a folder file cannot be read.
  TMemoryStream* GetFile(UStringView name);
  // True when a source holds the name (a folder file in any ASCII case, or an archive entry),
  // without reading it or logging anything.
  bool Exists(UStringView name);
  int SourceCount() const { return static_cast<int>(Sources.size()); }
  // Where the cache's problem lines go (nullptr: nowhere); the image cache writes there as well.
  TStringList* LogList() const { return Log; }
  // Largest inflated ".txt" archive entry, in bytes (kMaxInflatedSize unless lowered, as the fuzz
  // target does to stay small).
  void SetInflateLimit(size_t bytes) { InflateLimit = bytes; }

 protected:
  std::unique_ptr<TMemoryStream> LoadItem(UStringView name) override;
  // Stream size + 256 bytes, held at the 32-bit limit for (huge) folder files.
  int32_t ItemCost(const TMemoryStream& s) const override {
    return static_cast<int32_t>(std::min<size_t>(s.Size() + 256, 0x7FFFFFFF));
  }

 private:
  std::vector<TfcDataPos> Sources;
  TStringList* Log;
  size_t InflateLimit = kMaxInflatedSize;
};
