// Battle previews of `luminafort-content --preview DIR`: a battle screen composed the way the battle
// places its layers (ground tiles, castle, walls, obstacles, towers and enemies on the isometric
// grid, the panels, buttons and portrait at their places), the same screen with an announcement and
// with an area's opening picture over it, and enlarged contact sheets of the small pictures.
#include <algorithm>
#include <filesystem>
#include <map>

#include "BattleArt.h"
#include "resources/RCacheImg.h"

namespace battleart {
namespace {
using TPictures = std::map<UString, const TBitmap32*>;

// An unknown name gives one shared empty bitmap, which Put skips, so a picture absent from the
// list leaves a gap on the screen. The reference points into the caller's pictures or at the
// static, so its address can be kept.
const TBitmap32& Pic(const TPictures& all, const UString& name) {
  static const TBitmap32 kEmpty;
  auto it = all.find(name);
  return it == all.end() ? kEmpty : *it->second;
}

// Blends the source rectangle of a picture onto the screen with the given anchor (numbered like a
// keypad: 7 top-left, 2 bottom centre, 9 top-right, 3 bottom-right) at (x, y).
void Put(TBitmap32& screen, const TBitmap32& pic, TRect src, int anchor, int x, int y) {
  if (pic.Empty()) return;
  // Cutting the source to the picture comes before the anchor is worked out, so the anchor applies
  // to the part really copied.
  src = IntersectRect(src, pic.BoundsRect());
  const int w = src.Width(), h = src.Height();
  // The keypad column is anchor % 3 (1 left, 2 centre, 0 right) and the row comes from the 7 and 4
  // limits. A 32 x 16 tile with anchor 2 at (400, 260) lands with its top-left corner at (384,
  // 244).
  const int left = anchor % 3 == 1 ? x : anchor % 3 == 2 ? x - w / 2 : x - w;
  const int top = anchor >= 7 ? y : anchor >= 4 ? y - h / 2 : y - h;
  TBitmap32 part(w, h);
  part.Draw(Rect(0, 0, w, h), src, pic);
  Compose(screen, part, left, top);
}

void PutAll(TBitmap32& screen, const TBitmap32& pic, int anchor, int x, int y) { Put(screen, pic, pic.BoundsRect(), anchor, x, y); }

// One picture waiting to be drawn by depth. It holds only a pointer, so the bitmap must outlive
// the list; X and Y are the bottom centre of the drawn part.
struct TSprite {
  int Depth;  // larger is farther back, as the layers' Z
  const TBitmap32* Pic;
  TRect Src;
  int X, Y;
};

// A step in x goes 16 right and 8 down, a step in y 16 right and 8 up. Cell (0, 0) is at (400,
// 260) and cell (4, -3) at (416, 316).
int CellX(int x, int y) { return 16 * (x + y) + 400; }
int CellY(int x, int y) { return 8 * (x - y) + 260; }
// Depth falls by 16 for every 8 pixels down the screen, so nearer cells are drawn later.
int CellZ(int x, int y) { return 16 * (y - x) + 4000; }

TBitmap32 BattleScreen(const TPictures& all, int groundStyle) {
  TBitmap32 s = Pic(all, u"bgi戦闘.png");
  std::vector<TSprite> sprites;
  const TBitmap32& ground = Pic(all, u"地面.png");
  // The extra 512 keeps a tile behind whatever stands near it: it could cover only something at
  // least 35 depth steps farther back, which is 280 pixels higher on the screen.
  for (int y = -13; y <= 13; ++y)
    for (int x = -13; x <= 13; ++x)
      sprites.push_back({CellZ(x, y) + 512, &ground, Rect(32 * groundStyle, 0, 32 * groundStyle + 32, 16), CellX(x, y), CellY(x, y)});
  // The 44 is more than the enemies' 32, so on a shared cell the structure covers the enemy, while
  // an enemy one step nearer (16 + 32 = 48) still covers the structure. The lambda keeps the
  // address of pic, so never pass it a temporary.
  auto structure = [&](int x, int y, const TBitmap32& pic, TRect src) {
    sprites.push_back({CellZ(x, y) - 44, &pic, src, CellX(x, y), CellY(x, y)});
  };
  structure(0, 0, Pic(all, u"城.png"), Rect(0, 0, 48, 46));
  // One slice of the wall strip for each of the eight cells around the castle. Corner slices are
  // 24 wide and edge slices 32, and the anchor centres both; the top corner (-1, 1) and the bottom
  // corner (1, -1) share a slice.
  const struct {
    int X, Y;
    TRect Src;
  } walls[8] = {{-1, -1, Rect(32, 0, 56, 32)}, {-1, 0, Rect(64, 0, 96, 32)},   {-1, 1, Rect(4, 0, 28, 32)},
                {0, -1, Rect(160, 0, 192, 32)}, {0, 1, Rect(96, 0, 128, 32)},  {1, -1, Rect(4, 0, 28, 32)},
                {1, 0, Rect(128, 0, 160, 32)},  {1, 1, Rect(40, 0, 64, 32)}};
  for (const auto& w : walls) structure(w.X, w.Y, Pic(all, u"城壁.png"), w.Src);
  // A row of every obstacle along the far edges, and a few on the field.
  const TBitmap32& chips = Pic(all, u"マップチップ.png");
  for (int n = 0; n < 32; ++n) {
    // Pieces 0 to 15 run along y = 12 from x = -12 to 3; pieces 16 to 31 run along x = -12 from y
    // = 11 to -4, starting at 11 because piece 0 holds the corner.
    const int x = n < 16 ? -12 + n : -12, y = n < 16 ? 12 : 12 - (n - 15);
    structure(x, y, chips, Rect(n % 16 * 32, n / 16 * 32, n % 16 * 32 + 32, n / 16 * 32 + 32));
  }
  for (int kind = 1; kind <= 8; ++kind) {
    const TBitmap32& tower = Pic(all, u"塔" + IntToU(kind) + u".png");
    // Kinds 1 to 4 stand at x = -2, 0, 2, 4 on y = -3, and kinds 5 to 8 at y = -4, -6, -8, -10 on
    // x = 2.
    const int x = kind <= 4 ? -4 + kind * 2 : 2, y = kind <= 4 ? -3 : 6 - kind * 2;
    structure(x, y, tower, tower.BoundsRect());
  }
  // Enemies walking in all eight headings.
  for (int id = 1; id <= 12; ++id) {
    const TBitmap32& sheet = Pic(all, u"敵ユニット" + UString(id < 10 ? u"0" : u"") + IntToU(id) + u".png");
    // The sheet's row is the heading and its column the step of the walk. Enemy 6 takes row 5,
    // column 0 and stands on cell (8, -5); enemies 9 to 12 repeat the first four rows.
    const int row = (id - 1) % 8, col = id % 3, x = 4 + id % 4 * 2, y = -8 + id / 4 * 3;
    sprites.push_back({CellZ(x, y) - 32, &sheet, Rect(col * 32, row * 32, col * 32 + 32, row * 32 + 32), CellX(x, y), CellY(x, y)});
  }
  // Farthest first, so nearer pictures paint over farther ones. The sort must be stable: the
  // castle and the walls at (-1, -1) and (1, 1) have equal depth, and the walls, added later, have
  // to stay on top.
  std::stable_sort(sprites.begin(), sprites.end(), [](const TSprite& a, const TSprite& b) { return a.Depth > b.Depth; });
  for (const TSprite& sp : sprites) Put(s, *sp.Pic, sp.Src, 2, sp.X, sp.Y);
  // The hovered-cell outline and a few unbuildable markers.
  Put(s, ground, Rect(0, 0, 32, 17), 2, CellX(3, 3), CellY(3, 3) + 1);
  for (int x = 5; x <= 7; ++x) Put(s, ground, Rect(64, 0, 96, 16), 2, CellX(x, 3), CellY(x, 3));
  // Shots: the castle's bolt with its trail, a stone and a fireball.
  const TBitmap32& shots = Pic(all, u"弾丸.png");
  Put(s, shots, Rect(8, 8, 16, 16), 5, 430, 214);
  Put(s, shots, Rect(8, 8, 16, 16), 5, 440, 212);
  Put(s, shots, Rect(0, 16, 16, 32), 5, 452, 210);
  Put(s, shots, Rect(0, 8, 8, 16), 5, 470, 250);
  Put(s, shots, Rect(16, 8, 24, 16), 5, 500, 160);
  Put(s, shots, Rect(16, 16, 32, 32), 5, 512, 164);

  // The panels, banner, buttons and portrait.
  PutAll(s, Pic(all, u"frm戦場.png"), 9, 800, 0);
  // The status frame's left edge is at 800 - 200 = 600, so (604, 4) is the banner's place at (4,
  // 4) inside it.
  Put(s, Pic(all, u"btn霧の森.png"), Rect(0, 0, 139, 44), 7, 604, 4);
  for (int i = 0; i < 7; ++i) {
    // The seven boxes span x 654 to 729, inside the banner's clear window, which lies at x 653 to
    // 733 on the screen.
    const TRect box = Rect(654 + 11 * i, 26, 663 + 11 * i, 38);
    if (i < 3) s.FillRectBlend(box, 0xBB00FF00);
    else s.FrameRect(box, 0xBB00FF00);
  }
  TCaption panel{u"ＭＳ Ｐゴシック", 13, false, 0xFFFFFFFF, 0, 0};
  DrawCaption(s, panel, 607, 57, u"第2要害戦 全5波");
  DrawCaption(s, panel, 607, 74, u"現在 敵第2波と戦闘中");
  DrawCaption(s, panel, 607, 91, u"敵 のこり14体");
  TCaption figures{u"ＭＳ ゴシック", 15, false, 0xFFFFFFFF, 0, 0};
  DrawCaption(s, figures, 607, 108, u" 1:24:05");
  const TBitmap32& gauge = Pic(all, u"frm耐久ゲージ.png");
  // The gauge is cut, not squeezed: 120 * 7 / 10 leaves the left 84 pixels with their colours
  // unchanged.
  Put(s, gauge, Rect(0, 0, gauge.Width() * 7 / 10, gauge.Height()), 7, 364, 485);
  DrawCaption(s, figures, 338, 484, u"280");
  DrawCaption(s, figures, 118, 484, u"    652");
  DrawCaption(s, figures, 720, 484, u"     1240");
  for (int n = 1; n <= 8; ++n) {
    const TBitmap32& b = Pic(all, u"btn塔" + IntToU(n) + u".png");
    // Four buttons to a row, so button 6 is at (48, 552). Button 3 shows the second 48 rows of its
    // strip, as the fast-mode button below shows its second 32, to put another button state in the
    // preview.
    Put(s, b, Rect(0, n == 3 ? 48 : 0, 48, n == 3 ? 96 : 48), 7, (n - 1) % 4 * 48, 504 + (n - 1) / 4 * 48);
  }
  Put(s, Pic(all, u"btn戦闘開始.png"), Rect(0, 0, 128, 32), 7, 671, 504);
  Put(s, Pic(all, u"btn高速モード.png"), Rect(0, 32, 128, 64), 7, 671, 536);
  Put(s, Pic(all, u"btn一時停止.png"), Rect(0, 0, 128, 32), 7, 671, 568);
  DrawCaption(s, panel, 196, 506, u"弓塔 Lv2");
  DrawCaption(s, panel, 196, 521, u"精鋭兵が弓を連射");
  TCaption green{u"ＭＳ Ｐゴシック", 13, false, 0xFFCCFFCC, 0, 0};
  DrawCaption(s, green, 196, 551, u"攻撃");
  DrawCaption(s, green, 196, 566, u"速度");
  DrawCaption(s, green, 196, 581, u"射程");
  DrawCaption(s, panel, 402, 506, u"ミオ");
  DrawCaption(s, green, 402, 521, u"純愛度");
  DrawCaption(s, green, 402, 536, u"奴隷度");
  // With anchor 3 the 100 x 100 portrait fills x 570 to 670 and ends at the screen's bottom, just
  // left of the command buttons at 671.
  PutAll(s, Pic(all, u"マスター02.png"), 3, 670, 600);
  // The tower menu beside the catapult on cell (4, -3).
  const int mx = CellX(4, -3), my = CellY(4, -3);
  PutAll(s, Pic(all, u"frmメニュー.png"), 7, mx + 20, my - 32);
  DrawCaption(s, panel, mx + 24, my - 27, u"投石塔 Lv1");
  const TBitmap32& entry = Pic(all, u"btn汎用.png");
  const char16_t* entries[3] = {u"レベルアップ", u"キャンセル", u"撤去"};
  for (int j = 0; j < 3; ++j) {
    // The first entry lands at (4, 24) inside the menu frame; the step of 25 leaves one pixel
    // between the 24-pixel bars.
    Put(s, entry, Rect(0, j == 0 ? 24 : 0, 138, j == 0 ? 48 : 24), 7, mx + 24, my - 8 + 25 * j);
    TCaption t = panel;
    if (j == 1) t.Color = 0xCCCCCCCC;
    DrawCaption(s, t, mx + 28, my - 2 + 25 * j, entries[j]);
  }
  return s;
}

// Pictures side by side on a dark backdrop, each enlarged by a whole factor.
TBitmap32 ContactSheet(const std::vector<const TBitmap32*>& pics, int scale, int width) {
  // The first pass only places the pictures, because the sheet's height must be known before its
  // bitmap is made; the second pass draws them at the stored places.
  int x = 8, y = 8, rowH = 0, height = 8;
  std::vector<std::pair<int, int>> at;
  for (const TBitmap32* p : pics) {
    const int w = p->Width() * scale, h = p->Height() * scale;
    // The x > 8 test stops a picture wider than the sheet from opening a new row when it already
    // begins one. Strips 800 wide on a 1640 sheet go two to a row: the second ends at 1616, within
    // the limit of 1632.
    if (x + w > width - 8 && x > 8) {
      x = 8;
      y += rowH + 8;
      rowH = 0;
    }
    at.push_back({x, y});
    x += w + 8;
    rowH = std::max(rowH, h);
    height = std::max(height, y + h + 8);
  }
  TBitmap32 sheet(width, height);
  for (int yy = 0; yy < height; ++yy)
    for (int xx = 0; xx < width; ++xx) sheet.SetPixel(xx, yy, (xx / 8 + yy / 8) % 2 ? 0xFF3A4050 : 0xFF444A5A);
  for (size_t i = 0; i < pics.size(); ++i) {
    TBitmap32 big(pics[i]->Width() * scale, pics[i]->Height() * scale);
    big.Draw(big.BoundsRect(), pics[i]->BoundsRect(), *pics[i]);
    Compose(sheet, big, at[i].first, at[i].second);
  }
  return sheet;
}
}  // namespace

void WriteBattlePreviews(const std::vector<TPicture>& pictures, const std::filesystem::path& dir) {
  TPictures all;
  // The map holds addresses into pictures, which must stay unchanged until the last sheet is
  // written. If a name occurs twice, the later picture wins.
  for (const TPicture& p : pictures) all[p.Name] = &p.Bitmap;
  const TBitmap32 screen = BattleScreen(all, 4);
  WritePng(screen, (dir / "battle.png").string());
  TBitmap32 cutIn = BattleScreen(all, 8);
  // (600 - 160) * 3 / 8 = 165, the height at which announcements slide in.
  PutAll(cutIn, Pic(all, u"ci攻撃3.png"), 7, 0, (600 - 160) * 3 / 8);
  WritePng(cutIn, (dir / "battle_cutin.png").string());
  TBitmap32 opening = BattleScreen(all, 7);
  PutAll(opening, Pic(all, u"fi戦場11.png"), 7, 0, 0);
  WritePng(opening, (dir / "battle_opening.png").string());

  std::vector<const TBitmap32*> small;
  for (const char16_t* n : {u"地面.png", u"城.png", u"城壁.png", u"弾丸.png"}) small.push_back(&Pic(all, n));
  for (int k = 1; k <= 8; ++k) small.push_back(&Pic(all, u"塔" + IntToU(k) + u".png"));
  WritePng(ContactSheet(small, 3, 1200), (dir / "battle_field.png").string());
  WritePng(ContactSheet({&Pic(all, u"マップチップ.png")}, 2, 1040), (dir / "battle_obstacles.png").string());
  std::vector<const TBitmap32*> enemies;
  // Pic returns a bitmap for missing names too, so the list has exactly 24 entries and the fixed
  // splits at 6 and 12 below stay in range.
  for (int id = 1; id <= 24; ++id) enemies.push_back(&Pic(all, u"敵ユニット" + UString(id < 10 ? u"0" : u"") + IntToU(id) + u".png"));
  WritePng(ContactSheet({enemies.begin(), enemies.begin() + 6}, 2, 1240), (dir / "battle_enemies1.png").string());
  WritePng(ContactSheet({enemies.begin() + 6, enemies.begin() + 12}, 2, 1240), (dir / "battle_enemies2.png").string());
  WritePng(ContactSheet({enemies.begin() + 12, enemies.end()}, 1, 1240), (dir / "battle_enemies3.png").string());
  std::vector<const TBitmap32*> screenParts;
  for (const char16_t* n : {u"btn戦闘開始.png", u"btn高速モード.png", u"btn一時停止.png", u"btn汎用.png", u"frm戦場.png",
                            u"frm耐久ゲージ.png", u"frmメニュー.png", u"banner_luminafort.png"})
    screenParts.push_back(&Pic(all, n));
  for (int k = 1; k <= 8; ++k) screenParts.push_back(&Pic(all, u"btn塔" + IntToU(k) + u".png"));
  for (const char16_t* n : {u"マスター01.png", u"マスター02.png", u"マスター03.png", u"マスター04.png", u"マスター05.png", u"マスター11.png"})
    screenParts.push_back(&Pic(all, n));
  WritePng(ContactSheet(screenParts, 2, 1240), (dir / "battle_screen_parts.png").string());
  std::vector<const TBitmap32*> strips;
  for (const char16_t* n : {u"ci殲滅.png", u"ci撃破.png", u"ci敗北.png", u"ci被撃1.png", u"ci被撃2.png", u"ci被撃3.png",
                            u"ci攻撃0.png", u"ci攻撃1.png", u"ci攻撃2.png", u"ci攻撃3.png", u"ci攻撃4.png", u"ci攻撃5.png"})
    strips.push_back(&Pic(all, n));
  WritePng(ContactSheet(strips, 1, 1640), (dir / "battle_announcements.png").string());
}

}  // namespace battleart
