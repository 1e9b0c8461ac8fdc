// A campaign round played through the shell as the window or the headless runner drives it: a new
// game, actions, an item, the status line, a save into slot 0, quitting; then a new run that loads
// slot 0 and is back in the action phase with the same variables.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "app/SaveFile.h"
#include "novel/RNovelGame.h"

namespace {

// Runs straight into a new game unless the action phase was read in an earlier run; then it waits
// at the title.
void WriteGame(TCampaignRig& rig) {
  rig.Script("first.txt",
             "[ジャンプ/title.txt/*続き/既読:行動_行動フェイズ]\n"
             "[ジャンプ/title.txt/*新規]\n");
  rig.Script("title.txt",
             "*新規\n"
             "[初期化]\n"
             "[行動/進行]\n"
             "[ジャンプ/行動.txt/*行動フェイズ]\n"
             "*続き\n"
             "[待/100000]\n");
  rig.Script("行動.txt",
             "*行動フェイズ\n"
             "[上部情報]\n"
             "[ジャンプ/*行動選択/行動.txt/行動猶予]\n"
             "[待/100000]\n"
             "*行動選択\n"
             "[アイテム取得/5]\n"
             "[行動/求愛/1]\n"
             "[ジャンプ/*持ち物/行動.txt/所持アイテム5]\n"
             "[ジャンプ/*行動フェイズ]\n"
             "*持ち物\n"
             "[アイテム情報]\n"
             "[ジャンプ/*行動フェイズ]\n");
}

TSaveValues Snapshot(const TQTDGameDat& d) {
  TSaveValues v;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) v.At(r, k) = d.GetValue(r, k);
  return v;
}

}  // namespace

TEST(CampaignRoundTest, NewGameActionsSaveQuitAndLoadInANewRun) {
  TCampaignRig run1("round");
  WriteGame(run1);
  run1.Start();
  run1.Frames(20);
  TQTDGameDat& dat = run1.Dat();
  EXPECT_EQ(run1.Main->NovelGame->ScriptName, u"行動.txt");
  EXPECT_EQ(dat.Turn(), 1);
  // One action left (a loaded save would raise 0 to 1).
  EXPECT_EQ(dat.Actions(), 1);
  EXPECT_EQ(dat.Affection(1), 1);
  EXPECT_TRUE(dat.HasItem(5));
  EXPECT_TRUE(run1.Main->Campaign.StatusStrip->Visible);
  EXPECT_TRUE(run1.Main->Campaign.Overlay->Visible);
  EXPECT_TRUE(run1.Main->Campaign.ItemListShown);
  EXPECT_TRUE(run1.Item("mmSave").Enabled());

  // The item under the pointer follows the mouse (item 5: column 0, row 1).
  run1.Main->FormMouseMove(0, 20, 140);
  run1.Frames(1);
  EXPECT_EQ(run1.Main->Campaign.CurrentItem, 5);

  ASSERT_TRUE(run1.Main->MenuClick(u"mmSF0_0"));
  const TSaveValues saved = Snapshot(dat);
  const UString caption = u"2026/12/21 09:05:07 1ターン 制圧0箇所 将軍1名(&Q)";
  EXPECT_EQ(run1.Item("mmSF1_0").Caption(), caption);
  ASSERT_TRUE(run1.Main->MenuClick(u"mmExit"));
  EXPECT_EQ(run1.Host.CloseCalls, 1);
  run1.Stop();

  TCampaignRig run2(run1.App, run1.Save);
  run2.Start();
  run2.Frames(5);
  // The read marks of the first run send this one to the title; the load item has its caption.
  EXPECT_EQ(run2.Main->NovelGame->ScriptName, u"title.txt");
  EXPECT_EQ(run2.Dat().Turn(), 0);
  EXPECT_EQ(run2.Item("mmSF1_0").Caption(), caption);
  ASSERT_TRUE(run2.Item("mmSF1_0").Enabled());
  ASSERT_TRUE(run2.Main->MenuClick(u"mmSF1_0"));
  EXPECT_EQ(Snapshot(run2.Dat()), saved);
  run2.Frames(5);
  EXPECT_EQ(run2.Main->NovelGame->ScriptName, u"行動.txt");
  EXPECT_EQ(run2.Main->NovelGame->LabelName, u"*行動フェイズ");
  EXPECT_TRUE(run2.Main->Campaign.StatusStrip->Visible);
  EXPECT_EQ(Snapshot(run2.Dat()), saved);
  EXPECT_FALSE(run2.Main->BattleMode());
}
