// Mouse and keys of the client area, routed to the active scene. Positions are converted from
// client pixels to the 800 x 600 picture once, on each pointer movement; every later event uses the
// stored position.
#include "app/TDMain.h"
#include "app/PlayerFeatures.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"

void TggTDMain::FormMouseMove(TShiftState /*shift*/, int x, int y) {
  Guarded([&] {
    // In the background the stored position stays as it was.
    if (!FAppActive) return;
    // 32-bit arithmetic, division towards zero; the result may lie over the black bands.
    PointerX = static_cast<int32_t>((static_cast<int64_t>(x) - PictureRect.Left) * kPictureWidth /
                                    PictureWidth);
    PointerY = static_cast<int32_t>((static_cast<int64_t>(y) - PictureRect.Top) * kPictureHeight /
                                    PictureHeight);
    // Over the open message history the scene's layers see no pointer.
    if (Player->HoldsStory()) return;
    if (IScene* scene = ActiveScene()) scene->SceneLayers().MouseMove(PointerX, PointerY);
  });
}

void TggTDMain::FormMouseDown(TMouseButton button, TShiftState shift, int /*x*/, int /*y*/) {
  Guarded([&] {
    if (Player->MouseDown(button)) return;  // the message history takes it
    if (IScene* scene = ActiveScene()) scene->MouseDown(button, shift, PointerX, PointerY);
  });
}

void TggTDMain::FormMouseUp(TMouseButton button, TShiftState shift, int /*x*/, int /*y*/) {
  Guarded([&] {
    IScene* scene = ActiveScene();
    if (!scene || Player->MouseUp(button)) return;  // a release over the message history closes it
    // A finished battle is left on this release (to the defeat target after a loss); the battle
    // still receives the release.
    if (BattleMode() && BattleFinished) {
      QTDGame->Active = false;
      if (QTDGame->Lost) NovelGame->JumpTo(Campaign.DefeatScript, Campaign.DefeatLabel);
    }
    scene->MouseUp(button, shift, PointerX, PointerY);
  });
}

void TggTDMain::FormKeyDown(int key, TShiftState shift) {
  Guarded([&] {
    if (Player->KeyDown(key, shift)) return;  // fullscreen and message history keys
    if (key != kVkControl) return;
    SkipHeld = true;
    if (NovelGame) NovelGame->SkipHeld = true;
  });
}

void TggTDMain::FormKeyUp(int key, TShiftState /*shift*/) {
  Guarded([&] {
    if (key != kVkControl) return;
    SkipHeld = false;
    if (NovelGame) NovelGame->SkipHeld = false;
  });
}

void TggTDMain::FormKeyPress(char16_t key) {
  Guarded([&] {
    if (!NovelGame || Player->KeyPress(key)) return;  // the open message history takes characters
    // In battle mode "q" (lower case only) ends the battle at once; Enter and space belong to the
    // story.
    if (BattleMode()) {
      if (key == u'q') QTDGame->Active = false;
      return;
    }
    if (key == 13) NovelGame->Advance();
    else if (key == 32) NovelGame->ToggleWindow();
  });
}
