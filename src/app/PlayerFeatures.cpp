#include "app/PlayerFeatures.h"

#include <algorithm>
#include <system_error>

#include "app/DebugLog.h"
#include "app/SlotThumbnail.h"
#include "app/TDMain.h"
#include "core/AtomicFile.h"
#include "core/ProfileFile.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"
#include "sound/SoundChannels.h"

namespace {

// The keys of the "Player" section.
constexpr const char16_t* kFullscreenKey = u"Fullscreen";
constexpr const char16_t* kAutoForwardKey = u"AutoForward";
constexpr const char16_t* kSkipReadOnlyKey = u"SkipReadOnly";
// Rows Page Up and Page Down move the history: a screenful less one, so one row stays in view.
constexpr int kPageRows = THistoryView::kVisibleRows - 1;
// Wheel deltas beyond this many notches in one event are not counted.
constexpr int kMaxWheelNotches = 100;

}  // namespace

int32_t AutoForwardPause(int32_t pageChars) {
  const int64_t ms = kAutoForwardBaseMs + int64_t{kAutoForwardPerCharMs} * std::max(0, pageChars);
  return static_cast<int32_t>(std::min<int64_t>(ms, kAutoForwardMaxMs));
}

bool NeedsSmoothStretch(const TRect& dst, const TRect& src) {
  const int sw = src.Width(), sh = src.Height();
  if (sw <= 0 || sh <= 0) return false;
  return dst.Width() % sw != 0 || dst.Height() % sh != 0;
}

TPlayerFeatures::TPlayerFeatures(TggTDMain& main) : Main(main) {
  TMenuItem* mmChar = Main.Menu().Find(u"mmChar");
  mmCAuto = mmChar->Add(u"mmCAuto", u"自動送り(&A)");
  mmCAuto->SetCheckable(true);
  mmCAuto->OnClick = [this](TMenuItem&) { SetAutoForward(!AutoForward); };
  mmCSkipRead = mmChar->Add(u"mmCSkipRead", u"既読のみスキップ");
  mmCSkipRead->SetCheckable(true);
  mmCSkipRead->OnClick = [this](TMenuItem&) { SetSkipReadOnly(!SkipReadOnly); };
}

// ---------------------------------------------------------------------------------------------
// Settings

void TPlayerFeatures::LoadSettings(const TProfileFile& ini) {
  SetAutoForward(ini.ReadBool(kSection, kAutoForwardKey, false));
  SetSkipReadOnly(ini.ReadBool(kSection, kSkipReadOnlyKey, false));
  if (ini.ReadBool(kSection, kFullscreenKey, false)) SetFullscreen(true);
  LoadThumbnails();
}

void TPlayerFeatures::WriteSettings(TProfileFile& ini) const {
  ini.WriteBool(kSection, kFullscreenKey, Fullscreen);
  ini.WriteBool(kSection, kAutoForwardKey, AutoForward);
  ini.WriteBool(kSection, kSkipReadOnlyKey, SkipReadOnly);
}

void TPlayerFeatures::SetFullscreen(bool on) {
  Fullscreen = on;
  Main.Host().SetFullscreen(on);
}

void TPlayerFeatures::SetAutoForward(bool on) {
  AutoForward = on;
  AutoForwardLeft = -1;
  mmCAuto->SetChecked(on);
}

void TPlayerFeatures::SetSkipReadOnly(bool on) {
  SkipReadOnly = on;
  mmCSkipRead->SetChecked(on);
  // Off: the skip key is the engine's again, as the shell holds it.
  if (!on && Main.NovelGame) Main.NovelGame->SkipHeld = Main.SkipHeld;
}

// ---------------------------------------------------------------------------------------------
// Input

bool TPlayerFeatures::StoryInput() const { return Main.NovelGame && !Main.BattleMode(); }

void TPlayerFeatures::StopAutoForward() {
  if (AutoForward) SetAutoForward(false);
}

bool TPlayerFeatures::KeyDown(int key, TShiftState shift) {
  if (key == kVkF11 || (key == kVkReturn && (shift & ssAlt))) {
    SetFullscreen(!Fullscreen);
    return true;
  }
  if (key == kVkEscape) {
    if (View.IsOpen())
      CloseHistory();
    else if (Fullscreen)
      SetFullscreen(false);
    return true;
  }
  if (key == kVkPageUp) {
    if (View.IsOpen())
      ScrollHistory(kPageRows);
    else
      OpenHistory();
    return true;
  }
  if (key == kVkPageDown) {
    ScrollHistory(-kPageRows);
    return true;
  }
  // Other keys (the skip key) keep their own meaning.
  if (!View.IsOpen() && StoryInput()) StopAutoForward();
  return false;
}

bool TPlayerFeatures::KeyPress(char16_t key) {
  if (View.IsOpen()) {
    if (key == 13 || key == 32) CloseHistory();  // Enter and space close it too
    return true;
  }
  if (StoryInput()) StopAutoForward();
  return false;
}

bool TPlayerFeatures::MouseDown(TMouseButton) {
  if (View.IsOpen()) return true;
  if (StoryInput()) StopAutoForward();
  return false;
}

bool TPlayerFeatures::MouseUp(TMouseButton) {
  if (View.IsOpen()) {
    CloseHistory();
    return true;
  }
  if (StoryInput()) StopAutoForward();
  return false;
}

