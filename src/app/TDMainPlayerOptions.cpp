// Where the shell meets its player features (PlayerFeatures.h): the mouse wheel, and the picture
// the window shows.
#include "app/PlayerFeatures.h"
#include "app/TDMain.h"

void TggTDMain::FormMouseWheel(int delta, TShiftState /*shift*/) {
  Guarded([&] { Player->MouseWheel(delta); });
}

const TBitmap32* TggTDMain::ShownPicture() const { return Player->ShownPicture(SceneBackBuffer()); }
