// The campaign conditions, rule by rule with a holding and a failing case, and the read marks the
// story engine's events leave.
#include <gtest/gtest.h>

#include <functional>

#include "CampaignFixture.h"
#include "app/CampaignRules.h"
#include "novel/RNovelGame.h"

namespace {

using TSetup = std::function<void(TQTDGameDat&, TggTDMain&)>;

// Evaluates condition texts against prepared game states and compares the answers. The rules are
// laid out as tables: Check resets the game for a row, runs the row's Setup on the game data and
// the main object, then has the rig evaluate Text. The helper functions for heroine slots and
// items are also called directly, to cover limits that the texts do not reach. Read marks are
// tested twice, first with a list filled by hand and then with marks left by scripts that really
// run.
struct TCase {
  const char* Text;
  TSetup Setup;
  bool Expected;
};

// For rows that test the state of a new game, or a text whose answer does not depend on the state.
void None(TQTDGameDat&, TggTDMain&) {}

class CampaignConditionTest : public ::testing::Test {
 protected:
  void SetUp() override { Rig.Start(); }
  // Runs the rows on one rig, so the reset has to cover what a Setup may change. Setup comes after
  // it and sees a new game.
  void Check(const std::vector<TCase>& cases) {
    for (size_t i = 0; i < cases.size(); ++i) {
      const TCase& c = cases[i];
      Rig.Command("初期化");
      for (int a = 1; a <= 14; ++a) Rig.Dat().SetBattleCount(a, 0);  // a new game keeps them
      // The chosen item is kept in the campaign state and not in the game data, so it is put back
      // to none here, before a Setup may choose one.
      Rig.Main->Campaign.CurrentItem = -1;
      c.Setup(Rig.Dat(), *Rig.Main);
      // A failed row does not stop the others. Its index is printed because several rows share a
      // text and differ only in their Setup.
      EXPECT_EQ(Rig.Condition(c.Text), c.Expected) << "case " << i << ": " << c.Text;
    }
  }
  TCampaignRig Rig{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

TEST_F(CampaignConditionTest, FixedWordsAndComparisons) {
  // A word without an operator and a value leaves the answer at true. A word that counts as 0 is
  // still compared, so 制圧数=x holds in a new game with no area conquered. A missing area fails even
  // where 0 >= 0 would hold, and -1 for no chosen item fails although it is below 5.
  Check({
      // 1
      {"", None, true},
      {".", None, true},
      // 2: at least two actions and a turn started
      {"行動猶予", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(1); }, true},
      {"行動猶予", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(0); }, false},
      {"行動猶予", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(3); d.SetActions(1); }, false},
      // 3: conquered areas
      {"制圧数>=3", [](TQTDGameDat& d, TggTDMain&) { for (int a : {1, 2, 6}) d.SetGarrison(a, 0); }, true},
      {"制圧数>=3", [](TQTDGameDat& d, TggTDMain&) { for (int a : {1, 2}) d.SetGarrison(a, 0); }, false},
      {"制圧数", None, true},                                         // one item: preset kept
      {"制圧数<1", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(1, 0); }, false},
      {"制圧数=x", None, true},                                       // x counts as 0
      // 4: battle count of an area (area 1 when not a number)
      {"戦闘回数3>=2", [](TQTDGameDat& d, TggTDMain&) { d.SetBattleCount(3, 2); }, true},
      {"戦闘回数3>=2", [](TQTDGameDat& d, TggTDMain&) { d.SetBattleCount(3, 1); }, false},
      {"戦闘回数x>=2", [](TQTDGameDat& d, TggTDMain&) { d.SetBattleCount(1, 2); }, true},
      {"戦闘回数x>=2", [](TQTDGameDat& d, TggTDMain&) { d.SetBattleCount(3, 2); }, false},
      {"戦闘回数15>=0", None, false},                                 // no area 15
      {"戦闘回数3", None, true},
      // 5: owned items; 13 also once seen
      {"所持アイテム7", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(7, true); }, true},
      {"所持アイテム7", None, false},
      {"所持アイテム13", [](TQTDGameDat& d, TggTDMain&) { d.SetSpecialItemSeen(true); }, true},
      {"所持アイテム13", None, false},
      {"所持アイテム0", None, false},
      {"所持アイテム33", None, false},
      {"所持アイテム", None, false},
      // 6: the item chosen; none chosen (-1) fails any comparison
      {"予約アイテム=7", [](TQTDGameDat&, TggTDMain& m) { m.Campaign.CurrentItem = 7; }, true},
      {"予約アイテム=7", [](TQTDGameDat&, TggTDMain& m) { m.Campaign.CurrentItem = 8; }, false},
      {"予約アイテム<5", [](TQTDGameDat&, TggTDMain& m) { m.Campaign.CurrentItem = -1; }, false},
      {"予約アイテム", None, true},
  });
}

