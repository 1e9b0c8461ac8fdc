// The campaign's commands: words of a script command line that the story engine does not know,
// handed to the shell, and the item hint that follows the pointer over the item list.
#include <algorithm>

#include "app/CampaignDraw.h"
#include "app/CampaignRules.h"
#include "app/DebugLog.h"
#include "app/TDMain.h"
#include "battle/RRizelConst.h"
#include "core/Random.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"

namespace {

// The words of one command: word 0 is the keyword; a word the script left out reads as empty, and a
// number argument that is not a decimal integer counts as -1.
struct TCommandWords {
  const TStringList& Words;
  UStringView Word(size_t i) const { return i < Words.Count() ? UStringView(Words[i]) : UStringView(); }
  int Number(size_t i) const { return StrToIntDef(Word(i), -1); }
  // "消" or "消去" as the first argument: the display is taken down.
  bool Erase() const { return Word(1) == u"消" || Word(1) == u"消去"; }
};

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
    TOggData& music = m.SoundPlayer->Channel(0);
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

void DrawRandomItem(TggTDMain& m) {
  const auto candidates = RandomItemCandidates(*m.GameDat);
  m.CurrentItem = candidates[static_cast<size_t>(GameRandom().Below(kRandomCandidates))];
  if (m.CurrentItem >= 0) m.GameDat->SetItem(m.CurrentItem, true);
}

void Action(TggTDMain& m, const TCommandWords& w) {
  TQTDGameDat& dat = *m.GameDat;
  const UStringView action = w.Word(1);
  const int n = w.Number(2);
  if (action == u"進行") {
    if (n >= 1) {
      dat.SetAreaProgress(n, Next(dat.AreaProgress(n)));
    } else {
      dat.SetActions(2);
      if (dat.HasItem(32)) dat.SetActions(3);
      dat.SetTurn(dat.Turn() + 1);
    }
  } else if (action == u"調教") {
    if (n < 1) return;
    dat.SetActions(dat.Actions() - 1);
    dat.SetSubmission(n, Clamp15(dat.Submission(n) + 1));
    if (dat.Affection(n) > 1) dat.SetAffection(n, Clamp15(dat.Affection(n) - 1));
  } else if (action == u"求愛") {
    if (n < 1) return;
    dat.SetActions(dat.Actions() - 1);
    dat.SetAffection(n, Clamp15(dat.Affection(n) + 1));
    if (dat.Submission(n) > 1) dat.SetSubmission(n, Clamp15(dat.Submission(n) - 1));
  }
}

enum class TCommand {
  Initialise, RoundReset, Battle, ItemList, AreaGauges, StatusLine, RouteFlag, Consume, Take,
  RandomItem, HeroineIn, HeroineOut, Action, Shutdown
};

// The keywords in the order they are tried.
constexpr struct {
  const char16_t* Keyword;
  TCommand Command;
} kCommands[] = {
    {u"初期化", TCommand::Initialise},       {u"周回リセット", TCommand::RoundReset},
    {u"戦闘開始", TCommand::Battle},         {u"アイテム情報", TCommand::ItemList},
    {u"戦場情報", TCommand::AreaGauges},     {u"上部情報", TCommand::StatusLine},
    {u"リゼルルート", TCommand::RouteFlag},  {u"アイテム消費", TCommand::Consume},
    {u"アイテム取得", TCommand::Take},       {u"取得アイテム選定", TCommand::RandomItem},
    {u"ヒロイン登場", TCommand::HeroineIn},  {u"ヒロイン退場", TCommand::HeroineOut},
    {u"行動", TCommand::Action},             {u"シャットダウン", TCommand::Shutdown},
};

}  // namespace

void TggTDMain::NovelCommand(TStringList& words) {
  if (words.Count() == 0) return;
  const TCommandWords w{words};
  const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const auto& c) { return w.Word(0) == c.Keyword; });
  if (found == std::end(kCommands)) return;
  // The engine tried the keyword as a picture first; the file cache's report of that is dropped.
  TStringList& log = DebugLog();
  if (log.Count() > 0) log.Delete(log.Count() - 1);
  TQTDGameDat& dat = *GameDat;
  switch (found->Command) {
    case TCommand::Initialise: dat.ResetAll(); break;
    case TCommand::RoundReset: dat.ResetRound(); break;
    case TCommand::Battle: StartBattle(*this, w); break;
    case TCommand::ItemList: ShowItemList(*this, w); break;
    case TCommand::AreaGauges: ShowAreaGauges(*this, w); break;
    case TCommand::StatusLine: ShowStatusLine(*this, w); break;
    case TCommand::RouteFlag: dat.SetRouteFlag(true); break;
    case TCommand::Consume: ConsumeItem(*this, w); break;
    case TCommand::Take: TakeItem(*this, w); break;
    case TCommand::RandomItem: DrawRandomItem(*this); break;
    case TCommand::HeroineIn:
      if (w.Number(1) > 0) dat.SetMember(w.Number(1), true);
      break;
    case TCommand::HeroineOut:
      if (w.Number(1) > 0) dat.SetMember(w.Number(1), false);
      break;
    case TCommand::Action: Action(*this, w); break;
    case TCommand::Shutdown: Host().Close(); break;
  }
}

void TggTDMain::UpdateItemHint() {
  if (!ItemListShown || !Overlay || !Overlay->Visible) return;
  const int32_t hint = ItemHintSlot(PointerX, PointerY, *GameDat);
  if (hint == CurrentItem) return;
  CurrentItem = hint;
  DrawItemHint(*this);
}
