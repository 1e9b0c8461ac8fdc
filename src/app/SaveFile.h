#pragma once
// The campaign's files as pure functions on bytes: save slots, the read marks and the slot
// captions. The shell (TDMainSaves.cpp) reads and writes the files; everything here works on
// memory, so that it can be tested and fuzzed without a disk.
//
// A save slot file is one zlib stream whose content is a text in code page 932, each line ended by
// CR LF, without a byte-order mark:
//   ver=<the program's version>
//   d0-0=<value>  d1-0=<value> ... d7-0=<value>  d0-1=<value> ... d7-37=<value>
// 304 value lines, "d" row "-" index "=" the decimal value, for every index 0 to 37 and within it
// every row 0 to 7. Reading takes any line order, names without regard to case, a byte-order mark
// (UTF-8 or UTF-16) when there is one, and gives 0 for a missing line or a value that is not a
// number.
//
// The read-marks file "save999.dat" is a zlib stream of the marks, one per line in the same
// encoding; "save999.txt" holds the same text uncompressed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "core/UString.h"

struct TDateTime;

constexpr int kSaveRows = 8;      // rows 0 to 7 of the game variables
constexpr int kSaveIndexes = 38;  // indices 0 to 37
// A save file, compressed or inflated, is refused beyond this size (bytes); a real one inflates to
// about 4 KiB.
constexpr size_t kMaxSaveFileSize = 1u * 1024u * 1024u;
// The read marks, compressed or inflated, are refused beyond this size (bytes).
constexpr size_t kMaxReadMarksSize = 16u * 1024u * 1024u;

// The values of a save: Values[row][index].
struct TSaveValues {
  std::array<std::array<int32_t, kSaveIndexes>, kSaveRows> Values{};
  int32_t& At(int row, int index) { return Values[static_cast<size_t>(row)][static_cast<size_t>(index)]; }
  int32_t At(int row, int index) const {
    return Values[static_cast<size_t>(row)][static_cast<size_t>(index)];
  }
  friend bool operator==(const TSaveValues&, const TSaveValues&) = default;
};

// The lines of a save's text: "ver=" + version, then the 304 value lines in their order.
std::vector<UString> SaveFileLines(UStringView version, const TSaveValues& values);
// The whole file: the lines in code page 932 with CR LF ends, compressed.
std::string EncodeSaveFile(UStringView version, const TSaveValues& values);
// The values of a save's text (already inflated and decoded); never fails.
TSaveValues ParseSaveText(UStringView text);
// Inflates and decodes a whole save file. Raises EError, having changed nothing, when the data is
// not one whole zlib stream or is larger than kMaxSaveFileSize compressed or inflated.
TSaveValues DecodeSaveFile(const uint8_t* data, size_t size);

// The read marks as the plain text of "save999.txt" (code page 932, CR LF ends).
std::string ReadMarksText(const TStringList& marks);
// The same text compressed ("save999.dat").
std::string EncodeReadMarksFile(const TStringList& marks);
// The lines of a read-marks file, in file order (empty lines dropped). Raises EError, as
// DecodeSaveFile does, with kMaxReadMarksSize as the limit.
std::vector<UString> DecodeReadMarksFile(const uint8_t* data, size_t size);

// The whole file. Raises EFileError when it is missing, is not a regular file (a FIFO or device is
// refused without waiting on it), cannot be read or is larger than maxSize bytes (nothing of it is
// kept then).
std::string ReadFileBounded(const std::filesystem::path& path, size_t maxSize);

// "save%.2d.dat" with the slot number (0 to 15).
UString SaveFileName(int slot);
// The "Config.ini" key of a slot's caption: "Item%.2d".
UString SaveCaptionKey(int slot);
// "%s %dターン 制圧%d箇所 将軍%d名(&%s)": the time as "yyyy/mm/dd hh:nn:ss", the turn, the conquered
// areas, the generals and the access key.
UString SlotCaption(const TDateTime& when, int turn, int conquered, int generals, char16_t key);
