#include "resources/FolderIndex.h"

#include <chrono>
#include <system_error>

#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

namespace {

// A folder modified less than this before it was read may have changed again within the same tick
// of the file system's clock (a few milliseconds on common systems) without its time moving.
constexpr auto kRacyWindow = std::chrono::seconds(2);

std::optional<fs::file_time_type> ModifiedTime(const fs::path& folder) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(folder, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

void TFolderIndex::Read() {
  Names.clear();
  Loaded = true;
  ++FReadings;
  // The time is taken before the listing: a change during the listing shows as a newer time.
  ModifiedAtRead = ModifiedTime(Folder);
  ReadAt = fs::file_time_type::clock::now();
  std::error_code ec;
  for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string raw = it->path().filename().string();
    const UString name = Utf8ToU(raw);
    // Names that are no UTF-8, or no bare file name, could never be asked for.
    if (UToUtf8(name) != raw || !IsSafeAssetName(name)) continue;
    Names[AsciiLower(name)].emplace(name, it->path());
  }
}

bool TFolderIndex::MayHaveChanged() const {
  const std::optional<fs::file_time_type> now = ModifiedTime(Folder);
  if (now != ModifiedAtRead) return true;
  return now && ReadAt - *now < kRacyWindow;
}

std::optional<fs::path> TFolderIndex::Lookup(UStringView name) const {
  const auto found = Names.find(AsciiLower(name));
  if (found == Names.end()) return std::nullopt;
  const auto& spellings = found->second;
  auto regular = [](const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
  };
  if (const auto exact = spellings.find(UString(name)); exact != spellings.end() && regular(exact->second))
    return exact->second;
  for (const auto& [spelling, path] : spellings)
    if (regular(path)) return path;
  return std::nullopt;
}

std::optional<fs::path> TFolderIndex::Find(UStringView name) {
  if (!IsSafeAssetName(name)) return std::nullopt;
  if (!Loaded) Read();
  if (std::optional<fs::path> path = Lookup(name)) return path;
  if (!MayHaveChanged()) return std::nullopt;
  Read();
  return Lookup(name);
}
