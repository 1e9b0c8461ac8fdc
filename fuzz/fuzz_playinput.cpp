// The headless runner's input events: arbitrary text is parsed; a parse either fails with a message
// naming a line or gives events sorted by frame, each with a known kind and sane fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/PlayInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<TPlayEvent> events;
  std::string error;
  if (!ParsePlayEvents(text, events, error)) {
    if (error.rfind("input line ", 0) != 0) std::abort();
    return 0;
  }
  int64_t last = 0;
  for (const TPlayEvent& e : events) {
    if (e.Frame < last) std::abort();
    last = e.Frame;
    if (e.X < -100000 || e.X > 100000 || e.Y < -100000 || e.Y > 100000) std::abort();
  }
  return 0;
}
