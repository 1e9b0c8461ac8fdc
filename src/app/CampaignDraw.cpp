// The campaign's displays on the shell layers: status line, item list, area gauges and the item
// description under the pointer.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/CampaignDraw.h"
#include "app/Campaign.h"
#include "app/CampaignRules.h"
#include "app/GameData.h"
#include "battle/GGQTDGameDat.h"
#include "layers/RFont.h"
#include "layers/RLayerList.h"
#include "novel/RNovelTokens.h"

namespace {

constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kGaugeColor = 0xBB00FF00u;
constexpr const char16_t* kStripFont = u"ＭＳ ゴシック";
constexpr const char16_t* kOverlayFont = u"ＭＳ Ｐゴシック";

UString Padded(const char* format, int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<int>(value));
  return Utf8ToU(text);
}

// The layer's bitmap, or nullptr while the layer or its bitmap is missing.
TBitmap32* BitmapOf(TLayerItem* layer) { return layer ? layer->Bitmap : nullptr; }

}  // namespace

std::vector<UString> ItemDescriptionLines(const TGameData& data, int n) {
  // The game data keeps line breaks as "\n"; descriptions written with "/" work as well.
  UString text = data.Get(u"item" + IntToU(n) + u".desc");
  for (char16_t& c : text)
    if (c == u'\n') c = u'/';
  TStringList words;
  SplitCommand(text, words);
  return words.Lines;
}

void DrawStatusLine(TCampaign& campaign, const TQTDGameDat& dat) {
  TBitmap32* bitmap = BitmapOf(campaign.StatusStrip);
  if (!bitmap) return;
  bitmap->Clear(0x00000000u);
  const TFont figures(kStripFont, 22);
  figures.TextOut(*bitmap, 14, 14, Padded("%3d", dat.Turn()), kWhite, 0);
  figures.TextOut(*bitmap, 204, 14, Padded("%2d", dat.ConqueredCount()), kWhite, 0);
  figures.TextOut(*bitmap, 310, 14, Padded("%2d", dat.GeneralCount()), kWhite, 0);
  figures.TextOut(*bitmap, 412, 14, Padded("%5d", WarFunds(dat)), kWhite, 0);
  figures.TextOut(*bitmap, 560, 14, Padded("%9d", dat.HighScore()), kWhite, 0);
  const TFont actions(kStripFont, 28);
  actions.TextOut(*bitmap, 755, 10, Padded("%d", dat.Actions()), kWhite, 1);
  campaign.StatusStrip->Invalidate();
}

void DrawItemList(TCampaign& campaign, const TQTDGameDat& dat, const TGameData& data) {
  TBitmap32* bitmap = BitmapOf(campaign.Overlay);
  if (!bitmap) return;
  bitmap->Clear(0x00000000u);
  const TFont font(kOverlayFont, 16);
  for (int n = 1; n <= TQTDGameDat::kItems; ++n) {
    if (!dat.HasItem(n)) continue;
    font.TextOut(*bitmap, ((n - 1) % 4) * 200 + 4, ((n - 1) / 4) * 25 + 106, data.ItemName(n),
                 kWhite, 0);
  }
  campaign.Overlay->Invalidate();
}

void DrawAreaGauges(TCampaign& campaign, const TQTDGameDat& dat, const TGameData& data,
                    const TLayerList* layers) {
  TBitmap32* bitmap = BitmapOf(campaign.Overlay);
  if (!bitmap) return;
  bitmap->Clear(0x00000000u);
  // Layer names are picture names in ASCII lower case; the table is compared the same way.
  std::vector<UString> buttons;
  for (int i = 1; i <= 13; ++i) buttons.push_back(AsciiLower(data.AreaButton(i)));
  if (layers) {
    for (int l = 0; l < layers->Count(); ++l) {
      const TLayerItem* layer = (*layers)[l];
      if (!layer || layer->Name.rfind(u"btn", 0) != 0) continue;
      int area = -1;
      for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].empty() && AsciiLower(layer->Name) == buttons[i]) {
          area = static_cast<int>(i) + 2;
          break;
        }
      }
      if (area < 0) continue;
      // A script may place a button anywhere; a far-away one draws nothing either way, so its
      // position is held where the box arithmetic below cannot overflow.
      constexpr int64_t kFar = 1 << 20;
      const int x = static_cast<int>(std::clamp<int64_t>(int64_t{layer->Position->X} + 50, -kFar, kFar));
      const int y = static_cast<int>(std::clamp<int64_t>(int64_t{layer->Position->Y} + 22, -kFar, kFar));
      const int32_t garrison = dat.Garrison(area);
      for (int j = 0; j < 7; ++j) {
        const TRect box = Rect(x + 11 * j, y, x + 11 * j + 9, y + 12);
        if (j < garrison) bitmap->FillRect(box, kGaugeColor);
        else bitmap->FrameRect(box, kGaugeColor);
      }
    }
  }
  campaign.Overlay->Invalidate();
}

void DrawItemHint(TCampaign& campaign, const TGameData& data) {
  TBitmap32* bitmap = BitmapOf(campaign.Overlay);
  if (!bitmap) return;
  bitmap->FillRect(Rect(0, 510, 640, 600), 0x00000000u);
  campaign.Overlay->Invalidate();
  if (campaign.CurrentItem < 1) return;
  const TFont font(kOverlayFont, 15);
  const std::vector<UString> lines = ItemDescriptionLines(data, campaign.CurrentItem);
  for (size_t i = 0; i < lines.size(); ++i)
    font.TextOut(*bitmap, 8, 514 + 18 * static_cast<int>(i), lines[i], kWhite, 0);
}
