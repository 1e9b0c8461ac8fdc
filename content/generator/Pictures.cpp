// The list of every picture of the game, with its folder and file name.
#include "Art.h"

namespace {
// Area names of areas 2 to 14 and the top-left corners of their buttons on the map (the same
// numbers as the "ボタン" lines of the action-phase script).
struct TAreaButton {
  const char16_t* Name;
  int X, Y;
};
// The order of the rows matters. MakeAllPictures counts along them to give each button its emblem
// number, 0 for the first row and 12 for the last, so a row put in the middle shifts the emblems
// of those after it. The preview repeats the names and corners in its own tables, which must
// change together with these.
const TAreaButton kAreas[] = {
    {u"東の丘", 12, 52},    {u"霧の森", 166, 52},    {u"古い水車", 320, 52},  {u"銀の湖", 474, 52},
    {u"見張り塔", 12, 136}, {u"風の谷", 474, 136},   {u"石橋", 12, 220},      {u"星の草原", 474, 220},
    {u"白樺の村", 12, 304}, {u"北の関所", 474, 304}, {u"黒曜の城", 90, 388},  {u"花の里", 245, 388},
    {u"竜の峠", 400, 388}};
}  // namespace

std::vector<TPicture> MakeAllPictures() {
  std::vector<TPicture> all;
  // Takes the bitmap by value and moves it on, so the drawing functions' results go into the list
  // without a pixel copy here.
  auto add = [&](const char* folder, UString name, TBitmap32 bitmap) {
    all.push_back(TPicture{folder, std::move(name), std::move(bitmap)});
  };
  add("bgimage", u"bglogo.png", DrawLogo());
  add("bgimage", u"bgtitle.png", DrawTitle());
  add("bgimage", u"bg01.png", DrawCourtyard(TDayTime::Day));
  add("bgimage", u"bg01a.png", DrawCourtyard(TDayTime::Evening));
  add("bgimage", u"bg01b.png", DrawCourtyard(TDayTime::Night));
  add("bgimage", u"bg02.png", DrawWarRoom());
  add("bgimage", u"bg03.png", DrawForest(TForestMood::Calm));
  add("bgimage", u"bg03x1.png", DrawForest(TForestMood::Lightning));
  add("bgimage", u"bg03x2.png", DrawForest(TForestMood::Storm));
  // The map picture gets the same corners as the buttons, so what DrawMap paints for an area can
  // line up with the button placed there.
  std::vector<TAreaSpot> spots;
  for (const TAreaButton& a : kAreas) spots.push_back({a.X, a.Y});
  add("bgimage", u"bgarea.png", DrawMap(spots));
  add("bgimage", u"bgitems.png", DrawItemBoard());

  const std::pair<TCharacter, const char16_t*> people[] = {
      {TCharacter::Rina, u"rina"}, {TCharacter::Mio, u"mio"}, {TCharacter::Rizel, u"rizel"}, {TCharacter::Sera, u"sera"}};
  for (auto& [who, name] : people) {
    add("fgimage", u"st_" + UString(name) + u".png", DrawStanding(who));
    // Sera gets a standing picture but no face picture, so nothing may ask for face_sera.png.
    if (who != TCharacter::Sera) add("fgimage", u"face_" + UString(name) + u".png", DrawFace(who));
  }

  for (const char16_t* caption : {u"はじめから", u"あらすじ", u"おわる"})
    add("image", u"btn" + UString(caption) + u".png", DrawTitleButton(caption));
  int emblem = 0;
  for (const TAreaButton& a : kAreas) add("image", u"btn" + UString(a.Name) + u".png", DrawAreaButton(a.Name, emblem++));
  for (const char16_t* caption : {u"鍛錬", u"親交", u"探索", u"持ち物", u"次の日へ", u"戻る", u"矢羽を渡す"})
    add("image", u"btn" + UString(caption) + u".png", DrawActionButton(caption));
  add("image", u"frame_msg.png", DrawMessageFrame());
  add("image", u"frame_choice.png", DrawChoiceFrame(440, 260));
  add("image", u"frame_choice_wide.png", DrawChoiceFrame(600, 200));
  // The fortress goes first, so the areas of the table sit at index 1 to 13 here, while their
  // emblem numbers run from 0 to 12.
  std::vector<UString> areaNames{u"ルミナ砦"};
  for (const TAreaButton& a : kAreas) areaNames.push_back(a.Name);
  for (TPicture& p : MakeBattlePictures(areaNames, u"banner_luminafort.png")) all.push_back(std::move(p));
  return all;
}
