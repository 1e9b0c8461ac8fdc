// The campaign commands: dispatch, the variable commands, the random item draw, the battle's
// bookkeeping, the displays on the shell layers and the item hint.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "CampaignFixture.h"
#include "app/CampaignDraw.h"
#include "app/CampaignRules.h"
#include "app/DebugLog.h"
#include "layers/RFont.h"
#include "layers/RLayerList.h"
#include "novel/RNovelGame.h"
#include "sound/OggEncoder.h"
#include "sound/RSoundPlayer.h"

namespace {

// Sends script commands to a started campaign and checks what they leave in the game data, the
// campaign state, the shell layers and the debug log. A test prepares state through Rig.Dat() or
// Rig.Main, passes a command text whose parameters are split by slashes, then reads the results
// back from the same objects. Tests that walk a table of state changes send 初期化 before a row,
// because the rows share one game. The fixture builds its rig as a member and starts it in SetUp;
// the music test writes a file before the start, so it builds a rig of its own.
class CampaignCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { Rig.Start(); }
  // Owns every item except those listed.
  void OwnAllBut(std::initializer_list<int> missing) {
    // Fills the whole range first and then takes items away, so the result does not depend on what
    // an earlier call left. Only ownership changes: the mark that item 13 was once seen stays as
    // it was, and the draw tests below rely on that.
    for (int n = 1; n <= 32; ++n) Rig.Dat().SetItem(n, true);
    for (int n : missing) Rig.Dat().SetItem(n, false);
  }
  TCampaignRig Rig{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

TEST_F(CampaignCommandTest, RecognisedCommandsDropTheLastLogLineUnknownOnesKeepIt) {
  TStringList& log = DebugLog();
  log.Add(u"earlier");
  log.Add(u"ファイル \"行動\" は存在しません.");
  // The count is taken after both lines are in, so the check is relative and holds whatever the
  // start of the program has already logged.
  const size_t before = log.Count();
  Rig.Command("行動/未知の行動/1");  // a known keyword with an unknown action still counts
  ASSERT_EQ(log.Count(), before - 1);
  EXPECT_EQ(log[log.Count() - 1], u"earlier");
  log.Add(u"ファイル \"謎の命令\" は存在しません.");
  Rig.Command("謎の命令/1");
  EXPECT_EQ(log[log.Count() - 1], u"ファイル \"謎の命令\" は存在しません.");
  // Keywords compare exactly.
  Rig.Command("初期化x");
  // One extra character on either side of a known keyword makes the command unknown. A match by
  // prefix or by substring would take the last log line away here.
  Rig.Command("x初期化");
  EXPECT_EQ(log[log.Count() - 1], u"ファイル \"謎の命令\" は存在しません.");
  log.Clear();
  // A recognised command drops a line only if there is one, so the removal has to cope with a
  // count of zero.
  Rig.Command("初期化");  // an empty log is left empty
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(CampaignCommandTest, NewGameAndNewRoundResetTheVariables) {
  TQTDGameDat& dat = Rig.Dat();
  dat.SetTurn(12);
  dat.SetItem(7, true);
  dat.SetBattleCount(4, 3);
  dat.SetGarrison(4, 0);
  // The round reset puts the turn back to 0 and refills area 4 from 0 to its garrison of 4, but
  // keeps the items and the battle counts. 初期化 below takes the items as well and still keeps the
  // battle counts.
  Rig.Command("周回リセット");
  EXPECT_EQ(dat.Turn(), 0);
  EXPECT_TRUE(dat.HasItem(7));
  EXPECT_EQ(dat.BattleCount(4), 3);
  EXPECT_EQ(dat.Garrison(4), 4);
  Rig.Command("初期化");
  EXPECT_FALSE(dat.HasItem(7));
  EXPECT_EQ(dat.BattleCount(4), 3);
  Rig.Command("リゼルルート");
  EXPECT_TRUE(dat.RouteFlag());
}

TEST_F(CampaignCommandTest, ItemCommands) {
  struct TCase {
    const char* Command;
    std::vector<int> Owned;  // before
    int CurrentItem;
    std::vector<int> OwnedAfter;
    bool SpecialSeen, RouteHint;
  };
  // Getting accepts 1 to 32; 0, 33, a non-number and a missing number leave no current item. Using
  // up removes 5, 7, 13 and 15, while 3 and 16 stay owned and leave the current item at -1. Both
  // getting and using 13 mark it as seen. The extra word リゼル sets the route hint even for item 3,
  // which is not used up; another word does not.
  const TCase cases[] = {
      {"アイテム取得/13", {}, 13, {13}, true, false},
      {"アイテム取得/1", {}, 1, {1}, false, false},
      {"アイテム取得/32", {}, 32, {32}, false, false},
      {"アイテム取得/0", {}, -1, {}, false, false},
      {"アイテム取得/33", {}, -1, {}, false, false},
      {"アイテム取得/x", {}, -1, {}, false, false},
      {"アイテム取得", {}, -1, {}, false, false},
      {"アイテム消費/13", {13}, 13, {}, true, false},
      {"アイテム消費/5", {5, 6}, 5, {6}, false, false},
      {"アイテム消費/15", {15}, 15, {}, false, false},
      {"アイテム消費/3", {3}, -1, {3}, false, false},
      {"アイテム消費/16", {16}, -1, {16}, false, false},
      {"アイテム消費/3/リゼル", {3}, -1, {3}, false, true},
      {"アイテム消費/7/リゼル", {7}, 7, {}, false, true},
      {"アイテム消費/7/他", {7}, 7, {}, false, false},
  };
  for (const TCase& c : cases) {
    // Clears the items, the seen mark and the route hint of the row before; otherwise the mark set
    // by the first row would fail the second.
    Rig.Command("初期化");
    TQTDGameDat& dat = Rig.Dat();
    for (int n : c.Owned) dat.SetItem(n, true);
    Rig.Command(c.Command);
    EXPECT_EQ(Rig.Main->Campaign.CurrentItem, c.CurrentItem) << c.Command;
    // Collects the owned items over the whole range, so a command that changes a neighbouring item
    // also fails the comparison.
    std::vector<int> owned;
    for (int n = 1; n <= 32; ++n)
      if (dat.HasItem(n)) owned.push_back(n);
    EXPECT_EQ(owned, c.OwnedAfter) << c.Command;
    EXPECT_EQ(dat.SpecialItemSeen(), c.SpecialSeen) << c.Command;
    EXPECT_EQ(dat.RouteHint(), c.RouteHint) << c.Command;
  }
}

TEST_F(CampaignCommandTest, RandomDrawCandidatesRepeatTheEligibleItemsInOrder) {
  // Ten eligible unowned items: the first six fill ten entries each, the other four nine.
  OwnAllBut({2, 5, 9, 13, 14, 20, 21, 25, 28, 30, 31, 32});
  auto candidates = RandomItemCandidates(Rig.Dat());  // 13 unseen, turn 0 < 30: 32 not eligible
  std::map<int, int> counts;
  for (int32_t c : candidates) ++counts[c];
  EXPECT_EQ(counts, (std::map<int, int>{{2, 10}, {5, 10}, {9, 10}, {14, 10}, {20, 10}, {21, 10},
                                        {25, 9}, {28, 9}, {30, 9}, {31, 9}}));
  EXPECT_EQ(candidates[0], 2);
  EXPECT_EQ(candidates[9], 31);
  EXPECT_EQ(candidates[10], 2);
  // The list has 96 entries and repeats the ten items in turn: 95 mod 10 is 5, so the last entry
  // is the sixth item, 21. That is also why the first six items get one entry more than the rest.
  EXPECT_EQ(candidates[95], 21);

  // Item 13 once seen, item 32 from turn 30.
  OwnAllBut({13, 32});
  // With 13 unseen and the turn still 0 neither missing item is eligible, and the entries hold -1
  // instead of an item number.
  EXPECT_EQ(RandomItemCandidates(Rig.Dat())[0], -1);
  Rig.Dat().SetSpecialItemSeen(true);
  Rig.Dat().SetTurn(30);
  candidates = RandomItemCandidates(Rig.Dat());
  counts.clear();
  for (int32_t c : candidates) ++counts[c];
  // Two eligible items share the 96 entries evenly, 48 each.
  EXPECT_EQ(counts, (std::map<int, int>{{13, 48}, {32, 48}}));

  // A single eligible item fills every entry.
  OwnAllBut({1});
  candidates = RandomItemCandidates(Rig.Dat());
  EXPECT_EQ(std::count(candidates.begin(), candidates.end(), 1), 96);
}

TEST_F(CampaignCommandTest, RandomDrawGivesAnEligibleItemOrNothing) {
  // Only 13 missing while not seen: nothing is drawn.
  OwnAllBut({13});
  Rig.Command("取得アイテム選定");
  EXPECT_EQ(Rig.Main->Campaign.CurrentItem, -1);
  EXPECT_FALSE(Rig.Dat().HasItem(13));
  // Only 32 missing before turn 30: nothing; at turn 30 it is drawn.
  OwnAllBut({32});
  // One turn below the limit, to pin the comparison: 29 is too early and 30 is enough.
  Rig.Dat().SetTurn(29);
  Rig.Command("取得アイテム選定");
  EXPECT_EQ(Rig.Main->Campaign.CurrentItem, -1);
  EXPECT_FALSE(Rig.Dat().HasItem(32));
  Rig.Dat().SetTurn(30);
  Rig.Command("取得アイテム選定");
  EXPECT_EQ(Rig.Main->Campaign.CurrentItem, 32);
  EXPECT_TRUE(Rig.Dat().HasItem(32));
  // Draws from two candidates give both over a few tries, each time one that was missing.
  std::map<int, int> drawn;
  for (int i = 0; i < 40; ++i) {
    // Takes both items away again in each round, since the draw of the round before has given one
    // of them back.
    OwnAllBut({4, 17});
    Rig.Command("取得アイテム選定");
    ++drawn[Rig.Main->Campaign.CurrentItem];
    EXPECT_TRUE(Rig.Dat().HasItem(Rig.Main->Campaign.CurrentItem));
  }
  // The size is read before the two lookups below, because operator[] of a map inserts a missing
  // key and would bring the size to 2 by itself. It also shows that no draw ended in -1.
  EXPECT_EQ(drawn.size(), 2u);
  EXPECT_GT(drawn[4], 0);
  EXPECT_GT(drawn[17], 0);
}

TEST_F(CampaignCommandTest, HeroinesJoinAndLeave) {
  TQTDGameDat& dat = Rig.Dat();
  Rig.Command("ヒロイン登場/4");
  EXPECT_TRUE(dat.IsMember(4));
  Rig.Command("ヒロイン退場/1");
  EXPECT_FALSE(dat.IsMember(1));
  // A non-number and 0 name no heroine and are ignored; heroine 4, who joined above, has to be
  // still there afterwards.
  Rig.Command("ヒロイン退場/x");
  Rig.Command("ヒロイン退場/0");
  EXPECT_TRUE(dat.IsMember(4));
  Rig.Command("ヒロイン登場/10");
  EXPECT_TRUE(dat.IsMember(10));
}

TEST_F(CampaignCommandTest, Actions) {
  // The first group of values is set before the command and the second is expected after it. The
  // turn starts at 5 in each row, so 6 means that the command ended the turn.
  struct TCase {
    const char* Command;
    bool Item32;
    int Actions, Submission, Affection;  // before (heroine 2)
    int TurnAfter, ActionsAfter, SubmissionAfter, AffectionAfter, ProgressAfter;  // area 6
  };
  // Without a valid area 進行 ends the turn and grants 2 actions, or 3 with item 32; with area 6 it
  // only adds one to that area's progress. 調教 raises Submission and lowers Affection by one, and
  // 求愛 does the reverse. A raised value already at 15 leaves both values alone, though the action
  // is spent. The step comes before the clamp to 0 to 15: -4 becomes -3 and then 0, 18 becomes 17
  // and then 15. Actions have no floor at 0. Without a valid heroine nothing changes.
  const TCase cases[] = {
      {"行動/進行", true, 0, 0, 0, 6, 3, 0, 0, 0},
      {"行動/進行", false, 0, 0, 0, 6, 2, 0, 0, 0},
      {"行動/進行/x", false, 1, 0, 0, 6, 2, 0, 0, 0},
      {"行動/進行/6", false, 1, 0, 0, 5, 1, 0, 0, 1},
      {"行動/調教/2", false, 2, 15, 1, 5, 1, 15, 1, 0},
      {"行動/調教/2", false, 2, 3, 5, 5, 1, 4, 4, 0},
      {"行動/調教/2", false, 0, -4, 18, 5, -1, 0, 15, 0},
      {"行動/調教/0", false, 2, 3, 5, 5, 2, 3, 5, 0},
      {"行動/求愛/2", false, 2, 5, 3, 5, 1, 4, 4, 0},
      {"行動/求愛/2", false, 2, 1, 15, 5, 1, 1, 15, 0},
      {"行動/求愛/2", false, 1, 19, -3, 5, 0, 15, 0, 0},
      {"行動/求愛", false, 2, 5, 3, 5, 2, 5, 3, 0},
      {"行動/休む/2", false, 2, 5, 3, 5, 2, 5, 3, 0},
  };
  for (const TCase& c : cases) {
    Rig.Command("初期化");
    TQTDGameDat& dat = Rig.Dat();
    dat.SetTurn(5);
    dat.SetItem(32, c.Item32);
    dat.SetActions(c.Actions);
    dat.SetSubmission(2, c.Submission);
    dat.SetAffection(2, c.Affection);
    Rig.Command(c.Command);
    EXPECT_EQ(dat.Turn(), c.TurnAfter) << c.Command;
    EXPECT_EQ(dat.Actions(), c.ActionsAfter) << c.Command;
    EXPECT_EQ(dat.Submission(2), c.SubmissionAfter) << c.Command;
    EXPECT_EQ(dat.Affection(2), c.AffectionAfter) << c.Command;
    EXPECT_EQ(dat.AreaProgress(6), c.ProgressAfter) << c.Command;
  }
}

TEST_F(CampaignCommandTest, UnboundedCountersFromASaveWrapAroundInsteadOfOverflowing) {
  // A loaded save may hold any value in the area progress and the battle counts (they have no
  // range to be clamped to); counting on from the largest value wraps as 32-bit arithmetic does.
  TQTDGameDat& dat = Rig.Dat();
  // Both counters start at the largest 32-bit value, so a single step crosses the limit. Adding
  // one to it as a signed integer is undefined in C++, hence the need for arithmetic that wraps.
  dat.SetAreaProgress(4, INT32_MAX);
  dat.SetBattleCount(3, INT32_MAX);
  Rig.Command("行動/進行/4");
  Rig.Command("戦闘開始/3");
  EXPECT_EQ(dat.AreaProgress(4), INT32_MIN);
  EXPECT_EQ(dat.BattleCount(3), INT32_MIN);
}

TEST_F(CampaignCommandTest, BattleStartBooksTheAreaAndTheDefeatTarget) {
  struct TCase {
    const char* Command;
    int Garrison3Before;
    int StartGarrison, Garrison3After, Count3After;
    const char16_t* Script;
    const char16_t* Label;
  };
  // The battle starts with the garrison as it was, and the area then loses one, but not below 0: 5
  // gives a start of 5 and leaves 4. Without a valid area the start garrison is 1 and nothing is
  // booked. The default script and label apply only when both are missing or empty; if one is
  // given, the other stays empty.
  const TCase cases[] = {
      {"戦闘開始/3/負け.txt/*負け", 5, 5, 4, 1, u"負け.txt", u"*負け"},
      {"戦闘開始/3", 0, 0, 0, 1, u"敗北.txt", u"*スタート"},
      {"戦闘開始", 5, 1, 5, 0, u"敗北.txt", u"*スタート"},
      {"戦闘開始/x//", 5, 1, 5, 0, u"敗北.txt", u"*スタート"},
      {"戦闘開始/3/負け.txt", 2, 2, 1, 1, u"負け.txt", u""},
      {"戦闘開始/3//*負け", 2, 2, 1, 1, u"", u"*負け"},
  };
  for (const TCase& c : cases) {
    Rig.Command("初期化");
    TQTDGameDat& dat = Rig.Dat();
    // 初期化 keeps the battle counts, so without this line they would add up from row to row and the
    // expected 1 would hold only once.
    dat.SetBattleCount(3, 0);
    dat.SetGarrison(3, c.Garrison3Before);
    // The overlay and the finished flag are set to the opposite of what the command should leave,
    // so that the two last checks can fail.
    Rig.Main->Campaign.Overlay->SetVisible(true);
    Rig.Main->BattleFinished = true;
    Rig.Command(c.Command);
    EXPECT_EQ(Rig.Main->QTDGame->StartGarrison, c.StartGarrison) << c.Command;
    EXPECT_EQ(dat.Garrison(3), c.Garrison3After) << c.Command;
    EXPECT_EQ(dat.BattleCount(3), c.Count3After) << c.Command;
    EXPECT_EQ(Rig.Main->Campaign.DefeatScript, c.Script) << c.Command;
    EXPECT_EQ(Rig.Main->Campaign.DefeatLabel, c.Label) << c.Command;
    EXPECT_FALSE(Rig.Main->Campaign.Overlay->Visible) << c.Command;
    EXPECT_FALSE(Rig.Main->BattleFinished) << c.Command;
  }
}

TEST(CampaignBattleMusicTest, BattleStartPlaysTheBattleMusicLooping) {
  TCampaignRig rig("battle_music");
  const std::vector<int16_t> tone = SineWave(4410, 1, 44100, 440.0, 8000);
  const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), 4410, 1, 44100);
  // The music file is written before the start, so it is in place when the program runs. It holds
  // a real encoded tone, because the test asks whether the channel is playing and not just which
  // name it was given.
  rig.File("bgm/bgm003.ogg", std::string(ogg.begin(), ogg.end()));
  rig.Start();
  // Stops the test here if there is no player, as the lines below dereference it.
  ASSERT_TRUE(rig.Main->SoundPlayer);
  rig.Command("戦闘開始/2");
  TOggData& music = rig.Main->SoundPlayer->Channel(0);
  EXPECT_EQ(music.FileName(), u"bgm003.ogg");
  EXPECT_TRUE(music.Playing());
  EXPECT_TRUE(music.Loop());
}

TEST_F(CampaignCommandTest, StatusLineShowsTheFiguresAndEnablesSaving) {
  TQTDGameDat& dat = Rig.Dat();
  for (int a : {2, 6, 11}) dat.SetGarrison(a, 0);
  for (int n : {1, 4, 31}) dat.SetItem(n, true);
  dat.SetTurn(7);
  dat.SetHighScore(123456);
  dat.SetActions(3);
  EXPECT_EQ(WarFunds(dat), 652);
  EXPECT_FALSE(Rig.Item("mmSave").Enabled());
  // Covers the strip with an opaque colour first. The command has to clear it before drawing, or
  // these pixels would show up in the comparison with the expected picture.
  Rig.Main->Campaign.StatusStrip->Bitmap->Clear(0xFF123456u);
  Rig.Command("上部情報");
  EXPECT_TRUE(Rig.Main->Campaign.StatusStrip->Visible);
  EXPECT_TRUE(Rig.Item("mmSave").Enabled());

  // The same texts drawn by hand at their places, on transparent ground.
  TBitmap32 expected(800, 38);
  // The figures are padded with blanks to a fixed number of places, such as three for the turn and
  // nine for the high score, so they end at the same x whatever their length.
  const TFont f22(u"ＭＳ ゴシック", 22), f28(u"ＭＳ ゴシック", 28);
  f22.TextOut(expected, 14, 14, u"  7", 0xFFFFFFFFu, 0);
  f22.TextOut(expected, 204, 14, u" 3", 0xFFFFFFFFu, 0);
  f22.TextOut(expected, 310, 14, u" 1", 0xFFFFFFFFu, 0);
  f22.TextOut(expected, 412, 14, u"  652", 0xFFFFFFFFu, 0);
  f22.TextOut(expected, 560, 14, u"   123456", 0xFFFFFFFFu, 0);
  f28.TextOut(expected, 755, 10, u"3", 0xFFFFFFFFu, 1);
  const TBitmap32& strip = *Rig.Main->Campaign.StatusStrip->Bitmap;
  // Counts the differing pixels instead of stopping at the first, so a failure tells a small shift
  // from a wholly wrong strip.
  int differing = 0;
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 800; ++x)
      if (strip.Pixel(x, y) != expected.Pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0);
  // The funds are right-aligned in five places: the first two are blank, the digits follow.
  const int cell = f22.TextWidth(u"0");
  EXPECT_EQ(CountOpaque(strip, Rect(412, 0, 412 + 2 * cell, 38)), 0);
  EXPECT_GT(CountOpaque(strip, Rect(412 + 2 * cell, 0, 412 + 5 * cell, 38)), 0);
  // Level 0 text is drawn in opaque white only.
  for (int y = 0; y < 38; ++y)
    for (int x = 0; x < 740; ++x) {
      // The loop ends at x 740, short of the figure at x 755, which is drawn at level 1 and is not
      // covered by this rule.
      const TColor32 p = strip.Pixel(x, y);
      ASSERT_TRUE(p == 0 || p == 0xFFFFFFFFu) << x << "," << y;
    }

