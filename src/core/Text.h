#pragma once
// Whole-file text decoding and encoding, and line splitting.
#include <cstdint>
#include <string>
#include <vector>

#include "core/UString.h"

// Decodes a whole file: by its byte-order mark (UTF-8 EF BB BF, UTF-16 LE FF FE, UTF-16 BE FE FF;
// the mark is dropped), else as code page 932. Bytes that are not valid in the encoding decode to
// U+FFFD; decoding never fails as a whole.
UString DecodeText(const uint8_t* data, size_t size);
UString DecodeText(const std::string& bytes);
// Code page 932 only (no byte-order mark test).
UString DecodeCp932(const uint8_t* data, size_t size);
// Encodes to code page 932; characters it cannot represent become '?'.
std::string EncodeCp932(UStringView text);

// Splits at CR, LF and CR LF. A break at the very end of the text does not start another line;
// an empty text gives no lines.
std::vector<UString> SplitLines(UStringView text);
// Joins lines, each ended by CR LF.
UString JoinLinesCrLf(const std::vector<UString>& lines);
