#pragma once
// The campaign's commands as one table: each keyword, the shell's handler and the shape of the
// words after it; and the actions of "行動" the same way. The shell dispatches the commands the
// story engine hands over through it, and the script checker of the tool reads its vocabulary
// from it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/StringList.h"
#include "core/UString.h"

class IHost;
class TCampaign;
class TGameData;
class TLayerList;
class TMenuItem;
class TQTDGame;
class TQTDGameDat;
class TSoundPlayer;

// The words of one command: word 0 is the keyword; a word the script left out reads as empty, and a
// number argument that is not a decimal integer counts as -1.
struct TCampaignWords {
  const TStringList& Words;
  UStringView Word(size_t i) const { return i < Words.Count() ? UStringView(Words[i]) : UStringView(); }
  int Number(size_t i) const { return StrToIntDef(Word(i), -1); }
  // "消" or "消去" as the first argument: the display is taken down.
  bool Erase() const { return Word(1) == u"消" || Word(1) == u"消去"; }
};

// What the commands drive besides the campaign itself: the parts of the shell, made by the shell
// for each command it hands over.
struct TCampaignShell {
  TQTDGameDat& Dat;               // the game variables
  const TGameData& Data;          // item names, area buttons
  TQTDGame& Battle;               // "戦闘開始" sets it up and enters battle mode
  bool& BattleFinished;           // the shell's flag that the battle has reported its end
  TSoundPlayer* Sound;            // the battle music; nullptr when the program runs without sound
  IHost& Host;                    // "シャットダウン" closes the window through it
  TMenuItem* SaveMenu;            // "セーブ(&S)", enabled while the status line shows; nullptr: none
  const TLayerList* SceneLayers;  // the story's layers (the area buttons); nullptr: none
};

using TCampaignHandler = void (*)(TCampaign& campaign, TCampaignShell& shell,
                                  const TCampaignWords& words);

enum class TCampaignCommandId : uint8_t {
  Initialise,
  RoundReset,
  Battle,
  ItemList,
  AreaGauges,
  StatusLine,
  RouteFlag,
  Consume,
  Take,
  RandomItem,
  HeroineIn,
  HeroineOut,
  Action,
  Shutdown,
};

struct TCampaignCommand {
  TCampaignCommandId Id;
  UStringView Keyword;
  TCampaignHandler Handler;
  // The words after the keyword: "a / b" in their order, "[...]" what may be left out; empty when
  // the command takes none.
  UStringView Shape;
};

// Every campaign command, in the order the shell compares the keywords.
std::span<const TCampaignCommand> CampaignCommands();
// The command keyword names (compared exactly); nullptr for none (the shell then does nothing).
const TCampaignCommand* FindCampaignCommand(UStringView keyword);

// The actions of "行動" (its word 1), with their handlers and the shape of the words after them.
struct TCampaignAction {
  UStringView Word;
  TCampaignHandler Handler;
  UStringView Shape;
};

std::span<const TCampaignAction> CampaignActions();
// The action word names; nullptr for none (the command then does nothing).
const TCampaignAction* FindCampaignAction(UStringView word);
