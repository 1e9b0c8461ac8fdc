// The shell's side of the campaign: the story engine's events handed on to the campaign's commands,
// conditions and read marks, and the item hint of each frame. The campaign's own work is in
// Campaign.cpp, CampaignCommands.cpp, CampaignConditions.cpp and CampaignDraw.cpp.
#include "app/CampaignCommands.h"
#include "app/CampaignConditions.h"
#include "app/DebugLog.h"
#include "app/PlayerFeatures.h"
#include "app/ReadMarks.h"
#include "app/TDMain.h"
#include "novel/RNovelGame.h"

void TggTDMain::NovelCommand(TStringList& words) {
  if (words.Count() == 0) return;
  const TCampaignCommand* command = FindCampaignCommand(words[0]);
  if (!command) return;
  // The engine tried the keyword as a picture first; the file cache's report of that is dropped.
  TStringList& log = DebugLog();
  if (log.Count() > 0) log.Delete(log.Count() - 1);
  // The story engine runs only after start-up made the variables and the battle.
  if (!GameDat || !QTDGame) return;
  TCampaignShell shell{.Dat = *GameDat,
                       .Data = FGameData,
                       .Battle = *QTDGame,
                       .BattleFinished = BattleFinished,
                       .Sound = SoundPlayer.get(),
                       .Host = FHost,
                       .SaveMenu = mmSave,
                       .SceneLayers = NovelGame ? NovelGame->Layers.get() : nullptr};
  command->Handler(Campaign, shell, TCampaignWords{words});
}

void TggTDMain::NovelCondition(const UString& text, bool& answer) {
  if (text.empty() || text == u".") {
    answer = true;
    return;
  }
  const TCampaignCondition* condition = FindCampaignCondition(text, GameData());
  if (condition && GameDat) condition->Handler(Campaign, *GameDat, text, answer);
  // Any other text keeps the preset answer.
}

void TggTDMain::MarkScriptRead() {
  // A mark that was there already: the script is played again (skipping read text only).
  if (NovelGame) Player->SegmentEntered(!Campaign.MarkRead(ScriptMark(NovelGame->ScriptName)));
}

void TggTDMain::MarkLabelRead() {
  if (NovelGame)
    Player->SegmentEntered(
        !Campaign.MarkRead(LabelMark(NovelGame->ScriptName, NovelGame->LabelName)));
}

void TggTDMain::UpdateItemHint() {
  if (GameDat) Campaign.UpdateItemHint(PointerX, PointerY, *GameDat, FGameData);
}
