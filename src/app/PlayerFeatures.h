#pragma once
// TPlayerFeatures: what players expect of a story player today, beside the shell's own behaviour
// and off until the player asks for it:
// - fullscreen: F11 or Alt+Enter switch it, Esc leaves it; the host shows the picture over the
//   whole screen without the menu bar (the shell's layout then picks the largest scale that fits);
// - the message history: the mouse wheel up or Page Up opens the text of the recent pages over the
//   scene; the wheel and Page Up/Page Down scroll it; the wheel down past its end, Esc or a click
//   close it. While it is open the story stands still and gets no input;
// - auto-forward (menu item "自動送り(&A)"): a page waiting for a click goes on by itself once no
//   voice plays, after a pause that grows with the page's length; any click or key given to the
//   story stops it;
// - skipping read text only (menu item "既読のみスキップ"): holding Ctrl skips only while the label
//   being played was read before (the read marks), and stops at the first unread label;
// - pictures of the scene beside the save slots, shown as the slot items' icons.
// The three settings live in the "Player" section of "Config.ini".
//
// The shell owns one and calls it from its handlers; it reaches the shell through the shell's
// public members. In battle mode nothing here reaches the battle: the history and auto-forward
// belong to the story, the fullscreen keys work in both modes.
#include <cstdint>
#include <memory>

#include "app/HistoryView.h"
#include "core/Bitmap32.h"
#include "layers/RLayerImg.h"

class TggTDMain;
class TMenuItem;
class TProfileFile;

// Key codes the shell receives (those of the Windows virtual keys).
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkPageUp = 33;
constexpr int kVkPageDown = 34;
constexpr int kVkF11 = 122;
constexpr int kWheelNotch = 120;  // wheel delta of one notch

// Auto-forward's pause after the page is complete and no voice plays: kAutoForwardBaseMs plus
// kAutoForwardPerCharMs for each character of the page, at most kAutoForwardMaxMs.
constexpr int32_t kAutoForwardBaseMs = 1000;
constexpr int32_t kAutoForwardPerCharMs = 50;
constexpr int32_t kAutoForwardMaxMs = 10000;
int32_t AutoForwardPause(int32_t pageChars);

// Whether a picture of src's size stretched into dst needs a smooth filter: its scale is not a
// whole number in both directions (scale 1.5); whole scales (1, 2) stay sharp.
bool NeedsSmoothStretch(const TRect& dst, const TRect& src);

class TPlayerFeatures {
 public:
  static constexpr const char16_t* kSection = u"Player";  // of "Config.ini"
  static constexpr int kWheelRows = 3;                    // rows the history moves per wheel notch

  // Adds the two check items at the end of "文字表示(&C)".
  explicit TPlayerFeatures(TggTDMain& main);
  TPlayerFeatures(const TPlayerFeatures&) = delete;
  TPlayerFeatures& operator=(const TPlayerFeatures&) = delete;

  // --- "Config.ini" (called by LoadSettings after the slot captions, and by SaveSettings) ---
  // The settings, then the slot pictures of the slots that have a caption.
  void LoadSettings(const TProfileFile& ini);
  void WriteSettings(TProfileFile& ini) const;

  // --- input; each returns true when it took the event, which then goes no further ---
  bool KeyDown(int key, TShiftState shift);
  bool KeyPress(char16_t key);
  bool MouseDown(TMouseButton button);
  bool MouseUp(TMouseButton button);
  // delta: kWheelNotch per notch, positive away from the user (up).
  void MouseWheel(int delta);

  // --- the frame ---
  // True while the story stands still (the history is open): the frame updates no scene.
  bool HoldsStory() const { return View.IsOpen(); }
  // Before the skip key's advance and the scene's update: the read-only gate of the skip key and
  // auto-forward's count.
  void BeforeSceneUpdate(int elapsedMs);
  // Whether the held skip key may advance the story this frame.
  bool SkipAllowed() const { return !SkipReadOnly || LabelRead; }

  // --- events of the shell ---
  // The story entered a label (or a script from its start); readBefore: its read mark was there.
  void SegmentEntered(bool readBefore);
  // After a slot was saved: its picture is written and becomes the slot items' icon.
  void SlotSaved(int slot);
  // The picture the window shows: the history while it is open, else the scene.
  const TBitmap32* ShownPicture(const TBitmap32* scene) const;

  // --- operations (also for tests) ---
  void SetFullscreen(bool on);
  void SetAutoForward(bool on);
  void SetSkipReadOnly(bool on);
  // Opens the history over the story's scene (novel mode, at least one page); false otherwise.
  bool OpenHistory();
  void CloseHistory();
  // Scrolls the open history; moving towards the newest past its end closes it.
  void ScrollHistory(int rows);
  const THistoryView& History() const { return View; }

  bool Fullscreen = false;
  bool AutoForward = false;
  bool SkipReadOnly = false;
  // The label being played had its read mark before it was entered.
  bool LabelRead = false;
  // ms left of auto-forward's pause; -1 while it is not counting.
  int32_t AutoForwardLeft = -1;
  TMenuItem* mmCAuto = nullptr;
  TMenuItem* mmCSkipRead = nullptr;

 private:
  bool StoryInput() const;  // input now goes to the story (novel mode)
  void StopAutoForward();
  bool AtAutoForwardWait() const;
  bool VoicePlaying() const;
  void Repaint();
  void LoadThumbnails();
  void SetSlotIcon(int slot, std::shared_ptr<const TBitmap32> icon);

  TggTDMain& Main;
  THistoryView View;
  int WheelRest = 0;  // wheel delta not yet a whole notch
};
