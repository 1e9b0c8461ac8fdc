/*
 * Reads the text of a battle plan into a list of actions, each tagged with its wave and its source
 * line. ParseSimPlan cuts the text into lines, drops comments and hands each line to ParseLine,
 * which checks every word and appends one action or reports an error; the first error ends the
 * reading. Only form and number ranges are checked here, not whether the battle would allow the
 * action. Afterwards ForWave and LastWave answer from the stored list.
 */
#include "cli/SimPlan.h"

#include <algorithm>

#include "cli/PlayInput.h"

namespace {

constexpr size_t kQuoteLimit = 32;  // characters of an offending word repeated in a message

// A word of the plan as it may appear in a message: printable ASCII only (others become '?'),
// shortened with "..." beyond kQuoteLimit characters, in double quotes.
std::string Quote(std::string_view word) {
  std::string text = "\"";
  for (size_t i = 0; i < word.size() && i < kQuoteLimit; ++i) {
    // Unsigned, so that bytes from 0x80 up compare the same whether or not char is signed. A
    // multi-byte UTF-8 character becomes one '?' per byte.
    const unsigned char c = static_cast<unsigned char>(word[i]);
    text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (word.size() > kQuoteLimit) text += "...";
  return text + "\"";
}

// A whole word as a decimal integer with an optional sign, within lo to hi.
bool ParseInt(std::string_view word, int lo, int hi, int& value) { return ParsePlayInt(word, lo, hi, value); }

bool EqualsAsciiCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// '\r' counts as a blank so that files with Windows line ends read the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words are views into line and hold only as long as the plan's text does.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    // After trailing blanks start equals the line's length, and no empty word is stored.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// One line without its comment; false with error.Text set when it cannot be read.
bool ParseLine(std::string_view line, int lineNumber, TSimPlan& plan, TSimPlanError& error) {
  const std::vector<std::string_view> words = SplitWords(line);
  if (words.empty()) return true;
  auto fail = [&](std::string text) {
    error.Line = lineNumber;
    error.Text = std::move(text);
    return false;
  };
  TSimAction action;
  action.Line = lineNumber;
  if (!ParseInt(words[0], 1, kSimPlanMaxWave, action.Wave))
    return fail("the wave " + Quote(words[0]) + " is not a number from 1 to " + std::to_string(kSimPlanMaxWave));
  if (words.size() < 2) return fail("an action (build, upgrade or sell) must follow the wave");
  const std::string_view verb = words[1];
  // Index of the X word. In "2 build 3 4 -5" the kind 3 comes first, so build moves it to 3; the
  // other verbs keep 2.
  size_t cellWord = 2;
  if (EqualsAsciiCaseless(verb, "build")) {
    action.Kind = TSimActionKind::Build;
    // The exact count rejects surplus words and also makes the indexing below valid, up to
    // words[4].
    if (words.size() != 5) return fail("build takes three words: KIND X Y");
    if (!ParseInt(words[2], 1, 8, action.TowerKind))
      return fail("the tower kind " + Quote(words[2]) + " is not a number from 1 to 8");
    cellWord = 3;
  } else if (EqualsAsciiCaseless(verb, "upgrade") || EqualsAsciiCaseless(verb, "sell")) {
    action.Kind = EqualsAsciiCaseless(verb, "sell") ? TSimActionKind::Sell : TSimActionKind::Upgrade;
    if (words.size() != 4)
      return fail(std::string(action.Kind == TSimActionKind::Sell ? "sell" : "upgrade") + " takes two words: X Y");
  } else {
    return fail("unknown action " + Quote(verb) + " (build, upgrade or sell)");
  }
  const char* axis[] = {"x", "y"};
  int* cell[] = {&action.X, &action.Y};
  for (size_t i = 0; i < 2; ++i) {
    if (!ParseInt(words[cellWord + i], kSimPlanMinCell, kSimPlanMaxCell, *cell[i]))
      return fail(std::string("the cell's ") + axis[i] + " " + Quote(words[cellWord + i]) +
                  " is not a number from -13 to 13");
  }
  // Reached only when every word was accepted, so a bad line adds nothing.
  plan.Actions.push_back(action);
  return true;
}

}  // namespace

// Actions keep their order in the file, and lines of different waves may be mixed.
std::vector<TSimAction> TSimPlan::ForWave(int wave) const {
  std::vector<TSimAction> result;
  for (const TSimAction& a : Actions)
    if (a.Wave == wave) result.push_back(a);
  return result;
}

// 0 for an empty plan, which no real wave can be, as they start at 1.
int TSimPlan::LastWave() const {
  int last = 0;
  for (const TSimAction& a : Actions) last = std::max(last, a.Wave);
  return last;
}

// On failure plan still holds the actions of the lines before the bad one. Blank and comment lines
// count in the line number.
bool ParseSimPlan(std::string_view text, TSimPlan& plan, TSimPlanError& error) {
  plan.Actions.clear();
  // A UTF-8 byte order mark would otherwise stick to the first word and make its wave unreadable.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final newline leaves nothing over, so it does not count as another line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!ParseLine(line, lineNumber, plan, error)) return false;
  }
  return true;
}
