#pragma once
// Replaces a file so that a crash never leaves it torn: the bytes go to a temporary file in the same
// folder ("NAME.tmpPID", with the writer's process id), are flushed to disk, and the temporary file
// is renamed over the old one.
#include <filesystem>
#include <string_view>

// False (and the old file untouched) when any step fails.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that interrupted writes left in folder (not in its sub-folders):
// regular files named "NAME.tmpPID" whose process no longer runs. The complete files beside them are
// not touched, nor is the temporary file of a process that still runs. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& folder);
