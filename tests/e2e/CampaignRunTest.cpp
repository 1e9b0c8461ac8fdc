// A campaign round of a small test game played through `luminafort-cli play`: a new game, actions
// guarded by their condition, items with the item list and the hint under the pointer, the random
// draw, the status line, a save into slot 0 and quitting; then a new run that finds the read marks,
// loads slot 0 and is back in the action phase with the same variables.
#include <gtest/gtest.h>

#include <map>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

// The first script sends a player who has seen the action phase to a page that waits for a load.
const char* kFirst =
    "[ジャンプ/title.txt/*続き/既読:行動_行動フェイズ]\n"
    "[ジャンプ/title.txt/*新規]\n";
const char* kTitle =
    "*新規\n"
    "[初期化]\n"
    "[行動/進行]\n"
    "[ヒロイン登場/2]\n"
    "[ジャンプ/行動.txt/*行動フェイズ]\n"
    "\n"
    "*続き\n"
    "[bg_blue/0]\n"
    "ロードを待っています。\n"
    "\n";
const char* kActions =
    "*行動フェイズ\n"
    "[bg_blue/0]\n"
    "[上部情報]\n"
    "何をしようか。\n"
    "[選択/*語らう/行動.txt/行動猶予/（もう動けない）]リーナと語らう\n"
    "[選択/*鍛錬/行動.txt/行動猶予/（もう動けない）]ミオと鍛錬する\n"
    "[選択/*探索]倉庫を探す\n"
    "[選択/*持ち物]持ち物を見る\n"
    "[選択/*次の日]次の日へ\n"
    "\n"
    "*語らう\n"
    "[行動/求愛/1]\n"
    "[ジャンプ/*行動フェイズ]\n"
    "\n"
    "*鍛錬\n"
    "[行動/調教/2]\n"
    "[ジャンプ/*行動フェイズ]\n"
    "\n"
    "*探索\n"
    "[取得アイテム選定]\n"
    "[ジャンプ/*行動フェイズ]\n"
    "\n"
    "*持ち物\n"
    "[アイテム取得/5]\n"
    "[アイテム取得/31]\n"
    "[アイテム情報]\n"
    "[ジャンプ/*薬草あり/行動.txt/所持アイテム5]\n"
    "薬草がない。\n"
    "\n"
    "*薬草あり\n"
    "持ち物を確かめた。\n"
    "\n"
    "[アイテム情報/消]\n"
    "[ジャンプ/*行動フェイズ]\n"
    "\n"
    "*次の日\n"
    "[行動/進行]\n"
    "[ジャンプ/*行動フェイズ]\n";
const char* kGameData =
    "url=https://example.org/\n"
    "item5.name=薬草\n"
    "item5.desc=霧の森の薬草。\\nすり傷によく効く。\n"
    "item31.name=王家の紋章\n"
    "item31.desc=軍資金が大きく増える。\n"
    "heroine1=リーナ\n"
    "heroine2=ミオ\n";

// The five choices stand at (216, 249 + 44 i); each click is 20 and 8 pixels inside its choice.
// Every click falls while the story waits.
const char* kRoundInput =
    "30 click left 236 257    # リーナと語らう\n"
    "60 click left 236 389    # 持ち物を見る\n"
    "90 move 20 140           # over item 5 (column 0, row 1)\n"
    "100 click left 400 450   # below the grid: the page goes on\n"
    "130 click left 236 433   # 次の日へ\n"
    "160 click left 236 301   # ミオと鍛錬する\n"
    "190 click left 236 345   # 倉庫を探す\n"
    "220 menu mmSF0_0\n"
    "230 quit\n";

constexpr TColor32 kBlue = 0xFF2040C0u;

std::vector<bool> Flags(const TJson& array, const char* key = nullptr) {
  std::vector<bool> out;
  for (const TJson& item : array.Items) out.push_back(key ? item[key].Bool : item.Bool);
  return out;
}

