#pragma once
// Text inside the program is UTF-16, as the game's scripts and names are counted in UTF-16 code
// units (name hashes, the 48-unit archive names, one character per step of the message window).
#include <string>
#include <string_view>

using UString = std::u16string;
using UStringView = std::u16string_view;

// UTF-8 <-> UTF-16. Invalid UTF-8 bytes become U+FFFD; lone surrogates become U+FFFD in UTF-8.
UString Utf8ToU(std::string_view utf8);
std::string UToUtf8(UStringView text);

// ASCII-only lower case: 'A' to 'Z' become 'a' to 'z', nothing else changes.
UString AsciiLower(UStringView text);
char16_t AsciiLower(char16_t c);

// The extension of a file name: from its last "." on, the dot included ("a.png" gives ".png");
// empty when the name has no ".". Case is kept.
UStringView FileExtension(UStringView name);

// Decimal conversions in the manner of the game's scripts: StrToIntDef accepts an optional sign and
// ASCII digits only (no spaces, no full-width digits) and gives def for anything else or on overflow.
int StrToIntDef(UStringView text, int def);
UString IntToU(long long value);
