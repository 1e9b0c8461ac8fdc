/*
 * Checks the stage and battle files and the battles that scripts start, and returns one message
 * per problem with its file and line. LintBattleData runs a TBattleLinter, whose Run sorts the
 * file names by shape, then checks the stages, the battles and the script starts in that order.
 * Read turns a file into a TDataFile, which answers lookups with the value the battle would use,
 * so the checks work on effective values and not on raw text. Spawn cells are compared with an
 * area map taken from a real TQTDGame, built on first use and kept in Maps.
 */
#include "cli/LintBattle.h"

#include <algorithm>
#include <climits>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "battle/GGQTD.h"
#include "battle/RRizelConst.h"
#include "battle/GGQTDGameDat.h"
#include "core/StringList.h"
#include "core/Text.h"
#include "resources/RCacheFile.h"

namespace {

constexpr int kAreas = TQTDGameDat::kAreas;
constexpr int kEnemySlots = TQTDGame::kEnemySlots;
constexpr int kMapMin = TQTDGame::kGroundMin, kMapMax = TQTDGame::kGroundMax;  // cells of the stage file
constexpr int kBlockMin = -10, kBlockMax = 10;  // obstacles block the route only here
constexpr int kMapKeyOffset = 24;               // MAP_%d_%d names cell x, y as x + 24, y + 24
// CheckSpawn takes a distance of this size or more as a cell with no route.
constexpr int32_t kNoRoute = 10000;

// A key's default and range, as the battle reads it.
struct TRange {
  // Lo and Hi are both allowed values. Default stands in for a missing or non-integer value.
  int32_t Default, Lo, Hi;
  const char* What;
};
constexpr TRange Described(const rizel::TKeyRule& rule, const char* what) {
  return TRange{rule.Default, rule.Lo, rule.Hi, what};
}
constexpr TRange kWaveCountRange = Described(rizel::kWaveCountKey, "number of waves");
constexpr TRange kDirectionRange = Described(rizel::kWaveDirectionKey, "direction of the announcement");
constexpr TRange kEnemyCountRange = Described(rizel::kWaveSizeKey, "number of enemies");
struct TEnemyKey {
  const char* Suffix;  // lower case
  TRange Range;
};
// The order is fixed by the constants below and by TBattleKey::Key, which store positions in this
// table. A new entry placed before "id", "px" or "py" would make kKeyId, kKeyPx or kKeyPy point at
// the wrong key.
constexpr TEnemyKey kEnemyKeys[] = {
    {"tm", Described(rizel::kEnemyTimeKey, "appearance time")},
    {"id", Described(rizel::kEnemyPictureKey, "enemy picture")},
    {"hp", Described(rizel::kEnemyHpKey, "hit points")},
    {"sp", Described(rizel::kEnemySpeedKey, "speed")},
    {"mn", Described(rizel::kEnemyBountyKey, "bounty")},
    {"px", Described(rizel::kEnemyCellKey, "spawn x")},
    {"py", Described(rizel::kEnemyCellKey, "spawn y")}};
constexpr size_t kKeyId = 1, kKeyPx = 5, kKeyPy = 6;  // indices into kEnemyKeys

template <class... TArgs>
std::string Format(const char* pattern, TArgs... args) {
  // snprintf stops at 255 characters and the terminator, so a long argument shortens the text
  // instead of overrunning the buffer. Arguments go through C varargs: strings must be passed with
  // c_str().
  char text[256];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

std::string Quoted(UStringView text) { return "\"" + UToUtf8(text) + "\""; }
std::string Cell(int x, int y) { return Format("(%d, %d)", x, y); }
std::string Plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The limit of six digits keeps DigitsValue at 999999 or less, so it cannot overflow an int. Empty
// text is not a number.
bool IsDigits(UStringView s) {
  return !s.empty() && s.size() <= 6 && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
// Expects text that passed IsDigits. Leading zeros are lost ("014" gives 0, 1, then 14), so the
// parsers below format the number again to learn how it was written.
int DigitsValue(UStringView s) {
  int v = 0;
  for (char16_t c : s) v = v * 10 + (c - u'0');
  return v;
}

// One "KEY=VALUE" line of a data file (the first of its key).
struct TEntry {
  int Line = 0;
  UString Key;    // as written
  UString Lower;  // ASCII lower case: what the battle compares
  UString Value;
};

// A data file as the battle sees it, with the lines lint reports on.
struct TDataFile {
  UString Name;
  std::vector<TEntry> Entries;       // first lines of their keys, in file order
  std::map<UString, size_t> ByKey;   // lower-case key -> index into Entries
  // The pointer goes into Entries and holds only until Entries grows; Read is done with it before
  // it adds the next entry.
  const TEntry* Find(const UString& lower) const {
    const auto it = ByKey.find(lower);
    return it == ByKey.end() ? nullptr : &Entries[it->second];
  }
  // Returns 0 for a missing key. Real lines start at 1, so callers can use the result directly as
  // a test.
  int LineOf(const UString& lower) const {
    const TEntry* e = Find(lower);
    return e ? e->Line : 0;
  }
  // The value the battle uses: the default when missing or not an integer, then clamped.
  int32_t Value(const UString& lower, const TRange& r) const {
    const TEntry* e = Find(lower);
    const int32_t v = e ? StrToIntDef(e->Value, r.Default) : r.Default;
    // The default goes through the clamp too, so the result lies within Lo to Hi whatever the file
    // holds.
    return std::clamp(v, r.Lo, r.Hi);
  }
};

// Converts the text without changing its case. Callers must pass lower-case text, because ByKey is
// searched with lower-case keys.
UString Lower(const std::string& ascii) { return Utf8ToU(ascii); }
// The number has at least two digits: wave 3 with "wec_" gives "wec_03", wave 120 gives "wec_120".
UString WaveKey(const char* prefix, int wave) { return Lower(Format("%s%.2d", prefix, wave)); }
// Wave 0, enemy 7 and kKeyPx give "e_00_07_px".
UString EnemyKey(int wave, int enemy, size_t key) {
  return Lower(Format("e_%.2d_%.2d_%s", wave, enemy, kEnemyKeys[key].Suffix));
}
// A key as the battle forms it, for messages.
std::string Upper(const UString& lower) {
  std::string text = UToUtf8(lower);
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Keeps a reference to the input, which must therefore outlive the linter. An object serves a
// single Run, since Run moves the messages out.
class TBattleLinter {
 public:
  explicit TBattleLinter(const TLintBattleInput& input) : In(input) {}
  std::vector<TLintMessage> Run();

 private:
  // Both grids are indexed by the coordinate minus kMapMin, x first. With a map of -13 to 13, cell
  // (0, 0) is at [13][13] and cell (-13, 13) at [0][26].
  struct TAreaMap {
    bool StageFile = false;  // "st%.2d.txt" exists
    std::array<std::array<int32_t, 27>, 27> Distance{};
    std::array<std::array<bool, 27>, 27> Obstacle{};
  };

  // A line below 1 is raised to 1, so a message about something without a line still points into
  // the file.
  void Report(const UString& file, int line, bool error, const std::string& text) {
    Messages.push_back(TLintMessage{file, std::max(line, 1), error, Utf8ToU(text)});
  }
  // Without a file cache no file exists, so the callers need no null test of their own.
  bool Exists(const std::string& name) { return In.Files && In.Files->Exists(Utf8ToU(name)); }
  std::optional<TDataFile> Read(const UString& name);
  void CheckValue(const TDataFile& f, const TEntry& e, const TRange& r);
  void CheckStage(const UString& name);
  void CheckBattle(const UString& name, const std::vector<int>& areas);
  void CheckEnemies(const TDataFile& f, int waveCount, const std::vector<int>& areas);
  void CheckSpawn(const TDataFile& f, int x, int y, const std::string& who, int line, const std::vector<int>& areas);
  void CheckStarts();
  const TAreaMap& Map(int area);

  const TLintBattleInput& In;
  std::vector<TLintMessage> Messages;
  std::unique_ptr<TQTDGame> Game;  // sets up each area's map for its route field
  // Built on Game's Store, while Game gets a plain pointer to it, so the ownership stays here.
  // Members are destroyed in reverse order, so this one goes before Game.
  std::unique_ptr<TQTDGameDat> GameDat;
  // Map returns references into this container. That works because std::map keeps its elements in
  // place when other areas are added.
  std::map<int, TAreaMap> Maps;
};

// Gives nothing when there is no cache, no such file or a read error, and only the read error is
// reported. Stray lines and repeated keys are reported during parsing, so reading the same file
// twice would repeat those messages.
std::optional<TDataFile> TBattleLinter::Read(const UString& name) {
  if (!In.Files) return std::nullopt;
  std::vector<uint8_t> bytes;
  try {
    TMemoryStream* stream = In.Files->GetFile(name);
    if (!stream) return std::nullopt;
    // The bytes are copied so that the stream can go back to the cache at once; decoding works on
    // the copy.
    bytes = stream->Bytes;
    In.Files->Release(stream);
  } catch (const std::exception& e) {
    Report(name, 1, true, "the file cannot be read: " + std::string(e.what()));
    return std::nullopt;
  }
  TStringList lines;
  lines.AddText(DecodeText(bytes.data(), bytes.size()));
  TDataFile file;
  file.Name = name;
  for (size_t i = 0; i < lines.Count(); ++i) {
    const UString& text = lines[i];
    const int line = static_cast<int>(i) + 1;
    // The first "=" splits the line and later ones belong to the value: "A=1=2" has the key "A"
    // and the value "1=2".
    const size_t eq = text.find(u'=');
    if (eq == UString::npos) {
      // Lines of blanks and tabs are skipped without a message; only lines with other text draw
      // the warning.
      if (text.find_first_not_of(u" \t") != UString::npos)
        Report(name, line, false, "the line is not KEY=VALUE; the battle ignores it");
      continue;
    }
    TEntry entry{line, text.substr(0, eq), AsciiLower(UStringView(text).substr(0, eq)), text.substr(eq + 1)};
    if (const TEntry* first = file.Find(entry.Lower)) {
      Report(name, line, false,
             "key " + Quoted(entry.Key) + " is also on line " + std::to_string(first->Line) + "; the first one counts");
      continue;
    }
    // The index is the position the entry takes in the push_back below. This line must come first,
    // because the move there empties entry.Lower.
    file.ByKey.emplace(entry.Lower, file.Entries.size());
    file.Entries.push_back(std::move(entry));
  }
  return file;
}

// Removes blanks and tabs at both ends only. Text made of nothing else becomes empty.
UString Trimmed(const UString& s) {
  const size_t a = s.find_first_not_of(u" \t");
  if (a == UString::npos) return UString();
  return s.substr(a, s.find_last_not_of(u" \t") - a + 1);
}

void TBattleLinter::CheckValue(const TDataFile& f, const TEntry& e, const TRange& r) {
  const int32_t v = StrToIntDef(e.Value, r.Default);
  // StrToIntDef does not say whether it fell back to the default, so the text is parsed with two
  // different defaults, and only text that is not an integer gives two results. With a default of
  // 5, "abc" gives 5 and 0, while "7" gives 7 both times. A default of 0 is paired with 1 to keep
  // the two apart.
  if (v != StrToIntDef(e.Value, r.Default == 0 ? 1 : 0)) {
    std::string text = "value " + Quoted(e.Value) + " of " + UToUtf8(e.Key) +
                       " is not an integer; the battle takes the default " + std::to_string(r.Default) + " (" +
                       r.What + ")";
    const UString trimmed = Trimmed(e.Value);
    // The same double parse on the trimmed text: " 5" is not an integer as written but is one
    // without the blank, so the hint is added.
    if (trimmed != e.Value && StrToIntDef(trimmed, 0) == StrToIntDef(trimmed, 1))
      text += " (spaces count: the value is the whole text after \"=\")";
    Report(f.Name, e.Line, false, text);
    return;
  }
  // Reached only for integers. The message shows the same clamp that TDataFile::Value applies.
  if (v < r.Lo || v > r.Hi)
    Report(f.Name, e.Line, false,
           Format("%s=%d is outside %d to %d (%s); the battle takes %d", UToUtf8(e.Key).c_str(), v, r.Lo, r.Hi,
                  r.What, std::clamp(v, r.Lo, r.Hi)));
}

// What the battle does with a key that is not one of its own: a hint for the ones that nearly are.
std::string UnknownKey(const TEntry& e, bool knownWhenTrimmed) {
  std::string text = "unknown key " + Quoted(e.Key) + "; the battle never reads it";
  // Callers parse the key a second time without its outer blanks. "WC " is unknown as written and
  // known when trimmed, which earns the hint.
  if (knownWhenTrimmed) text += " (spaces count: the key is the whole text before \"=\")";
  return text;
}

// --- stage files ---

// "map_X_Y" with X and Y decimal: true with the numbers; formed when written as the battle forms it
// (no zero padding).
bool ParseMapKey(const UString& lower, int& a, int& b, bool& formed) {
  // The outputs are set only when the result is true. Signs, further underscores and numbers of
  // more than six digits fail the digit test and make the key unknown.
  if (!lower.starts_with(u"map_")) return false;
  const UStringView rest = UStringView(lower).substr(4);
  const size_t sep = rest.find(u'_');
  if (sep == UStringView::npos || !IsDigits(rest.substr(0, sep)) || !IsDigits(rest.substr(sep + 1))) return false;
  a = DigitsValue(rest.substr(0, sep));
  b = DigitsValue(rest.substr(sep + 1));
  // Formatting the numbers again shows padding: "map_05_7" gives 5 and 7, and "5_7" differs from
  // "05_7", so formed becomes false.
  formed = rest == Utf8ToU(Format("%d_%d", a, b));
  return true;
}

// A key that is unknown, padded or off the map gets that one message and its value is not looked
// at, since the battle does not read it.
void TBattleLinter::CheckStage(const UString& name) {
  const std::optional<TDataFile> file = Read(name);
  if (!file) return;
  // The range spans all of int32_t, so CheckValue can complain here only about values that are not
  // integers.
  const TRange obstacle{-1, INT32_MIN, INT32_MAX, "no obstacle"};
  for (const TEntry& e : file->Entries) {
    int a = 0, b = 0;
    bool formed = true;
    if (!ParseMapKey(e.Lower, a, b, formed)) {
      // Throwaway outputs; only whether the trimmed key parses matters.
      int ta, tb;
      bool tf;
      Report(name, e.Line, false, UnknownKey(e, ParseMapKey(AsciiLower(Trimmed(e.Key)), ta, tb, tf)));
      continue;
    }
    // MAP_24_24 names cell (0, 0) and MAP_11_37 names cell (-13, 13).
    const int x = a - kMapKeyOffset, y = b - kMapKeyOffset;
    if (!formed) {
      Report(name, e.Line, false,
             "key " + Quoted(e.Key) + " is never read: the battle writes it " + Format("MAP_%d_%d", a, b) +
                 " (no zero padding)");
      continue;
    }
    if (x < kMapMin || x > kMapMax || y < kMapMin || y > kMapMax) {
      Report(name, e.Line, false,
             "key " + Quoted(e.Key) + " is never read: it names cell " + Cell(x, y) +
                 ", outside the map's -13 to 13 (MAP_11_11 to MAP_37_37)");
      continue;
    }
    CheckValue(*file, e, obstacle);
    // The castle block is the nine cells MAP_23_23 to MAP_25_25. A value that is not an integer
    // reads as -1, no obstacle, and so does not draw this second message.
    if (x >= -1 && x <= 1 && y >= -1 && y <= 1 && StrToIntDef(e.Value, -1) >= 0)
      Report(name, e.Line, false,
             "an obstacle on cell " + Cell(x, y) + " of the castle block is ignored: the castle and its walls stand there");
  }
}

// --- battle files ---

// A battle file key: which one, for which wave and enemy, and whether written as the battle forms it.
struct TBattleKey {
  // Test Type before using the numbers: ParseBattleKey may already have filled in Wave or Enemy
  // when a later part of the key makes it give up with kUnknown.
  enum TType { kUnknown, kWaveCount, kDirection, kEnemyCount, kEnemy } Type = kUnknown;
  int Wave = -1, Enemy = -1;
  size_t Key = 0;  // kEnemyKeys index
  bool Formed = true;
  // Null only for kUnknown. CheckBattle drops those keys before it dereferences the result.
  const TRange* Range() const {
    switch (Type) {
      case kWaveCount: return &kWaveCountRange;
      case kDirection: return &kDirectionRange;
      case kEnemyCount: return &kEnemyCountRange;
      case kEnemy: return &kEnemyKeys[Key].Range;
      case kUnknown: break;
    }
    return nullptr;
  }
};

// A wave or enemy number written with at least two digits ("%.2d").
bool ParseIndex(UStringView digits, int& v, bool& formed) {
  if (!IsDigits(digits)) return false;
  v = DigitsValue(digits);
  // The earlier value is kept in the condition, so one badly written number spoils the whole key:
  // in "e_1_02_hp" the "1" should read "01", and the correct "02" after it does not turn formed
  // back to true.
  formed = formed && digits == Utf8ToU(Format("%.2d", v));
  return true;
}

TBattleKey ParseBattleKey(const UString& lower) {
  TBattleKey k;
  const UStringView s(lower);
  if (s == u"wc") {
    k.Type = TBattleKey::kWaveCount;
  } else if ((s.starts_with(u"wed_") || s.starts_with(u"wec_")) && ParseIndex(s.substr(4), k.Wave, k.Formed)) {
    // Both prefixes are four characters long and differ only at index 2.
    k.Type = s[2] == u'd' ? TBattleKey::kDirection : TBattleKey::kEnemyCount;
  } else if (s.starts_with(u"e_")) {
    // The search starts behind the prefix. In "e_03_12_hp" a is 4 and b is 7, so the wave is "03",
    // the enemy "12" and the suffix "hp".
    const size_t a = s.find(u'_', 2);
    const size_t b = a == UStringView::npos ? a : s.find(u'_', a + 1);
    if (b == UStringView::npos || !ParseIndex(s.substr(2, a - 2), k.Wave, k.Formed) ||
        !ParseIndex(s.substr(a + 1, b - a - 1), k.Enemy, k.Formed))
      return k;
    // The suffix is compared up to the end of the key. When none matches, Type stays kUnknown
    // although both numbers were read.
    for (size_t i = 0; i < std::size(kEnemyKeys); ++i)
      if (s.substr(b + 1) == Utf8ToU(kEnemyKeys[i].Suffix)) {
        k.Type = TBattleKey::kEnemy;
        k.Key = i;
      }
  }
  return k;
}

std::string FormedKey(const TBattleKey& k) {
  switch (k.Type) {
    case TBattleKey::kWaveCount: return "WC";
    case TBattleKey::kDirection: return Format("WED_%.2d", k.Wave);
    case TBattleKey::kEnemyCount: return Format("WEC_%.2d", k.Wave);
    case TBattleKey::kEnemy: return Upper(EnemyKey(k.Wave, k.Enemy, k.Key));
    case TBattleKey::kUnknown: break;
  }
  return "";
}

// The tests run from unknown key to badly formed key, to wave beyond the count, to enemy beyond
// the wave's size, and a key stops at the first that applies. Only keys the battle reads get as
// far as the value check.
void TBattleLinter::CheckBattle(const UString& name, const std::vector<int>& areas) {
  const std::optional<TDataFile> file = Read(name);
  if (!file) return;
  const TDataFile& f = *file;
  const int waveCount = f.Value(u"wc", kWaveCountRange);
  std::vector<int> waveSize(static_cast<size_t>(waveCount));
  // The sizes come from effective values, so a wave without a WEC key still gets the default
  // count, and none exceeds kEnemySlots.
  for (int w = 0; w < waveCount; ++w)
    waveSize[static_cast<size_t>(w)] = std::min(f.Value(WaveKey("wec_", w), kEnemyCountRange), kEnemySlots);
  std::set<int> unreadWaves, unreadEnemies;  // one message per wave
  for (const TEntry& e : f.Entries) {
    const TBattleKey k = ParseBattleKey(e.Lower);
    if (k.Type == TBattleKey::kUnknown) {
      Report(name, e.Line, false, UnknownKey(e, ParseBattleKey(AsciiLower(Trimmed(e.Key))).Type != TBattleKey::kUnknown));
      continue;
    }
    if (!k.Formed) {
      Report(name, e.Line, false,
             "key " + Quoted(e.Key) + " is never read: the battle writes it " + FormedKey(k) +
                 " (two digits at least, no more zeros)");
      continue;
    }
    // This must come before the enemy test, which uses the wave number as an index into waveSize.
    if (k.Type != TBattleKey::kWaveCount && k.Wave >= waveCount) {
      if (unreadWaves.insert(k.Wave).second)
        Report(name, e.Line, false,
               Format("the keys of wave %.2d (WED_%.2d, WEC_%.2d, E_%.2d_...) are never read: the battle has %s (WC)",
                      k.Wave, k.Wave, k.Wave, k.Wave, Plural(waveCount, "wave", "waves").c_str()));
      continue;
    }
    if (k.Type == TBattleKey::kEnemy && k.Enemy >= waveSize[static_cast<size_t>(k.Wave)]) {
      // The message names the first such enemy in file order, which need not be the one with the
      // lowest number.
      if (unreadEnemies.insert(k.Wave).second)
        Report(name, e.Line, false,
               Format("the keys of enemies E_%.2d_%.2d and beyond are never read: wave %.2d has %s (WEC_%.2d)", k.Wave,
                      k.Enemy, k.Wave, Plural(waveSize[static_cast<size_t>(k.Wave)], "enemy", "enemies").c_str(),
                      k.Wave));
      continue;
    }
    CheckValue(f, e, *k.Range());
    // The count is compared after clamping. For 200, when the range allows it, waveSize holds 128
    // and this warning explains why later enemies are dropped. The 128 is written out in the text
    // and has to follow kEnemySlots.
    if (k.Type == TBattleKey::kEnemyCount && f.Value(e.Lower, kEnemyCountRange) > kEnemySlots)
      Report(name, e.Line, false,
             Format("%s=%d: the battle holds 128 enemies a wave; E_%.2d_128 and beyond never appear",
                    UToUtf8(e.Key).c_str(), f.Value(e.Lower, kEnemyCountRange), k.Wave));
  }
  CheckEnemies(f, waveCount, areas);
}

// Where a message about enemy e of wave w goes: the line of its key, else of any of its keys, else of
// the wave's count, else line 1.
int EnemyLine(const TDataFile& f, int w, int e, size_t key) {
  if (int line = f.LineOf(EnemyKey(w, e, key))) return line;
  for (size_t k = 0; k < std::size(kEnemyKeys); ++k)
    if (int line = f.LineOf(EnemyKey(w, e, k))) return line;
  if (int line = f.LineOf(WaveKey("wec_", w))) return line;
  return 1;
}

// The last argument is the number of further enemies: 0, 3 and 2 give "E_00_03 and 2 more
// enemies".
std::string EnemyText(int w, int e, int more) {
  std::string text = Format("E_%.2d_%.2d", w, e);
  if (more > 0) text += " and " + Plural(more, "more enemy", "more enemies");
  return text;
}

// Walks over the enemies and not over the file's lines, so enemies with no keys at all are checked
// with the default picture and cell. Grouping by picture and by cell keeps a wave of many equal
// enemies down to one message per problem.
void TBattleLinter::CheckEnemies(const TDataFile& f, int waveCount, const std::vector<int>& areas) {
  struct TFirst {
    int Wave, Enemy, Count;
  };
  std::map<int, TFirst> pictures;                // id -> first enemy
  std::map<std::pair<int, int>, TFirst> spawns;  // cell -> first enemy
  for (int w = 0; w < waveCount; ++w) {
    const int size = std::min(f.Value(WaveKey("wec_", w), kEnemyCountRange), kEnemySlots);
    for (int e = 0; e < size; ++e) {
      const int id = f.Value(EnemyKey(w, e, kKeyId), kEnemyKeys[kKeyId].Range);
      const std::pair<int, int> cell{f.Value(EnemyKey(w, e, kKeyPx), kEnemyKeys[kKeyPx].Range),
                                     f.Value(EnemyKey(w, e, kKeyPy), kEnemyKeys[kKeyPy].Range)};
      // try_emplace stores the enemy only for a new id, then the count goes up in either case.
      // Three enemies with one picture leave the first of them with a count of 3, reported as that
      // enemy "and 2 more enemies".
      ++pictures.try_emplace(id, TFirst{w, e, 0}).first->second.Count;
      ++spawns.try_emplace(cell, TFirst{w, e, 0}).first->second.Count;
    }
  }
  for (auto& [id, first] : pictures) {
    const std::string picture = Format("敵ユニット%.2d.png", id);
    // Without an AssetExists callback every picture counts as missing.
    if (In.AssetExists && In.AssetExists(Utf8ToU(picture))) continue;
    Report(f.Name, EnemyLine(f, first.Wave, first.Enemy, kKeyId), true,
           "enemy picture \"" + picture + "\" exists in no source (" +
               EnemyText(first.Wave, first.Enemy, first.Count - 1) + ")");
  }
  for (auto& [cell, first] : spawns)
    CheckSpawn(f, cell.first, cell.second, EnemyText(first.Wave, first.Enemy, first.Count - 1),
               EnemyLine(f, first.Wave, first.Enemy, kKeyPx), areas);
}

std::string StageName(int area) { return Format("st%.2d.txt", area); }

void TBattleLinter::CheckSpawn(const TDataFile& f, int x, int y, const std::string& who, int line,
                               const std::vector<int>& areas) {
  // The cell was clamped by TDataFile::Value. The indices stay inside the grids as long as the
  // range of the cell keys lies within the map.
  const size_t i = static_cast<size_t>(x - kMapMin), j = static_cast<size_t>(y - kMapMin);
  const bool blocking = x >= kBlockMin && x <= kBlockMax && y >= kBlockMin && y <= kBlockMax;
  std::string blocked, over, unreachable;  // the maps with each problem
  auto add = [](std::string& list, int area) { list += (list.empty() ? "\"" : ", \"") + StageName(area) + "\""; };
  // Areas are collected per problem, so a cell gives at most three messages however many maps it
  // is checked on. An obstacle at (5, 0) goes to blocked and one at (12, 0) to over; the distance
  // counts only for cells without an obstacle.
  for (int area : areas) {
    const TAreaMap& map = Map(area);
    if (map.Obstacle[i][j])
      add(blocking ? blocked : over, area);
    else if (map.Distance[i][j] >= kNoRoute)
      add(unreachable, area);
  }
  const std::string where = "spawn cell " + Cell(x, y) + " of " + who;
  if (!blocked.empty())
    Report(f.Name, line, true, where + " lies on an obstacle of " + blocked + ": enemies there never move");
  if (!unreachable.empty())
    Report(f.Name, line, true, where + " has no route to the castle on the map of " + unreachable);
  if (!over.empty())
    Report(f.Name, line, false,
           where + " lies on an obstacle of " + over + " (outside -10 to 10 obstacles do not block; enemies walk over it)");
}

// Builds the map of an area on the first request and answers later ones from Maps. An area whose
// setup failed is kept as well and not tried again.
const TBattleLinter::TAreaMap& TBattleLinter::Map(int area) {
  auto [it, added] = Maps.try_emplace(area);
  TAreaMap& map = it->second;
  if (!added) return map;
  map.StageFile = Exists(StageName(area));
  for (auto& column : map.Distance) column.fill(0);  // without a map of its own every cell has a route
  try {
    // One game object serves all areas; SetupBattle is called on it again for each new area.
    if (!Game) {
      Game = std::make_unique<TQTDGame>(In.Files, nullptr);
      GameDat = std::make_unique<TQTDGameDat>(*Game->Store);
      Game->GameDat = GameDat.get();
    }
    Game->StartGarrison = 0;
    Game->SetupBattle(area);
    // The route field is built from cell (0, 0), the castle, and has to follow SetupBattle,
    // because it belongs to the map just set up. The loop below copies the distances out before
    // the next area replaces them.
    Game->BuildRouteField(0, 0);
  } catch (const std::exception&) {
    // At this point the distances are all 0 and the obstacles all false, so CheckSpawn finds
    // nothing wrong on this area.
    return map;  // the stage file cannot be read: reported where it is checked
  }
  for (int x = kMapMin; x <= kMapMax; ++x)
    for (int y = kMapMin; y <= kMapMax; ++y) {
      const TBattleCell& cell = Game->Cell(x, y);
      const size_t i = static_cast<size_t>(x - kMapMin), j = static_cast<size_t>(y - kMapMin);
      map.Distance[i][j] = cell.Distance;
      // Only a structure with a negative level counts as an obstacle; other structures leave the
      // flag false.
      map.Obstacle[i][j] = cell.Structure && cell.Level < 0;
    }
  return map;
}

// --- the battles scripts start ---

std::string BattleName(int area, int count) { return Format("bt%.2d-%.2d.txt", area, count); }

void TBattleLinter::CheckStarts() {
  std::set<int> checked;
  for (const TLintBattleStart& start : In.Starts) {
    // As the campaign reads the area: not a number counts as none, and the battle takes area 1 then.
    const int word = StrToIntDef(start.AreaWord, -1);
    // A word such as "abc" becomes -1 and then area 1, "0" also becomes area 1, and "20" becomes
    // area 14 with the warning below.
    const int area = std::clamp(word, 1, kAreas);
    if (word > kAreas)
      Report(start.File, start.Line, false,
             Format("area %d is beyond 14: the battle is fought on area 14's map and files", word));
    // The missing files are reported at the first start of an area. The warning above comes before
    // this test, so it is repeated for each start that goes beyond the last area.
    if (!checked.insert(area).second) continue;
    // The files the battles of this area read: by battle count for the defence battles of the first
    // round (counts 1 to the area's starting garrison), "bt%.2d-00.txt" once the area is taken and as
    // their fall-back, then "bt00-00.txt", then the battle's defaults. One message an area.
    const bool own = Exists(BattleName(area, 0));
    std::string missing;
    int count = 0;
    for (int n = 1; n <= TQTDGameDat::DefaultGarrison(area); ++n)
      if (!Exists(BattleName(area, n))) {
        missing += (missing.empty() ? "\"" : ", \"") + BattleName(area, n) + "\"";
        ++count;
      }
    if (own && count == 0) continue;
    std::string text = Format("battles in area %d: ", area);
    if (count > 0)
      text += missing + (count == 1 ? " for the battle count" : " for the battle counts") + " of the first round";
    if (count > 0 && !own) text += " and ";
    if (!own) text += "\"" + BattleName(area, 0) + "\" (a battle once the area is taken, and the fall-back)";
    // The area's own "-00" file counts as one more missing file, which chooses between singular
    // and plural: one missing count file and no "-00" file make 2, hence "are missing; they use".
    const int missingFiles = count + (own ? 0 : 1);
    text += missingFiles == 1 ? " is missing; it uses " : " are missing; they use ";
    // Follows the fall-back chain and names the first file that exists, or the defaults when
    // neither does.
    if (own)
      text += "\"" + BattleName(area, 0) + "\"";
    else if (Exists(BattleName(0, 0)))
      text += "\"bt00-00.txt\"";
    else
      text += "the battle's defaults (2 waves of 10 enemies with 1 hit point from cell (9, 9)), as \"bt00-00.txt\" "
              "is missing too";
    Report(start.File, start.Line, false, text);
  }
}

std::vector<TLintMessage> TBattleLinter::Run() {
  std::vector<std::pair<int, UString>> stages;
  std::map<int, std::vector<std::pair<int, UString>>> battles;  // area -> (count, name)
  for (const UString& name : In.DataFiles) {
    const UString lower = AsciiLower(name);
    int area = -1, count = -1;
    // The ending is not tested here: TGameLinter passes only names that its IsBattleDataName
    // accepted, and that asks for ".txt". Names of any other shape are passed over without a
    // message.
    if (lower.size() == 8 && lower.starts_with(u"st") && IsDigits(UStringView(lower).substr(2, 2))) {
      area = DigitsValue(UStringView(lower).substr(2, 2));
      if (area >= 1 && area <= kAreas)
        stages.emplace_back(area, name);
      else
        Report(name, 1, false, "no battle reads this file: stage files are \"st01.txt\" to \"st14.txt\" (areas 1 to 14)");
    } else if (lower.size() == 11 && lower.starts_with(u"bt") && IsDigits(UStringView(lower).substr(2, 2)) &&
               lower[4] == u'-' && IsDigits(UStringView(lower).substr(5, 2))) {
      area = DigitsValue(UStringView(lower).substr(2, 2));
      count = DigitsValue(UStringView(lower).substr(5, 2));
      // Area 0 is valid only with count 0, the common fall-back file.
      if ((area >= 1 && area <= kAreas) || (area == 0 && count == 0))
        battles[area].emplace_back(count, name);
      else
        Report(name, 1, false,
               "no battle reads this file: battle files are \"bt%.2d-%.2d.txt\" for areas 1 to 14 and \"bt00-00.txt\"");
    }
  }
  for (auto& [area, name] : stages) CheckStage(name);
  // "bt00-00.txt" is read in the areas that have no "bt%.2d-00.txt" of their own.
  std::vector<int> lacking;
  // These areas supply the maps for the spawn cells of "bt00-00.txt". When all areas have their
  // own file the list is empty, and that file's spawn cells are compared with no map.
  for (int area = 1; area <= kAreas; ++area)
    if (!Exists(BattleName(area, 0))) lacking.push_back(area);
  for (auto& [area, files] : battles)
    for (auto& [count, name] : files) CheckBattle(name, area == 0 ? lacking : std::vector<int>{area});
  CheckStarts();
  // Returning a member by name would copy it; the move hands the list over and leaves the linter
  // without messages.
  return std::move(Messages);
}

}  // namespace

std::vector<TLintMessage> LintBattleData(const TLintBattleInput& input) {
  TBattleLinter linter(input);
  return linter.Run();
}
