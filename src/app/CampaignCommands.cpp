// The campaign's commands: words of a script command line that the story engine does not know and
// the shell hands over, their handlers and their table.
#include "app/CampaignCommands.h"

#include <algorithm>

#include "app/Campaign.h"
#include "app/CampaignDraw.h"
#include "app/CampaignRules.h"
#include "app/Host.h"
#include "app/MenuModel.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RRizelConst.h"
#include "core/Random.h"
#include "layers/RLayerImg.h"
#include "sound/RSoundPlayer.h"
#include "sound/SoundChannels.h"

namespace {

using TCommandWords = TCampaignWords;

// Holds a heroine's value in range: 16 becomes 15 and -1 becomes 0.
int32_t Clamp15(int32_t v) { return std::min<int32_t>(15, std::max<int32_t>(0, v)); }

// v + 1 in 32-bit arithmetic that wraps around, as the game's counters do. Area progress and battle
// counts have no upper bound, and a save file may hold any value in them.
int32_t Next(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); }

// Starts the battle for the area in word 1, with words 2 and 3 as the target of a defeat. An area
// above 0 counts the battle and uses up one garrison; area 0 or below touches no area values and
// fights with a garrison of 1.
void StartBattle(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  TQTDGameDat& dat = s.Dat;
  c.SetDefeatTarget(w.Word(2), w.Word(3));
  c.SetOverlayVisible(false);
  const int area = w.Number(1);
  if (area > 0) {
    // Taken before the stored garrison is lowered, so the battle gets the old value: with 3
    // stored, StartGarrison is 3 and 2 remain. A stored 0 stays 0.
    s.Battle.StartGarrison = dat.Garrison(area);
    dat.SetBattleCount(area, Next(dat.BattleCount(area)));
    if (dat.Garrison(area) > 0) dat.SetGarrison(area, dat.Garrison(area) - 1);
  } else {
    s.Battle.StartGarrison = 1;
  }
  s.BattleFinished = false;
  s.Battle.SetupBattle(area);
  s.Battle.Active = true;
  // Without a sound player the battle starts all the same, just without music.
  if (s.Sound) {
    TOggData& music = s.Sound->Channel(kMusicChannel);
    music.Open(rizel::kBattleMusic);
    music.Play(true);
  }
}

// Sets both the overlay's visibility and ItemListShown, since TCampaign::UpdateItemHint follows
// the pointer only while both hold; erasing clears both.
void ShowItemList(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  if (w.Erase()) {
    c.SetOverlayVisible(false);
    c.ItemListShown = false;
    return;
  }
  c.SetOverlayVisible(true);
  c.ItemListShown = true;
  DrawItemList(c, s.Dat, s.Data);
}

// The gauges share one overlay layer with the item list, so erasing either display hides whatever
// the layer holds. The drawing is finished before the layer is shown.
void ShowAreaGauges(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  if (w.Erase()) {
    c.SetOverlayVisible(false);
    return;
  }
  DrawAreaGauges(c, s.Dat, s.Data, s.SceneLayers);
  c.SetOverlayVisible(true);
}

// The save menu entry is enabled and disabled together with the status line, so a script that
// erases the line also turns saving from that entry off. SaveMenu may be null.
void ShowStatusLine(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  if (w.Erase()) {
    c.SetStatusStripVisible(false);
    if (s.SaveMenu) s.SaveMenu->SetEnabled(false);
    return;
  }
  DrawStatusLine(c, s.Dat);
  c.SetStatusStripVisible(true);
  if (s.SaveMenu) s.SaveMenu->SetEnabled(true);
}

void ConsumeItem(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  TQTDGameDat& dat = s.Dat;
  c.CurrentItem = w.Number(1);
  // Only items 5 to 15 can be consumed. Another number, such as 3 or 16, leaves the owned items
  // alone and sets CurrentItem to -1.
  if (c.CurrentItem < 5 || c.CurrentItem > 15) {
    c.CurrentItem = -1;
  } else {
    dat.SetItem(c.CurrentItem, false);
    if (c.CurrentItem == 13) dat.SetSpecialItemSeen(true);
  }
  // Stands outside the range test, so the route hint is set even when the item number was refused.
  // The count includes the command word itself: command, item and "リゼル" make 3.
  if (w.Words.Count() >= 3 && w.Word(2) == u"リゼル") dat.SetRouteHint(true);
}

void TakeItem(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  TQTDGameDat& dat = s.Dat;
  c.CurrentItem = w.Number(1);
  // Accepts the whole item range, unlike ConsumeItem; a number outside it gives nothing and leaves
  // CurrentItem at -1.
  if (c.CurrentItem < 1 || c.CurrentItem > TQTDGameDat::kItems) {
    c.CurrentItem = -1;
    return;
  }
  dat.SetItem(c.CurrentItem, true);
  if (c.CurrentItem == 13) dat.SetSpecialItemSeen(true);
}

