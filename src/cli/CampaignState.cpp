/*
 * Reports campaign progress as three fields of an object the caller has open; the table from
 * TQTDGameDat::Variables() drives the first, so an entry added there appears without a change
 * here.
 */
#include "cli/CampaignState.h"

#include "cli/Json.h"
#include "app/TDMain.h"

void AppendCampaignState(const TggTDMain& main, TJsonWriter& json) {
  json.Key("vars").BeginObject();
  // Without game data, vars stays an empty object.
  if (const TQTDGameDat* dat = main.GameDat.get()) {
    for (const TGameVariable& v : TQTDGameDat::Variables()) {
      json.Key(v.Name);
      auto value = [&](int index) {
        const int32_t x = dat->ReadVariable(v, index);
        if (v.IsFlag) json.Value(x != 0);
        else json.Value(static_cast<int64_t>(x));
      };
      if (v.IsArray) {
        json.BeginArray();
        // Last is included; index i lands at array position i - First.
        for (int i = v.First; i <= v.Last; ++i) value(i);
        json.EndArray();
      } else {
        value(v.First);
      }
    }
  }
  json.EndObject();
  json.Field("currentItem", static_cast<int64_t>(main.Campaign.CurrentItem));
  json.Key("readMarks").BeginArray();
  for (const UString& mark : main.Campaign.ReadMarks.Lines) json.Value(mark);
  json.EndArray();
}
