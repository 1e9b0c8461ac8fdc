// Portrait cards of the battle (160 x 160, the size of the story's face pictures): the face
// pictures of Rina, Mio, Rizel and Sera, a new one for Noel (a young traveller in a shinobi's hood
// and scarf) and one for the garrison's commander (a knight in a closed helm) who holds the castle
// when Rina cannot.
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
// The card every face picture sits on: the colour lighter at the top, a trim and a dark rim.
void Card(TBitmap32& b, TColor32 colour) {
  const TPath card = RoundRect(3, 3, 157, 157, 18);
  FillPath(b, card, [&](double, double y) { return Mix(Mix(colour, 0xFFFFFFFF, 0.55), colour, y / 160.0); });
}

void CardRim(TBitmap32& b, TColor32 trim) {
  StrokePolyline(b, RoundRect(3, 3, 157, 157, 18), 4, trim, true);
  StrokePolyline(b, RoundRect(1, 1, 159, 159, 20), 2, kInk, true);
}

// Keeps a figure drawn over the whole square inside the card's rounded corners.
void ClipToCard(TBitmap32& fig) {
  TBitmap32 mask(160, 160);
  FillPath(mask, RoundRect(3, 3, 157, 157, 18), 0xFFFFFFFF);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      const TColor32 p = fig.Pixel(x, y);
      fig.SetPixel(x, y, WithAlpha(p, AlphaOf(p) * AlphaOf(mask.Pixel(x, y)) / 255));
    }
}

void BigEye(TBitmap32& b, double cx, double cy, TColor32 iris) {
  FillPath(b, Ellipse(cx, cy, 11, 13), 0xFFFFFFFF);
  FillPath(b, Ellipse(cx, cy + 1.5, 8.5, 11.5), [=](double, double y) { return Mix(Scale(iris, 0.5), Mix(iris, 0xFFFFFFFF, 0.3), (y - cy + 10) / 22); });
  FillPath(b, Ellipse(cx, cy + 2.5, 4, 6), Scale(iris, 0.28));
  FillCircle(b, cx - 3, cy - 4, 3, 0xFFFFFFFF);
  FillCircle(b, cx + 3.5, cy + 5, 1.5, 0xE0FFFFFF);
  // The upper lid, arched over the eye.
  TPath lid;
  for (int i = 0; i <= 8; ++i) {
    const double t = -2.6 + 2.2 * i / 8;
    lid.push_back({cx + 13 * std::cos(t), cy + 1 + 15 * std::sin(t)});
  }
  StrokePolyline(b, lid, 3, kInk);
}

TBitmap32 DrawNoelCard() {
  TBitmap32 b(160, 160);
  Card(b, kHeroines[4].Colour);
  TBitmap32 fig(160, 160);
  const TColor32 cloth = 0xFF2E4A5A, scarf = 0xFF3A8A82, hair = 0xFF8A4A2A, skin = 0xFFFBE3D2;
  // Shoulders, the hood behind the head, the face, the hair and a red headband.
  FillPath(fig, TPath{{10, 160}, {24, 124}, {56, 108}, {104, 108}, {136, 124}, {150, 160}}, cloth);
  FillPath(fig, Ellipse(80, 74, 56, 58), Scale(cloth, 1.15));
  FillPath(fig, Ellipse(80, 80, 36, 40), skin);
  FillPath(fig, TPath{{42, 70}, {48, 44}, {66, 32}, {94, 32}, {112, 44}, {118, 70}, {108, 60}, {100, 68}, {90, 56},
                      {80, 66}, {70, 56}, {60, 68}, {52, 60}},
           hair);
  FillPath(fig, TPath{{44, 52}, {116, 52}, {115, 60}, {45, 60}}, 0xFFC8323E);
  FillPath(fig, TPath{{114, 54}, {136, 46}, {132, 58}, {140, 66}, {116, 60}}, 0xFFC8323E);
  BigEye(fig, 64, 80, 0xFFD08A2A);
  BigEye(fig, 96, 80, 0xFFD08A2A);
  // The scarf over mouth and nose, its end blowing to the right.
  FillPath(fig, TPath{{40, 94}, {80, 100}, {120, 94}, {124, 118}, {80, 126}, {36, 118}}, scarf);
  FillPath(fig, TPath{{112, 112}, {150, 120}, {156, 140}, {126, 126}}, Scale(scarf, 0.8));
  StrokeLine(fig, 46, 106, 116, 106, 2, Scale(scarf, 0.7));
  AddOutline(fig, 2, kInk);
  ClipToCard(fig);
  Compose(b, fig, 0, 0);
  CardRim(b, 0xFFF2D36B);
  return b;
}

TBitmap32 DrawCommanderCard() {
  TBitmap32 b(160, 160);
  Card(b, 0xFF5A6A80);
  TBitmap32 fig(160, 160);
  const TColor32 steel = 0xFFC8D0DC, dark = 0xFF7A8494;
  // Pauldrons and a blue surcoat with the fortress's lantern.
  FillPath(fig, TPath{{6, 160}, {14, 126}, {50, 110}, {110, 110}, {146, 126}, {154, 160}}, 0xFF2F3D86);
  FillPath(fig, Ellipse(30, 128, 28, 18), steel);
  FillPath(fig, Ellipse(130, 128, 28, 18), Scale(steel, 0.85));
  FillPath(fig, RoundRect(72, 126, 88, 150, 4), 0xFFF7D77A);
  // The closed helm: a dome with a ridge, a visor slit and breathing holes, and a red plume.
  FillPath(fig, TPath{{80, 14}, {96, 2}, {112, 8}, {100, 24}}, 0xFFC8323E);
  FillPath(fig, TPath{{46, 116}, {42, 70}, {52, 36}, {80, 24}, {108, 36}, {118, 70}, {114, 116}},
           [&](double x, double) { return x > 92 ? Scale(steel, 0.8) : x < 58 ? Mix(steel, 0xFFFFFFFF, 0.25) : steel; });
  StrokeLine(fig, 80, 26, 80, 112, 3, dark);
  FillPath(fig, RoundRect(50, 70, 110, 80, 3), 0xFF1A1C24);
  for (int i = 0; i < 3; ++i) {
    FillCircle(fig, 62, 92 + i * 7, 2, dark);
    FillCircle(fig, 98, 92 + i * 7, 2, dark);
  }
  AddOutline(fig, 2, kInk);
  ClipToCard(fig);
  Compose(b, fig, 0, 0);
  CardRim(b, 0xFFE6E9F0);
  return b;
}
}  // namespace

TBitmap32 DrawPortraitCard(int heroine) {
  switch (heroine) {
    case 1: return DrawFace(TCharacter::Rina);
    case 2: return DrawFace(TCharacter::Mio);
    case 3: return DrawFace(TCharacter::Rizel);
    case 4: return DrawFace(TCharacter::Sera);
    case 5: return DrawNoelCard();
    default: return DrawCommanderCard();
  }
}

}  // namespace battleart
