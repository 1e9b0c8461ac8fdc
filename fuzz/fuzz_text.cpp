// Whole-file text decoding on arbitrary bytes: by byte-order mark or as code page 932, then line
// splitting and encoding back to code page 932. Nothing may crash, hang or read past the input, and
// the results must keep their invariants.
#include <cstdint>
#include <cstdlib>

#include "core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const UString text = DecodeText(data, size);
  // Every input byte gives at most one UTF-16 unit (a BOM gives none).
  if (text.size() > size) std::abort();
  const std::vector<UString> lines = SplitLines(text);
  size_t total = 0;
  for (const UString& line : lines) {
    for (char16_t c : line)
      if (c == u'\r' || c == u'\n') std::abort();
    total += line.size();
  }
  if (total > text.size()) std::abort();
  const std::string bytes = EncodeCp932(JoinLinesCrLf(lines));
  // What was encoded decodes again without growing, and a second round trip is stable.
  const UString again = DecodeCp932(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (EncodeCp932(again) != bytes) std::abort();
  return 0;
}
