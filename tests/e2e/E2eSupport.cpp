/*
 * Runs the command-line program as a child process on small generated game folders and turns what
 * it prints into values that tests can compare. RunCli passes input and output through temporary
 * files, and StatesByFrame then parses each printed line as one JSON object and keys it by its
 * frame number. The JSON lookups fall back to one shared null value, so a test can chain them
 * without checking that each step exists. A separate reader turns X window dumps into bitmaps.
 */
#include "E2eSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"

namespace e2e {

std::filesystem::path FreshDir(const std::string& name) {
  return FreshTestOutputDir("e2e", name);
}

TTestGame::TTestGame(const std::string& name) {
  Dir = FreshDir(name) / "game";
  for (const char* folder : {"scenario", "bgimage", "fgimage", "sound", "bgm"})
    std::filesystem::create_directories(Dir / folder);
  TBitmap32 background(800, 600);
  background.Clear(0xFF2040C0u);
  WritePng(background, (Dir / "bgimage" / "bg_blue.png").string());
  TBitmap32 standing(200, 400);
  standing.Clear(0xFFE0A020u);
  WritePng(standing, (Dir / "fgimage" / "st_girl.png").string());
  const std::vector<int16_t> tone = SineWave(44100, 2, 44100, 440.0, 8000);
  const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), 44100, 2, 44100);
  WriteFile(Dir / "bgm" / "bgm001.ogg", std::string(ogg.begin(), ogg.end()));
  Script("gamedata.txt", "url=https://example.org/\nvoice1=声 テスト(&T)\n");
}

// The three bytes in front are the UTF-8 byte order mark, so callers pass text without one.
void TTestGame::Script(const std::string& name, const std::string& utf8Text) {
  WriteFile(Dir / "scenario" / name, "\xEF\xBB\xBF" + utf8Text);
}

namespace {
// Inside single quotes the shell takes every character literally, except the quote itself. That
// one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

TRunResult RunCli(const std::vector<std::string>& args, const std::string& stdinText) {
  static int counter = 0;
  const std::filesystem::path dir = std::filesystem::path(LF_TEST_OUTPUT_DIR) / "e2e" / "runs";
  std::filesystem::create_directories(dir);
  // ctest runs the cases as processes side by side: the process id keeps their files apart.
  const std::string base =
      (dir / ("run" + std::to_string(getpid()) + "_" + std::to_string(++counter))).string();
  // Written even when the text is empty, so that the program meets end of file instead of waiting
  // on the terminal of the test run.
  WriteFile(base + ".in", stdinText);
  std::string command = Quote(LF_CLI_PATH);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " < " + Quote(base + ".in") + " > " + Quote(base + ".out") + " 2> " + Quote(base + ".err");
  TRunResult r;
  const int raw = std::system(command.c_str());
  // system() returns a wait status, which these macros unpack; -1 stands for a shell that did not
  // exit normally.
  r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.Out = ReadFile(base + ".out");
  r.Err = ReadFile(base + ".err");
  // The caller holds everything the run printed; the files would only pile up run after run.
  std::error_code ec;
  // With the error code argument a failed removal throws nothing and leaves the result of the run
  // untouched.
  for (const char* ext : {".in", ".out", ".err"}) std::filesystem::remove(base + ext, ec);
  std::stringstream lines(r.Out);
  std::string line;
  while (std::getline(lines, line)) r.Lines.push_back(line);
  return r;
}

// --- JSON ------------------------------------------------------------------------------------

namespace {
// Lookups return references, so a miss needs an object that outlives the call.
const TJson kNull;

// Recursive descent over text that must outlive the parser. P is the next unread byte; after a
// failure it stays where parsing stopped and the output may be half filled.
struct TParser {
  const std::string& S;
  size_t P = 0;
  void Space() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\n' || S[P] == '\r' || S[P] == '\t')) ++P;
  }
  // P moves only on a match, which lets Value try one word after another. Near the end compare()
  // sees just the remaining bytes, so "tru" is a mismatch and not a read past the end.
  bool Literal(const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    if (S.compare(P, n, word) != 0) return false;
    P += n;
    return true;
  }
  // Appends to out, so callers pass an empty string. Bytes outside escapes are copied unchanged,
  // which keeps UTF-8 intact.
  bool String(std::string& out) {
    if (P >= S.size() || S[P] != '"') return false;
    ++P;
    while (P < S.size() && S[P] != '"') {
      if (S[P] == '\\') {
        if (++P >= S.size()) return false;
        const char c = S[P++];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'u') {
          if (P + 4 > S.size()) return false;
          out += static_cast<char>(std::stoi(S.substr(P, 4), nullptr, 16));  // control characters only
          P += 4;
        } else out += c;
      } else {
        out += S[P++];
      }
    }
    if (P >= S.size()) return false;
    ++P;
    return true;
  }
  // Expects a fresh v: the branches for null and false rely on its default fields.
  bool Value(TJson& v) {
    Space();
    if (P >= S.size()) return false;
    const char c = S[P];
    if (c == '{') {
      v.Type = TJson::TType::Object;
      ++P;
      Space();
      // The empty object is handled here because the loop insists on a key, also after a comma;
      // {"a":1,} is therefore rejected.
      if (P < S.size() && S[P] == '}') return ++P, true;
      while (true) {
        Space();
        std::string key;
        if (!String(key)) return false;
        Space();
        if (P >= S.size() || S[P++] != ':') return false;
        TJson member;
        if (!Value(member)) return false;
        v.Members.emplace_back(std::move(key), std::move(member));
        Space();
        if (P < S.size() && S[P] == ',') { ++P; continue; }
        if (P < S.size() && S[P] == '}') return ++P, true;
        return false;
      }
    }
    if (c == '[') {
      v.Type = TJson::TType::Array;
      ++P;
      Space();
      if (P < S.size() && S[P] == ']') return ++P, true;
      while (true) {
        TJson item;
        if (!Value(item)) return false;
        v.Items.push_back(std::move(item));
        Space();
        if (P < S.size() && S[P] == ',') { ++P; continue; }
        if (P < S.size() && S[P] == ']') return ++P, true;
        return false;
      }
    }
    if (c == '"') {
      v.Type = TJson::TType::String;
      return String(v.String);
    }
    if (Literal("true")) { v.Type = TJson::TType::Bool; v.Bool = true; return true; }
    if (Literal("false")) { v.Type = TJson::TType::Bool; return true; }
    if (Literal("null")) return true;
    // Integers only: of 1.5 this takes the 1, and the caller then fails on the point.
    size_t start = P;
    if (S[P] == '-') ++P;
    while (P < S.size() && S[P] >= '0' && S[P] <= '9') ++P;
    if (P == start || (P == start + 1 && S[start] == '-')) return false;
    v.Type = TJson::TType::Number;
    v.Number = std::stoll(S.substr(start, P - start));
    return true;
  }
};
}  // namespace

