// Save slots and the read-marks files through the shell: the slot menus, saving with its overwrite
// question, loading back, damaged files, and the read marks across runs.
#include <gtest/gtest.h>

#include <random>

#include "CampaignFixture.h"
#include "app/DebugLog.h"
#include "app/SaveFile.h"
#include "core/Errors.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "novel/RNovelGame.h"
#include "resources/Zlib.h"

namespace {

const char* kActionScript = "*行動フェイズ\n[待/100000]\n";

// Turn 12, areas 1, 3 and 6 conquered, heroines 1 and 2 usable, and a few other values.
void Sample(TQTDGameDat& d) {
  d.SetTurn(12);
  d.SetActions(3);
  for (int a : {1, 3, 6}) d.SetGarrison(a, 0);
  d.SetMember(2, true);
  d.SetAffection(2, 11);
  d.SetSubmission(4, 7);
  d.SetHighScore(98765);
  d.SetSpecialItemSeen(true);
  d.SetItem(13, true);
  d.SetItem(32, true);
  d.SetBattleCount(3, 4);
  d.SetAreaProgress(5, 2);
  d.SetRouteHint(true);
  d.SetValue(7, 37, -5);  // an element no variable names
}

TSaveValues Snapshot(const TQTDGameDat& d) {
  TSaveValues v;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) v.At(r, k) = d.GetValue(r, k);
  return v;
}

class CampaignSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rig.Script("行動.txt", kActionScript);
    Rig.Start();
  }
  std::filesystem::path Slot(int n) { return Rig.Save / UToUtf8(SaveFileName(n)); }
  UString IniCaption(int slot) {
    return TProfileFile(Rig.Save / "Config.ini").ReadString(u"Save", SaveCaptionKey(slot), u"");
  }
  TCampaignRig Rig{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace

TEST_F(CampaignSaveTest, SlotMenusListSlot15AtTheTopWithTheirKeysAndTags) {
  for (int i = 0; i < 2; ++i) {
    TMenuItem& menu = Rig.Item(i == 0 ? "mmSave" : "mmLoad");
    ASSERT_EQ(menu.Count(), 16);
    for (int j = 0; j < 16; ++j) {
      TMenuItem* item = menu.Item(15 - j);
      EXPECT_EQ(item->Name(), u"mmSF" + IntToU(i) + u"_" + IntToU(j));
      EXPECT_EQ(item->Caption(), u"データなし(&" + UString(1, TggTDMain::kSlotKeys[j]) + u")");
      EXPECT_EQ(item->Tag(), i * 1000 + j);
      EXPECT_EQ(item->Enabled(), i == 0);
      EXPECT_EQ(i == 0 ? Rig.Main->SaveItems[j] : Rig.Main->LoadItems[j], item);
    }
  }
  EXPECT_EQ(Rig.Item("mmSF0_3").Caption(), u"データなし(&R)");
  EXPECT_EQ(Rig.Item("mmSF1_15").Caption(), u"データなし(&1)");
}

TEST_F(CampaignSaveTest, SavingIntoAnEmptySlotAsksNothingAndLoadingGivesTheSameValuesBack) {
  Sample(Rig.Dat());
  const TSaveValues saved = Snapshot(Rig.Dat());
  // Saving waits for the status line.
  EXPECT_FALSE(Rig.Main->MenuClick(u"mmSF0_0"));
  EXPECT_FALSE(std::filesystem::exists(Slot(0)));
  Rig.Command("上部情報");
  ASSERT_TRUE(Rig.Main->MenuClick(u"mmSF0_0"));
  EXPECT_TRUE(Rig.Host.Questions.empty());
  const UString caption = u"2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&Q)";
  EXPECT_EQ(Rig.Item("mmSF0_0").Caption(), caption);
  EXPECT_EQ(Rig.Item("mmSF1_0").Caption(), caption);
  EXPECT_TRUE(Rig.Item("mmSF1_0").Enabled());
  EXPECT_EQ(IniCaption(0), caption);
  ASSERT_TRUE(std::filesystem::exists(Slot(0)));
  // The file holds the version line and the values.
  const std::string bytes = ReadFile(Slot(0));
  const auto plain = InflateZlib(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const UString text = DecodeCp932(plain.data(), plain.size());
  EXPECT_EQ(text.substr(0, text.find(u'\r')), u"ver=" + Rig.Main->VersionText);
  EXPECT_FALSE(Rig.Main->VersionText.empty());

  // Play on, with the overlay and the strip shown, then load.
  Rig.Command("初期化");
  Rig.Dat().SetTurn(40);
  Rig.Dat().SetBattleCount(3, 9);
  Rig.Command("アイテム情報");
  Rig.Frames(2);
  ASSERT_TRUE(Rig.Main->MenuClick(u"mmSF1_0"));
  EXPECT_EQ(Snapshot(Rig.Dat()), saved);
  EXPECT_FALSE(Rig.Main->Campaign.StatusStrip->Visible);
  EXPECT_FALSE(Rig.Main->Campaign.Overlay->Visible);
  EXPECT_EQ(Rig.Main->NovelGame->ScriptName, u"行動.txt");
  Rig.Frames(2);
  EXPECT_EQ(Rig.Main->NovelGame->LabelName, u"*行動フェイズ");
  EXPECT_FALSE(Rig.Main->BattleMode());
}

TEST_F(CampaignSaveTest, OverwriteQuestionAnsweredNoLeavesFileCaptionAndConfigUnchanged) {
  Sample(Rig.Dat());
  Rig.Main->SaveSlot(2);
  const std::string file = ReadFile(Slot(2));
  const std::string ini = ReadFile(Rig.Save / "Config.ini");
  const UString caption = Rig.Item("mmSF0_2").Caption();
  EXPECT_EQ(caption, u"2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&E)");

  Rig.Dat().SetTurn(13);
  Rig.Host.Answer = TQuestionAnswer::No;
  Rig.Main->SaveSlot(2);
  ASSERT_EQ(Rig.Host.Questions.size(), 1u);
  EXPECT_EQ(Rig.Host.Questions[0], u"上書きしますか");
  EXPECT_EQ(Rig.Host.Captions[0], u"確認");
  EXPECT_EQ(ReadFile(Slot(2)), file);
  EXPECT_EQ(ReadFile(Rig.Save / "Config.ini"), ini);
  EXPECT_EQ(Rig.Item("mmSF0_2").Caption(), caption);
  EXPECT_EQ(Rig.Item("mmSF1_2").Caption(), caption);

  Rig.Host.Answer = TQuestionAnswer::Yes;
  Rig.Main->SaveSlot(2);
  EXPECT_EQ(Rig.Host.Questions.size(), 2u);
  EXPECT_NE(ReadFile(Slot(2)), file);
  const UString newCaption = u"2026/12/21 09:05:07 13ターン 制圧3箇所 将軍2名(&E)";
  EXPECT_EQ(Rig.Item("mmSF0_2").Caption(), newCaption);
  EXPECT_EQ(IniCaption(2), newCaption);
  // Other keys of the file stay.
  EXPECT_EQ(IniCaption(0), u"");
}

TEST_F(CampaignSaveTest, Slot3UsesItsOwnFileKeyItemsAndAccessKey) {
  Rig.Main->SaveSlot(3);
  EXPECT_TRUE(std::filesystem::exists(Rig.Save / "save03.dat"));
  const UString caption = IniCaption(3);
  EXPECT_EQ(caption, u"2026/12/21 09:05:07 0ターン 制圧0箇所 将軍1名(&R)");
  EXPECT_EQ(Rig.Item("mmSF0_3").Caption(), caption);
  EXPECT_EQ(Rig.Item("mmSF1_3").Caption(), caption);
  EXPECT_EQ(Rig.Item("mmSF0_4").Caption(), u"データなし(&T)");
}

TEST_F(CampaignSaveTest, ShuffledUtf8FileWithBomLoadsTheSameValuesAndIsValidated) {
  TQTDGameDat& dat = Rig.Dat();
  Sample(dat);
  const TSaveValues saved = Snapshot(dat);
  std::vector<UString> lines = SaveFileLines(u"9.9.9", saved);
  std::mt19937 shuffle(3);
  std::shuffle(lines.begin(), lines.end(), shuffle);
  std::string text = "\xEF\xBB\xBF" + UToUtf8(JoinLinesCrLf(lines));
  auto packed = DeflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  WriteFile(Slot(5), std::string(packed.begin(), packed.end()));
  Rig.Command("初期化");
  Rig.Main->LoadSlot(5);
  EXPECT_EQ(Snapshot(dat), saved);

  // Out-of-range values are clamped; a score without its check values is dropped.
  text = "d1-0=-4\r\nd2-0=0\r\nD4-8=9\r\nd1-3=25\r\nd2-1=-1\r\nd3-0=5000\r\nd4-2=abc\r\n";
  packed = DeflateZlib(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  WriteFile(Slot(6), std::string(packed.begin(), packed.end()));
  Rig.Main->LoadSlot(6);
  EXPECT_EQ(dat.Turn(), 0);
  EXPECT_EQ(dat.Actions(), 1);
  EXPECT_EQ(dat.Garrison(8), 7);
  EXPECT_EQ(dat.Affection(3), 20);
  EXPECT_EQ(dat.Submission(1), 0);
  EXPECT_EQ(dat.HighScore(), 0);
  EXPECT_EQ(dat.Garrison(2), 0);  // the bad value read as 0 and stays conquered
  EXPECT_FALSE(dat.IsMember(1));  // a missing line is 0, even where a new game has 1
  EXPECT_EQ(dat.BattleCount(3), 0);
}

// A save written by this version and checked in (data/highscore_save.dat: turn 21, actions 2,
// area 4 conquered, heroine 1 a member with affection 8, item 7, high score 1234567 with its check
// values) loads with the same high score: the check values' formulas are part of the file format.
TEST_F(CampaignSaveTest, ACheckedInSaveKeepsItsHighScore) {
  const std::string bytes =
      ReadFile(std::filesystem::path(LF_SOURCE_DIR) / "tests" / "app" / "data" / "highscore_save.dat");
  ASSERT_FALSE(bytes.empty());
  WriteFile(Slot(9), bytes);
  TQTDGameDat& dat = Rig.Dat();
  Rig.Main->LoadSlot(9);
  EXPECT_EQ(dat.HighScore(), 1234567);
  EXPECT_EQ(dat.Turn(), 21);
  EXPECT_EQ(dat.Actions(), 2);
  EXPECT_EQ(dat.Garrison(4), 0);
  EXPECT_EQ(dat.Affection(1), 8);
  EXPECT_TRUE(dat.HasItem(7));
  // Saved again, the file holds the same values.
  Rig.Main->SaveSlot(10);
  const std::string again = ReadFile(Slot(10));
  EXPECT_EQ(DecodeSaveFile(reinterpret_cast<const uint8_t*>(again.data()), again.size()),
            DecodeSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST_F(CampaignSaveTest, DamagedMissingOrOversizedFilesAreRefusedBeforeAnythingChanges) {
  TQTDGameDat& dat = Rig.Dat();
  Sample(dat);
  const TSaveValues before = Snapshot(dat);
  Rig.Command("上部情報");
  Rig.Main->SaveSlot(0);
  std::string good = ReadFile(Slot(0));
  const std::string cases[] = {
      good.substr(0, good.size() - 3),
      "not a zlib stream at all",
      std::string(kMaxSaveFileSize + 1, 'x'),
  };
  for (int i = 0; i < 3; ++i) {
    WriteFile(Slot(0), cases[i]);
    dat.SetTurn(77);
    const size_t logged = DebugLog().Count();
    Rig.Main->MenuClick(u"mmSF1_0");  // the error ends at the shell's exception boundary
    EXPECT_GT(DebugLog().Count(), logged) << i;
    EXPECT_EQ(dat.Turn(), 77) << i;
    dat.SetTurn(12);
    EXPECT_EQ(Snapshot(dat), before) << i;
    EXPECT_TRUE(Rig.Main->Campaign.StatusStrip->Visible) << i;
  }
  std::filesystem::remove(Slot(0));
  EXPECT_THROW(Rig.Main->LoadSlot(0), EFileError);
  EXPECT_EQ(Snapshot(dat), before);
}

TEST_F(CampaignSaveTest, AFailedWriteLeavesTheOldFileConfigAndCaptionsAsTheyWere) {
  Rig.Main->SaveSlot(1);
  const std::string ini = ReadFile(Rig.Save / "Config.ini");
  const UString caption = Rig.Item("mmSF0_1").Caption();
  // A folder in the way of slot 4's file: the rename cannot replace it.
  std::filesystem::create_directories(Slot(4) / "inside");
  Rig.Dat().SetTurn(5);
  EXPECT_THROW(Rig.Main->SaveSlot(4), EFileError);
  EXPECT_EQ(ReadFile(Rig.Save / "Config.ini"), ini);
  EXPECT_EQ(Rig.Item("mmSF0_4").Caption(), u"データなし(&T)");
  EXPECT_FALSE(Rig.Item("mmSF1_4").Enabled());
  EXPECT_EQ(Rig.Item("mmSF0_1").Caption(), caption);
  // No temporary file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Rig.Save)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);  // Config.ini and save01.dat
}

TEST(CampaignReadMarksFileTest, MarksAreWrittenAtExitAndReadAtTheNextStart) {
  TCampaignRig first("read_marks_files");
  first.Script("first.txt", "[ジャンプ/prologue.txt/*Intro]\n");
  first.Script("prologue.txt", "*Intro\n[待/100000]\n");
  first.Start();
  first.Frames(3);
  first.Main->Campaign.ReadMarks.Add(u"title_スタート");
  first.Stop();
  EXPECT_EQ(ReadFile(first.Save / "save999.txt"),
            EncodeCp932(u"prologue\r\nprologue_Intro\r\ntitle_スタート\r\n"));
  ASSERT_TRUE(std::filesystem::exists(first.Save / "save999.dat"));

  TCampaignRig second(first.App, first.Save);
  second.Script("first.txt", "[待/100000]\n");
  second.Start();
  EXPECT_EQ(second.Main->Campaign.ReadMarks.Lines,
            (std::vector<UString>{u"prologue", u"prologue_Intro", u"title_スタート"}));
  EXPECT_TRUE(second.Condition("既読 Prologue"));
  // "save999.txt" is never read: changing it changes nothing; it is rewritten at exit.
  WriteFile(first.Save / "save999.txt", "garbage");
  second.Main->Campaign.ReadMarks.Clear();
  second.Stop();
  EXPECT_EQ(ReadFile(first.Save / "save999.txt"), "");

  // A damaged "save999.dat" is logged and start-up goes on without the marks.
  WriteFile(first.Save / "save999.dat", "damaged");
  TCampaignRig third(first.App, first.Save);
  third.Start();
  EXPECT_TRUE(third.Main->Campaign.ReadMarks.Lines.empty());
  EXPECT_NE(third.Main->Menu().Find(u"mmV0_10"), nullptr);  // the menus after the settings exist
  bool logged = false;
  for (const UString& line : DebugLog().Lines) logged = logged || line.find(u"圧縮") != UString::npos;
  EXPECT_TRUE(logged);
}
