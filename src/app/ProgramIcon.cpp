#include "app/ProgramIcon.h"

namespace {

constexpr TColor32 kNight = Color32(0x1B, 0x2A, 0x4A);
constexpr TColor32 kRim = Color32(0x3A, 0x55, 0x8C);
constexpr TColor32 kStone = Color32(0x9A, 0xA1, 0xB3);
constexpr TColor32 kStoneShade = Color32(0x6E, 0x75, 0x88);
constexpr TColor32 kGate = Color32(0x20, 0x18, 0x14);
constexpr TColor32 kLamp = Color32(0xFF, 0xC8, 0x4A);
constexpr TColor32 kGlow = Color32(0xFF, 0xB0, 0x30, 0x60);  // blended over the night

// Merlons along the top of a wall from left to right (exclusive), each 3 pixels wide with gaps of
// 2, standing 3 pixels above top.
void Battlements(TBitmap32& b, int left, int right, int top) {
  for (int x = left; x + 3 <= right; x += 5) b.FillRect(Rect(x, top - 3, x + 3, top), kStone);
}

}  // namespace

TBitmap32 ProgramIcon() {
  constexpr int n = kProgramIconSize;
  TBitmap32 icon(n, n);  // transparent
  icon.FillEllipse(Rect(0, 0, n, n), kRim);
  icon.FillEllipse(Rect(2, 2, n - 2, n - 2), kNight);
  // The lamp's glow behind the tower's top.
  icon.FillEllipse(Rect(12, 4, 36, 26), kGlow);
  // The curtain wall with its battlements, shaded at the foot.
  icon.FillRect(Rect(7, 28, 40, 40), kStone);
  icon.FillRect(Rect(7, 37, 40, 40), kStoneShade);
  Battlements(icon, 7, 40, 28);
  // The keep in the middle, taller than the wall, shaded on its right.
  icon.FillRect(Rect(17, 13, 30, 40), kStone);
  icon.FillRect(Rect(27, 13, 30, 40), kStoneShade);
  Battlements(icon, 17, 30, 13);
  // The lit window of the keep and the arched gate below it.
  icon.FillRect(Rect(21, 18, 26, 24), kLamp);
  icon.FillEllipse(Rect(19, 31, 28, 37), kGate);
  icon.FillRect(Rect(19, 34, 28, 40), kGate);
  // The ground the fortress stands on.
  icon.FillRect(Rect(5, 40, 42, 42), kStoneShade);
  return icon;
}
