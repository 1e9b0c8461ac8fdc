// The campaign on its own: its commands, conditions, displays and item hint run on a TCampaign and
// the parts of a shell that the test makes (variables, game data, battle, menu item, layers), with
// no shell around them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "CampaignFixture.h"
#include "app/Campaign.h"
#include "app/CampaignCommands.h"
#include "app/CampaignConditions.h"
#include "app/GameData.h"
#include "app/MenuModel.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "layers/RLayerList.h"
#include "novel/RNovelTokens.h"

namespace {

class CampaignObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = CampaignGameData();
    Data.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    SaveMenu = Menu.Root().Add(u"mmSave", u"セーブ(&S)");
    SaveMenu->SetEnabled(false);
  }
  // The campaign's layers, owned by the test's list as the story's list owns them in the shell.
  void AttachLayers() {
    auto make = [&](int width, int height) {
      auto layer = std::make_unique<TLayerItem>(std::make_unique<TBitmap32>(width, height));
      layer->SetSize(width, height);
      layer->SetVisible(false);
      return Layers.Add(std::move(layer));
    };
    TLayerItem* strip = make(800, 38);
    TLayerItem* overlay = make(800, 600);
    Campaign.AttachLayers(strip, overlay);
  }
  void Command(const std::string& words) {
    TStringList list;
    SplitCommand(Utf8ToU(words), list);
    const TCampaignCommand* command = FindCampaignCommand(list[0]);
    ASSERT_NE(command, nullptr) << words;
    TCampaignShell shell{.Dat = Dat,
                         .Data = Data,
                         .Battle = Battle,
                         .BattleFinished = BattleFinished,
                         .Sound = nullptr,
                         .Host = Host,
                         .SaveMenu = SaveMenu,
                         .SceneLayers = &Layers};
    command->Handler(Campaign, shell, TCampaignWords{list});
  }
  // The answer to the condition (preset true), with the variables read only.
  bool Condition(const std::string& text) {
    bool answer = true;
    const UString t = Utf8ToU(text);
    if (const TCampaignCondition* condition = FindCampaignCondition(t, Data))
      condition->Handler(Campaign, std::as_const(Dat), t, answer);
    return answer;
  }

  TQTDGame Battle{nullptr, nullptr};
  TQTDGameDat Dat{*Battle.Store};
  TGameData Data;
  TFakeHost Host;
  TMainMenu Menu;
  TMenuItem* SaveMenu = nullptr;
  TLayerList Layers{800, 600};
  bool BattleFinished = true;
  TCampaign Campaign;
};

TEST_F(CampaignObjectTest, DisplaysWithoutLayersChangeOnlyTheirFlags) {
  Dat.SetItem(11, true);
  Command("上部情報");
  EXPECT_TRUE(SaveMenu->Enabled());
  Command("アイテム情報");
  EXPECT_TRUE(Campaign.ItemListShown);
  Command("戦場情報");
  EXPECT_FALSE(Campaign.OverlayVisible());
  // No overlay to show the list on: the hint does not follow the pointer.
  Campaign.UpdateItemHint(450, 160, Dat, Data);
  EXPECT_EQ(Campaign.CurrentItem, 0);
  Command("上部情報/消");
  EXPECT_FALSE(SaveMenu->Enabled());
}

TEST_F(CampaignObjectTest, CommandsDrawOnTheCampaignsLayersAndReadTheLayersTheyAreGiven) {
  AttachLayers();
  Command("アイテム取得/11");
  EXPECT_EQ(Campaign.CurrentItem, 11);
  EXPECT_TRUE(Dat.HasItem(11));
  Command("アイテム情報");
  ASSERT_TRUE(Campaign.OverlayVisible());
  const TBitmap32& overlay = *Campaign.Overlay->Bitmap;
  EXPECT_GT(CountOpaque(overlay, Rect(400, 152, 600, 177)), 0);  // item 11's cell
  Campaign.UpdateItemHint(450, 303, Dat, Data);
  EXPECT_EQ(Campaign.CurrentItem, -1);
  EXPECT_EQ(CountOpaque(overlay, Rect(0, 510, 640, 600)), 0);
  Campaign.UpdateItemHint(450, 160, Dat, Data);
  EXPECT_EQ(Campaign.CurrentItem, 11);
  EXPECT_GT(CountOpaque(overlay, Rect(0, 510, 640, 600)), 0);

  // The gauges come from the button layers of the list handed over: area 3 ("btnforest.png").
  TLayerItem* button = Layers.AddBitmap(std::make_unique<TBitmap32>(10, 10), 0, 0, 40, 7);
  button->Name = u"btnforest.png";
  button->SetPosition(100, 200, 40);
  Dat.SetGarrison(3, 2);
  Command("戦場情報");
  EXPECT_EQ(CountOpaque(overlay, Rect(150, 222, 150 + 20, 234)), 2 * 9 * 12);  // two filled boxes
  EXPECT_EQ(CountOpaque(overlay, Rect(0, 0, 800, 222)), 0);

  Command("上部情報");
  EXPECT_TRUE(Campaign.StatusStrip->Visible);
  EXPECT_GT(CountOpaque(*Campaign.StatusStrip->Bitmap, Rect(0, 0, 800, 38)), 0);
  Campaign.HideDisplays();
  EXPECT_FALSE(Campaign.StatusStrip->Visible);
  EXPECT_FALSE(Campaign.OverlayVisible());
}

TEST_F(CampaignObjectTest, BattleStartKeepsTheDefeatTargetInTheCampaign) {
  AttachLayers();
  Campaign.SetOverlayVisible(true);
  Dat.SetGarrison(3, 5);
  Command("戦闘開始/3");
  EXPECT_EQ(Campaign.DefeatScript, u"敗北.txt");
  EXPECT_EQ(Campaign.DefeatLabel, u"*スタート");
  EXPECT_FALSE(Campaign.OverlayVisible());
  EXPECT_FALSE(BattleFinished);
  EXPECT_TRUE(Battle.Active);
  EXPECT_EQ(Battle.StartGarrison, 5);
  EXPECT_EQ(Dat.Garrison(3), 4);
  Command("戦闘開始/3/負け.txt");
  EXPECT_EQ(Campaign.DefeatScript, u"負け.txt");
  EXPECT_EQ(Campaign.DefeatLabel, u"");
}

TEST_F(CampaignObjectTest, ConditionsReadTheCampaignsItemAndMarks) {
  Campaign.CurrentItem = 7;
  EXPECT_TRUE(Condition("予約アイテム=7"));
  EXPECT_FALSE(Condition("既読:prologue"));
  EXPECT_TRUE(Campaign.MarkRead(u"prologue"));
  EXPECT_FALSE(Campaign.MarkRead(u"PROLOGUE"));
  EXPECT_TRUE(Condition("既読:Prologue"));
  EXPECT_EQ(Campaign.ReadMarks.Count(), 1u);
  // "アイテム取得" is the one condition that changes anything: the campaign's item.
  Condition("アイテム取得");
  EXPECT_EQ(Campaign.CurrentItem, -1);
  EXPECT_FALSE(Condition("予約アイテム=7"));
}

}  // namespace
