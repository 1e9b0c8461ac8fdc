// Save slot files: arbitrary bytes are read both as a compressed save file and as the inflated text
// of one. Reading never fails on the text; whatever values it gives are written again and must read
// back unchanged.
#include <cstdint>
#include <cstdlib>

#include "app/SaveFile.h"
#include "core/Errors.h"
#include "core/Text.h"

namespace {

void RoundTrip(const TSaveValues& values) {
  const std::string file = EncodeSaveFile(u"0.1.0", values);
  if (DecodeSaveFile(reinterpret_cast<const uint8_t*>(file.data()), file.size()) != values) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    RoundTrip(DecodeSaveFile(data, size));
  } catch (const EError&) {
    // A damaged or oversized file is refused; that is the expected outcome for most inputs.
  }
  RoundTrip(ParseSaveText(DecodeText(data, size)));
  return 0;
}