  Rig.Command("上部情報/消");
  EXPECT_FALSE(Rig.Main->Campaign.StatusStrip->Visible);
  EXPECT_FALSE(Rig.Item("mmSave").Enabled());
  Rig.Command("上部情報");
  // Both 消 and 消去 hide the strip. It is shown again in between, so the second spelling has
  // something to hide.
  Rig.Command("上部情報/消去");
  EXPECT_FALSE(Rig.Main->Campaign.StatusStrip->Visible);
}

TEST_F(CampaignCommandTest, ItemListFillsTheCellsOfTheOwnedItems) {
  TQTDGameDat& dat = Rig.Dat();
  for (int n : {1, 6, 32}) dat.SetItem(n, true);
  // Starts from an opaque overlay, so the cells of items not owned come out empty only if the
  // command clears the picture before it writes the names.
  Rig.Main->Campaign.Overlay->Bitmap->Clear(0xFF000000u);
  Rig.Command("アイテム情報");
  EXPECT_TRUE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_TRUE(Rig.Main->Campaign.ItemListShown);
  const TBitmap32& overlay = *Rig.Main->Campaign.Overlay->Bitmap;
  for (int n = 1; n <= 32; ++n) {
    // Four columns of 200 pixels and rows of 25 from y 102. Item 6 gives 5 % 4 = 1 and 5 / 4 = 1,
    // so its cell is at (200, 127); item 32 is at (600, 277), and the list ends at y 302.
    const int x = ((n - 1) % 4) * 200, y = ((n - 1) / 4) * 25 + 102;
    const int ink = CountOpaque(overlay, Rect(x, y, x + 200, y + 25));
    if (dat.HasItem(n)) EXPECT_GT(ink, 0) << n;
    else EXPECT_EQ(ink, 0) << n;
  }
  EXPECT_EQ(CountOpaque(overlay, Rect(0, 0, 800, 102)) + CountOpaque(overlay, Rect(0, 302, 800, 600)), 0);
  // The name starts at (4, 106) of its cell.
  EXPECT_EQ(CountOpaque(overlay, Rect(200, 127, 204, 152)), 0);  // item 6's cell, left of x 204
  Rig.Command("アイテム情報/消");
  EXPECT_FALSE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_FALSE(Rig.Main->Campaign.ItemListShown);
}

