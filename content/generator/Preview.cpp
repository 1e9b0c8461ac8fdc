// luminafort-content --preview DIR: composes a few screens from the generated pictures the way the
// engine places them (background, standing pictures bottom-centred at y 600, face at the left above
// the message window, frames, buttons), so the look can be checked without running the game.
#include <filesystem>
#include <map>

#include "Art.h"
#include "BattleArt.h"
#include "Paint.h"
#include "resources/RCacheImg.h"

namespace {
// A name that is not in the map gives one shared empty bitmap instead of an error, so a misspelt
// or dropped picture shows up as a gap in the preview. The result is a reference: it is good as
// long as the picture list lives.
const TBitmap32& Get(const std::map<UString, const TBitmap32*>& all, const char16_t* name) {
  static const TBitmap32 kEmpty;
  auto it = all.find(name);
  return it == all.end() ? kEmpty : *it->second;
}

// Cuts one state out of a button picture made of three equal images, the reverse of Stacked. State
// must be 0 to 2: with a height of 144, h is 48 and state 1 copies rows 48 to 95.
TBitmap32 Top(const TBitmap32& stacked, int state) {
  const int h = stacked.Height() / 3;
  TBitmap32 b(stacked.Width(), h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, stacked.Pixel(x, y + h * state));
  return b;
}
}  // namespace

void WritePreviews(const std::vector<TPicture>& pictures, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  battleart::WriteBattlePreviews(pictures, dir);
  std::map<UString, const TBitmap32*> all;
  // The map points into the caller's vector and owns nothing. The key is the file name without its
  // folder, so of two pictures with one name the later one wins.
  for (const TPicture& p : pictures) all[p.Name] = &p.Bitmap;
  // x is the middle of the figure: a picture 300 wide at x 400 starts at 250.
  auto standing = [&](TBitmap32& s, const char16_t* name, int x) {
    const TBitmap32& b = Get(all, name);
    Compose(s, b, x - b.Width() / 2, 600 - b.Height());
  };
  auto text = [](TBitmap32& s, int y, UStringView line) {
    TCaption c{u"ＭＳ Ｐ明朝", 22, true, 0xFFFFFFFF, 0xFF000000, 1};
    DrawCaption(s, c, 40, y, line);
  };
  {
    // A copy, so that composing the screen leaves the generated picture as it was. The other
    // screens do the same.
    TBitmap32 s = Get(all, u"bgtitle.png");
    int y = 330;
    for (const char16_t* n : {u"btnはじめから.png", u"btnあらすじ.png", u"btnおわる.png"}) {
      // y takes the values 330, 392 and 454, so the middle button is shown in its hover state.
      Compose(s, Top(Get(all, n), y == 392 ? 1 : 0), 300, y);
      y += 62;
    }
    WritePng(s, (dir / "title.png").string());
  }
  {
    TBitmap32 s = Get(all, u"bg02.png");
    standing(s, u"st_rina.png", 300);
    standing(s, u"st_mio.png", 400);
    standing(s, u"st_rizel.png", 600);
    const TBitmap32& face = Get(all, u"face_rina.png");
    // The face ends at y 480, 20 pixels below the top of the message frame. The frame is drawn
    // after it and so lies over its lower edge.
    Compose(s, face, 0, 480 - face.Height());
    Compose(s, Get(all, u"frame_msg.png"), 0, 460);
    text(s, 486, u"「さあ、これからの方針を決めましょう！」");
    WritePng(s, (dir / "story.png").string());
  }
  {
    TBitmap32 s = Get(all, u"bg01a.png");
    standing(s, u"st_rizel.png", 700);
    standing(s, u"st_sera.png", 100);
    Compose(s, Get(all, u"frame_choice.png"), 180, 150);
    TCaption c{u"ＭＳ Ｐ明朝", 22, true, 0xFFFFFFFF, 0xFF000000, 1};
    DrawCaption(s, c, 196, 196, u"霧の森へ、薬草を探しに行く");
    // The selection bar comes before its caption so that the blue does not tint the letters.
    s.FillRectBlend(Rect(196, 258, 440, 284), 0x660033FF);
    DrawCaption(s, c, 196, 258, u"城壁の見回りをする");
    DrawCaption(s, c, 196, 320, u"（王都への道は、まだ雪で閉ざされている）");
    Compose(s, Get(all, u"frame_msg.png"), 0, 460);
    text(s, 486, u"最初の一日を、どう過ごそうか。");
    WritePng(s, (dir / "choice.png").string());
  }
  {
    TBitmap32 s = Get(all, u"bgarea.png");
    // Runs parallel to names below: entry i of both belongs to the same area.
    const int spots[][2] = {{12, 52},  {166, 52}, {320, 52}, {474, 52}, {12, 136}, {474, 136}, {12, 220},
                            {474, 220}, {12, 304}, {474, 304}, {90, 388}, {245, 388}, {400, 388}};
    const char16_t* names[] = {u"btn東の丘.png",   u"btn霧の森.png",   u"btn古い水車.png", u"btn銀の湖.png",
                               u"btn見張り塔.png", u"btn風の谷.png",   u"btn石橋.png",     u"btn星の草原.png",
                               u"btn白樺の村.png", u"btn北の関所.png", u"btn黒曜の城.png", u"btn花の里.png",
                               u"btn竜の峠.png"};
    for (int i = 0; i < 13; ++i) {
      // The gauges the shell draws behind each button: seven boxes, some filled.
      for (int j = 0; j < 7; ++j) {
        // Boxes are 9 wide on a step of 11, which leaves 2 pixels between them. For the first area
        // they start at x 62, 73, 84 and so on.
        const TRect r = Rect(spots[i][0] + 50 + 11 * j, spots[i][1] + 22, spots[i][0] + 59 + 11 * j, spots[i][1] + 34);
        // Sample values only: area i gets (i % 5) + 1 filled boxes, so i = 7 fills three and
        // leaves four as frames.
        if (j < (i % 5) + 1) s.FillRectBlend(r, 0xBB00FF00);
        else {
          // Has to match the 9 by 12 size of r, or framed and filled boxes would not line up.
          TBitmap32 box(9, 12);
          box.FrameRect(box.BoundsRect(), 0xBB00FF00);
          Compose(s, box, r.Left, r.Top);
        }
      }
      // Drawn after the gauges, so the button picture lies over them. The second area is shown in
      // its hover state.
      Compose(s, Top(Get(all, names[i]), i == 1 ? 1 : 0), spots[i][0], spots[i][1]);
    }
    int y = 56;
    for (const char16_t* n : {u"btn鍛錬.png", u"btn親交.png", u"btn探索.png", u"btn持ち物.png", u"btn次の日へ.png"}) {
      Compose(s, Top(Get(all, n), 0), 650, y);
      y += 48;
    }
    // In this fixed-width font the leading spaces of the strings below set the figures to the
    // right of their fields.
    TCaption fig{u"ＭＳ ゴシック", 22, false, 0xFFFFFFFF, 0, 0};
    DrawCaption(s, fig, 14, 14, u"  3");
    DrawCaption(s, fig, 204, 14, u" 0");
    DrawCaption(s, fig, 310, 14, u" 1");
    DrawCaption(s, fig, 412, 14, u"  400");
    DrawCaption(s, fig, 560, 14, u"        0");
    Compose(s, Get(all, u"frame_msg.png"), 0, 460);
    text(s, 486, u"どこへ向かい、何をしようか。");
    WritePng(s, (dir / "map.png").string());
  }
}