TEST_F(CampaignConditionTest, StoryConditions) {
  // Gives the values to the heroines from 1 upwards; those beyond the list keep their value from
  // the reset. The returned lambda copies only the view of the list, not its elements. They last
  // until the end of the full expression, so the result may be used inside the Check call, but not
  // be stored for later.
  auto affection = [](std::initializer_list<int> values) {
    return [values](TQTDGameDat& d, TggTDMain&) {
      int n = 1;
      for (int v : values) d.SetAffection(n++, v);
    };
  };
  // Most words come with a row that misses by one step, such as an Affection of 8 instead of 9 or
  // turn 9 instead of 10. For リゼルルート the route flag is enough alone, while the hint needs heroine
  // 3 at 9 as well, and her Affection without the hint does not count.
  Check({
      // 8
      {"ハーレムルート", affection({9, 9, 9, 9, 9}), true},
      {"ハーレムルート", affection({9, 9, 9, 9, 8}), false},
      // 9
      {"リゼルルート", [](TQTDGameDat& d, TggTDMain&) { d.SetRouteFlag(true); }, true},
      {"リゼルルート", [](TQTDGameDat& d, TggTDMain&) { d.SetRouteHint(true); d.SetAffection(3, 9); }, true},
      {"リゼルルート", [](TQTDGameDat& d, TggTDMain&) { d.SetRouteHint(true); d.SetAffection(3, 8); }, false},
      {"リゼルルート", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(3, 15); }, false},
      // 10, 11
      {"暗殺未遂2", affection({0, 7}), true},
      {"暗殺未遂2", affection({6, 6}), false},
      {"暗殺未遂1", affection({5, 0}), true},
      {"暗殺未遂1", affection({4, 4}), false},
      // 12: appearance key A of the game data
      {"ノエル登場", [](TQTDGameDat& d, TggTDMain&) { d.SetAreaProgress(3, 4); }, true},
      {"ノエル登場", [](TQTDGameDat& d, TggTDMain&) { d.SetAreaProgress(3, 4); d.SetMember(5, true); }, false},
      {"ノエル登場", [](TQTDGameDat& d, TggTDMain&) { d.SetAreaProgress(3, 3); }, false},
      // 13
      {"魔王登場", [](TQTDGameDat& d, TggTDMain&) { for (int a = 1; a <= 8; ++a) d.SetGarrison(a, 0); }, true},
      {"魔王登場",
       [](TQTDGameDat& d, TggTDMain&) {
         // The same eight conquered areas as in the row above, so only the progress in area 12 can
         // turn the answer to false.
         for (int a = 1; a <= 8; ++a) d.SetGarrison(a, 0);
         d.SetAreaProgress(12, 1);
       },
       false},
      // 14, 15
      {"ダークエルフ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(9, 0); d.SetAreaProgress(9, 6); }, true},
      {"ダークエルフ登場",
       [](TQTDGameDat& d, TggTDMain&) {
         // Area 9 meets its two demands as before; progress in area 11 is what blocks the
         // appearance.
         d.SetGarrison(9, 0);
         d.SetAreaProgress(9, 6);
         d.SetAreaProgress(11, 1);
       },
       false},
      {"エルフW登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(10, 0); d.SetAreaProgress(10, 7); }, true},
      {"エルフW登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(10, 1); d.SetAreaProgress(10, 7); }, false},
      // 16 to 18: appearance keys B to D
      {"セラ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(1, 0); d.SetGarrison(6, 0); }, true},
      {"セラ登場",
       [](TQTDGameDat& d, TggTDMain&) {
         // Areas 1 and 6 are conquered as in the holding row, and the progress of 2 in area 7
         // alone makes it fail.
         d.SetGarrison(1, 0);
         d.SetGarrison(6, 0);
         d.SetAreaProgress(7, 2);
       },
       false},
      {"カナ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(10); }, true},
      {"カナ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(9); }, false},
      {"ユイ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(7, 0); }, true},
      {"ユイ登場", [](TQTDGameDat& d, TggTDMain&) { d.SetGarrison(3, 0); d.SetAreaProgress(5, 1); }, false},
      {"ユイ登場", None, false},
      // 19: turns
      {"ターン>=6", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(6); }, true},
      {"ターン>=6", [](TQTDGameDat& d, TggTDMain&) { d.SetTurn(5); }, false},
      {"ターン", None, true},
      // 23: unknown words keep the preset answer
      {"誰も知らない条件", None, true},
      {"登場", None, true},
  });
}

TEST_F(CampaignConditionTest, TakingAnItemIsAChanceWhileItemsAreMissing) {
  int held = 0;
  for (int i = 0; i < 400; ++i) {
    // Set again before each try, so the check below shows that the condition clears the chosen
    // item whether it holds or not.
    Rig.Main->Campaign.CurrentItem = 9;
    const bool answer = Rig.Condition("アイテム取得");
    EXPECT_EQ(Rig.Main->Campaign.CurrentItem, -1);
    held += answer ? 1 : 0;
  }
  // 252 in 1000: 100.8 expected in 400 tries.
  EXPECT_GT(held, 60);
  // The standard deviation is the root of 400 * 0.252 * 0.748, about 8.7, so both bounds are more
  // than four deviations from the mean and a chance failure is very rare. They still catch an
  // answer that is fixed or a chance of one half.
  EXPECT_LT(held, 150);
  // Every item but 13 owned: always false.
  for (int n = 1; n <= 32; ++n) Rig.Dat().SetItem(n, n != 13);
  for (int i = 0; i < 50; ++i) {
    Rig.Main->Campaign.CurrentItem = 9;
    EXPECT_FALSE(Rig.Condition("アイテム取得"));
    EXPECT_EQ(Rig.Main->Campaign.CurrentItem, -1);
  }
}

TEST_F(CampaignConditionTest, AreaRule) {
  // Returns a Setup for one area. The numbers are captured by value, so the Setup stays valid
  // after this call has returned.
  auto progress = [](int a, int p, int battles) {
    return [=](TQTDGameDat& d, TggTDMain&) {
      d.SetAreaProgress(a, p);
      d.SetBattleCount(a, battles);
    };
  };
  // Without a comparison the area holds from a progress of 1, whatever its battles. With = or the
  // full-width ＝ the progress must match exactly and the battles must be at least as many:
  // progress 2 holds with 2 or 3 battles but not with 1. Other operators fail even if the numbers
  // would fit, and so do a missing area and a value that is not a number.
  Check({
      {"エリア3", progress(3, 1, 0), true},
      {"エリア3", progress(3, 0, 0), false},
      {"エリア15", None, false},
      {"エリア3=0", progress(3, 0, 0), true},
      {"エリア3=0", progress(3, 1, 5), false},
      {"エリア5=2", progress(5, 2, 2), true},
      {"エリア5=2", progress(5, 2, 1), false},  // fewer battles than progress
      {"エリア5＝2", progress(5, 2, 3), true},
      {"エリア5=2", progress(5, 3, 3), false},
      {"エリア3>1", progress(3, 5, 5), false},
      {"エリア3>=1", progress(3, 5, 5), false},
      {"エリア15=0", None, false},
      {"エリアx=0", None, false},
      {"エリア3=x", None, false},
      {"エリア", None, false},
  });
}

TEST_F(CampaignConditionTest, HeroineRule) {
  // The value words compare a heroine's Affection or Submission with the number given. アイテム reads
  // its number as a slot instead and asks for two things at once: the item that the table gives
  // this heroine for the slot has to be owned, and her value has to reach the slot's threshold.
  // Heroine 3 has no item for slot 22, so even an Affection of 15 fails.
  Check({
      {"ヒロイン3", [](TQTDGameDat& d, TggTDMain&) { d.SetMember(3, true); }, true},
      {"ヒロイン3", None, false},
      {"ヒロイン1", None, true},  // heroine 1 is a member from the start
      {"ヒロイン2愛情>=6", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(2, 6); }, true},
      {"ヒロイン2愛情>=6", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(2, 5); }, false},
      {"ヒロイン4調教<3", [](TQTDGameDat& d, TggTDMain&) { d.SetSubmission(4, 2); }, true},
      {"ヒロイン4調教<3", [](TQTDGameDat& d, TggTDMain&) { d.SetSubmission(4, 3); }, false},
      {"ヒロイン調教4<3", [](TQTDGameDat& d, TggTDMain&) { d.SetSubmission(4, 2); }, true},  // word anywhere
      {"ヒロイン3調教", None, false},            // two items or fewer
      {"ヒロイン11調教<3", None, false},         // no heroine 11
      {"ヒロイン0愛情<3", None, false},
      {"ヒロイン2愛情<x", None, false},
      {"ヒロイン2友情>=0", None, false},         // no known word
      // 調教 is tried before 愛情: "愛情" stays in the text and the heroine is not a number.
      {"ヒロイン2調教愛情>=0", None, false},
      // Items of the heroines' slots 21 to 25 and the value each slot demands.
      {"ヒロイン1アイテム=22",
       [](TQTDGameDat& d, TggTDMain&) {
         // 13 is heroine 1's item for slot 22, and 10 is the lowest Affection that slot accepts.
         d.SetItem(13, true);
         d.SetAffection(1, 10);
       },
       true},
      {"ヒロイン1アイテム=22", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(13, true); d.SetAffection(1, 9); }, false},
      {"ヒロイン1アイテム=22", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(1, 15); }, false},
      {"ヒロイン3アイテム=22", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(3, 15); }, false},
      {"ヒロイン2アイテム<21",
       [](TQTDGameDat& d, TggTDMain&) {
         // Heroine 2's item for slot 21 is 5 and the threshold is 7. The answer is true despite
         // the < in the text, since 21 only names the slot.
         d.SetItem(5, true);
         d.SetAffection(2, 7);
       },
       true},  // the operator is not used
      {"ヒロイン5アイテム=25", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(9, true); d.SetSubmission(5, 10); }, true},
      {"ヒロイン5アイテム=25", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(9, true); d.SetSubmission(5, 9); }, false},
      {"ヒロイン4アイテム=23", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(12, true); d.SetSubmission(4, 8); }, true},
      {"ヒロイン4アイテム=24", [](TQTDGameDat& d, TggTDMain&) { d.SetItem(5, true); d.SetSubmission(4, 8); }, false},
      {"ヒロイン4アイテム=26", [](TQTDGameDat& d, TggTDMain&) { d.SetSubmission(4, 15); }, false},
      {"ヒロイン6アイテム=21", [](TQTDGameDat& d, TggTDMain&) { d.SetAffection(6, 15); }, false},
  });
}

