/*
 * Chooses one kind of asset source: a regular file "dat.gdp" beside the program, or else the loose
 * folders. The cache receives a plain pointer, while ownership stays with the caller's archive.
 */
#include "resources/GameAssets.h"

#include <system_error>

bool AddGameAssetSources(TFileCache& files, const std::filesystem::path& programDir,
                         std::unique_ptr<TggDPFile>& archive, std::vector<std::filesystem::path>* folders) {
  archive.reset();
  const std::filesystem::path archivePath = programDir / "dat.gdp";
  std::error_code ec;
  if (std::filesystem::is_regular_file(archivePath, ec)) {
    archive = std::make_unique<TggDPFile>(archivePath, TggDPFile::kModeRead, 0);
    files.AddArchive(archive.get());
    return true;
  }
  for (const char* folder : kAssetFolders) {
    // Added without checking that the folder exists.
    files.AddFolder(programDir / folder);
    if (folders) folders->push_back(programDir / folder);
  }
  return false;
}
