// The program's icon: drawn once the about box is created, 48 x 48 at (8, 8) of the box, a picture
// on a disc with transparent corners.
#include <gtest/gtest.h>

#include <set>

#include "ShellFixture.h"
#include "app/DlgAbout.h"
#include "app/ProgramIcon.h"

namespace {

TEST(AboutIcon, TheBoxShowsTheProgramsIconAtItsPlace) {
  TShellRig rig("about_icon");
  rig.Start();
  const TggTD01About& about = rig.Main->About();
  EXPECT_EQ(TggTD01About::kImageLeft, 8);
  EXPECT_EQ(TggTD01About::kImageTop, 8);
  EXPECT_EQ(TggTD01About::kImageSize, 48);
  ASSERT_EQ(about.Image1.Width(), 48);
  ASSERT_EQ(about.Image1.Height(), 48);
  const TBitmap32 icon = ProgramIcon();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(about.Image1.Pixel(x, y), icon.Pixel(x, y)) << x << "," << y;
  // The icon fits inside the box, left of the labels at x 64.
  EXPECT_LE(TggTD01About::kImageLeft + TggTD01About::kImageSize, 64);
  EXPECT_LE(TggTD01About::kImageTop + TggTD01About::kImageSize, TggTD01About::kClientHeight);
}

TEST(AboutIcon, IsADrawnPictureOnADiscWithTransparentCorners) {
  const TBitmap32 icon = ProgramIcon();
  ASSERT_EQ(icon.Width(), kProgramIconSize);
  ASSERT_EQ(icon.Height(), kProgramIconSize);
  for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}, {3, 3}})
    EXPECT_EQ(AlphaOf(icon.Pixel(x, y)), 0) << x << "," << y;
  // Inside the disc (within 22 pixels of the centre) every pixel is opaque.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if ((2 * x - 47) * (2 * x - 47) + (2 * y - 47) * (2 * y - 47) < 44 * 44) {
        ASSERT_EQ(AlphaOf(icon.Pixel(x, y)), 255) << x << "," << y;
      }
  // The lamp in the keep's window is the warmest colour of the picture.
  const TColor32 lamp = icon.Pixel(23, 20);
  EXPECT_GT(RedOf(lamp), 0xF0);
  EXPECT_LT(BlueOf(lamp), 0x80);
  std::set<TColor32> colours;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) colours.insert(icon.Pixel(x, y));
  EXPECT_GE(colours.size(), 6u);
  // The same picture every time.
  const TBitmap32 again = ProgramIcon();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) ASSERT_EQ(again.Pixel(x, y), icon.Pixel(x, y));
}

}  // namespace
