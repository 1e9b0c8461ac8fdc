#pragma once
// A profile (INI) file in the manner of the Windows profile functions: "[section]" lines, "key=value"
// lines below them, section and key names compared without regard to letter case, names and values
// trimmed of surrounding spaces, every other line (comments, blank lines, lines without "=") kept
// as it stands. The file is read by its byte-order mark, else as code page 932, and written in code
// page 932 with CR LF line ends through a temporary file that replaces the old one.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/UString.h"

// The largest profile read, in bytes; the game's own "Config.ini" is well under 2 KiB.
constexpr size_t kMaxProfileFileSize = 1u << 20;

class TProfileFile {
 public:
  // An empty profile that belongs to no file (SaveToBytes still works; Save raises EFileError).
  TProfileFile() = default;
  // Reads the file at path. A missing file gives an empty profile; one that is not a regular file
  // (a folder, FIFO or device, also behind a link), is larger than kMaxProfileFileSize or cannot be
  // read raises EFileError without waiting on it or reading it whole.
  explicit TProfileFile(std::filesystem::path path);

  // Replaces the contents with the text of a whole file (byte-order mark aware, else code page 932).
  void LoadFromBytes(std::string_view bytes);
  // The contents as they would be written: code page 932, every line ended by CR LF.
  std::string SaveToBytes() const;
  // Writes SaveToBytes to the file: the old file is replaced only once the new one is complete on
  // disk. Raises EFileError (the old file left whole) when that fails.
  void Save() const;

  // The value of key in section, without surrounding spaces and without one pair of enclosing double
  // or single quotation marks; def when the section or the key is missing. Only the first section of
  // a name is looked at, and within it the first line of the key.
  UString ReadString(UStringView section, UStringView key, UStringView def) const;
  // The value as a decimal integer (optional sign, ASCII digits); def when the key is missing, its
  // value is empty or is not such an integer, or it does not fit 32 bits.
  int ReadInteger(UStringView section, UStringView key, int def) const;
  // True for any integer other than 0; def as ReadInteger would give it.
  bool ReadBool(UStringView section, UStringView key, bool def) const;

  // Sets key in section to value: an existing key line is rewritten in place (keeping the name as
  // the file spells it), a new key goes after the last non-blank line of the section, a new
  // section is added at the end of the file. Line breaks in names and values become spaces. An
  // empty section or key name writes nothing.
  void WriteString(UStringView section, UStringView key, UStringView value);
  void WriteInteger(UStringView section, UStringView key, int value);
  // Writes 1 or 0.
  void WriteBool(UStringView section, UStringView key, bool value);

  const std::filesystem::path& Path() const { return FilePath; }
  // The file's lines as they will be written.
  const std::vector<UString>& Lines() const { return FileLines; }

 private:
  std::filesystem::path FilePath;
  std::vector<UString> FileLines;
};

// Whether two section or key names are equal without regard to letter case (ASCII, Latin-1, Latin
// Extended-A, Greek, Cyrillic and full-width Latin letters).
bool ProfileNamesEqual(UStringView a, UStringView b);
