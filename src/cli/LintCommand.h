#pragma once
// luminafort-cli lint PROGRAM_DIR: checks every story script of a game before it ships.
//
// The game is read the way the program reads it: the folder "image" beside the program, then
// "dat.gdp" when it exists, else the folders "scenario", "fgimage", "bgimage", "sound" and "bgm".
// Every ".txt" of those sources is a script, except "gamedata.txt" and the battle data files
// ("st%.2d.txt", "bt%.2d-%.2d.txt"). Scripts are preprocessed with the engine's own preprocessing
// and split with its own tokeniser, so the lines and words checked are the ones the engine runs;
// line numbers are those of the file as the author wrote it.
//
// Errors: a jump, choice, button, "戻", "右クリック" or "終了" target script that does not exist or a
// label that is not in its script; a picture or sound named by a command that exists in no source
// (after the engine's extension rules; a campaign command keyword is not a picture); a command line
// without its closing mark; a choice without a caption; an unknown "初期値" setting; a file that
// cannot be decoded. Warnings: labels no jump reaches; a condition whose keyword the campaign does
// not know; a missing choice frame or message frame picture; a script in an encoding the game would
// read wrongly (LintEncoding.h); and where a game would silently misbehave, as LintWarnings.h lists.
// The stage and battle files, and the battles "戦闘開始" starts, are checked as LintBattle.h describes.
// Asset names are found as the game finds them: folder files without regard to ASCII case.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "core/UString.h"

struct TLintMessage {
  UString File;   // script (or data file) name as stored
  int Line = 0;   // 1-based line of the file as written
  bool Error = false;
  UString Text;
};

struct TLintReport {
  std::vector<TLintMessage> Messages;  // sorted by file, then line
  int Scripts = 0;                     // scripts read
  int Errors = 0;
  int Warnings = 0;
};

// Checks the game beside programDir. Never throws for bad game data: every problem is a message.
TLintReport LintGame(const std::filesystem::path& programDir);

// Checks scripts given as (file name, bytes) with no other asset (so every picture and sound is
// missing): the reader and the rules without a game folder, for fuzzing.
TLintReport LintScripts(const std::vector<std::pair<UString, std::string>>& scripts);

// "FILE:LINE: error: TEXT" (or "warning") in UTF-8.
std::string FormatLintMessage(const TLintMessage& message);

// The command: args are the words after "lint". Prints one line per message, then the summary
// line, to out; usage problems to err. Returns 1 when there is an error (or a usage problem), else 0.
int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The entry of luminafort-cli: argv[0] is "lint", then its arguments; prints to stdout and stderr.
int RunLintMain(int argc, char** argv);
