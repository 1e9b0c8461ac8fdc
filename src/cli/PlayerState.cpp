/*
 * Appends the "player" object to a report that the caller has open, taking settings from the
 * player's features and the skip state and recorded pages from the story engine. Without player
 * features nothing is written, not even the key; without a story engine "skipping" is false and
 * "historyPages" is 0.
 */
#include "cli/PlayerState.h"

#include "app/PlayerFeatures.h"
#include "app/TDMain.h"
#include "cli/Json.h"
#include "novel/RNovelGame.h"

void AppendPlayerState(const TggTDMain& main, TJsonWriter& j) {
  const TPlayerFeatures* p = main.Player.get();
  if (!p) return;
  const TNovelGame* game = main.NovelView();
  const THistoryView& view = p->History();
  j.Key("player").BeginObject();
  j.Field("fullscreen", p->Fullscreen).Field("autoForward", p->AutoForward);
  j.Field("autoForwardLeft", p->AutoForwardLeft).Field("skipReadOnly", p->SkipReadOnly);
  j.Field("labelRead", p->LabelRead).Field("skipping", game && game->SkipHeld);
  j.Field("historyOpen", view.IsOpen()).Field("historyScroll", view.Scroll());
  j.Field("historyMaxScroll", view.MaxScroll());
  j.Field("historyPages", game ? static_cast<int64_t>(game->History.Pages().size()) : 0);
  // The text of the pages is written only while the history is open; otherwise the key is missing.
  if (view.IsOpen() && game) {
    j.Key("history").BeginArray();
    for (const TNovelPage& page : game->History.Pages()) {
      j.BeginArray();
      for (const UString& line : page.Lines) j.Value(line);
      j.EndArray();
    }
    j.EndArray();
  }
  j.Key("thumbnails").BeginArray();
  // Slots count from 0, and a slot without a menu item is passed over.
  for (int s = 0; s < TggTDMain::kSaveSlots; ++s) {
    const TMenuItem* item = main.LoadItems[static_cast<size_t>(s)];
    if (item && item->Icon()) j.Value(s);
  }
  j.EndArray();
  j.EndObject();
}
