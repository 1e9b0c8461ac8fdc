#pragma once
// The script checker's warnings for games that would silently misbehave, each at FILE:LINE with a
// hint:
// - a picture shown as a background that is not 800 x 600; a picture whose size gives it another
//   role than its command suggests (position words on a face picture, "禁スキップ" on a standing
//   one, a picture of "bgimage" that is no background, one of "fgimage" that is); a background
//   difference picture that is not 800 x 600;
// - a button picture whose height is no multiple of 3 (normal, hover and pressed images stacked);
// - a page with more lines than the message window shows (its frame, margins and font as the
//   script's defaults and font commands leave them);
// - a text line directly followed by a jump, which clears it before anyone can read it;
// - a file or label the shell itself jumps to that is missing while the game uses it: "行動.txt"
//   "*行動フェイズ" (loading a save) when the status line enables saving, "敗北.txt" "*スタート"
//   (the default defeat target) for a battle without one, "*スタート" of "title.txt" (the title
//   menu item) when the game has a title script;
// - an access key used twice in the volume menu, the game data's voice captions included;
// - a missing game data file in a game that uses campaign commands.
// The picture rules need the pictures' sizes, read from their headers through the game's file
// cache; a picture whose size cannot be read is left alone.
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "cli/LintCommand.h"
#include "core/UString.h"

class TFileCache;
class TGameData;

// One script as the checker read it: its lines as the engine walks them, with the line of the file
// each came from.
struct TLintScriptView {
  const UString* Name = nullptr;                // as stored
  const std::vector<UString>* Lines = nullptr;  // preprocessed
  const std::vector<int>* SourceLine = nullptr;  // 1-based, one per line
};

struct TLintWarningInput {
  std::vector<TLintScriptView> Scripts;
  TFileCache* Files = nullptr;        // the game's sources (pictures are read through it)
  std::filesystem::path ProgramDir;   // the game folder; empty when the scripts were given as bytes
  const TGameData* Data = nullptr;    // the game data as read (empty when it is missing)
  bool GameDataMissing = false;       // the game folder holds no game data file
  std::function<bool(UStringView)> IsCampaignCommand;  // a command word the campaign knows
};

std::vector<TLintMessage> LintWarnings(const TLintWarningInput& input);

// The captions of the volume menu's own items, before the eleven voice captions of the game data.
std::span<const UStringView> VolumeMenuCaptions();
// The access key of a menu caption ("&M" in "マスター(&M)", "&&" standing for "&"), ASCII upper
// case; 0 when it has none.
char16_t AccessKey(UStringView caption);
