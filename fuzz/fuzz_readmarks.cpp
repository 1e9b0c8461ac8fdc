// The read marks: arbitrary bytes are read as "save999.dat" and as the inflated text of one; the
// lines are put into a mark list as the shell does at start-up. The list must come out sorted
// without duplicates, adding its own marks again must add nothing, and writing it must read back
// the same number of marks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ReadMarks.h"
#include "app/SaveFile.h"
#include "core/Errors.h"
#include "core/Text.h"

namespace {

void Check(const std::vector<UString>& lines) {
  TStringList marks;
  for (const UString& line : lines) marks.Add(line);
  SortReadMarks(marks);
  for (size_t i = 1; i < marks.Count(); ++i)
    if (CompareMarks(marks[i - 1], marks[i]) >= 0) std::abort();
  for (const UString& line : lines) {
    if (!HasReadMark(marks, line)) std::abort();
    if (AddReadMark(marks, line)) std::abort();
  }
  const std::string file = EncodeReadMarksFile(marks);
  const std::vector<UString> back =
      DecodeReadMarksFile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  if (back.size() != marks.Count()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Check(DecodeReadMarksFile(data, size));
  } catch (const EError&) {
    // Damaged or oversized: refused.
  }
  std::vector<UString> lines;
  for (UString& line : SplitLines(DecodeText(data, size)))
    if (!line.empty()) lines.push_back(std::move(line));
  Check(lines);
  return 0;
}
