#pragma once
// TggDPFile: the game archive "dat.gdp". A 64-byte header ("ggDP", "200A", entry count), a directory
// of 112-byte entries (48 UTF-16LE name units, offset, size, NameHash, reserved), then the data.
// All integers little-endian. ".txt" entries hold zlib streams (inflated by the file cache).
//
// Reading never trusts the file: a file shorter than the header opens with no entries, a directory
// that claims more entries than the file can hold loads only the entries that fit (EntryCount()
// keeps the stored count, LoadedCount() tells how many were loaded), and an entry whose bytes reach
// past the end of the file reads as nothing.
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

  // Opens path with mode; in create mode (kModeCreate, or 1) the file is created or emptied and
  // count unused entries are written. Any other mode opens the file for reading. Throws EFileError
  // when the file cannot be opened.
  TggDPFile(const std::filesystem::path& path, uint16_t mode, uint16_t count);
  // Reads an archive held in memory (the whole file image); never fails.
  explicit TggDPFile(std::vector<uint8_t> image);
  ~TggDPFile();  // create mode: header and directory written again at offset 0 (unless Close ran)
  TggDPFile(const TggDPFile&) = delete;
  TggDPFile& operator=(const TggDPFile&) = delete;

  // Index of the first loaded entry whose hash equals NameHash(name as given) and whose stored name
  // equals the ASCII lower case of name; -1 when there is none.
  int FindEntry(UStringView name) const;
  // A new stream with the entry's stored bytes at position 0, or nullptr (bad index, create mode,
  // or bytes that reach past the end of the file).
  std::unique_ptr<TMemoryStream> ReadEntry(int index);
  // Create mode: count unused entries, header and directory written at the current position.
  void InitEntries(uint16_t count);

  uint32_t EntryCount() const { return Header.EntryCount; }
  // Entries loaded by reading (0 in create mode); FindEntry and ReadEntry see only these.
  int LoadedCount() const { return FMode == 1 ? 0 : static_cast<int>(Entries.size()); }
  // 0 <= index < Entries in the directory (LoadedCount() when reading, the created count when
  // writing).
  const TggDPEntry& Entry(int index) const { return Entries[static_cast<size_t>(index)]; }
  const TggDPHeader& GetHeader() const { return Header; }
  uint64_t GetFileSize() const { return FileSize; }
  // Create mode only: sets entry index (directory written at Close or destruction). Throws EError
  // for an index outside the directory or a name longer than 48 units.
  void SetEntry(int index, const TggDPEntry& entry);
  // Create mode only: appends bytes at the end of the file and returns their offset. Throws EError
  // when the offset would not fit 32 bits, EFileError when writing fails.
  uint32_t AppendData(const uint8_t* data, size_t size);
  // Create mode: writes header and directory at offset 0 and closes the file; throws EFileError
  // when any write failed. Does nothing in read mode or when already closed.
  void Close();
  uint16_t Mode() const { return FMode; }

 private:
  void ReadDirectory();
  void WriteDirectory();
  // Copies size bytes from offset of the archive; false when they are not all there.
  bool ReadAt(uint64_t offset, void* dest, size_t size);

  std::fstream File;
  uint64_t FileSize = 0;
  TggDPHeader Header;
  std::vector<TggDPEntry> Entries;
  std::filesystem::path FileName;
  uint16_t FMode = 0;
  std::vector<uint8_t> Image;  // the archive when read from memory
  bool InMemory = false;
  bool Closed = false;
};
