#pragma once
// TFolderIndex: the file names of one asset folder, found without regard to ASCII letter case, as
// the archive and the caches already compare them, so that a game plays alike from its folders and
// from "dat.gdp" ("BG01.png" on disk answers a request for "bg01.png").
//
// The index is read once, on the first lookup, and read again on a miss when the folder has changed
// since (its modification time differs, or it was modified so shortly before the last reading that
// a change in the same clock tick could have been missed). Only names that are bare file names in
// UTF-8 are indexed; any other entry of the folder can never be asked for.
#include <filesystem>
#include <map>
#include <optional>

#include "core/UString.h"

class TFolderIndex {
 public:
  explicit TFolderIndex(std::filesystem::path folder) : Folder(std::move(folder)) {}

  const std::filesystem::path& Path() const { return Folder; }

  // The path of the regular file (a link to one counts) whose name equals name in ASCII lower
  // case; nothing for a name that is not a bare file name or that the folder does not hold. When
  // several names differ only in ASCII case, the one spelled exactly as asked wins, else the first
  // in code-unit order.
  std::optional<std::filesystem::path> Find(UStringView name);

  // How often the folder has been read (for tests of the refresh rule).
  int Readings() const { return FReadings; }

 private:
  void Read();
  bool MayHaveChanged() const;
  std::optional<std::filesystem::path> Lookup(UStringView name) const;

  std::filesystem::path Folder;
  bool Loaded = false;
  int FReadings = 0;
  // ASCII lower-case name -> the names on disk with that spelling in lower case, in code-unit order.
  std::map<UString, std::map<UString, std::filesystem::path>> Names;
  // The folder's modification time when it was read (nothing when it could not be read), and when
  // the reading took place.
  std::optional<std::filesystem::file_time_type> ModifiedAtRead;
  std::filesystem::file_time_type ReadAt{};
};
