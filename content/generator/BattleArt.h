#pragma once
// What the battle's pictures share: the palette, the names the pictures are drawn for, and small
// isometric shapes. The battle field is a 2:1 isometric grid: one cell is a 32 x 16 diamond, and a
// picture standing on a cell is anchored at its bottom centre, so its footprint diamond fills its
// lowest 16 rows (centre 8 rows above the bottom edge).
#include <array>
#include <filesystem>
#include <vector>

#include "Art.h"
#include "Paint.h"

namespace battleart {

constexpr TColor32 kGold = 0xFFF2C45A;
constexpr TColor32 kInk = 0xFF2B1D2C;
constexpr TColor32 kNavy = 0xFF161C3E;
constexpr TColor32 kNight = 0xFF0A0E22;

// The heroines who lead the towers (heroine numbers 1 to 5), with the colour of their cards.
struct THeroine {
  const char16_t* Name;
  TColor32 Colour;
};
constexpr std::array<THeroine, 5> kHeroines{{{u"リーナ", 0xFFC8323E},
                                              {u"ミオ", 0xFF7C5CC9},
                                              {u"リゼル", 0xFF3E7A4A},
                                              {u"セラ", 0xFF3454A8},
                                              {u"ノエル", 0xFFD08A2A}}};

// Light from the upper left: the left face of a box is lit, the right face in shade.
struct TShades {
  TColor32 Top, Left, Right;
};
TShades ShadesOf(TColor32 base);

// A box standing on a diamond footprint of half-width hw (half-height hw / 2) centred at (cx, cy),
// walls h high; the top face is drawn too.
void IsoBox(TBitmap32& b, double cx, double cy, double hw, double h, const TShades& s);
// An upright cylinder on an ellipse of radius r (vertical radius r / 2) centred at (cx, cy).
void IsoCylinder(TBitmap32& b, double cx, double cy, double r, double h, TColor32 base);
// A cone (round roof) over an ellipse at (cx, cy) of radius r, apex h above it.
void IsoCone(TBitmap32& b, double cx, double cy, double r, double h, TColor32 base);
// A four-sided roof over a diamond of half-width hw at (cx, cy), apex h above it.
void IsoPyramid(TBitmap32& b, double cx, double cy, double hw, double h, TColor32 base);
// A pennant of colour c on a pole 8 high whose top is at (x, top).
void Flag(TBitmap32& b, double x, double top, TColor32 c);
// A soft shadow on the ground under a standing thing.
void GroundShadow(TBitmap32& b, double cx, double cy, double rx);

// The area-sized copy of a picture, each pixel the coverage-weighted average of the source pixels
// under it (colours weighted by alpha).
TBitmap32 Downscale(const TBitmap32& src, int width, int height);
// The same picture with every colour channel turned in hue by the given angle (degrees) and its
// saturation scaled.
TBitmap32 Recolour(const TBitmap32& src, double hueDegrees, double saturation, double brightness);

// Sheets and pictures drawn in files of their own.
TBitmap32 DrawObstacleSheet();  // 16 x 2 obstacles of 32 x 32
TBitmap32 DrawTower(int kind);  // kinds 1 to 8, 32 x 48
// The 160 x 160 portrait card of heroine 1 to 5, or of the garrison's commander for any other number.
TBitmap32 DrawPortraitCard(int heroine);

// The pictures of the battle, by the files they are drawn in.
void AddFieldPictures(std::vector<TPicture>& out);
void AddUnitPictures(std::vector<TPicture>& out);
void AddScreenPictures(std::vector<TPicture>& out, const std::vector<UString>& areaNames, const UString& area1Banner);

// The battle's previews of `luminafort-content --preview DIR` (battle*.png).
void WriteBattlePreviews(const std::vector<TPicture>& pictures, const std::filesystem::path& dir);

}  // namespace battleart