std::string Serialised(const TJson& v) {
  switch (v.Type) {
    case TJson::TType::Null: return "null";
    case TJson::TType::Bool: return v.Bool ? "true" : "false";
    case TJson::TType::Number: return std::to_string(v.Number);
    case TJson::TType::String: return "\"" + v.String + "\"";
    case TJson::TType::Array: {
      std::string s = "[";
      for (const TJson& item : v.Items) s += (s.size() > 1 ? "," : "") + Serialised(item);
      return s + "]";
    }
    case TJson::TType::Object: {
      std::string s = "{";
      for (const auto& [key, value] : v.Members) s += (s.size() > 1 ? "," : "") + key + ":" + Serialised(value);
      return s + "}";
    }
  }
  return "";
}

bool LayerVisible(const TJson& state, const std::string& name) {
  return state["layers"].Find("name", name)["visible"].Bool;
}

const TJson& Menu(const TJson& state, const std::string& name) { return state["menus"].Find("name", name); }

TBitmap32 Shot(const std::filesystem::path& path) {
  const std::string png = ReadFile(path);
  TBitmap32 b;
  EXPECT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), b)) << path;
  return b;
}

// Pixels of the rectangle (right and bottom exclusive) that are white, and that are not the
// background's blue.
struct TCount {
  int White = 0, NotBlue = 0;
};
TCount Count(const TBitmap32& b, int left, int top, int right, int bottom) {
  TCount c;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const TColor32 p = b.Pixel(x, y) | 0xFF000000u;
      c.White += p == 0xFFFFFFFFu;
      c.NotBlue += p != kBlue;
    }
  return c;
}