// Each heroine slot holds from one above its threshold: 21 Affection 7, 22 Affection 10,
// 23 Submission 8, 24 Submission 9, 25 Submission 10; the other value does not count.
TEST_F(CampaignConditionTest, HeroineSlotThresholds) {
  struct TCase {
    int Slot;
    bool Affection;  // else Submission
    int Lowest;      // the lowest value that holds
  };
  const TCase cases[] = {{21, true, 7}, {22, true, 10}, {23, false, 8}, {24, false, 9}, {25, false, 10}};
  TQTDGameDat& dat = Rig.Dat();
  // Heroine 7 has no items in the table, yet the thresholds apply to her too: this function looks
  // only at the value, and ownership is tested elsewhere.
  for (const TCase& c : cases)
    for (int h : {1, 7}) {
      // Sets both values together. In the failing case the other value is 20, above each
      // threshold, and in the holding case it is 0. Slot 21 is thus tried with Affection 6 and
      // Submission 20, then with 7 and 0, so reading the wrong value would be noticed.
      auto set = [&](int affection, int submission) {
        dat.SetAffection(h, affection);
        dat.SetSubmission(h, submission);
      };
      set(c.Affection ? c.Lowest - 1 : 20, c.Affection ? 20 : c.Lowest - 1);
      EXPECT_FALSE(HeroineSlotValueTest(dat, h, c.Slot)) << c.Slot << " heroine " << h;
      set(c.Affection ? c.Lowest : 0, c.Affection ? 0 : c.Lowest);
      EXPECT_TRUE(HeroineSlotValueTest(dat, h, c.Slot)) << c.Slot << " heroine " << h;
    }
  // The slots next to the valid range fail although the loop has left the heroine with a
  // Submission of 10.
  EXPECT_FALSE(HeroineSlotValueTest(dat, 1, 20));
  EXPECT_FALSE(HeroineSlotValueTest(dat, 1, 26));
}

