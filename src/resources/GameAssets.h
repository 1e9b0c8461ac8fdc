#pragma once
// The game's asset sources beside the program, as the shell and the script checker set them up:
// after the file cache's own folder "image", the archive "dat.gdp" when it exists, else the five
// asset folders.
#include <filesystem>
#include <memory>
#include <vector>

#include "resources/GGDP.h"
#include "resources/RCacheFile.h"

// The asset folders beside the program, in the order they are added when there is no archive.
inline constexpr const char* kAssetFolders[] = {"scenario", "fgimage", "bgimage", "sound", "bgm"};

// Adds the sources beside programDir to files: opens "dat.gdp" into archive and adds it when the
// file exists, else adds the five asset folders (and appends them to folders when given). archive
// is the caller's and must outlive files; it is empty unless the archive was added. True when the
// archive was added. Throws what opening the archive throws (then nothing was added).
bool AddGameAssetSources(TFileCache& files, const std::filesystem::path& programDir,
                         std::unique_ptr<TggDPFile>& archive,
                         std::vector<std::filesystem::path>* folders = nullptr);