TEST_F(CampaignCommandTest, AreaGaugesShowTheGarrisonBesideEachAreaButton) {
  TLayerList& layers = *Rig.Main->NovelGame->Layers;
  // Adds a layer under a button's name. The command finds the buttons by layer name, ignoring case
  // but comparing the whole name: xbtnhill.png gets no gauge.
  auto button = [&](const char16_t* name, int x, int y) {
    TLayerItem* layer = layers.AddBitmap(std::make_unique<TBitmap32>(10, 10), x, y, 40, 7);
    layer->Name = name;
  };
  button(u"btnforest.png", 100, 200);  // area 3 (the data spells it btnForest.png)
  button(u"btnpass.png", 400, 300);    // area 14
  button(u"btnunknown.png", 600, 100);
  button(u"xbtnhill.png", 600, 400);
  TQTDGameDat& dat = Rig.Dat();
  dat.SetGarrison(3, 2);
  dat.SetGarrison(14, 9);  // more than seven boxes: all seven filled
  // The flag is set by hand to show that the gauges, which use the same overlay, neither clear it
  // when drawn nor when hidden.
  Rig.Main->Campaign.ItemListShown = true;
  Rig.Command("戦場情報");
  EXPECT_TRUE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_TRUE(Rig.Main->Campaign.ItemListShown);
  const TBitmap32& o = *Rig.Main->Campaign.Overlay->Bitmap;
  const TColor32 g = 0xBB00FF00u;
  // Area 3: boxes at x 150 + 11 j, y 222, 9 x 12 pixels; two filled, five outlined.
  for (int j = 0; j < 7; ++j) {
    // The gauge begins 50 right of and 22 below the button's position, so (100, 200) gives (150,
    // 222). The boxes are 9 wide with a gap of 2.
    const int x = 150 + 11 * j;
    EXPECT_EQ(o.Pixel(x, 222), g) << j;
    EXPECT_EQ(o.Pixel(x + 8, 233), g) << j;
    EXPECT_EQ(o.Pixel(x + 9, 222), 0u) << j;  // right edge exclusive
    EXPECT_EQ(o.Pixel(x, 234), 0u) << j;      // bottom edge exclusive
    EXPECT_EQ(o.Pixel(x + 4, 228), j < 2 ? g : 0u) << j;
  }
  for (int j = 0; j < 7; ++j) EXPECT_EQ(o.Pixel(450 + 11 * j + 4, 328), g) << j;
  // Nothing else is drawn.
  EXPECT_EQ(CountOpaque(o, Rect(0, 0, 800, 600)),
            CountOpaque(o, Rect(150, 222, 227, 234)) + CountOpaque(o, Rect(450, 322, 527, 334)));
  // Seven filled boxes of 9 x 12 make 756 pixels; a garrison of 9 must not add an eighth and a
  // ninth.
  EXPECT_EQ(CountOpaque(o, Rect(450, 322, 527, 334)), 7 * 9 * 12);
  Rig.Command("戦場情報/消去");
  EXPECT_FALSE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_TRUE(Rig.Main->Campaign.ItemListShown);
}

