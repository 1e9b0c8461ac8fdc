#pragma once
// lint's checks of the battle's data: the stage files "st01.txt" to "st14.txt" (the maps), the battle
// files "bt%.2d-%.2d.txt" (the waves) and the battles that scripts start with "戦闘開始".
//
// Files are read as the battle reads them: decoded like scripts, split into lines, a line's key is
// its text before the first "=" compared without regard to ASCII case (the first line of a key
// counts), integer values are decimal with an optional sign and nothing else. Line numbers are those
// of the file as written.
//
// Errors (the battle cannot be played as written): an enemy picture "敵ユニット%.2d.png" that exists in
// no source; a spawn cell on an obstacle that blocks the route (cells -10 to 10) or with no route to
// the castle on its area's map; a file that cannot be read.
// Warnings (the battle runs, but not as written): unknown keys or keys the battle never reads
// (waves beyond "WC", enemies beyond a wave's count, keys with spaces or zero padding the battle does
// not form), lines without "=", a key given twice, values that are not integers (the default is
// used), values outside their ranges (with what they are clamped to), waves of more than 128
// enemies (the battle holds 128), obstacles on the castle block (ignored), spawn cells on obstacles
// that do not block, files no battle reads, and battles started by "戦闘開始" whose files are missing
// (with the fall-backs the battle uses: "bt%.2d-00.txt", then "bt00-00.txt", then its defaults).
#include <functional>
#include <vector>

#include "cli/LintCommand.h"
#include "core/UString.h"

class TFileCache;

// A script line "[戦闘開始/area/...]".
struct TLintBattleStart {
  UString File;  // the script, as stored
  int Line = 0;
  UString AreaWord;  // word 1 as written; empty when there is none
};

struct TLintBattleInput {
  TFileCache* Files = nullptr;         // the game's sources
  std::vector<UString> DataFiles;      // stage and battle file names found in them, as stored
  std::vector<TLintBattleStart> Starts;
  std::function<bool(UStringView)> AssetExists;  // a file of that name is in some source
};

// The messages for the battle's data, in no particular order. Never throws for bad game data.
std::vector<TLintMessage> LintBattleData(const TLintBattleInput& input);
