// "Config.ini" and the option menus: defaults, stored volumes, the speed item rule, the window
// position rules, the "Path" rules, and the menu model they drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ShellFixture.h"
#include "app/DebugLog.h"
#include "core/ProfileFile.h"
#include "core/Text.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"

namespace {

int Volume(TShellRig& rig, int channel) { return rig.Main->SoundPlayer->Channel(channel).GetVolume(); }
int Master(TShellRig& rig, int channel) {
  return rig.Main->SoundPlayer->Channel(channel).GetMasterVolume();
}

// The checked item of a volume menu (by menu number), as its name.
UString CheckedVolumeItem(TShellRig& rig, int menu) {
  UString checked;
  int count = 0;
  for (int j = 0; j < TggTDMain::kVolumeSteps; ++j) {
    TMenuItem* item = rig.Main->VolumeItems[static_cast<size_t>(menu * 11 + j)];
    if (item && item->Checked()) {
      checked = item->Name();
      ++count;
    }
  }
  EXPECT_EQ(count, 1) << "menu " << menu;
  return checked;
}

TEST(Settings, WithoutConfigEveryMenuShowsTheDefaults) {
  TShellRig rig("settings_defaults");
  rig.Start();
  for (int i = 0; i < TggTDMain::kVolumeMenus; ++i) {
    const UString name = u"mmV" + IntToU(i) + u"_6";
    EXPECT_EQ(CheckedVolumeItem(rig, i), name);
    EXPECT_EQ(rig.Item(name.c_str()).Caption(), u"60％(&6)");
  }
  for (int c = 0; c < TSoundPlayer::kChannelCount; ++c) {
    EXPECT_EQ(Volume(rig, c), 60) << c;
    EXPECT_EQ(Master(rig, c), 60) << c;
  }
  EXPECT_EQ(rig.Main->NovelGame->TextSpeed, 30);
  EXPECT_TRUE(rig.Item(u"mmCSNormal").Checked());
  EXPECT_TRUE(rig.Main->NovelGame->AntiAlias);
  EXPECT_TRUE(rig.Item(u"mmCAA").Checked());
  // The file is made at exit.
  rig.Stop();
  const TProfileFile ini(rig.Save / "Config.ini");
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume", -1), 60);
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume15", -1), 60);
  EXPECT_EQ(ini.ReadInteger(u"Text", u"Speed", -1), 30);
  EXPECT_EQ(ini.ReadString(u"Text", u"AA", u""), u"1");
  EXPECT_EQ(ini.ReadString(u"Sound", u"Volume16", u"none"), u"none");  // 16 to 21 are never stored
}

TEST(Settings, StoredVolumesAndTheEffectsMenu) {
  TShellRig rig("settings_volumes");
  rig.ConfigIni("[Sound]\r\nVolume=80\r\nVolume1=70\r\nVolume2=35\r\nVolume3=45\r\nVolume5=65\r\nVolume0=x\r\n");
  rig.Start();
  EXPECT_EQ(Volume(rig, 3), 45);  // until the effects menu is used
  EXPECT_EQ(Volume(rig, 1), 70);
  EXPECT_EQ(Volume(rig, 0), 60);  // not a number: the default
  for (int c = 16; c < 22; ++c) EXPECT_EQ(Volume(rig, c), 35) << c;  // follow channel 2
  for (int c = 0; c < 22; ++c) EXPECT_EQ(Master(rig, c), 80) << c;
  EXPECT_EQ(CheckedVolumeItem(rig, 1), u"mmV1_7");   // effects show channel 1
  EXPECT_EQ(CheckedVolumeItem(rig, 3), u"mmV3_6");   // voice menu 3 shows channel 5: 65 -> 60 %
  EXPECT_EQ(CheckedVolumeItem(rig, 13), u"mmV13_8");  // master

  // Choosing an effects item sets exactly that multiple of 10 on 1, 2, 3 and 16 to 21.
  ASSERT_TRUE(rig.Main->MenuClick(u"mmV1_3"));
  for (int c : {1, 2, 3, 16, 17, 18, 19, 20, 21}) EXPECT_EQ(Volume(rig, c), 30) << c;
  EXPECT_EQ(Volume(rig, 4), 60);
  EXPECT_EQ(CheckedVolumeItem(rig, 1), u"mmV1_3");
  // Voice menu i sets channel i + 2 only; the master menu sets every channel's master volume.
  ASSERT_TRUE(rig.Main->MenuClick(u"mmV12_0"));
  EXPECT_EQ(Volume(rig, 14), 0);
  EXPECT_EQ(Volume(rig, 15), 60);
  ASSERT_TRUE(rig.Main->MenuClick(u"mmV13_10"));
  for (int c = 0; c < 22; ++c) EXPECT_EQ(Master(rig, c), 100) << c;
  EXPECT_EQ(CheckedVolumeItem(rig, 13), u"mmV13_10");

  rig.Stop();
  const TProfileFile ini(rig.Save / "Config.ini");
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume", -1), 100);
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume3", -1), 30);
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume5", -1), 65);
  EXPECT_EQ(ini.ReadInteger(u"Sound", u"Volume14", -1), 0);
}

struct TSpeedCase {
  int Speed;
  const char16_t* Item;
};

TEST(Settings, SpeedItemRule) {
  TShellRig rig("settings_speed");
  rig.ConfigIni("[Text]\r\nSpeed=25\r\nAA=0\r\n");
  rig.Start();
  // A stored 25 checks "普通(&N)" while the engine runs at 25 ms per character.
  EXPECT_EQ(rig.Main->NovelGame->TextSpeed, 25);
  EXPECT_TRUE(rig.Item(u"mmCSNormal").Checked());
  EXPECT_FALSE(rig.Main->NovelGame->AntiAlias);
  EXPECT_FALSE(rig.Item(u"mmCAA").Checked());
  const TSpeedCase cases[] = {{0, u"mmCSMax"},     {1, u"mmCSFast"},    {19, u"mmCSFast"},
                              {20, u"mmCSNormal"}, {39, u"mmCSNormal"}, {40, u"mmCSSlow"},
                              {99, u"mmCSSlow"},   {100, u"mmCSNormal"}, {-1, u"mmCSPage"},
                              {-2, u"mmCSNormal"}};
  for (const TSpeedCase& c : cases) {
    rig.Main->NovelGame->TextSpeed = c.Speed;
    rig.Main->CheckSpeedItem();
    for (const char16_t* name : {u"mmCSMax", u"mmCSFast", u"mmCSNormal", u"mmCSSlow", u"mmCSPage"})
      EXPECT_EQ(rig.Item(name).Checked(), UStringView(name) == c.Item) << c.Speed << " " << UToUtf8(name);
  }
  // The menu sets the item's tag as the speed.
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCSSlow"));
  EXPECT_EQ(rig.Main->NovelGame->TextSpeed, 50);
  EXPECT_TRUE(rig.Item(u"mmCSSlow").Checked());
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCSPage"));
  EXPECT_EQ(rig.Main->NovelGame->TextSpeed, -1);
  // Anti-aliasing flips with its item.
  ASSERT_TRUE(rig.Main->MenuClick(u"mmCAA"));
  EXPECT_TRUE(rig.Item(u"mmCAA").Checked());
  EXPECT_TRUE(rig.Main->NovelGame->AntiAlias);
}

struct TPositionCase {
  const char* Ini;
  int Width, ScreenWidth;
  int ExpectLeft, ExpectTop;
};

TEST(Settings, WindowPositionIsKeptOnTheScreen) {
  const TPositionCase cases[] = {
      {"[Window]\r\nX=-700\r\nY=20\r\n", 816, 1920, -700, 20},  // 116 pixels visible
      {"[Window]\r\nX=3000\r\nY=20\r\n", 816, 1920, 1856, 20},
      {"[Window]\r\nX=-800\r\nY=5000\r\n", 816, 1920, 30, 1016},  // x + width <= 64: design x
      {"", 816, 1920, 30, 40},                                     // the design position stays
  };
  int n = 0;
  for (const TPositionCase& c : cases) {
    TShellRig rig("settings_window" + std::to_string(n++));
    rig.ConfigIni(c.Ini);
    rig.Host.Placement.Left = 30;
    rig.Host.Placement.Top = 40;
    rig.Host.Placement.Width = c.Width;
    rig.Host.Placement.Height = 659;
    rig.Host.Placement.ScreenWidth = c.ScreenWidth;
    rig.Host.Placement.ScreenHeight = 1080;
    rig.Start();
    EXPECT_EQ(rig.Host.Placement.Left, c.ExpectLeft) << c.Ini;
    EXPECT_EQ(rig.Host.Placement.Top, c.ExpectTop) << c.Ini;
  }
}

TEST(Settings, ExitWhileMaximisedStoresTheRestoredPosition) {
  TShellRig rig("settings_maximised");
  rig.Start();
  rig.Host.Placement = TWindowPlacement{0, 0, 1920, 1080, 120, 90, /*Maximized=*/true, false, 1920, 1080};
  rig.Stop();
  const TProfileFile ini(rig.Save / "Config.ini");
  EXPECT_EQ(ini.ReadInteger(u"Window", u"X", 0), 120);
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Y", 0), 90);
}

TEST(Settings, PathIsKeptOnlyWhileItHoldsTheProgram) {
  const std::filesystem::path other = FreshTestDir("settings_path_other");
  WriteFile(other / "luminafort", "program");
  const UString otherText = FolderText(other);
  const std::filesystem::path empty = FreshTestDir("settings_path_empty");
  struct TCase {
    UString Stored;
    bool Kept;
  } cases[] = {{u"", false}, {otherText, true}, {FolderText(empty), false}, {u"/no/such/folder/", false}};
  int n = 0;
  for (const TCase& c : cases) {
    TShellRig rig("settings_path" + std::to_string(n++));
    if (!c.Stored.empty()) rig.ConfigIni("[Path]\r\nPath=" + EncodeCp932(c.Stored) + "\r\n");
    rig.Start();
    rig.Stop();
    const TProfileFile ini(rig.Save / "Config.ini");
    const UString app = FolderText(rig.App);
    EXPECT_EQ(ini.ReadString(u"Path", u"Path", u""), c.Kept ? c.Stored : app) << UToUtf8(c.Stored);
    EXPECT_EQ(ini.ReadString(u"Path", u"VER_1_0", u""), app);
  }
}

TEST(Settings, SlotCaptionsFromTheFileEnableBothItems) {
  TShellRig rig("settings_slots");
  rig.ConfigIni(EncodeCp932(u"[Save]\r\nItem03=2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&R)\r\n"));
  rig.Start();
  TMenuItem& save3 = rig.Item(u"mmSF0_3");
  TMenuItem& load3 = rig.Item(u"mmSF1_3");
  EXPECT_EQ(save3.Caption(), u"2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&R)");
  EXPECT_EQ(load3.Caption(), save3.Caption());
  EXPECT_TRUE(load3.Enabled());
  EXPECT_EQ(load3.Tag(), 1003);
  EXPECT_FALSE(rig.Item(u"mmSF1_4").Enabled());
  EXPECT_EQ(rig.Item(u"mmSF1_4").Caption(), u"データなし(&T)");
}

}  // namespace

