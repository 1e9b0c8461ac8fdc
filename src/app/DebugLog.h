#pragma once
// The program-wide list of problem lines: files not found (from the file cache) and the messages of
// unhandled errors. It is written to "debug.txt" only in a development installation.
#include <exception>
#include <filesystem>

#include "core/StringList.h"

// The one list of the program, created empty before any cache and kept until the very end.
TStringList& DebugLog();

// Appends one entry: the error's message and then the message of each error it wraps, each on a
// line of its own (a message holding line breaks gives several lines).
void AppendErrorToLog(TStringList& log, std::exception_ptr error);

// Writes log to appFolder/"debug.txt" in code page 932 with CR LF ends, replacing the file, when
// the log holds a line and looseAssets is set; otherwise does nothing. A folder that cannot be
// written to leaves the old file as it was and the log in memory; false is returned then.
bool SaveDebugLog(const TStringList& log, const std::filesystem::path& appFolder, bool looseAssets);
