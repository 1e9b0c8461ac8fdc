// The menu model: the bar's order, captions with access keys, radio groups, the generated volume
// and slot items, disabled items; the game data file; the about box's data.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/DlgAbout.h"
#include "app/GameData.h"
#include "app/MenuModel.h"
#include "core/Text.h"

namespace {

// Checks the menu tree twice: as the started shell builds it inside a TShellRig, and as a bare
// TMainMenu assembled by hand, where the radio, enabling and reporting rules can be seen alone.
// The later tests feed raw bytes to TGameData and read the about box that the shell fills at
// start. Rig tests must call Start before they look up an item. ChildNames flattens one menu level
// to names, with "-" for a separator, so one comparison covers order, count and separators.
std::vector<UString> ChildNames(const TMenuItem& menu) {
  std::vector<UString> names;
  for (const auto& child : menu.Items()) names.push_back(child->IsSeparator() ? u"-" : child->Name());
  return names;
}

TEST(Menu, BarOrderCaptionsAndStates) {
  TShellRig rig("menu_bar");
  rig.Start();
  const TMenuItem& root = rig.Main->Menu().Root();
  EXPECT_EQ(ChildNames(root), (std::vector<UString>{u"mmFile", u"mmSave", u"mmLoad", u"mmChar", u"mmVolume", u"mmHelp"}));
  const std::vector<UString> captions = {u"ファイル(&F)", u"セーブ(&S)", u"ロード(&L)",
                                         u"文字表示(&C)", u"音量(&V)",   u"ヘルプ(&H)"};
  for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(root.Item(static_cast<int>(i))->Caption(), captions[i]);
  EXPECT_FALSE(rig.Item(u"mmSave").Enabled());
  EXPECT_EQ(ChildNames(rig.Item(u"mmFile")), (std::vector<UString>{u"mmTitle", u"-", u"mmExit"}));
  EXPECT_EQ(ChildNames(rig.Item(u"mmCSpeed")),
            (std::vector<UString>{u"mmCSMax", u"mmCSFast", u"mmCSNormal", u"mmCSSlow", u"-", u"mmCSPage"}));
  EXPECT_EQ(rig.Item(u"mmCSPage").Tag(), -1);
  EXPECT_EQ(rig.Item(u"mmAbout").Caption(), u"バージョン情報(&A)...");
  // A disabled menu's items cannot be chosen.
  EXPECT_FALSE(rig.Main->MenuClick(u"mmSF0_0"));
  // An unknown name gives the same false as a disabled item, so callers cannot tell the two apart.
  EXPECT_FALSE(rig.Main->MenuClick(u"mmNoSuchItem"));
}

TEST(Menu, VolumeMenusAndTheirGeneratedItems) {
  TShellRig rig("menu_volume");
  rig.Start();
  std::vector<UString> expected = {u"mmVMaster", u"mmVBGM", u"mmVSE"};
  for (int n = 1; n <= 11; ++n) expected.push_back(u"mmVChar" + UString(n < 10 ? u"0" : u"") + IntToU(n));
  EXPECT_EQ(ChildNames(rig.Item(u"mmVolume")), expected);
  // Voice captions are the game's; missing ones get a plain caption, the eleventh its own.
  EXPECT_EQ(rig.Item(u"mmVChar01").Caption(), u"声 アリア(&A)");
  EXPECT_EQ(rig.Item(u"mmVChar02").Caption(), u"声 ベル(&B)");
  EXPECT_EQ(rig.Item(u"mmVChar03").Caption(), u"声 3");
  EXPECT_EQ(rig.Item(u"mmVChar11").Caption(), u"声 その他(&T)");

  // Menu 13 is the master menu: items from 100 % down to mute.
  const TMenuItem& master = rig.Item(u"mmVMaster");
  ASSERT_EQ(master.Count(), 11);
  EXPECT_EQ(master.Item(0)->Name(), u"mmV13_10");
  EXPECT_EQ(master.Item(0)->Caption(), u"100％(&0)");
  // The tag is menu * 1000 + percent: 13 * 1000 + 100 = 13100, and mute gives 13000. The name's
  // suffix is the percent divided by 10, so child k of this menu is step 10 - k.
  EXPECT_EQ(master.Item(0)->Tag(), 13100);
  EXPECT_EQ(master.Item(9)->Caption(), u"10％(&1)");
  EXPECT_EQ(master.Item(10)->Name(), u"mmV13_0");
  EXPECT_EQ(master.Item(10)->Caption(), u"ミュート(&M)");
  EXPECT_EQ(master.Item(10)->Tag(), 13000);
  EXPECT_EQ(rig.Item(u"mmV0_5").Tag(), 50);
  // The voice's number is not its menu index: voice 1 has menu 2.
  EXPECT_EQ(rig.Item(u"mmV2_7").Parent()->Name(), u"mmVChar01");
  // VolumeItems holds item j of menu i at i * 11 + j.
  EXPECT_EQ(rig.Main->VolumeItems[5 * 11 + 3]->Name(), u"mmV5_3");
  EXPECT_NE(rig.Item(u"mmV5_3").RadioGroup(), 0);
}

TEST(Menu, SaveAndLoadItemsFromSlot15Down) {
  TShellRig rig("menu_slots");
  rig.Start();
  const TMenuItem& save = rig.Item(u"mmSave");
  const TMenuItem& load = rig.Item(u"mmLoad");
  ASSERT_EQ(save.Count(), 16);
  ASSERT_EQ(load.Count(), 16);
  // Child k is slot 15 - k, so the last child is slot 0.
  EXPECT_EQ(save.Item(0)->Name(), u"mmSF0_15");
  EXPECT_EQ(save.Item(0)->Caption(), u"データなし(&1)");
  EXPECT_EQ(save.Item(15)->Name(), u"mmSF0_0");
  EXPECT_EQ(save.Item(15)->Caption(), u"データなし(&Q)");
  // Slots 15 to 7 take the digits 1 to 9 by position; the letters checked for slots 6, 3 and 0 fit
  // the keyboard row Q W E R T Y U, counted from slot 0.
  EXPECT_EQ(rig.Item(u"mmSF0_3").Caption(), u"データなし(&R)");
  EXPECT_EQ(rig.Item(u"mmSF0_6").Caption(), u"データなし(&U)");
  EXPECT_EQ(rig.Item(u"mmSF0_7").Caption(), u"データなし(&9)");
  EXPECT_EQ(rig.Item(u"mmSF1_3").Tag(), 1003);
  // Enabled reports the item's own flag: the save menu above it is disabled after a start, yet
  // this is true. Click is what also looks at the parents.
  EXPECT_TRUE(rig.Item(u"mmSF0_3").Enabled());
  EXPECT_FALSE(rig.Item(u"mmSF1_3").Enabled());
  // Indexed by slot, not by menu position, and pointing at the tree's own items.
  EXPECT_EQ(rig.Main->SaveItems[3], &rig.Item(u"mmSF0_3"));
  EXPECT_EQ(rig.Main->LoadItems[15], &rig.Item(u"mmSF1_15"));
}

TEST(MenuModel, RadioItemsUncheckTheirGroupAndReportChanges) {
  TMainMenu menu;
  TMenuItem* sub = menu.Root().Add(u"mmSub", u"Sub(&S)");
  TMenuItem* a = sub->Add(u"a", u"A");
  TMenuItem* b = sub->Add(u"b", u"B");
  TMenuItem* other = sub->Add(u"c", u"C");
  a->SetRadioGroup(1);
  b->SetRadioGroup(1);
  other->SetRadioGroup(2);
  other->SetChecked(true);
  a->SetChecked(true);
  std::vector<UString> changed;
  // Hooked up only now, so the two SetChecked calls above are not recorded.
  menu.OnChange = [&](TMenuItem& item) { changed.push_back(item.Name()); };
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(other->Checked());  // another group
  // The item that loses its check is reported before the one that gains it.
  EXPECT_EQ(changed, (std::vector<UString>{u"a", u"b"}));
  changed.clear();
  b->SetChecked(true);  // no change, no report
  b->SetCaption(u"B");
  EXPECT_TRUE(changed.empty());
  sub->SetEnabled(false);
  int clicks = 0;
  b->OnClick = [&](TMenuItem&) { ++clicks; };
  EXPECT_FALSE(menu.Click(u"b"));  // inside a disabled menu
  sub->SetEnabled(true);
  EXPECT_TRUE(menu.Click(u"b"));
  // The refused click must not have run the handler either.
  EXPECT_EQ(clicks, 1);
}

TEST(GameData, ParsesKeysCommentsEscapesAndEncodings) {
  TGameData data;
  // This text carries no byte-order mark, so the parser has to recognise the encoding itself.
  const std::string text = EncodeCp932(
      u"; comment=ignored\r\n"
      u"  URL = https://example.org/ \r\n"
      u"item3.desc=一行目\\n二行目\\\\n\r\n"
      u"no equals sign\r\n"
      u"=empty key\r\n"
      u"voice1=声 一(&1)\r\n"
      u"voice1=声 二(&2)\r\n"
      u"appear.B=誰か登場\r\n");
  data.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(data.Url(), u"https://example.org/");
  EXPECT_FALSE(data.Has(u"; comment"));
  // Escapes are read from left to right: backslash n splits the line, while a doubled backslash
  // becomes one backslash and leaves the n after it as a plain letter.
  EXPECT_EQ(data.ItemDescription(3), (std::vector<UString>{u"一行目", u"二行目\\n"}));
  EXPECT_EQ(data.VoiceCaption(1), u"声 二(&2)");  // the last one holds
  EXPECT_EQ(data.AppearanceKey(u'B'), u"誰か登場");
  EXPECT_EQ(data.AppearanceKey(u'C'), u"");
  EXPECT_TRUE(data.ItemDescription(4).empty());
  // URL, item3.desc, voice1 and appear.B; the repeated voice1 counts once, and the comment, the
  // line without "=" and the empty key are dropped.
  EXPECT_EQ(data.Count(), 4u);

  // UTF-8 with a byte-order mark, and bytes that are no text at all, never fail.
  const std::string utf8 = "\xEF\xBB\xBFheroine1=リーナ\nbanner=banner.png";
  data.Parse(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size());
  EXPECT_EQ(data.HeroineName(1), u"リーナ");
  EXPECT_EQ(data.Banner(), u"banner.png");
  const uint8_t junk[] = {0xFF, 0x00, 0x81, 0x3D, 0x0A, 0x3D};
  data.Parse(junk, sizeof junk);
  // The first text's URL is gone too, as Parse replaces earlier entries instead of adding to them.
  EXPECT_EQ(data.Url(), u"");
}

struct TLinkCase {
  const char16_t* Url;
  bool Opens;
};

TEST(About, VersionTitleAndLink) {
  TShellRig rig("about");
  rig.Start();
  const TggTD01About& about = rig.Main->About();
  EXPECT_EQ(about.LabelTitle, u"ルミナフォート");
  EXPECT_EQ(rig.Main->VersionText, Utf8ToU(LF_EXPECTED_VERSION));
  EXPECT_EQ(about.LabelVer, u"Ver. " + rig.Main->VersionText);
  EXPECT_EQ(about.LabelLink, u"https://example.org/luminafort");
  EXPECT_EQ(about.LabelLinkClick(), about.LabelLink);
  EXPECT_EQ(GetVersionString(3), rig.Main->VersionText);
  EXPECT_EQ(UStringView(kVersionStringNames[3]), u"FileVersion");
  EXPECT_EQ(GetVersionString(12), u"");
  EXPECT_TRUE(rig.Main->MenuClick(u"mmAbout"));
  // The host gets the shell's own box, not a copy.
  EXPECT_EQ(rig.Host.AboutShown, &about);

  // The scheme is matched without regard to case, and a link with no host, a space or another
  // scheme is refused.
  const TLinkCase cases[] = {{u"https://example.org/", true}, {u"HTTP://example.org", true},
                             {u"http://", false},             {u"file:///etc/passwd", false},
                             {u"javascript:alert(1)", false}, {u"https://a b", false},
                             {u"", false},                    {u"ftp://example.org", false}};
  for (const TLinkCase& c : cases) {
    EXPECT_EQ(IsWebLink(c.Url), c.Opens) << UToUtf8(c.Url);
    TggTD01About box;
    box.FormCreate(u"t", c.Url);
    // A refused link makes the click return an empty string.
    EXPECT_EQ(box.LabelLinkClick().empty(), !c.Opens);
  }
}

}  // namespace
