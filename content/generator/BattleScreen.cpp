// The battle screen's pictures: the start, fast-mode, pause and build buttons, the tower menu's
// entry, the frames of the status panel, the durability gauge and the tower menu, area 1's banner,
// the areas' opening pictures, the announcements and the portraits.
#include <cmath>

#include "BattleArt.h"

namespace battleart {
namespace {
constexpr int kStripW = 800, kStripH = 160;  // announcements: slid in at y 165

// The start, fast-mode and pause buttons: 128 x 32 plates with an icon and a caption.
enum class TIcon { Start, Fast, Pause };

void DrawIcon(TBitmap32& f, TIcon icon, double x, double y, TColor32 c) {
  switch (icon) {
    case TIcon::Start: FillPath(f, TPath{{x - 5, y - 7}, {x + 7, y}, {x - 5, y + 7}}, c); break;
    case TIcon::Fast:
      FillPath(f, TPath{{x - 8, y - 6}, {x, y}, {x - 8, y + 6}}, c);
      FillPath(f, TPath{{x, y - 6}, {x + 8, y}, {x, y + 6}}, c);
      break;
    case TIcon::Pause:
      f.FillRectBlend(Rect(int(x - 6), int(y - 6), int(x - 2), int(y + 7)), c);
      f.FillRectBlend(Rect(int(x + 2), int(y - 6), int(x + 6), int(y + 7)), c);
      break;
  }
}

TBitmap32 DrawCommandButton(UStringView caption, TIcon icon, TColor32 colour) {
  return Stacked(128, 32, [&](TBitmap32& f, int state) {
    const double dy = state == 2 ? 1 : 0;
    const TPath plate = RoundRect(2, 1 + dy, 126, 30 + dy, 8);
    const TColor32 top = state == 1 ? Mix(colour, 0xFFFFFFFF, 0.25) : state == 2 ? Scale(colour, 0.7) : colour;
    FillPath(f, plate, [&](double, double y) { return Mix(top, Scale(top, 0.62), (y - 1) / 29); });
    StrokePolyline(f, plate, state == 1 ? 2.4 : 1.6, state == 1 ? 0xFFFFE39A : kGold, true);
    StrokeLine(f, 8, 6 + dy, 120, 6 + dy, 1, WithAlpha(0xFFFFFFFF, 50));
    DrawIcon(f, icon, 20, 16 + dy, state == 1 ? 0xFFFFF6DA : 0xFFF4ECD8);
    TCaption c{u"ＭＳ Ｐゴシック", 16, true, 0xFFFFF6E0, 0xFF1A1020, 2};
    DrawCaptionCentred(f, c, 74, int(7 + dy), caption);
  });
}

// A build button: the tower on a 48 x 48 card with its number in the corner.
TBitmap32 DrawBuildButton(int kind) {
  const TBitmap32 tower = Downscale(DrawTower(kind), 28, 42);
  return Stacked(48, 48, [&](TBitmap32& f, int state) {
    const double dy = state == 2 ? 1 : 0;
    const TPath card = RoundRect(1.5, 1.5 + dy, 46.5, 46.5 + dy, 6);
    const TColor32 top = state == 1 ? 0xFF3A4C94 : state == 2 ? 0xFF1A2250 : 0xFF2A3670;
    FillPath(f, card, [&](double, double y) { return Mix(top, 0xFF101634, (y - 1) / 46); });
    if (state == 1) Glow(f, 24, 30, 22, 0x70F2C45A);
    Compose(f, tower, 10, int(3 + dy));
    StrokePolyline(f, card, state == 1 ? 2.4 : 1.4, state == 1 ? 0xFFFFE39A : kGold, true);
    TCaption c{u"Tahoma", 11, true, 0xFFFFF6E0, 0xFF101634, 1};
    DrawCaption(f, c, 5, int(3 + dy), IntToU(kind));
  });
}

// The tower menu's entry: a dark bar the battle writes its text over (from x 4, y 6).
TBitmap32 DrawMenuEntry() {
  return Stacked(138, 24, [](TBitmap32& f, int state) {
    const TPath bar = RoundRect(1, 1, 137, 23, 5);
    const TColor32 fill = state == 1 ? 0xF0344690 : state == 2 ? 0xF0101838 : 0xE01C2654;
    FillPath(f, bar, fill);
    StrokePolyline(f, bar, 1, state == 1 ? 0xFFFFE39A : WithAlpha(kGold, 160), true);
    if (state == 1) FillPath(f, TPath{{128, 8}, {133, 12}, {128, 16}}, 0xFFFFE39A);
  });
}

// The frame behind the status panel (200 x 130 at the top right): the banner's place at (4, 4), a
// dark well under the banner's window where the garrison boxes are drawn, the text area below.
TBitmap32 DrawStatusFrame() {
  TBitmap32 b(200, 130);
  const TPath panel = TPath{{0, 0}, {200, 0}, {200, 130}, {14, 130}, {0, 116}};
  FillPath(b, panel, [](double, double y) { return Mix(0xE0182046, 0xF00A0E24, y / 130); });
  StrokePolyline(b, TPath{{1, 0}, {1, 116}, {14.5, 129}, {200, 129}}, 2, kGold);
  StrokePolyline(b, TPath{{5, 52}, {5, 113}, {16, 124}, {195, 124}, {195, 52}}, 1, WithAlpha(kGold, 80), true);
  FillPath(b, RoundRect(52, 24, 134, 41, 3), kNight);
  // A crest beside the banner: crossed swords over a shield.
  const double cx = 172, cy = 26;
  FillPath(b, TPath{{cx - 11, cy - 12}, {cx + 11, cy - 12}, {cx + 11, cy + 1}, {cx, cy + 14}, {cx - 11, cy + 1}}, 0xFF2F3D86);
  StrokePolyline(b, TPath{{cx - 11, cy - 12}, {cx + 11, cy - 12}, {cx + 11, cy + 1}, {cx, cy + 14}, {cx - 11, cy + 1}}, 1.5, kGold, true);
  StrokeLine(b, cx - 14, cy - 14, cx + 14, cy + 14, 2, 0xFFE8ECF4);
  StrokeLine(b, cx + 14, cy - 14, cx - 14, cy + 14, 2, 0xFFE8ECF4);
  FillPath(b, RoundRect(cx - 4, cy - 6, cx + 4, cy + 4, 2), 0xFFF7D77A);
  return b;
}

// The durability gauge, 120 x 14: shown from the left, so the full bar runs from red through amber
// to green and a falling castle keeps only its red end.
TBitmap32 DrawGauge() {
  TBitmap32 b(120, 14);
  const TPath bar = RoundRect(0.5, 0.5, 119.5, 13.5, 3);
  FillPath(b, bar, [](double x, double y) {
    const double t = x / 120;
    TColor32 c = t < 0.3 ? Mix(0xFFD83A2A, 0xFFE8862A, t / 0.3) : t < 0.6 ? Mix(0xFFE8862A, 0xFFE8C83A, (t - 0.3) / 0.3)
                                                                      : Mix(0xFF9AD040, 0xFF40C060, (t - 0.6) / 0.4);
    return y < 5 ? Mix(c, 0xFFFFFFFF, 0.3) : y > 10 ? Scale(c, 0.78) : c;
  });
  for (int x = 12; x < 120; x += 12) StrokeLine(b, x, 1, x, 13, 1, 0x40000000);
  return b;
}

// The tower menu's frame, 150 x 102: a title row, then the three entries from (4, 24).
TBitmap32 DrawMenuFrame() {
  TBitmap32 b(150, 102);
  const TPath panel = RoundRect(1, 1, 149, 101, 8);
  FillPath(b, panel, [](double, double y) { return Mix(0xE8182046, 0xF00A0E24, y / 102); });
  StrokePolyline(b, panel, 2, kGold, true);
  StrokeLine(b, 6, 21, 144, 21, 1, WithAlpha(kGold, 120));
  FillPath(b, TPath{{-1, 14}, {6, 10}, {6, 18}}, kGold);
  return b;
}

// Area 1's banner, laid out like the area buttons: pennant, name at the top right and a window
// through which the status frame's garrison boxes show.
TBitmap32 DrawFortressBanner(UStringView name) {
  TBitmap32 f(139, 44);
  const TPath plate = RoundRect(1, 1, 138, 43, 7);
  FillPath(f, plate, [](double, double y) { return Mix(0xFF2F3D86, 0xFF1A2254, y / 44); });
  StrokePolyline(f, plate, 1.6, kGold, true);
  StrokeLine(f, 12, 14, 12, 40, 2, 0xFFE0C890);
  FillPath(f, TPath{{13, 14}, {40, 21}, {13, 29}}, 0xFFF7D77A);
  TCaption c{u"ＭＳ Ｐゴシック", 14, true, 0xFFFFF3D6, 0xFF10122E, 1};
  DrawCaption(f, c, 50, 3, name);
  StrokePolyline(f, RoundRect(47.5, 19.5, 129.5, 36.5, 3), 1.5, kGold, true);
  ClearRect(f, Rect(49, 21, 129, 36));
  return f;
}

// An area's opening picture: the whole screen faintly veiled, a ribbon across the middle with the
// area's name, and the call to arms.
TBitmap32 DrawOpening(int area, UStringView name, TColor32 emblem) {
  TBitmap32 b(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const double d = std::hypot((x - 400) / 520.0, (y - 260) / 380.0);
      b.SetPixel(x, y, WithAlpha(0xFF0A0E22, int(40 + 90 * Smooth(0.4, 1.2, d))));
    }
  VerticalGradient(b, Rect(0, 190, 800, 214), 0x000A0E22, 0xD80A0E24);
  b.FillRectBlend(Rect(0, 214, 800, 344), 0xD80A0E24);
  VerticalGradient(b, Rect(0, 344, 800, 368), 0xD80A0E24, 0x000A0E22);
  StrokeLine(b, 60, 212, 740, 212, 2, kGold);
  StrokeLine(b, 60, 346, 740, 346, 2, kGold);
  for (double x : {60.0, 400.0, 740.0}) FillPath(b, TPath{{x, 205}, {x + 7, 212}, {x, 219}, {x - 7, 212}}, kGold);
  Glow(b, 400, 262, 220, 0x30F2C45A);
  // Pennants of the area's colour on both sides.
  for (double x : {150.0, 650.0}) {
    StrokeLine(b, x, 226, x, 330, 3, 0xFFE0C890);
    const double dir = x < 400 ? 1 : -1;
    FillPath(b, TPath{{x, 228}, {x + dir * 44, 240}, {x, 254}}, emblem);
  }
  TCaption small{u"ＭＳ Ｐ明朝", 20, true, kGold, 0xFF0A0E22, 2};
  DrawCaptionCentred(b, small, 400, 222, area == 1 ? u"― 砦の守り ―" : u"― 戦場 ―");
  TCaption big{u"ＭＳ Ｐ明朝", 48, true, 0xFFFFF3D6, 0xFF3A2410, 3};
  DrawCaptionCentred(b, big, 400, 248, name);
  TCaption hint{u"ＭＳ Ｐゴシック", 16, true, 0xFFE8E0C8, 0xFF0A0E22, 2};
  StrokeLine(b, 250, 308, 550, 308, 1, WithAlpha(kGold, 120));
  DrawCaptionCentred(b, hint, 400, 316, u"塔を築いて、翠晶楼を守りぬけ！");
  return b;
}

// An announcement strip, 800 x 160: a ribbon of the given colour across rows 34 to 126, a title
// and a line under it, and optionally a portrait card at the left.
TBitmap32 DrawStrip(TColor32 colour, UStringView title, UStringView line, const TBitmap32* card) {
  TBitmap32 b(kStripW, kStripH);
  VerticalGradient(b, Rect(0, 22, kStripW, 34), WithAlpha(colour, 0), WithAlpha(colour, 220));
  for (int y = 34; y < 126; ++y) {
    TColor32* row = b.ScanLine(y);
    const TColor32 c = Mix(WithAlpha(colour, 225), WithAlpha(Scale(colour, 0.55), 235), (y - 34) / 92.0);
    for (int x = 0; x < kStripW; ++x) row[x] = BlendPixel(c, row[x], 255);
  }
  VerticalGradient(b, Rect(0, 126, kStripW, 138), WithAlpha(Scale(colour, 0.55), 235), WithAlpha(colour, 0));
  StrokeLine(b, 0, 34, kStripW, 34, 2, kGold);
  StrokeLine(b, 0, 126, kStripW, 126, 2, kGold);
  const int textX = card ? 460 : 400;
  if (card) {
    const TBitmap32 face = Downscale(*card, 140, 140);
    Compose(b, face, 150, 10);
  }
  TCaption big{u"ＭＳ Ｐ明朝", 40, true, 0xFFFFF6E0, 0xFF1A1020, 3};
  DrawCaptionCentred(b, big, textX, 44, title);
  TCaption small{u"ＭＳ Ｐゴシック", 17, true, 0xFFF4E8C8, 0xFF1A1020, 2};
  DrawCaptionCentred(b, small, textX, 96, line);
  return b;
}
}  // namespace

void AddScreenPictures(std::vector<TPicture>& out, const std::vector<UString>& areaNames, const UString& area1Banner) {
  auto add = [&](UString name, TBitmap32 bitmap) { out.push_back({"image", std::move(name), std::move(bitmap)}); };
  add(u"btn戦闘開始.png", DrawCommandButton(u"戦闘開始", TIcon::Start, 0xFFB03A30));
  add(u"btn高速モード.png", DrawCommandButton(u"高速モード", TIcon::Fast, 0xFF3A62A8));
  add(u"btn一時停止.png", DrawCommandButton(u"一時停止", TIcon::Pause, 0xFF5A6278));
  for (int kind = 1; kind <= 8; ++kind) add(u"btn塔" + IntToU(kind) + u".png", DrawBuildButton(kind));
  add(u"btn汎用.png", DrawMenuEntry());
  add(u"frm戦場.png", DrawStatusFrame());
  add(u"frm耐久ゲージ.png", DrawGauge());
  add(u"frmメニュー.png", DrawMenuFrame());
  if (!areaNames.empty()) add(area1Banner, DrawFortressBanner(areaNames[0]));

  // The pennant colours of the campaign map's area buttons, in the same order.
  static const TColor32 kEmblems[] = {0xFFC8323E, 0xFF3E7A4A, 0xFF3454A8, 0xFF8A5A34, 0xFF7C5CC9, 0xFFD08A2A};
  for (size_t i = 0; i < areaNames.size(); ++i) {
    const int area = int(i) + 1;
    const UString number = UString(area < 10 ? u"0" : u"") + IntToU(area);
    add(u"fi戦場" + number + u".png", DrawOpening(area, areaNames[i], area == 1 ? 0xFFF7D77A : kEmblems[(i - 1) % 6]));
  }

  add(u"ci殲滅.png", DrawStrip(0xFF1E3A7A, u"敵部隊を殲滅！", u"次の攻撃に備えよう", nullptr));
  add(u"ci撃破.png", DrawStrip(0xFF8A5A1A, u"勝利！", u"敵の軍勢を撃ち破った", nullptr));
  add(u"ci敗北.png", DrawStrip(0xFF3A3446, u"敗北……", u"翠晶楼の灯が消えてしまった", nullptr));
  add(u"ci被撃1.png", DrawStrip(0xFF8A2A22, u"敵襲！", u"城壁に敵が取りついた", nullptr));
  add(u"ci被撃2.png", DrawStrip(0xFF9A2A1E, u"城が揺れている！", u"耐久が六割を切った", nullptr));
  add(u"ci被撃3.png", DrawStrip(0xFFAA1E18, u"危ない！", u"耐久が三割を切った、持ちこたえて！", nullptr));

  // Portraits by heroine number, and the attack announcements by tower kind (kind 0 is the castle,
  // led by heroine 1; kind 1 by the garrison; kinds 2 to 5 by heroines 2 to 5).
  std::vector<TBitmap32> cards;
  for (int h = 1; h <= 5; ++h) cards.push_back(DrawPortraitCard(h));
  const TBitmap32 commander = DrawPortraitCard(11);
  for (int h = 1; h <= 5; ++h) add(u"マスター0" + IntToU(h) + u".png", Downscale(cards[size_t(h - 1)], 100, 100));
  add(u"マスター11.png", Downscale(commander, 100, 100));
  struct TCall {
    int Heroine;  // 0: the garrison
    const char16_t* Line;
  };
  const TCall calls[6] = {{1, u"「翠晶楼は、わたしが守る！」"}, {0, u"「持ち場を守れ、押し返すぞ！」"},
                          {2, u"「弓隊のみんな、いくよー！」"},  {3, u"「風よ、わたしの矢を運んで」"},
                          {4, u"「投石、用意……放て！」"},       {5, u"「しびれ矢、お見舞いするね！」"}};
  for (int kind = 0; kind < 6; ++kind) {
    const TCall& call = calls[kind];
    const bool garrison = call.Heroine == 0;
    const UString title = garrison ? UString(u"守備隊") : UString(kHeroines[size_t(call.Heroine - 1)].Name);
    const TColor32 colour = garrison ? 0xFF4A5A78 : Scale(kHeroines[size_t(call.Heroine - 1)].Colour, 0.8);
    add(u"ci攻撃" + IntToU(kind) + u".png",
        DrawStrip(colour, title, call.Line, garrison ? &commander : &cards[size_t(call.Heroine - 1)]));
  }
}

}  // namespace battleart
