/*
 * Reads a text of "key = value" lines into a table and answers questions about game content from
 * it. Load fetches the file and passes its bytes to Parse; the getters build a key from a prefix
 * and a number and look it up through Get. Keys are lowered both when stored and when looked up,
 * so their ASCII case doesn't matter.
 */
#include "app/GameData.h"

#include "core/Text.h"
#include "resources/RCacheFile.h"

namespace {

// The result is a view into s, so the text behind s must outlive it.
UStringView Trim(UStringView s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\u3000')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\u3000')) s.remove_suffix(1);
  return s;
}

// Only "\n" and "\\" are escapes; a backslash before another character, or at the end, stays as it
// is.
UString Unescape(UStringView s) {
  UString out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\\' && i + 1 < s.size()) {
      if (s[i + 1] == u'n') {
        out += u'\n';
        ++i;
        continue;
      }
      if (s[i + 1] == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

UString Numbered(const char16_t* prefix, int n, const char16_t* suffix = u"") {
  return UString(prefix) + IntToU(n) + suffix;
}

}  // namespace

void TGameData::Parse(const uint8_t* data, size_t size) {
  FValues.clear();
  const UString text = DecodeText(data, size);
  for (const UString& rawLine : SplitLines(text)) {
    const UStringView line = Trim(rawLine);
    if (line.empty() || line.front() == u';') continue;
    const size_t eq = line.find(u'=');
    if (eq == UStringView::npos) continue;
    const UStringView key = Trim(line.substr(0, eq));
    if (key.empty()) continue;
    // Only the first "=" divides the line, so a value may contain more of them. A repeated key
    // overwrites the earlier value.
    FValues[AsciiLower(key)] = Unescape(Trim(line.substr(eq + 1)));
  }
}

void TGameData::Load(TFileCache& files) {
  // Clearing first means a missing file leaves an empty table, not the old values.
  FValues.clear();
  TMemoryStream* stream = files.GetFile(kFileName);
  if (!stream) return;
  Parse(stream->Data(), stream->Size());
  files.Release(stream);
}

bool TGameData::Has(UStringView key) const { return FValues.count(AsciiLower(key)) != 0; }

UString TGameData::Get(UStringView key, UStringView def) const {
  auto it = FValues.find(AsciiLower(key));
  return it == FValues.end() ? UString(def) : it->second;
}

UString TGameData::VoiceCaption(int n) const {
  const UString def = n == 11 ? UString(u"声 その他(&T)") : Numbered(u"声 ", n);
  return Get(Numbered(u"voice", n), def);
}

UString TGameData::ItemName(int n) const { return Get(Numbered(u"item", n, u".name")); }

std::vector<UString> TGameData::ItemDescription(int n) const {
  const UString text = Get(Numbered(u"item", n, u".desc"));
  std::vector<UString> lines;
  size_t start = 0;
  if (text.empty()) return lines;
  // Running one step past the last character adds the line that no break ends: "a", break, "b"
  // gives two lines.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

UString TGameData::AreaButton(int n) const { return Get(Numbered(u"areabutton", n)); }
UString TGameData::AreaName(int n) const { return Get(Numbered(u"area", n)); }
UString TGameData::HeroineName(int n) const { return Get(Numbered(u"heroine", n)); }

UString TGameData::AppearanceKey(char16_t which) const {
  return Get(UString(u"appear.") + which);
}
