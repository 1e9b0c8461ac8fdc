// luminafort-cli: tools for authors and tests. The first argument names the subcommand; each one
// gets the remaining arguments (its own name first) and returns the exit status.
#include <cstdio>
#include <cstring>

#include "cli/GdpCommand.h"
#include "cli/LintCommand.h"
#include "cli/PlayCommand.h"
#include "cli/SimCommand.h"

namespace {
// Dispatches through one table: kCommands ties each name to its summary and handler, and the help
// text, the usage error and main's lookup all walk it. A new row is therefore enough to make a
// command runnable and listed. Help goes to stdout with status 0, usage errors to stderr with
// status 2.
struct TCliCommand {
  const char* Name;
  const char* Summary;
  int (*Run)(int argc, char** argv);
};

const TCliCommand kCommands[] = {
    {"gdp", "pack, list, extract and verify archives", RunGdpCommand},
    {"lint", "check a game's scripts and data: lint PROGRAM_DIR", RunLintMain},
    {"play", "run the game headless: input events in, state, screenshots and sound out", RunPlayCommand},
    {"sim", "play one battle headless by a plan: sim PROGRAM_DIR --area N [--plan FILE] ...", RunSimMain},
};

void PrintHelp() {
  std::printf("usage: luminafort-cli COMMAND [ARGS...]\n");
  for (const TCliCommand& c : kCommands) std::printf("  %-8s %s\n", c.Name, c.Summary);
}

void PrintUsageError(const char* detail) {
  std::fprintf(stderr, "luminafort-cli: %s (commands:", detail);
  for (const TCliCommand& c : kCommands) std::fprintf(stderr, " %s", c.Name);
  std::fprintf(stderr, "; try --help)\n");
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsageError("no command given");
    return 2;
  }
  // Tested before the table, so a row named "help" would never be reached.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    PrintHelp();
    return 0;
  }
  // For "lint DIR" the handler gets argc 2 and argv[0] "lint".
  for (const TCliCommand& c : kCommands)
    if (std::strcmp(argv[1], c.Name) == 0) return c.Run(argc - 1, argv + 1);
  char detail[256];
  // An overlong argument is cut to fit detail, terminator included.
  std::snprintf(detail, sizeof detail, "unknown command \"%s\"", argv[1]);
  PrintUsageError(detail);
  return 2;
}
