/*
 * Turns the text of an input file into a list of events sorted by frame. Each line loses its
 * comment, is split into words, and its second word picks the branch that checks the rest with
 * small parsers for numbers, buttons, shift flags, characters and keys. These return false on bad
 * text, so one condition can chain several of them, and the first bad line stops the whole parse
 * with a message giving its number. The two integer parsers also read option values of the sim
 * command.
 */
#include "cli/PlayInput.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "app/PlayerFeatures.h"

// Collects the digits in an unsigned magnitude, because the magnitude of INT64_MIN, 2^63, does not
// fit in an int64_t. On failure out keeps its old value.
bool ParsePlayInt64(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  // 2^63 has 19 digits, so a sign and 19 digits make the longest text; longer text is refused even
  // if it only has leading zeros.
  if (text.empty() || text.size() > 20) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return false;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying, so the product cannot wrap: the largest magnitude let through is
    // 922337203685477580, and ten times that plus 9 still fits in 64 bits.
    if (magnitude > (uint64_t{1} << 63) / 10) return false;
    magnitude = magnitude * 10 + digit;
    if (magnitude > (uint64_t{1} << 63)) return false;
  }
  // Exactly 2^63 is valid only with a minus sign.
  if (!negative && magnitude > static_cast<uint64_t>(INT64_MAX)) return false;
  // The unsigned subtraction wraps to the two's complement pattern: 5 becomes 2^64 - 5, which
  // converts to -5. Negating a signed value would overflow for 2^63.
  const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  if (value < min || value > max) return false;
  out = value;
  return true;
}

bool ParsePlayInt(std::string_view text, int min, int max, int& out) {
  int64_t v = 0;
  if (!ParsePlayInt64(text, min, max, v)) return false;
  out = static_cast<int>(v);
  return true;
}

namespace {

// A carriage return counts as a blank, so files with CRLF line ends give the same words. A blank
// line gives an empty list.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

bool ParseButton(const std::string& word, TMouseButton& button) {
  if (word == "left") button = TMouseButton::mbLeft;
  else if (word == "right") button = TMouseButton::mbRight;
  else if (word == "middle") button = TMouseButton::mbMiddle;
  else return false;
  return true;
}

// "shift", "ctrl", "alt" joined by "+", or the flags as a decimal number.
bool ParseShift(const std::string& word, TShiftState& shift) {
  // The number is tried first; a number above 127 then fails as an unknown name.
  int number = 0;
  if (ParsePlayInt(word, 0, 0x7F, number)) {
    shift = static_cast<TShiftState>(number);
    return true;
  }
  shift = 0;
  std::stringstream parts(word);
  std::string part;
  while (std::getline(parts, part, '+')) {
    if (part == "shift") shift |= ssShift;
    else if (part == "ctrl") shift |= ssCtrl;
    else if (part == "alt") shift |= ssAlt;
    else return false;
  }
  return true;
}

// A decimal character code, or one character written as itself (UTF-8).
bool ParseChar(const std::string& word, char16_t& c) {
  // Digits are read as a code before anything else, so "char 5" means code 5; the digit five
  // itself is written "char 53".
  int code = 0;
  if (ParsePlayInt(word, 0, 0xFFFF, code)) {
    c = static_cast<char16_t>(code);
    return true;
  }
  const UString u = Utf8ToU(word);
  // The event holds one UTF-16 unit, so a character above U+FFFF, which needs two, is refused, and
  // so is the replacement character U+FFFD.
  if (u.size() != 1 || u[0] == 0xFFFD) return false;
  c = u[0];
  return true;
}

constexpr const char* kKeyExpected =
    "expected key ctrl-down|ctrl-up|f11|escape|pageup|pagedown|alt-enter";

// The keys of the player's features by their names in the input file.
bool ParsePlayerKey(const std::string& word, int& key, TShiftState& shift) {
  // Cleared first, so that alt-enter is the only key that carries a shift flag.
  shift = 0;
  if (word == "f11") key = kVkF11;
  else if (word == "escape") key = kVkEscape;
  else if (word == "pageup") key = kVkPageUp;
  else if (word == "pagedown") key = kVkPageDown;
  else if (word == "alt-enter") key = kVkReturn, shift = ssAlt;
  else return false;
  return true;
}

}  // namespace

