// The campaign's commands: words of a script command line that the story engine does not know,
// handed to the shell, their table, and the item hint that follows the pointer over the item list.
#include <algorithm>

#include "app/CampaignCommands.h"
#include "app/CampaignDraw.h"
#include "app/CampaignRules.h"
#include "app/DebugLog.h"
#include "app/TDMain.h"
#include "battle/RRizelConst.h"
#include "core/Random.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"
#include "sound/SoundChannels.h"

namespace {

using TCommandWords = TCampaignWords;

int32_t Clamp15(int32_t v) { return std::min<int32_t>(15, std::max<int32_t>(0, v)); }

// v + 1 in 32-bit arithmetic that wraps around, as the game's counters do. Area progress and battle
// counts have no upper bound, and a save file may hold any value in them.
int32_t Next(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

void StartBattle(TggTDMain& m, const TCommandWords& w) {
  TQTDGameDat& dat = *m.GameDat;
  m.DefeatLabel = UString(w.Word(3));
  m.DefeatScript = UString(w.Word(2));
  if (m.DefeatLabel.empty() && m.DefeatScript.empty()) {
    m.DefeatLabel = u"*スタート";
    m.DefeatScript = u"敗北.txt";
  }
  if (m.Overlay) m.Overlay->SetVisible(false);
  const int area = w.Number(1);
  if (area > 0) {
    m.QTDGame->StartGarrison = dat.Garrison(area);
    dat.SetBattleCount(area, Next(dat.BattleCount(area)));
    if (dat.Garrison(area) > 0) dat.SetGarrison(area, dat.Garrison(area) - 1);
  } else {
    m.QTDGame->StartGarrison = 1;
  }
  m.BattleFinished = false;
  m.QTDGame->SetupBattle(area);
  m.QTDGame->Active = true;
  if (m.SoundPlayer) {
    TOggData& music = m.SoundPlayer->Channel(kMusicChannel);
    music.Open(rizel::kBattleMusic);
    music.Play(true);
  }
}

void ShowItemList(TggTDMain& m, const TCommandWords& w) {
  if (w.Erase()) {
    if (m.Overlay) m.Overlay->SetVisible(false);
    m.ItemListShown = false;
    return;
  }
  if (m.Overlay) m.Overlay->SetVisible(true);
  m.ItemListShown = true;
  DrawItemList(m);
}

void ShowAreaGauges(TggTDMain& m, const TCommandWords& w) {
  if (w.Erase()) {
    if (m.Overlay) m.Overlay->SetVisible(false);
    return;
  }
  DrawAreaGauges(m);
  if (m.Overlay) m.Overlay->SetVisible(true);
}

void ShowStatusLine(TggTDMain& m, const TCommandWords& w) {
  if (w.Erase()) {
    if (m.StatusStrip) m.StatusStrip->SetVisible(false);
    if (m.mmSave) m.mmSave->SetEnabled(false);
    return;
  }
  DrawStatusLine(m);
  if (m.StatusStrip) m.StatusStrip->SetVisible(true);
  if (m.mmSave) m.mmSave->SetEnabled(true);
}

void ConsumeItem(TggTDMain& m, const TCommandWords& w) {
  TQTDGameDat& dat = *m.GameDat;
  m.CurrentItem = w.Number(1);
  if (m.CurrentItem < 5 || m.CurrentItem > 15) {
    m.CurrentItem = -1;
  } else {
    dat.SetItem(m.CurrentItem, false);
    if (m.CurrentItem == 13) dat.SetSpecialItemSeen(true);
  }
  if (w.Words.Count() >= 3 && w.Word(2) == u"リゼル") dat.SetRouteHint(true);
}

void TakeItem(TggTDMain& m, const TCommandWords& w) {
  TQTDGameDat& dat = *m.GameDat;
  m.CurrentItem = w.Number(1);
  if (m.CurrentItem < 1 || m.CurrentItem > TQTDGameDat::kItems) {
    m.CurrentItem = -1;
    return;
  }
  dat.SetItem(m.CurrentItem, true);
  if (m.CurrentItem == 13) dat.SetSpecialItemSeen(true);
}

void DrawRandomItem(TggTDMain& m, const TCommandWords&) {
  const auto candidates = RandomItemCandidates(*m.GameDat);
  m.CurrentItem = candidates[static_cast<size_t>(GameRandom().Below(kRandomCandidates))];
  if (m.CurrentItem >= 0) m.GameDat->SetItem(m.CurrentItem, true);
}

// "行動/進行" with an area: the area's progress goes on; without one, the next turn begins.
void AdvanceAction(TggTDMain& m, const TCommandWords& w) {
  TQTDGameDat& dat = *m.GameDat;
  const int n = w.Number(2);
  if (n >= 1) {
    dat.SetAreaProgress(n, Next(dat.AreaProgress(n)));
  } else {
    dat.SetActions(2);
    if (dat.HasItem(32)) dat.SetActions(3);
    dat.SetTurn(dat.Turn() + 1);
  }
}

// "調教" (court false) and "求愛" (court true) with heroine n: one action is spent; submission,
// respectively affection, rises by 1 and the other value falls by 1 unless it is 1 or less, both
// held within 0 to 15.
void TrainOrCourt(TggTDMain& m, const TCommandWords& w, bool court) {
  TQTDGameDat& dat = *m.GameDat;
  const int n = w.Number(2);
  if (n < 1) return;
  dat.SetActions(dat.Actions() - 1);
  const int32_t affection = dat.Affection(n), submission = dat.Submission(n);
  const int32_t up = Clamp15((court ? affection : submission) + 1);
  const int32_t downFrom = court ? submission : affection;
  const int32_t down = downFrom > 1 ? Clamp15(downFrom - 1) : downFrom;
  dat.SetAffection(n, court ? up : down);
  dat.SetSubmission(n, court ? down : up);
}

void TrainAction(TggTDMain& m, const TCommandWords& w) { TrainOrCourt(m, w, false); }

void CourtAction(TggTDMain& m, const TCommandWords& w) { TrainOrCourt(m, w, true); }

void RunAction(TggTDMain& m, const TCommandWords& w) {
  if (const TCampaignAction* action = FindCampaignAction(w.Word(1))) action->Handler(m, w);
}

void NewGame(TggTDMain& m, const TCommandWords&) { m.GameDat->ResetAll(); }

void NewRound(TggTDMain& m, const TCommandWords&) { m.GameDat->ResetRound(); }

void RouteFlagOn(TggTDMain& m, const TCommandWords&) { m.GameDat->SetRouteFlag(true); }

void HeroineEnters(TggTDMain& m, const TCommandWords& w) {
  if (w.Number(1) > 0) m.GameDat->SetMember(w.Number(1), true);
}

void HeroineLeaves(TggTDMain& m, const TCommandWords& w) {
  if (w.Number(1) > 0) m.GameDat->SetMember(w.Number(1), false);
}

void CloseWindow(TggTDMain& m, const TCommandWords&) { m.Host().Close(); }

}  // namespace

std::span<const TCampaignCommand> CampaignCommands() {
  using enum TCampaignCommandId;
  static constexpr TCampaignCommand kCommands[] = {
      {Initialise, u"初期化", &NewGame, u""},
      {RoundReset, u"周回リセット", &NewRound, u""},
      {Battle, u"戦闘開始", &StartBattle, u"area [/ defeat script / defeat label]"},
      {ItemList, u"アイテム情報", &ShowItemList, u"[消 | 消去]"},
      {AreaGauges, u"戦場情報", &ShowAreaGauges, u"[消 | 消去]"},
      {StatusLine, u"上部情報", &ShowStatusLine, u"[消 | 消去]"},
      {RouteFlag, u"リゼルルート", &RouteFlagOn, u""},
      {Consume, u"アイテム消費", &ConsumeItem, u"item [/ リゼル]"},
      {Take, u"アイテム取得", &TakeItem, u"item"},
      {RandomItem, u"取得アイテム選定", &DrawRandomItem, u""},
      {HeroineIn, u"ヒロイン登場", &HeroineEnters, u"heroine"},
      {HeroineOut, u"ヒロイン退場", &HeroineLeaves, u"heroine"},
      {Action, u"行動", &RunAction, u"action [/ number]"},
      {Shutdown, u"シャットダウン", &CloseWindow, u""},
  };
  return kCommands;
}

const TCampaignCommand* FindCampaignCommand(UStringView keyword) {
  for (const TCampaignCommand& command : CampaignCommands())
    if (command.Keyword == keyword) return &command;
  return nullptr;
}

std::span<const TCampaignAction> CampaignActions() {
  static constexpr TCampaignAction kActions[] = {
      {u"進行", &AdvanceAction, u"[area]"},
      {u"調教", &TrainAction, u"heroine"},
      {u"求愛", &CourtAction, u"heroine"},
  };
  return kActions;
}

const TCampaignAction* FindCampaignAction(UStringView word) {
  for (const TCampaignAction& action : CampaignActions())
    if (action.Word == word) return &action;
  return nullptr;
}

void TggTDMain::NovelCommand(TStringList& words) {
  if (words.Count() == 0) return;
  const TCampaignCommand* command = FindCampaignCommand(words[0]);
  if (!command) return;
  // The engine tried the keyword as a picture first; the file cache's report of that is dropped.
  TStringList& log = DebugLog();
  if (log.Count() > 0) log.Delete(log.Count() - 1);
  command->Handler(*this, TCampaignWords{words});
}

void TggTDMain::UpdateItemHint() {
  if (!ItemListShown || !Overlay || !Overlay->Visible) return;
  const int32_t hint = ItemHintSlot(PointerX, PointerY, *GameDat);
  if (hint == CurrentItem) return;
  CurrentItem = hint;
  DrawItemHint(*this);
}
