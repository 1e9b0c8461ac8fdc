#pragma once
// How the script checker reads a script's bytes, and what it says of an encoding the game would
// read wrongly. The game reads a script by its byte-order mark, else as code page 932; authors save
// scripts as UTF-8 with a byte-order mark, or as code page 932.
//
// A file without a mark whose bytes are valid UTF-8 holding Japanese text was almost surely saved
// as UTF-8 without its mark: the game shows it garbled. The checker warns (hint: save it with a
// byte-order mark) and reads it as UTF-8 for its other rules, so that they speak of what the author
// wrote; otherwise the file is read exactly as the game reads it. A file read as code page 932 that
// holds control characters (a UTF-16 file without its mark) or mostly half-width katakana (another
// Japanese encoding, such as EUC-JP) is not sensible code page 932 and is warned of too.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>

#include "core/UString.h"

struct TLintDecodedScript {
  UString Text;  // the text the checker's rules read
  // One warning for the file: the 1-based line it names and its text.
  std::optional<std::pair<int, UString>> Warning;
  // Lines (1-based) read with bytes that are no character of the encoding, or of a file that is not
  // sensible in its encoding: on them a command's closing mark may have been swallowed by a
  // misread character, so a missing closing mark is no finding of its own.
  std::set<int> Misread;
};

TLintDecodedScript DecodeLintScript(const uint8_t* data, size_t size);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool IsValidUtf8(const uint8_t* data, size_t size);