// On failure events still holds the lines read before the bad one, not yet sorted.
bool ParsePlayEvents(const std::string& text, std::vector<TPlayEvent>& events, std::string& error) {
  events.clear();
  std::stringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "input line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    const size_t hash = line.find('#');
    // The cut is made wherever the sign stands, so the character itself has to be given by its
    // code, "char 35".
    if (hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    if (w.size() < 2) return fail("expected FRAME EVENT");
    TPlayEvent e;
    if (!ParsePlayInt64(w[0], 0, int64_t{1} << 40, e.Frame)) return fail("bad frame number \"" + w[0] + "\"");
    const std::string& kind = w[1];
    const size_t n = w.size();
    if (kind == "move") {
      if (n != 4 || !ParsePlayInt(w[2], -100000, 100000, e.X) || !ParsePlayInt(w[3], -100000, 100000, e.Y))
        return fail("expected move X Y");
      e.Kind = TPlayEvent::TKind::Move;
    } else if (kind == "down" || kind == "up" || kind == "click") {
      // The word count is tested first; the short-circuit keeps w[2] to w[5] from being read when
      // they are absent.
      if ((n != 5 && n != 6) || !ParseButton(w[2], e.Button) || !ParsePlayInt(w[3], -100000, 100000, e.X) ||
          !ParsePlayInt(w[4], -100000, 100000, e.Y) || (n == 6 && !ParseShift(w[5], e.Shift)))
        return fail("expected " + kind + " left|right|middle X Y [shift]");
      e.Kind = kind == "down" ? TPlayEvent::TKind::Down
                              : kind == "up" ? TPlayEvent::TKind::Up : TPlayEvent::TKind::Click;
    } else if (kind == "key") {
      if (n != 3) return fail(kKeyExpected);
      if (w[2] == "ctrl-down" || w[2] == "ctrl-up") {
        // Ctrl has separate down and up events because it can be held over many frames; the other
        // keys are single presses.
        e.Kind = w[2] == "ctrl-down" ? TPlayEvent::TKind::CtrlDown : TPlayEvent::TKind::CtrlUp;
      } else if (ParsePlayerKey(w[2], e.Key, e.Shift)) {
        e.Kind = TPlayEvent::TKind::Key;
      } else {
        return fail(kKeyExpected);
      }
    } else if (kind == "wheel") {
      if (n != 3 || (w[2] != "up" && w[2] != "down")) return fail("expected wheel up|down");
      e.Kind = TPlayEvent::TKind::Wheel;
      e.Delta = w[2] == "up" ? kWheelNotch : -kWheelNotch;
    } else if (kind == "char") {
      if (n != 3 || !ParseChar(w[2], e.Char)) return fail("expected char CODE or char C");
      e.Kind = TPlayEvent::TKind::Char;
    } else if (kind == "menu") {
      if (n != 3) return fail("expected menu NAME");
      e.Kind = TPlayEvent::TKind::Menu;
      e.Name = Utf8ToU(w[2]);
    } else if (kind == "answer") {
      if (n != 3 || (w[2] != "ok" && w[2] != "cancel" && w[2] != "yes" && w[2] != "no"))
        return fail("expected answer ok|cancel|yes|no");
      e.Kind = TPlayEvent::TKind::Answer;
      e.Answer = w[2];
    } else if (kind == "focus") {
      if (n != 3 || (w[2] != "on" && w[2] != "off")) return fail("expected focus on|off");
      e.Kind = w[2] == "on" ? TPlayEvent::TKind::FocusOn : TPlayEvent::TKind::FocusOff;
    } else if (kind == "quit") {
      if (n != 2) return fail("expected quit");
      e.Kind = TPlayEvent::TKind::Quit;
    } else {
      return fail("unknown event \"" + kind + "\"");
    }
    events.push_back(std::move(e));
  }
  // Events of one frame keep their file order.
  std::stable_sort(events.begin(), events.end(),
                   [](const TPlayEvent& a, const TPlayEvent& b) { return a.Frame < b.Frame; });
  return true;
}

