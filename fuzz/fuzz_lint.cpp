// The script checker of "luminafort-cli lint" on arbitrary script bytes: two scripts (the input split
// at its first zero byte) with no other asset. Every report names a script and a line of it, the
// counts match the messages, and nothing crashes or reads past a buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "cli/LintCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  const size_t cut = std::min(all.find('\0'), all.size());
  const std::string first = all.substr(0, cut), second = cut < all.size() ? all.substr(cut + 1) : std::string();
  const TLintReport report = LintScripts({{u"first.txt", first}, {u"行動.txt", second}});
  const size_t maxLines = std::count(all.begin(), all.end(), '\n') + std::count(all.begin(), all.end(), '\r') + 1;
  int errors = 0, warnings = 0;
  for (const TLintMessage& m : report.Messages) {
    if (m.File != u"first.txt" && m.File != u"行動.txt") std::abort();
    if (m.Line < 1 || static_cast<size_t>(m.Line) > maxLines) std::abort();
    if (m.Text.empty() || FormatLintMessage(m).empty()) std::abort();
    ++(m.Error ? errors : warnings);
  }
  if (errors != report.Errors || warnings != report.Warnings) std::abort();
  return 0;
}
