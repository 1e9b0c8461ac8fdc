// Mouse and keys of the client area, routed to the active scene. Positions are converted from
// client pixels to the 800 x 600 picture once, on each pointer movement; every later event uses the
// stored position.
#include "app/TDMain.h"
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
    if (NovelGame) NovelGame->Layers->MouseMove(PointerX, PointerY);
  });
}

void TggTDMain::FormMouseDown(TMouseButton button, TShiftState shift, int /*x*/, int /*y*/) {
  Guarded([&] {
    if (NovelGame) NovelGame->MouseDown(button, shift, PointerX, PointerY);
  });
}

void TggTDMain::FormMouseUp(TMouseButton button, TShiftState shift, int /*x*/, int /*y*/) {
  Guarded([&] {
    // In battle mode a finished battle is left on this release (once the battle exists).
    if (NovelGame) NovelGame->MouseUp(button, shift, PointerX, PointerY);
  });
}

void TggTDMain::FormKeyDown(int key, TShiftState /*shift*/) {
  Guarded([&] {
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
    if (!NovelGame) return;
    // In battle mode "q" (lower case only) will end the battle at once; Enter and space belong to
    // the story.
    if (BattleMode()) return;
    if (key == 13) NovelGame->Advance();
    else if (key == 32) NovelGame->ToggleWindow();
  });
}