void DrawRandomItem(TCampaign& c, TCampaignShell& s, const TCommandWords&) {
  const auto candidates = RandomItemCandidates(s.Dat);
  // The index runs from 0 to kRandomCandidates - 1, so RandomItemCandidates must supply at least
  // that many entries.
  c.CurrentItem = candidates[static_cast<size_t>(GameRandom().Below(kRandomCandidates))];
  // A negative candidate stands for no item: CurrentItem takes it over, and nothing is added to
  // the owned items.
  if (c.CurrentItem >= 0) s.Dat.SetItem(c.CurrentItem, true);
}

// "行動/進行" with an area: the area's progress goes on; without one, the next turn begins.
void AdvanceAction(TCampaign&, TCampaignShell& s, const TCommandWords& w) {
  TQTDGameDat& dat = s.Dat;
  const int n = w.Number(2);
  if (n >= 1) {
    dat.SetAreaProgress(n, Next(dat.AreaProgress(n)));
  } else {
    // The actions are set, not added to, so any left from the last turn are lost. The new turn has
    // 2, or 3 while item 32 is owned.
    dat.SetActions(2);
    if (dat.HasItem(32)) dat.SetActions(3);
    dat.SetTurn(dat.Turn() + 1);
  }
}

// "調教" (court false) and "求愛" (court true) with heroine n: one action is spent; submission,
// respectively affection, rises by 1 and the other value falls by 1 unless it is 1 or less, both
// held within 0 to 15.
void TrainOrCourt(TQTDGameDat& dat, const TCommandWords& w, bool court) {
  const int n = w.Number(2);
  // Returns before an action is spent, so a heroine number below 1 costs nothing.
  if (n < 1) return;
  dat.SetActions(dat.Actions() - 1);
  // Both values are read before either is written. Courting at affection 15 and submission 4 gives
  // 15 and 3; training at the same values gives affection 14 and submission 5.
  const int32_t affection = dat.Affection(n), submission = dat.Submission(n);
  const int32_t up = Clamp15((court ? affection : submission) + 1);
  const int32_t downFrom = court ? submission : affection;
  // A value of 1 or 0 is kept as it is, so falling never brings a value from 1 down to 0.
  const int32_t down = downFrom > 1 ? Clamp15(downFrom - 1) : downFrom;
  dat.SetAffection(n, court ? up : down);
  dat.SetSubmission(n, court ? down : up);
}

void TrainAction(TCampaign&, TCampaignShell& s, const TCommandWords& w) {
  TrainOrCourt(s.Dat, w, false);
}

void CourtAction(TCampaign&, TCampaignShell& s, const TCommandWords& w) {
  TrainOrCourt(s.Dat, w, true);
}

// Word 1 picks the action and the same words are passed on, which is why the action handlers read
// their number from word 2 while plain commands read it from word 1. An unknown action does
// nothing.
void RunAction(TCampaign& c, TCampaignShell& s, const TCommandWords& w) {
  if (const TCampaignAction* action = FindCampaignAction(w.Word(1))) action->Handler(c, s, w);
}

void NewGame(TCampaign&, TCampaignShell& s, const TCommandWords&) { s.Dat.ResetAll(); }

void NewRound(TCampaign&, TCampaignShell& s, const TCommandWords&) { s.Dat.ResetRound(); }

void RouteFlagOn(TCampaign&, TCampaignShell& s, const TCommandWords&) { s.Dat.SetRouteFlag(true); }

void HeroineEnters(TCampaign&, TCampaignShell& s, const TCommandWords& w) {
  // A number of 0 or below is ignored, here and in HeroineLeaves.
  if (w.Number(1) > 0) s.Dat.SetMember(w.Number(1), true);
}

void HeroineLeaves(TCampaign&, TCampaignShell& s, const TCommandWords& w) {
  if (w.Number(1) > 0) s.Dat.SetMember(w.Number(1), false);
}

void CloseWindow(TCampaign&, TCampaignShell& s, const TCommandWords&) { s.Host.Close(); }

}  // namespace

std::span<const TCampaignCommand> CampaignCommands() {
  using enum TCampaignCommandId;
  // Each row holds the id, the keyword, the handler and a summary of the arguments. The table is
  // static, so the returned span, and pointers to its rows, stay valid after the call.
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

// The keyword must match exactly. The caller gets a pointer into the static table, which it must
// not free, or nullptr for an unknown word.
const TCampaignCommand* FindCampaignCommand(UStringView keyword) {
  for (const TCampaignCommand& command : CampaignCommands())
    if (command.Keyword == keyword) return &command;
  return nullptr;
}

std::span<const TCampaignAction> CampaignActions() {
  // These handlers have the same signature as the commands' but are reached through RunAction; a
  // new action needs just a row here.
  static constexpr TCampaignAction kActions[] = {
      {u"進行", &AdvanceAction, u"[area]"},
      {u"調教", &TrainAction, u"heroine"},
      {u"求愛", &CourtAction, u"heroine"},
  };
  return kActions;
}

// Searches the actions as FindCampaignCommand searches the commands; RunAction relies on nullptr
// for a word that is not in the table.
const TCampaignAction* FindCampaignAction(UStringView word) {
  for (const TCampaignAction& action : CampaignActions())
    if (action.Word == word) return &action;
  return nullptr;
}
