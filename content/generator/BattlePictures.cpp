// Every picture of the battle, in the order the files draw them.
#include "BattleArt.h"

std::vector<TPicture> MakeBattlePictures(const std::vector<UString>& areaNames, const UString& area1Banner) {
  std::vector<TPicture> all;
  battleart::AddFieldPictures(all);
  battleart::AddUnitPictures(all);
  battleart::AddScreenPictures(all, areaNames, area1Banner);
  return all;
}