namespace {

TEST(Settings, AnUnreadableConfigIsLoggedAndLeftAlone) {
  TShellRig rig("settings_unreadable");
  // A folder where the file should be: it cannot be read as a profile, nor be replaced.
  std::filesystem::create_directories(rig.Save / "Config.ini" / "keep");
  rig.Start();
  EXPECT_EQ(rig.Main->NovelGame->TextSpeed, 30);
  EXPECT_EQ(CheckedVolumeItem(rig, 0), u"mmV0_6");
  rig.Stop();
  EXPECT_TRUE(std::filesystem::is_directory(rig.Save / "Config.ini" / "keep"));
  EXPECT_GE(DebugLog().Count(), 2u);  // once at start-up, once at exit
}

}  // namespace

namespace {

// What may lie where "Config.ini" should be: a FIFO (reading it would wait for a writer), a link to
// an endless device, and a file past the 1 MiB limit (whose first lines are valid settings).
TEST(Settings, AConfigThatIsNotASmallRegularFileIsRefusedAndLeftAlone) {
  const std::string valid = "[Text]\r\nSpeed=10\r\n[Sound]\r\nVolume=20\r\n";
  const std::string oversized = valid + std::string(20u << 20, ';');
  for (const std::string kind : {"fifo", "zero-link", "oversized"}) {
    SCOPED_TRACE(kind);
    TShellRig rig("settings_refused_" + kind);
    const std::filesystem::path ini = rig.Save / "Config.ini";
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
    } else if (kind == "zero-link") {
      std::filesystem::create_symlink("/dev/zero", ini);
    } else {
      rig.ConfigIni(oversized);
    }
    rig.Start();  // returns at once: nothing waits on the FIFO or reads the device
    EXPECT_EQ(rig.Main->NovelGame->TextSpeed, 30);
    EXPECT_EQ(Master(rig, 0), 60);
    bool logged = false;
    for (const UString& line : DebugLog().Lines) logged |= line.find(u"Config.ini") != UString::npos;
    EXPECT_TRUE(logged);
    rig.Stop();
    // The refused file is neither read back nor replaced at exit.
    std::error_code ec;
    const bool kept = kind == "fifo"        ? std::filesystem::is_fifo(ini, ec)
                      : kind == "zero-link" ? std::filesystem::read_symlink(ini, ec) == "/dev/zero"
                                            : std::filesystem::file_size(ini, ec) == oversized.size();
    EXPECT_TRUE(kept);
  }
}

}  // namespace
