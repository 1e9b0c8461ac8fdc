#include "app/DebugLog.h"

#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/Text.h"

TStringList& DebugLog() {
  static TStringList log;
  return log;
}

void AppendErrorToLog(TStringList& log, std::exception_ptr error) {
  // One entry for the whole error; its lines are joined by CR LF so that the file shows each of
  // them on a line of its own.
  UString text;
  for (const UString& message : ErrorMessages(error)) {
    for (const UString& line : SplitLines(message)) {
      if (!text.empty()) text += u"\r\n";
      text += line;
    }
  }
  log.Add(text);
}

bool SaveDebugLog(const TStringList& log, const std::filesystem::path& appFolder, bool looseAssets) {
  if (log.Count() == 0 || !looseAssets) return false;
  return WriteFileAtomic(appFolder / "debug.txt", EncodeCp932(JoinLinesCrLf(log.Lines)));
}
