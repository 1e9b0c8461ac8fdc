#pragma once
// The pictures of the demo game, each drawn into a new bitmap by the generator.
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "core/UString.h"

struct TPicture {
  std::string Folder;  // "bgimage", "fgimage" or "image"
  UString Name;        // file name with extension
  TBitmap32 Bitmap;
};

// Character pictures: standing pictures (320 x 540) and face pictures (160 x 160).
enum class TCharacter { Rina, Mio, Rizel, Sera };
TBitmap32 DrawStanding(TCharacter who);
TBitmap32 DrawFace(TCharacter who);

// Backgrounds, 800 x 600 each.
TBitmap32 DrawLogo();
TBitmap32 DrawTitle();
enum class TDayTime { Day, Evening, Night };
TBitmap32 DrawCourtyard(TDayTime time);
TBitmap32 DrawWarRoom();
enum class TForestMood { Calm, Lightning, Storm };
TBitmap32 DrawForest(TForestMood mood);
// The campaign map; the area buttons' positions are those of the action-phase script.
struct TAreaSpot {
  int X, Y;  // top-left of the 139 x 44 area button
};
TBitmap32 DrawMap(const std::vector<TAreaSpot>& spots);
TBitmap32 DrawItemBoard();

// Buttons (three images stacked: normal, hover, pressed) and frames.
TBitmap32 DrawTitleButton(UStringView caption);
TBitmap32 DrawAreaButton(UStringView caption, int emblem);
TBitmap32 DrawActionButton(UStringView caption);
TBitmap32 DrawMessageFrame();
TBitmap32 DrawChoiceFrame(int width, int height);
// Draws the status-line backdrop (800 x 38 at the top) into a background.
void DrawStatusBackdrop(TBitmap32& b);

// The battle's pictures (field, enemies, screen): areaNames holds the 14 area names, area 1 first;
// area1Banner is the file name of area 1's banner (areas 2 to 14 use their area buttons).
std::vector<TPicture> MakeBattlePictures(const std::vector<UString>& areaNames, const UString& area1Banner);

// Every picture of the game.
std::vector<TPicture> MakeAllPictures();