TEST_F(CampaignCommandTest, AreaGaugesOfButtonsFarOutsideThePictureDrawNothing) {
  TLayerList& layers = *Rig.Main->NovelGame->Layers;
  // Positions at which adding the gauge's offsets of 50 and 22 leaves the 32-bit range, as
  // INT32_MAX - 40 + 50 does, and one far off to the left. A sum that wrapped could bring boxes
  // back into the picture.
  const int32_t far[][2] = {{INT32_MAX, 0}, {0, INT32_MAX}, {INT32_MAX - 40, INT32_MAX - 10}, {INT32_MIN, 0}};
  for (const auto& at : far) {
    TLayerItem* layer = layers.AddBitmap(std::make_unique<TBitmap32>(10, 10), 0, 0, 40, 7);
    layer->Name = u"btnforest.png";
    layer->SetPosition(at[0], at[1], 40);
  }
  Rig.Dat().SetGarrison(3, 3);
  Rig.Command("戦場情報");
  EXPECT_TRUE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_EQ(CountOpaque(*Rig.Main->Campaign.Overlay->Bitmap, Rect(0, 0, 800, 600)), 0);
}

TEST_F(CampaignCommandTest, ItemHintFollowsThePointerOverTheItemList) {
  TQTDGameDat& dat = Rig.Dat();
  dat.SetItem(11, true);
  dat.SetItem(1, true);
  Rig.Command("アイテム情報");
  const TBitmap32& o = *Rig.Main->Campaign.Overlay->Bitmap;
  const TRect area = Rect(0, 510, 640, 600);
  struct TCase {
    int X, Y, Hint;
  };
  // The column is x / 200 and the row (y - 102) / 25: (450, 160) gives column 2 and row 2, so 2 *
  // 4 + 2 + 1 = 11. (10, 127) is item 5 and (650, 160) item 12, neither owned, so there is no
  // hint. y 101 and 302 lie just outside the list. x -150 still counts as column 0, since integer
  // division rounds toward zero.
  const TCase cases[] = {
      {450, 160, 11}, {450, 303, -1}, {10, 102, 1},  {10, 101, -1}, {799, 302, -1},
      {10, 127, -1},  {-150, 110, 1}, {450, 160, 11}, {650, 160, -1},
  };
  for (const TCase& c : cases) {
    Rig.Main->PointerX = c.X;
    Rig.Main->PointerY = c.Y;
    Rig.Main->UpdateItemHint();
    EXPECT_EQ(Rig.Main->Campaign.CurrentItem, c.Hint) << c.X << "," << c.Y;
    // The description area has to be emptied when the hint goes back to -1, not just overwritten
    // when another item is hit.
    EXPECT_EQ(CountOpaque(o, area) > 0, c.Hint > 0) << c.X << "," << c.Y;
    EXPECT_EQ(ItemHintSlot(c.X, c.Y, dat), c.Hint);
  }
  // Item 11's two description lines, 18 pixels apart from y 514.
  Rig.Main->PointerX = 450;
  Rig.Main->PointerY = 160;
  Rig.Main->UpdateItemHint();
  EXPECT_GT(CountOpaque(o, Rect(0, 510, 640, 532)), 0);
  EXPECT_GT(CountOpaque(o, Rect(0, 532, 640, 550)), 0);
  EXPECT_EQ(CountOpaque(o, Rect(0, 550, 640, 600)), 0);
  EXPECT_EQ(ItemDescriptionLines(Rig.Main->GameData(), 11),
            (std::vector<UString>{u"説明11の一行目", u"二行目"}));
  // The list drawn on the overlay is not touched outside the description area.
  EXPECT_GT(CountOpaque(o, Rect(400, 152, 600, 177)), 0);

  // Without the list, or with the overlay hidden, the hint stays as it is.
  Rig.Main->Campaign.Overlay->SetVisible(false);
  // At (450, 400) the pointer is below the list and an update would give -1, so a hint that stays
  // 11 proves that the call did nothing.
  Rig.Main->PointerY = 400;
  Rig.Main->UpdateItemHint();
  EXPECT_EQ(Rig.Main->Campaign.CurrentItem, 11);
  Rig.Command("アイテム情報/消");
  // The reverse case: the overlay is visible but the list flag is off. The hint needs both, as
  // other displays use the same overlay.
  Rig.Main->Campaign.Overlay->SetVisible(true);
  Rig.Main->UpdateItemHint();
  EXPECT_EQ(Rig.Main->Campaign.CurrentItem, 11);
}

TEST_F(CampaignCommandTest, ShutdownClosesTheWindowTheUsualWay) {
  Rig.Command("シャットダウン");
  // The command asks the host to close exactly once.
  EXPECT_EQ(Rig.Host.CloseCalls, 1);
}