void TPlayerFeatures::MouseWheel(int delta) {
  if (!StoryInput()) {
    WheelRest = 0;
    return;
  }
  WheelRest = std::clamp(WheelRest + std::clamp(delta, -kMaxWheelNotches * kWheelNotch,
                                                kMaxWheelNotches * kWheelNotch),
                         -kMaxWheelNotches * kWheelNotch, kMaxWheelNotches * kWheelNotch);
  for (; WheelRest >= kWheelNotch; WheelRest -= kWheelNotch) {
    if (View.IsOpen())
      ScrollHistory(kWheelRows);
    else
      OpenHistory();
  }
  for (; WheelRest <= -kWheelNotch; WheelRest += kWheelNotch) ScrollHistory(-kWheelRows);
}

// ---------------------------------------------------------------------------------------------
// The history

bool TPlayerFeatures::OpenHistory() {
  TNovelGame* game = Main.NovelGame.get();
  if (View.IsOpen() || !StoryInput() || game->History.Pages().empty()) return false;
  View.Open(game->History, game->Layers->BackBuffer(), game->Current.FontName);
  Repaint();
  return true;
}

void TPlayerFeatures::CloseHistory() {
  if (!View.IsOpen()) return;
  View.Close();
  WheelRest = 0;
  Repaint();
}

void TPlayerFeatures::ScrollHistory(int rows) {
  if (!View.IsOpen()) return;
  if (rows < 0 && View.Scroll() == 0)
    CloseHistory();
  else if (View.ScrollBy(rows))
    Repaint();
}

const TBitmap32* TPlayerFeatures::ShownPicture(const TBitmap32* scene) const {
  return View.IsOpen() ? &View.Picture() : scene;
}

void TPlayerFeatures::Repaint() { Main.Host().Repaint(Main.PictureRect); }

// ---------------------------------------------------------------------------------------------
// The frame: skipping read text only, auto-forward

void TPlayerFeatures::SegmentEntered(bool readBefore) {
  LabelRead = readBefore;
  // Skipping stops at once at an unread label, before its first character.
  if (SkipReadOnly && !readBefore && Main.NovelGame) Main.NovelGame->SkipHeld = false;
}

bool TPlayerFeatures::AtAutoForwardWait() const {
  const TNovelGame& g = *Main.NovelGame;
  return g.Waiting && g.WaitLeft < 0 && g.ChoiceCount == 0 && g.ButtonCount == 0 &&
         !g.WindowHidden && !g.NoSkip;
}

bool TPlayerFeatures::VoicePlaying() const {
  TSoundPlayer* sound = Main.SoundPlayer.get();
  if (!sound) return false;
  for (int c = kFirstVoiceChannel; c <= kLastVoiceChannel; ++c)
    if (sound->Channel(c).Playing()) return true;
  return false;
}

void TPlayerFeatures::BeforeSceneUpdate(int elapsedMs) {
  TNovelGame* game = Main.NovelGame.get();
  if (!game) return;
  if (SkipReadOnly) game->SkipHeld = Main.SkipHeld && LabelRead;
  // The pause counts while the page waits for a click, no voice plays and the window has the
  // focus; it begins anew after any of these stopped.
  if (!AutoForward || !StoryInput() || !Main.ApplicationActive() || !AtAutoForwardWait() ||
      VoicePlaying()) {
    AutoForwardLeft = -1;
    return;
  }
  if (AutoForwardLeft < 0)
    AutoForwardLeft = AutoForwardPause(game->History.PageChars(game->Message->ClearCount));
  AutoForwardLeft -= std::max(0, elapsedMs);
  if (AutoForwardLeft <= 0) {
    AutoForwardLeft = -1;
    game->Advance();
  }
}

// ---------------------------------------------------------------------------------------------
// Slot pictures

void TPlayerFeatures::SetSlotIcon(int slot, std::shared_ptr<const TBitmap32> icon) {
  if (slot < 0 || slot >= TggTDMain::kSaveSlots) return;
  for (TMenuItem* item :
       {Main.SaveItems[static_cast<size_t>(slot)], Main.LoadItems[static_cast<size_t>(slot)]})
    if (item) item->SetIcon(icon);
}

void TPlayerFeatures::LoadThumbnails() {
  RemoveStaleTempFiles(ThumbnailFolder(Main.SaveFolder));
  for (int s = 0; s < TggTDMain::kSaveSlots; ++s) {
    const TMenuItem* load = Main.LoadItems[static_cast<size_t>(s)];
    if (!load || !load->Enabled()) continue;  // a slot without a caption shows no picture
    UString problem;
    SetSlotIcon(s, ReadThumbnail(ThumbnailPath(Main.SaveFolder, s), &problem));
    if (!problem.empty()) DebugLog().Add(problem);
  }
}

void TPlayerFeatures::SlotSaved(int slot) {
  if (!Main.NovelGame || slot < 0 || slot >= TggTDMain::kSaveSlots) return;
  auto picture = std::make_shared<TBitmap32>(MakeThumbnail(Main.NovelGame->Layers->BackBuffer()));
  const std::filesystem::path path = ThumbnailPath(Main.SaveFolder, slot);
  if (WriteThumbnail(path, *picture)) {
    SetSlotIcon(slot, std::move(picture));
    return;
  }
  // An older picture would show another scene: it goes, and the slot shows none.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  SetSlotIcon(slot, nullptr);
  DebugLog().Add(u"ファイル \"" +
                 Utf8ToU(reinterpret_cast<const char*>(path.filename().u8string().c_str())) +
                 u"\" を書き込めません.");
}
