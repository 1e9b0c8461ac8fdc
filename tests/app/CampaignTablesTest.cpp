// The tables of the campaign's commands, actions and condition words: every entry is reached by
// its own word (no entry above it takes the word), and no word stands twice.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/CampaignCommands.h"
#include "app/CampaignConditions.h"
#include "app/GameData.h"

namespace {

TEST(CampaignTables, EveryCommandKeywordReachesItsOwnEntry) {
  std::set<UString> seen;
  for (const TCampaignCommand& command : CampaignCommands()) {
    EXPECT_NE(command.Handler, nullptr);
    EXPECT_TRUE(seen.insert(UString(command.Keyword)).second) << UToUtf8(command.Keyword);
    EXPECT_EQ(FindCampaignCommand(command.Keyword), &command) << UToUtf8(command.Keyword);
  }
  EXPECT_EQ(seen.size(), 14u);
  EXPECT_EQ(FindCampaignCommand(u"戦闘"), nullptr);
  EXPECT_EQ(FindCampaignCommand(u"戦闘開始 "), nullptr);
  EXPECT_EQ(FindCampaignCommand(u""), nullptr);
}

TEST(CampaignTables, EveryActionWordReachesItsOwnEntry) {
  std::set<UString> seen;
  for (const TCampaignAction& action : CampaignActions()) {
    EXPECT_NE(action.Handler, nullptr);
    EXPECT_TRUE(seen.insert(UString(action.Word)).second) << UToUtf8(action.Word);
    EXPECT_EQ(FindCampaignAction(action.Word), &action) << UToUtf8(action.Word);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(FindCampaignAction(u"休息"), nullptr);
}

TEST(CampaignTables, EveryConditionWordReachesItsOwnEntry) {
  TGameData data;
  const std::string text = "appear.A=姫登場\nappear.B=騎士登場\nappear.C=商人登場\nappear.D=魔女登場\n";
  data.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::set<UString> seen;
  int keys = 0;
  for (const TCampaignCondition& condition : CampaignConditions()) {
    EXPECT_NE(condition.Handler, nullptr);
    UString sample(condition.Word);
    if (condition.Match == TConditionMatch::AppearanceKey) {
      ASSERT_EQ(condition.Word.size(), 1u);
      sample = data.AppearanceKey(condition.Word[0]);
      ASSERT_FALSE(sample.empty()) << UToUtf8(condition.Word);
      ++keys;
    }
    EXPECT_TRUE(seen.insert(sample).second) << UToUtf8(sample);
    EXPECT_EQ(FindCampaignCondition(sample, data), &condition) << UToUtf8(sample);
    // A start word also takes what follows it.
    if (condition.Match == TConditionMatch::Start) {
      EXPECT_EQ(FindCampaignCondition(sample + u"3>=1", data), &condition) << UToUtf8(sample);
    }
  }
  EXPECT_EQ(seen.size(), 21u);
  EXPECT_EQ(keys, 4);
  // Whole words match whole texts only; appearance keys the data leaves out match nothing.
  EXPECT_EQ(FindCampaignCondition(u"行動猶予2", data), nullptr);
  EXPECT_EQ(FindCampaignCondition(u"x既読", data), nullptr);
  EXPECT_EQ(FindCampaignCondition(u"姫登場", TGameData()), nullptr);
  EXPECT_EQ(FindCampaignCondition(u"", TGameData()), nullptr);
}

}  // namespace