TEST_F(CampaignConditionTest, HeroineItemTable) {
  // Rows are heroines 1 to 5 and columns slots 21 to 25, so heroine 1 with slot 22 is
  // expected[0][1], item 13. -1 stands for no item.
  const int expected[5][5] = {{8, 13, 8, 9, 7}, {5, 13, 10, 12, 5}, {12, -1, 14, 6, 8},
                              {7, -1, 12, 5, 10}, {10, -1, 11, 5, 9}};
  // Goes on to heroine 10 to show that those after 5 get -1 instead of a read past the table.
  for (int h = 1; h <= 10; ++h)
    for (int s = 21; s <= 25; ++s)
      EXPECT_EQ(HeroineItem(h, s), h <= 5 ? expected[h - 1][s - 21] : -1) << h << "/" << s;
  EXPECT_EQ(HeroineItem(1, 20), -1);
  EXPECT_EQ(HeroineItem(0, 21), -1);
}

TEST_F(CampaignConditionTest, ReadMarkTexts) {
  TStringList& marks = Rig.Main->Campaign.ReadMarks;
  // Drops marks that the start of the rig may have left, so that only the three below can match.
  marks.Clear();
  marks.Add(u"first");
  marks.Add(u"prologue_Intro");
  // Present only for the text without a separator: one character after the keyword is dropped,
  // whatever it is, so "first" is looked up as "irst".
  marks.Add(u"irst");
  struct TText {
    const char* Text;
    bool Expected;
  };
  // A mark has to match as a whole, ignoring case. With nothing left after the dropped character
  // the answer is false.
  const TText texts[] = {
      {"既読:first", true},          {"既読 first", true},        {"既読 PROLOGUE_intro", true},
      {"既読:prologue_intro", true}, {"既読first", true},          // drops "既読f": looks for "irst"
      {"既読:second", false},        {"既読  first", false},       // two spaces: " first"
      {"既読", false},               {"既読:", false},
  };
  for (const TText& t : texts) EXPECT_EQ(Rig.Condition(t.Text), t.Expected) << t.Text;
  marks.Clear();
  EXPECT_FALSE(Rig.Condition("既読first"));
}

