/*
 * Builds the state report by letting each helper append finished fields or closed arrays to one
 * writer, whose outer object ShellStateJson opens first and closes last. The order of the calls is
 * therefore the order of the fields. The story engine and the battle may be absent, and then their
 * keys are left out rather than written as null, so a reader of the report has to test for them.
 */
#include "cli/ShellState.h"

#include "cli/BattleState.h"
#include "cli/CampaignState.h"
#include "app/DebugLog.h"
#include "cli/Json.h"
#include "cli/PlayerState.h"
#include "app/TDMain.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerLabel.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"
#include "sound/ROggData.h"
#include "sound/RSoundPlayer.h"

namespace {

constexpr int kChannels = TSoundPlayer::kChannelCount;

// Writes the four edges, not a position with width and height.
void Rect4(TJsonWriter& j, const TRect& r) {
  j.BeginArray().Value(r.Left).Value(r.Top).Value(r.Right).Value(r.Bottom).EndArray();
}

void NovelState(TJsonWriter& j, const TNovelGame& g) {
  j.Field("script", g.ScriptName).Field("label", g.LabelName).Field("line", g.LineIndex);
  j.Field("charPos", g.CharPos).Field("waiting", g.Waiting).Field("waitLeft", g.WaitLeft);
  j.Field("windowHidden", g.WindowHidden).Field("textSpeed", g.TextSpeed).Field("antiAlias", g.AntiAlias);
}

// The name a layer is reported by: its picture name, or the shell layer it is (those carry no name
// of their own).
UString ReportedName(const TggTDMain& m, const TLayerItem* l) {
  // Compared by address, before the name is looked at, so these two get their fixed names whatever
  // Name holds.
  if (l == m.Campaign.StatusStrip) return u"statusstrip";
  if (l == m.Campaign.Overlay) return u"overlay";
  return l->Name;
}

void ScenePictures(TJsonWriter& j, const TggTDMain& m, const TNovelGame& g) {
  j.Field("background", g.BackgroundState.Name);
  j.Field("face", g.FaceState.Name);
  j.Key("standing").BeginArray();
  for (const TLayerState& s : g.StandingStates) j.Value(s.Name);
  j.EndArray();
  j.Key("choices").BeginArray();
  // The count is capped by the size of the array, and empty slots are skipped, so an entry's place
  // in the JSON array need not be its slot number. The buttons below follow the same rule.
  for (int i = 0; i < g.ChoiceCount && i < TNovelGame::kMaxChoices; ++i) {
    const TLayerLabel* c = g.Choices[static_cast<size_t>(i)];
    if (!c) continue;
    j.BeginObject().Field("caption", c->Caption).Field("enabled", c->HighlightEnabled);
    j.Field("x", c->Position->X).Field("y", c->Position->Y).Field("z", c->Position->Z).EndObject();
  }
  j.EndArray();
  j.Key("buttons").BeginArray();
  for (int i = 0; i < g.ButtonCount && i < TNovelGame::kMaxButtons; ++i) {
    const TLayerButton* b = g.Buttons[static_cast<size_t>(i)];
    if (!b) continue;
    j.BeginObject().Field("picture", b->Name).Field("x", b->Position->X).Field("y", b->Position->Y);
    j.Field("z", b->Position->Z).Field("alpha", b->Position->Alpha).EndObject();
  }
  j.EndArray();
  j.Key("layers").BeginArray();
  const TLayerList& list = *g.Layers;
  // Layers keep the order of the list, and hidden ones are reported too, with "visible" false.
  for (int i = 0; i < list.Count(); ++i) {
    const TLayerItem* l = list[i];
    j.BeginObject().Field("name", ReportedName(m, l)).Field("x", l->Position->X).Field("y", l->Position->Y);
    j.Field("z", l->Position->Z).Field("alpha", l->Position->Alpha).Field("visible", l->Visible);
    j.Field("width", l->Width).Field("height", l->Height).EndObject();
  }
  j.EndArray();
}

// Without a sound player the array is written empty, so the key is there in either case. Adding
// 2^31 before the shift rounds the fade to the nearest percent: a gain of 2^31 gives (100 * 2^31 +
// 2^31) >> 32 = 50.
void Channels(TJsonWriter& j, const TSoundPlayer* player) {
  j.Key("channels").BeginArray();
  for (int n = 0; player && n < kChannels; ++n) {
    const TOggData* ch = &player->Channel(n);
    // The fade gain is kept with 2^32 for 100 percent.
    const int64_t fade = (ch->Gain() * 100 + (int64_t{1} << 31)) >> 32;
    j.BeginObject().Field("n", n).Field("file", ch->FileName()).Field("playing", ch->Playing());
    j.Field("loop", ch->Loop()).Field("volume", ch->GetVolume()).Field("master", ch->GetMasterVolume());
    j.Field("fade", fade).EndObject();
  }
  j.EndArray();
}

void Menus(TJsonWriter& j, const TMainMenu& menu) {
  j.Key("menus").BeginArray();
  menu.ForEach([&](TMenuItem& item) {
    // Leaves only this call of the lambda; the walk goes on with the next item. Disabled items are
    // kept.
    if (item.IsSeparator()) return;
    j.BeginObject().Field("name", item.Name()).Field("caption", item.Caption());
    j.Field("enabled", item.Enabled()).Field("checked", item.Checked()).EndObject();
  });
  j.EndArray();
}

}  // namespace

std::string ShellStateJson(const TggTDMain& main, int64_t frame, const std::vector<UString>& questions,
                           bool battleGrid) {
  TJsonWriter j;
  j.BeginObject();
  j.Field("frame", frame).Field("mode", main.BattleMode() ? "battle" : "novel");
  // The story view is asked for twice, here and after the picture rectangle, because its fields
  // are written in two places of the report.
  if (const TNovelGame* g = main.NovelView()) NovelState(j, *g);
  j.Key("pointer").BeginArray().Value(main.PointerX).Value(main.PointerY).EndArray();
  j.Key("pictureRect");
  Rect4(j, main.PictureRect);
  if (const TNovelGame* g = main.NovelView()) ScenePictures(j, main, *g);
  Channels(j, main.SoundPlayer.get());
  Menus(j, main.Menu());
  AppendCampaignState(main, j);  // vars, currentItem, readMarks
  AppendPlayerState(main, j);    // player
  // The battle object can exist before any battle has been set up, so the set-up count decides.
  // From the first set-up on the section stays, in story mode as well.
  if (main.QTDGame && main.QTDGame->SetupCount > 0) {
    j.Key("battle").BeginObject();
    AppendBattleState(*main.QTDGame, main.BattleFinished, battleGrid, j);
    j.EndObject();
  }
  j.Key("questions").BeginArray();
  for (const UString& q : questions) j.Value(q);
  j.EndArray();
  j.Key("debugLog").BeginArray();
  // The lines are read and not cleared, so a line appears again in each later report for as long
  // as the log holds it.
  for (const UString& line : DebugLog().Lines) j.Value(line);
  j.EndArray();
  j.EndObject();
  return j.Text();
}
