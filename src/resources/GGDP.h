#pragma once
// TggDPFile: the game archive "dat.gdp". A 64-byte header ("ggDP", "200A", entry count), a directory
// of 112-byte entries (48 UTF-16LE name units, offset, size, NameHash, reserved), then the data.
// All integers little-endian. ".txt" entries hold zlib streams (inflated by the file cache).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/UString.h"
#include "resources/MemoryStream.h"

constexpr int kGdpHeaderSize = 64;
constexpr int kGdpEntrySize = 112;
constexpr int kGdpNameUnits = 48;

struct TggDPHeader {
  char Magic[4] = {'g', 'g', 'D', 'P'};
  char Version[4] = {'2', '0', '0', 'A'};
  uint32_t EntryCount = 0;
};

struct TggDPEntry {
  UString Name;         // up to 48 UTF-16 units, as stored
  uint32_t Offset = 0;  // absolute file offset of the stored bytes
  uint32_t Size = 0;    // stored bytes
  uint32_t Hash = 0xFFFFFFFFu;
};

class TggDPFile {
 public:
  static constexpr uint16_t kModeRead = 0;
  static constexpr uint16_t kModeCreate = 0xFFFF;  // recorded as 1

  // Opens path with mode; in create mode writes count unused entries. Throws EFileError when the
  // file cannot be opened.
  TggDPFile(const std::filesystem::path& path, uint16_t mode, uint16_t count);
  ~TggDPFile();  // create mode: header and directory written again at offset 0
  TggDPFile(const TggDPFile&) = delete;
  TggDPFile& operator=(const TggDPFile&) = delete;

  int FindEntry(UStringView name) const;
  // A new stream with the entry's stored bytes at position 0, or nullptr.
  std::unique_ptr<TMemoryStream> ReadEntry(int index);
  void InitEntries(uint16_t count);

  uint32_t EntryCount() const { return Header.EntryCount; }
  int LoadedCount() const { return static_cast<int>(Entries.size()); }
  const TggDPEntry& Entry(int index) const { return Entries[static_cast<size_t>(index)]; }
  // Create mode only: sets entry index (directory written at destruction).
  void SetEntry(int index, const TggDPEntry& entry);
  // Create mode only: appends bytes at the end of the file and returns their offset.
  uint32_t AppendData(const uint8_t* data, size_t size);
  uint16_t Mode() const { return FMode; }

 private:
  void WriteDirectory();
  std::fstream File;
  uint64_t FileSize = 0;
  TggDPHeader Header;
  std::vector<TggDPEntry> Entries;
  std::filesystem::path FileName;
  uint16_t FMode = 0;
};