TEST(CampaignReadMarkTest, ScriptsAndLabelsPassedLeaveMarks) {
  TCampaignRig rig("read_marks_events");
  rig.Script("first.txt", "[ジャンプ/prologue.txt/*Intro]\n");
  // The long wait keeps the story in this script while the frames below run, so no further mark
  // can appear before the check.
  rig.Script("prologue.txt", "*Intro\n[待/100000]\n");
  rig.Start();
  rig.Frames(5);
  // The engine's start on "first.txt" comes before the handlers and leaves no script mark.
  EXPECT_EQ(rig.Main->Campaign.ReadMarks.Lines, (std::vector<UString>{u"prologue", u"prologue_Intro"}));
  EXPECT_TRUE(rig.Condition("既読 PROLOGUE_intro"));
  EXPECT_TRUE(rig.Condition("既読:prologue"));
  EXPECT_FALSE(rig.Condition("既読:first"));
  // A jump that makes "first.txt" current marks it, once.
  rig.Main->NovelGame->JumpTo(u"first.txt", u"");
  // The same script in other letters must not leave a second mark. The two marks from the prologue
  // and one for "first" make the 3 checked below.
  rig.Main->NovelGame->JumpTo(u"FIRST.txt", u"");
  EXPECT_TRUE(rig.Condition("既読:first"));
  EXPECT_EQ(rig.Main->Campaign.ReadMarks.Count(), 3u);
}