const TJson& TJson::operator[](const std::string& key) const {
  for (const auto& [k, v] : Members)
    if (k == key) return v;
  return kNull;
}

const TJson& TJson::operator[](size_t index) const { return index < Items.size() ? Items[index] : kNull; }

// Tells a member that holds null from an absent one, which operator[] cannot.
bool TJson::Has(const std::string& key) const {
  for (const auto& m : Members)
    if (m.first == key) return true;
  return false;
}

// The type check keeps items without the key from matching a search for an empty value.
const TJson& TJson::Find(const std::string& key, const std::string& value) const {
  for (const TJson& item : Items)
    if (item[key].Type == TType::String && item[key].String == value) return item;
  return kNull;
}

// Succeeds only if the text is one value with nothing but white space around it.
bool ParseJson(const std::string& text, TJson& out) {
  TParser p{text};
  out = TJson();
  if (!p.Value(out)) return false;
  p.Space();
  return p.P == text.size();
}

// --- xwd -------------------------------------------------------------------------------------

bool ReadXwd(const std::string& bytes, TBitmap32& bitmap) {
  // Header fields are 32-bit big-endian numbers, put together bytewise so that the host's byte
  // order does not matter.
  auto card = [&](size_t i) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
  };
  if (bytes.size() < 100) return false;
  const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5);
  const uint32_t byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12), colours = card(19);
  if (format != 2 || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
  // The pixels follow the header and a colour map of 12 bytes per entry. The sum is 64-bit so that
  // large header values cannot wrap past the size check below.
  const uint64_t dataStart = uint64_t(headerSize) + uint64_t(colours) * 12;
  // Xvfb's 24-bit screens come as three bytes per pixel in rows padded to bytesPerLine.
  const uint32_t bytesPerPixel = bitsPerPixel / 8;
  if ((bytesPerPixel != 3 && bytesPerPixel != 4) || uint64_t(bytesPerPixel) * width > bytesPerLine) return false;
  if (dataStart + uint64_t(bytesPerLine) * height > bytes.size()) return false;
  bitmap.SetSize(static_cast<int>(width), static_cast<int>(height));
  for (uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + dataStart + uint64_t(y) * bytesPerLine;
    TColor32* out = bitmap.ScanLine(static_cast<int>(y));
    for (uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + x * bytesPerPixel;
      // LSBFirst (0): blue, green, red in memory order; MSBFirst: the other way round.
      const uint8_t r = byteOrder == 0 ? p[2] : p[bytesPerPixel - 3];
      // With four bytes per pixel, MSBFirst reads indexes 1, 2 and 3 and skips the padding byte in
      // front.
      const uint8_t g = byteOrder == 0 ? p[1] : p[bytesPerPixel - 2];
      const uint8_t b = byteOrder == 0 ? p[0] : p[bytesPerPixel - 1];
      out[x] = Color32(r, g, b);
    }
  }
  return true;
}

std::map<int64_t, TJson> StatesByFrame(const TRunResult& r) {
  std::map<int64_t, TJson> states;
  for (const std::string& line : r.Lines) {
    TJson j;
    EXPECT_TRUE(ParseJson(line, j)) << line.substr(0, 200);
    // Must be read before j is moved into the map. A later line with the same frame replaces the
    // earlier one.
    const int64_t frame = j["frame"].Number;
    states[frame] = std::move(j);
  }
  return states;
}

}  // namespace e2e
