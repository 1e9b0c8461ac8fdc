#pragma once
// Replaces a file so that a crash never leaves it torn: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the old one.
#include <filesystem>
#include <string_view>

// False (and the old file untouched) when any step fails.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
