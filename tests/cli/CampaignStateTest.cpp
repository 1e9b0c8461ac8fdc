// The campaign's part of the headless runner's state report, on a shell of the campaign's test
// bench: the named variables, the item and the read marks, and the same fields in the full report.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "cli/CampaignState.h"
#include "cli/Json.h"
#include "cli/ShellState.h"

TEST(CampaignStateTest, StateReportHasTheVariablesTheItemAndTheReadMarks) {
  TCampaignRig rig("state_report");
  rig.Start();
  TQTDGameDat& dat = rig.Dat();
  dat.SetTurn(4);
  dat.SetAffection(10, 3);
  dat.SetItem(32, true);
  dat.SetGarrison(14, 2);
  dat.SetMember(1, false);
  dat.SetValue(0, 2, 2);  // a flag holding 2 reads false
  rig.Main->Campaign.CurrentItem = 17;
  rig.Main->Campaign.ReadMarks.Add(u"first");
  rig.Main->Campaign.ReadMarks.Add(u"title_スタート");

  TJsonWriter j;
  j.BeginObject();
  AppendCampaignState(*rig.Main, j);
  j.EndObject();
  const std::string& t = j.Text();
  EXPECT_NE(t.find("\"Turn\":4,"), std::string::npos) << t;
  EXPECT_NE(t.find("\"Actions\":2,"), std::string::npos) << t;
  EXPECT_NE(t.find("\"IsMember\":[false,false,false,false,false,false,false,false,false,false]"),
            std::string::npos) << t;
  EXPECT_NE(t.find("\"Affection\":[0,0,0,0,0,0,0,0,0,3]"), std::string::npos) << t;
  EXPECT_NE(t.find("\"Garrison\":[1,4,5,4,5,1,6,7,6,5,3,7,3,2]"), std::string::npos) << t;
  EXPECT_NE(t.find("\"SpecialItemSeen\":false"), std::string::npos) << t;
  const std::string items = "\"HasItem\":[" + [] {
    std::string s;
    for (int n = 1; n <= 32; ++n) s += std::string(n > 1 ? "," : "") + (n == 32 ? "true" : "false");
    return s;
  }() + "]";
  EXPECT_NE(t.find(items), std::string::npos) << t;
  EXPECT_NE(t.find("\"currentItem\":17"), std::string::npos) << t;
  EXPECT_NE(t.find("\"readMarks\":[\"first\",\"title_スタート\"]"), std::string::npos) << t;

  // The shell's report carries the same fields and the slot items with their captions.
  rig.Main->SaveSlot(0);
  const std::string full = ShellStateJson(*rig.Main, 0, {});
  EXPECT_NE(full.find("\"vars\":{"), std::string::npos);
  EXPECT_NE(full.find("\"currentItem\":17"), std::string::npos);
  EXPECT_NE(full.find("{\"name\":\"mmSF1_0\",\"caption\":\"2026/12/21 09:05:07 4ターン"), std::string::npos)
      << full.substr(0, 400);
}
