#pragma once
// Reading a whole file that the program keeps beside its saves ("Config.ini", the save slots, the
// read marks) without trusting what lies at its path: only a regular file is read (a link is
// followed to what it names), never more than a limit, and a FIFO, device or socket in its place is
// refused at once instead of blocking or reading without end.
#include <cstddef>
#include <filesystem>
#include <string>

enum class TReadResult {
  Ok,
  Missing,     // nothing at the path (or a link to nothing)
  NotRegular,  // a folder, FIFO, device or socket
  TooLarge,    // more than maxSize bytes
  Failed,      // it could not be opened or read
};

// The whole file in bytes (cleared on any result but Ok).
TReadResult ReadRegularFile(const std::filesystem::path& path, size_t maxSize, std::string& bytes);
