/*
 * Keeps a profile as a list of lines and parses them afresh on every lookup, so no index has to
 * follow the edits. Loading decodes and splits the bytes into FileLines; a lookup finds the range
 * of the section, then the key's line within it. Writes replace or insert single lines there and
 * leave the rest as they were. Integers and booleans go through the string methods, and edits stay
 * in memory until Save.
 */
#include "core/ProfileFile.h"

#include <optional>
#include <system_error>

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/RegularFile.h"
#include "core/Text.h"

namespace {

UString PathText(const std::filesystem::path& path) { return Utf8ToU(path.string()); }

bool IsProfileSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x1A; }

// Returns a view into text, valid only as long as text is; nothing but spaces gives an empty view.
UStringView Trim(UStringView text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsProfileSpace(text[first])) ++first;
  while (last > first && IsProfileSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Simple upper-case mapping of the scripts whose letters have case.
char16_t Upcase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
  // Small letters 32 above their capitals, as U+0430 to U+0410. U+00F7 is the division sign and
  // has no case.
  if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2) ||
      (c >= 0x0430 && c <= 0x044F) || (c >= 0xFF41 && c <= 0xFF5A))
    return char16_t(c - 32);
  if (c == 0x00FF) return 0x0178;
  // Final sigma shares its capital with U+03C3, so both forms compare equal.
  if (c == 0x03C2) return 0x03A3;
  if (c >= 0x0450 && c <= 0x045F) return char16_t(c - 80);
  // Latin Extended-A: pairs of upper (first) and lower case.
  if ((c >= 0x0100 && c <= 0x0137 && c != 0x0131) || (c >= 0x014A && c <= 0x0177))
    return (c & 1) ? char16_t(c - 1) : c;
  // Here the odd code is the capital: U+013A becomes U+0139.
  if ((c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E)) return (c & 1) ? c : char16_t(c - 1);
  return c;
}

// The name of a section line ("[name]", text after the last "]" ignored), or nothing.
std::optional<UStringView> SectionName(UStringView line) {
  const UStringView t = Trim(line);
  if (t.empty() || t.front() != u'[') return std::nullopt;
  // Taking the last "]" lets a name contain one: "[a]b] x" names "a]b". The front is "[", so close
  // is at least 1 and close - 1 cannot wrap.
  const size_t close = t.rfind(u']');
  if (close == UStringView::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// A "key=value" line split at its first "=" (comments beginning with ";" and section lines are not
// keys).
struct TKeyLine {
  UStringView Key, Value;
};
std::optional<TKeyLine> KeyLine(UStringView line) {
  const UStringView t = Trim(line);
  if (t.empty() || t.front() == u';' || t.front() == u'[') return std::nullopt;
  const size_t eq = t.find(u'=');
  if (eq == UStringView::npos) return std::nullopt;
  return TKeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// First line index of the first section of the name and the index one past its last line; nothing
// when no such section exists.
struct TSectionRange {
  size_t Header, End;
};
std::optional<TSectionRange> FindSection(const std::vector<UString>& lines, UStringView section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionName(lines[i]);
    if (!name || !ProfileNamesEqual(*name, section)) continue;
    // Any section line ends the range, even one that repeats the name.
    size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end])) ++end;
    return TSectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<UString>& lines, const TSectionRange& range, UStringView key) {
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    const auto kv = KeyLine(lines[i]);
    if (kv && ProfileNamesEqual(kv->Key, key)) return i;
  }
  return std::nullopt;
}

// A line break inside a written name or value would split the line in two.
UString OneLine(UStringView text) {
  UString out(text);
  for (auto& c : out)
    if (c == u'\r' || c == u'\n') c = u' ';
  return out;
}

}  // namespace

bool ProfileNamesEqual(UStringView a, UStringView b) {
  // Upcase maps one code unit to one, so names of different length can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upcase(a[i]) != Upcase(b[i])) return false;
  return true;
}

TProfileFile::TProfileFile(std::filesystem::path path) : FilePath(std::move(path)) {
  std::string bytes;
  switch (ReadRegularFile(FilePath, kMaxProfileFileSize, bytes)) {
    case TReadResult::Ok: LoadFromBytes(bytes); return;
    case TReadResult::Missing: return;
    case TReadResult::NotRegular:
      throw EFileError(u"ファイル \"" + PathText(FilePath) + u"\" は通常のファイルではありません.");
    case TReadResult::TooLarge:
      throw EFileError(u"ファイル \"" + PathText(FilePath) + u"\" が " +
                       IntToU(static_cast<long long>(kMaxProfileFileSize)) + u" バイトを超えます.");
    case TReadResult::Failed: break;
  }
  throw EFileError(u"ファイル \"" + PathText(FilePath) + u"\" を読めません.");
}

void TProfileFile::LoadFromBytes(std::string_view bytes) {
  FileLines = SplitLines(DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string TProfileFile::SaveToBytes() const { return EncodeCp932(JoinLinesCrLf(FileLines)); }

void TProfileFile::Save() const {
  if (FilePath.empty() || !WriteFileAtomic(FilePath, SaveToBytes()))
    throw EFileError(u"ファイル \"" + PathText(FilePath) + u"\" に書き込めません.");
}

UString TProfileFile::ReadString(UStringView section, UStringView key, UStringView def) const {
  const auto range = FindSection(FileLines, section);
  if (!range) return UString(def);
  const auto at = FindKey(FileLines, *range, key);
  if (!at) return UString(def);
  UStringView value = KeyLine(FileLines[*at])->Value;
  // The length test keeps a lone quotation mark from serving as both ends. Spaces inside the marks
  // are kept, since trimming came before.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return UString(value);
}

int TProfileFile::ReadInteger(UStringView section, UStringView key, int def) const {
  // The empty default sends a missing key and an empty value the same way, to def.
  const UString text = ReadString(section, key, u"");
  return text.empty() ? def : StrToIntDef(text, def);
}

bool TProfileFile::ReadBool(UStringView section, UStringView key, bool def) const {
  // def travels as 1 or 0, so a value that is no integer, such as "yes", gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TProfileFile::WriteString(UStringView section, UStringView key, UStringView value) {
  const UString sectionName = OneLine(Trim(section));
  const UString keyName = OneLine(Trim(key));
  // Tested after trimming, so a name of spaces alone counts as empty.
  if (sectionName.empty() || keyName.empty()) return;
  const UString text = OneLine(value);
  const auto range = FindSection(FileLines, sectionName);
  if (!range) {
    FileLines.push_back(u"[" + sectionName + u"]");
    FileLines.push_back(keyName + u"=" + text);
    return;
  }
  if (const auto at = FindKey(FileLines, *range, keyName)) {
    // KeyLine returns views into the line being replaced, so the old key name is copied into a new
    // string before the assignment.
    FileLines[*at] = UString(KeyLine(FileLines[*at])->Key) + u"=" + text;
    return;
  }
  // Steps back over blank lines so that the gap before the next section stays below the new key,
  // stopping right after the header. With the header at 0, a key at 1, blanks at 2 and 3 and End
  // 4, the key goes in at 2.
  size_t insertAt = range->End;
  while (insertAt > range->Header + 1 && Trim(FileLines[insertAt - 1]).empty()) --insertAt;
  FileLines.insert(FileLines.begin() + static_cast<std::ptrdiff_t>(insertAt), keyName + u"=" + text);
}

void TProfileFile::WriteInteger(UStringView section, UStringView key, int value) {
  WriteString(section, key, IntToU(value));
}

void TProfileFile::WriteBool(UStringView section, UStringView key, bool value) {
  WriteString(section, key, value ? u"1" : u"0");
}
