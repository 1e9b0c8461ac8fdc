/*
 * Turns the campaign's values and the read marks into compressed code page 932 text and back.
 * Writing builds lines, joins and encodes them, then deflates; reading inflates under a size
 * limit, decodes and walks the lines through ForEachLine. A damaged container raises an error,
 * while value lines that do not fit are skipped. ReadFileBounded is the one function here that
 * reads the disk.
 */
#include "app/SaveFile.h"

#include <cstdio>

#include "app/TDMain.h"
#include "core/Errors.h"
#include "core/RegularFile.h"
#include "core/Text.h"
#include "resources/Zlib.h"

namespace {

constexpr int kZlibDefaultLevel = -1;  // zlib's default compression level

// ValueNameOf takes back just this unpadded form, "d0-5" or "d7-37" (also with "D"), so the two
// must change together.
UString ValueName(int row, int index) {
  UString name(u"d");
  name += IntToU(row);
  name += u'-';
  name += IntToU(index);
  return name;
}

std::string Compress(const std::string& bytes) {
  const std::vector<uint8_t> packed = DeflateZlib(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                  bytes.size(), kZlibDefaultLevel);
  return std::string(packed.begin(), packed.end());
}

// The decoded text of a whole compressed file, refused when too large or damaged.
UString InflateText(const uint8_t* data, size_t size, size_t maxSize) {
  if (size > maxSize)
    throw EError(u"圧縮ファイルが " + IntToU(static_cast<long long>(maxSize)) + u" バイトを超えます.");
  // The limit is passed on for the inflated size as well, since data that passed the check above
  // can still expand far beyond it.
  const std::vector<uint8_t> plain = InflateZlib(data, size, maxSize);
  return DecodeText(plain.data(), plain.size());
}

// Calls f with every line of text (breaks at CR, LF and CR LF), without building a list of them.
template <class F>
void ForEachLine(UStringView text, F&& f) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    f(text.substr(start, end - start));
    // CR LF counts as one break: with CR at 1 and LF at 2, end moves to 2 and start becomes 3. Two
    // LFs in a row give an empty line, but a break at the very end of the text adds none.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    start = end + 1;
  }
}

std::string LinesToCp932(const std::vector<UString>& lines) { return EncodeCp932(JoinLinesCrLf(lines)); }

// The row and index of a value line's name ("d" row "-" index as the file writes it, "d" in either
// case); false for any other name.
bool ValueNameOf(UStringView name, int& row, int& index) {
  if (name.size() < 4 || name.size() > 5 || (name[0] != u'd' && name[0] != u'D') || name[2] != u'-')
    return false;
  // The row is a single digit, and this bound must follow kSaveRows, because the row later indexes
  // the arrays unchecked.
  if (name[1] < u'0' || name[1] > u'7') return false;
  row = name[1] - u'0';
  const UStringView digits = name.substr(3);
  for (char16_t c : digits)
    if (c < u'0' || c > u'9') return false;
  if (digits.size() == 2 && digits[0] == u'0') return false;  // "d0-05" is not "d0-5"
  index = digits.size() == 1 ? digits[0] - u'0' : (digits[0] - u'0') * 10 + (digits[1] - u'0');
  // Two digits reach 99, so 38 to 99 are turned away here; row and index have already been written
  // even when the answer is false.
  return index < kSaveIndexes;
}

}  // namespace

std::vector<UString> SaveFileLines(UStringView version, const TSaveValues& values) {
  std::vector<UString> lines;
  lines.reserve(1 + kSaveRows * kSaveIndexes);
  lines.push_back(u"ver=" + UString(version));
  for (int k = 0; k < kSaveIndexes; ++k)
    for (int r = 0; r < kSaveRows; ++r) lines.push_back(ValueName(r, k) + u"=" + IntToU(values.At(r, k)));
  return lines;
}

std::string EncodeSaveFile(UStringView version, const TSaveValues& values) {
  return Compress(LinesToCp932(SaveFileLines(version, values)));
}

TSaveValues ParseSaveText(UStringView text) {
  // The first line of each name counts.
  TSaveValues values;
  // A separate flag is needed because a stored 0 looks the same as an untouched value.
  std::array<std::array<bool, kSaveIndexes>, kSaveRows> seen{};
  ForEachLine(text, [&](UStringView line) {
    const size_t eq = line.find(u'=');
    int r = 0, k = 0;
    // The "ver=" line is dropped here too, its name being too short, so the version plays no part
    // in reading.
    if (eq == UStringView::npos || !ValueNameOf(line.substr(0, eq), r, k)) return;
    bool& done = seen[static_cast<size_t>(r)][static_cast<size_t>(k)];
    if (done) return;
    // Set before the number is read, so "d0-0=x" followed by "d0-0=5" leaves 0.
    done = true;
    values.At(r, k) = StrToIntDef(line.substr(eq + 1), 0);
  });
  return values;
}

TSaveValues DecodeSaveFile(const uint8_t* data, size_t size) {
  return ParseSaveText(InflateText(data, size, kMaxSaveFileSize));
}

std::string ReadMarksText(const TStringList& marks) { return LinesToCp932(marks.Lines); }

std::string EncodeReadMarksFile(const TStringList& marks) { return Compress(ReadMarksText(marks)); }

std::vector<UString> DecodeReadMarksFile(const uint8_t* data, size_t size) {
  std::vector<UString> lines;
  ForEachLine(InflateText(data, size, kMaxReadMarksSize), [&](UStringView line) {
    // The line is a view into the decoded text, which lives only until the ForEachLine statement
    // ends, so it is copied.
    if (!line.empty()) lines.emplace_back(line);
  });
  return lines;
}

std::string ReadFileBounded(const std::filesystem::path& path, size_t maxSize) {
  const UString shown = Utf8ToU(reinterpret_cast<const char*>(path.filename().u8string().c_str()));
  std::string bytes;
  switch (ReadRegularFile(path, maxSize, bytes)) {
    case TReadResult::Ok: return bytes;
    case TReadResult::TooLarge:
      throw EFileError(u"ファイル \"" + shown + u"\" が " + IntToU(static_cast<long long>(maxSize)) +
                       u" バイトを超えます.");
    case TReadResult::Failed: throw EFileError(u"ファイル \"" + shown + u"\" を読み込めません.");
    case TReadResult::Missing:
    case TReadResult::NotRegular: break;
  }
  throw EFileError(u"ファイル \"" + shown + u"\" を開けません.");
}

UString SaveFileName(int slot) {
  char name[32];
  // The precision is a minimum of two digits: 3 gives "save03.dat" and 12 gives "save12.dat". Slot
  // 999 would give "save999.dat", the name of the read-marks file, so slots must stay in their
  // range.
  std::snprintf(name, sizeof name, "save%.2d.dat", slot);
  return Utf8ToU(name);
}

UString SaveCaptionKey(int slot) {
  char key[32];
  std::snprintf(key, sizeof key, "Item%.2d", slot);
  return Utf8ToU(key);
}

UString SlotCaption(const TDateTime& when, int turn, int conquered, int generals, char16_t key) {
  char stamp[64];
  // Month counts from 1 and Year is the full year, as TggTDMain::Now fills them.
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", when.Year, when.Month, when.Day,
                when.Hour, when.Minute, when.Second);
  return Utf8ToU(stamp) + u" " + IntToU(turn) + u"ターン 制圧" + IntToU(conquered) + u"箇所 将軍" +
         IntToU(generals) + u"名(&" + UString(1, key) + u")";
}
