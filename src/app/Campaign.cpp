/*
 * Keeps the campaign's display and progress state between story scenes. The layer pointers are
 * borrowed and may be null, so showing, hiding and the visibility test check them first.
 * AttachLayers must run before a display can appear, and DetachLayers clears both pointers.
 */
#include "app/Campaign.h"

#include <utility>

#include "app/CampaignDraw.h"
#include "app/CampaignRules.h"
#include "app/ReadMarks.h"
#include "layers/RLayerImg.h"

void TCampaign::AttachLayers(TLayerItem* statusStrip, TLayerItem* overlay) {
  StatusStrip = statusStrip;
  Overlay = overlay;
}

void TCampaign::DetachLayers() { AttachLayers(nullptr, nullptr); }

void TCampaign::SetStatusStripVisible(bool visible) {
  if (StatusStrip) StatusStrip->SetVisible(visible);
}

void TCampaign::SetOverlayVisible(bool visible) {
  if (Overlay) Overlay->SetVisible(visible);
}

bool TCampaign::OverlayVisible() const { return Overlay && Overlay->Visible; }

void TCampaign::HideDisplays() {
  SetOverlayVisible(false);
  SetStatusStripVisible(false);
}

void TCampaign::SetDefeatTarget(UStringView script, UStringView label) {
  // The views are copied into owned strings, so the caller's text need not outlive the call.
  DefeatLabel = UString(label);
  DefeatScript = UString(script);
  if (DefeatLabel.empty() && DefeatScript.empty()) {
    DefeatLabel = kDefaultDefeatLabel;
    DefeatScript = kDefaultDefeatScript;
  }
}

void TCampaign::UpdateItemHint(int32_t x, int32_t y, const TQTDGameDat& dat,
                               const TGameData& data) {
  if (!ItemListShown || !OverlayVisible()) return;
  const int32_t hint = ItemHintSlot(x, y, dat);
  if (hint == CurrentItem) return;
  // Set before drawing, because DrawItemHint is handed the campaign and no slot number of its own.
  CurrentItem = hint;
  DrawItemHint(*this, data);
}

bool TCampaign::MarkRead(UString mark) { return AddReadMark(ReadMarks, std::move(mark)); }

bool TCampaign::HasRead(UStringView mark) const { return HasReadMark(ReadMarks, mark); }