bool SameArea(const TBitmap32& a, const TBitmap32& b, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TEST(CampaignRun, NewGameActionsItemsSaveQuitAndLoadInANewRun) {
  TTestGame game("campaign_run");
  game.Script("first.txt", kFirst);
  game.Script("title.txt", kTitle);
  game.Script("行動.txt", kActions);
  game.Script("gamedata.txt", kGameData);
  const std::filesystem::path root = game.Dir.parent_path(), save = root / "save";
  WriteFile(root / "round.txt", kRoundInput);
  TRunResult r = RunCli({"play", game.Dir.string(), "--save-dir", save.string(), "--now", "2026-12-24 19:30:05",
                         "--frames", "260", "--input", (root / "round.txt").string(), "--state-at",
                         "18,45,89,91,101,145,175,191,221,260", "--screenshot", "50:" + (root / "funds400.png").string(),
                         "--screenshot", "120:" + (root / "funds500.png").string(), "--screenshot",
                         "89:" + (root / "items.png").string(), "--screenshot", "91:" + (root / "hint.png").string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::map<int64_t, TJson> s = StatesByFrame(r);
  ASSERT_EQ(s.size(), 9u);  // the quit at frame 230 ended the run
  EXPECT_EQ(s.count(260), 0u);
  for (const auto& [frame, state] : s) {
    EXPECT_EQ(state["debugLog"].Size(), 0u) << frame << ": " << state["debugLog"][0].String;
    EXPECT_EQ(state["questions"].Size(), 0u) << frame;
  }

  // The new game: first turn, two actions, Rina and Mio in the party, the status line up and the
  // save menu usable.
  const TJson& start = s[18];
  EXPECT_EQ(start["script"].String, "行動.txt");
  EXPECT_EQ(start["label"].String, "*行動フェイズ");
  EXPECT_TRUE(start["waiting"].Bool);
  ASSERT_EQ(start["choices"].Size(), 5u);
  EXPECT_EQ(start["choices"][0]["x"].Number, 216);
  EXPECT_EQ(start["choices"][0]["y"].Number, 249);
  EXPECT_EQ(start["choices"][4]["y"].Number, 249 + 4 * 44);
  EXPECT_EQ(Flags(start["choices"], "enabled"), (std::vector<bool>{true, true, true, true, true}));
  EXPECT_EQ(start["vars"]["Turn"].Number, 1);
  EXPECT_EQ(start["vars"]["Actions"].Number, 2);
  EXPECT_EQ(Flags(start["vars"]["IsMember"]),
            (std::vector<bool>{true, true, false, false, false, false, false, false, false, false}));
  EXPECT_EQ(Flags(start["vars"]["HasItem"]), std::vector<bool>(32, false));
  EXPECT_TRUE(LayerVisible(start, "statusstrip"));
  EXPECT_FALSE(LayerVisible(start, "overlay"));
  EXPECT_TRUE(Menu(start, "mmSave")["enabled"].Bool);

  // A talk with Rina: one action and one point of affection; with one action left the two actions
  // are offered no more.
  const TJson& talked = s[45];
  EXPECT_EQ(talked["label"].String, "*行動フェイズ");
  EXPECT_EQ(talked["vars"]["Actions"].Number, 1);
  EXPECT_EQ(talked["vars"]["Affection"][0].Number, 1);
  EXPECT_EQ(Flags(talked["choices"], "enabled"), (std::vector<bool>{false, false, true, true, true}));
  EXPECT_EQ(talked["choices"][0]["caption"].String, "（もう動けない）");

  // The item list: two items taken, the condition on item 5 passed, nothing under the pointer yet.
  const TJson& items = s[89];
  EXPECT_EQ(items["label"].String, "*薬草あり");
  EXPECT_TRUE(items["vars"]["HasItem"][4].Bool);
  EXPECT_TRUE(items["vars"]["HasItem"][30].Bool);
  EXPECT_TRUE(LayerVisible(items, "overlay"));
  EXPECT_EQ(items["currentItem"].Number, -1);
  EXPECT_EQ(s[91]["currentItem"].Number, 5);
  EXPECT_EQ(s[101]["currentItem"].Number, -1);
  EXPECT_FALSE(LayerVisible(s[101], "overlay"));

  // The next day, then training Mio: submission up, her affection (0) stays.
  EXPECT_EQ(s[145]["vars"]["Turn"].Number, 2);
  EXPECT_EQ(s[145]["vars"]["Actions"].Number, 2);
  EXPECT_EQ(Flags(s[145]["choices"], "enabled"), (std::vector<bool>{true, true, true, true, true}));
  const TJson& trained = s[175];
  EXPECT_EQ(trained["vars"]["Actions"].Number, 1);
  EXPECT_EQ(trained["vars"]["Submission"][1].Number, 1);
  EXPECT_EQ(trained["vars"]["Affection"][1].Number, 0);
  EXPECT_EQ(trained["vars"]["Affection"][0].Number, 1);

  // The store room: one unowned item drawn, neither item 13 (not yet seen) nor 32 (turn 30).
  const TJson& searched = s[191];
  const int64_t drawn = searched["currentItem"].Number;
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 31);
  EXPECT_NE(drawn, 13);
  EXPECT_NE(drawn, 5);
  EXPECT_NE(drawn, 31);
  EXPECT_FALSE(trained["vars"]["HasItem"][static_cast<size_t>(drawn - 1)].Bool);
  EXPECT_TRUE(searched["vars"]["HasItem"][static_cast<size_t>(drawn - 1)].Bool);
  const std::vector<bool> owned = Flags(searched["vars"]["HasItem"]);
  EXPECT_EQ(std::count(owned.begin(), owned.end(), true), 3);
  EXPECT_EQ(searched["vars"]["Actions"].Number, 1);  // searching costs no action

  // The save into the empty slot 0.
  const TJson& saved = s[221];
  const std::string caption = "2026/12/24 19:30:05 2ターン 制圧0箇所 将軍1名(&Q)";
  EXPECT_EQ(Menu(saved, "mmSF0_0")["caption"].String, caption);
  EXPECT_EQ(Menu(saved, "mmSF1_0")["caption"].String, caption);
  EXPECT_TRUE(Menu(saved, "mmSF1_0")["enabled"].Bool);
  const std::string savedVars = Serialised(saved["vars"]);
  EXPECT_EQ(savedVars, Serialised(searched["vars"]));
  EXPECT_TRUE(std::filesystem::exists(save / "save00.dat"));

  // The status line: the war funds grew by item 31's 100 and nothing else on the strip changed;
  // the strip's ground is transparent.
  const TBitmap32 before = Shot(root / "funds400.png"), after = Shot(root / "funds500.png");
  for (const TBitmap32* b : {&before, &after}) {
    EXPECT_GT(Count(*b, 14, 14, 60, 40).White, 20);     // the turn
    EXPECT_GT(Count(*b, 412, 14, 480, 40).White, 20);   // the war funds
    EXPECT_GT(Count(*b, 740, 8, 790, 40).White, 20);    // the actions left
    EXPECT_EQ(Count(*b, 90, 0, 190, 38).NotBlue, 0);    // nothing between turn and conquests
  }
  EXPECT_FALSE(SameArea(before, after, 412, 14, 480, 40));
  EXPECT_TRUE(SameArea(before, after, 0, 0, 400, 38));
  EXPECT_TRUE(SameArea(before, after, 500, 0, 800, 38));

  // The item list names items 5 and 31 in their cells of the grid; the pointer over item 5 adds its
  // description below and changes nothing else.
  const TBitmap32 list = Shot(root / "items.png"), hint = Shot(root / "hint.png");
  EXPECT_GT(Count(list, 4, 131, 200, 150).White, 20);    // item 5: column 0, row 1
  EXPECT_GT(Count(list, 404, 281, 600, 300).White, 20);  // item 31: column 2, row 7
  EXPECT_EQ(Count(list, 204, 131, 400, 150).NotBlue, 0); // item 6, not owned
  EXPECT_FALSE(SameArea(list, hint, 0, 510, 640, 600));
  EXPECT_TRUE(SameArea(list, hint, 0, 0, 800, 510));

  // A new run: the read marks send it to the page that waits; the load item has the caption from
  // "Config.ini"; loading slot 0 is back in the action phase with the same variables.
  r = RunCli({"play", game.Dir.string(), "--save-dir", save.string(), "--frames", "60", "--state-at", "19,60",
              "--input", "-"},
             "20 menu mmSF1_0\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  ASSERT_EQ(s.size(), 2u);
  const TJson& waiting = s[19];
  EXPECT_EQ(waiting["script"].String, "title.txt");
  EXPECT_EQ(waiting["label"].String, "*続き");
  EXPECT_TRUE(waiting["waiting"].Bool);
  EXPECT_EQ(waiting["vars"]["Turn"].Number, 0);
  EXPECT_EQ(Menu(waiting, "mmSF1_0")["caption"].String, caption);
  EXPECT_TRUE(Menu(waiting, "mmSF1_0")["enabled"].Bool);
  EXPECT_FALSE(Menu(waiting, "mmSave")["enabled"].Bool);
  bool marked = false;
  for (const TJson& mark : waiting["readMarks"].Items) marked |= mark.String == "行動_行動フェイズ";
  EXPECT_TRUE(marked);
  const TJson& loaded = s[60];
  EXPECT_EQ(loaded["mode"].String, "novel");
  EXPECT_EQ(loaded["script"].String, "行動.txt");
  EXPECT_EQ(loaded["label"].String, "*行動フェイズ");
  EXPECT_TRUE(loaded["waiting"].Bool);
  EXPECT_EQ(Serialised(loaded["vars"]), savedVars);
  EXPECT_EQ(Flags(loaded["choices"], "enabled"), (std::vector<bool>{false, false, true, true, true}));
  EXPECT_TRUE(LayerVisible(loaded, "statusstrip"));
  EXPECT_TRUE(Menu(loaded, "mmSave")["enabled"].Bool);
  EXPECT_EQ(loaded["debugLog"].Size(), 0u);
}

}  // namespace
