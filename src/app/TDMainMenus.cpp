// The menu bar of the main window: the fixed menus in their order, the generated save, load and
// volume items, and the menu handlers.
#include <cstdio>

#include "app/TDMain.h"
#include "app/PlayerFeatures.h"
#include "novel/RNovelGame.h"

namespace {

// Radio groups of the model (each volume menu's items and the speed items are one group within
// their own submenu).
constexpr int kSpeedGroup = 1;
constexpr int kVolumeGroup = 2;

UString Format(const char* pattern, int a, int b) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return Utf8ToU(buffer);
}

}  // namespace

void TggTDMain::BuildMainMenu() {
  TMenuItem& root = FMenu.Root();
  auto bind = [this](TMenuItem* item, void (TggTDMain::*handler)(TMenuItem&)) {
    item->OnClick = [this, handler](TMenuItem& clicked) { (this->*handler)(clicked); };
    return item;
  };

  TMenuItem* mmFile = root.Add(u"mmFile", u"ファイル(&F)");
  bind(mmFile->Add(u"mmTitle", u"タイトルに戻る(&T)"), &TggTDMain::mmTitleClick);
  mmFile->AddSeparator();
  bind(mmFile->Add(u"mmExit", u"終了(&X)"), &TggTDMain::mmExitClick);

  mmSave = root.Add(u"mmSave", u"セーブ(&S)");
  mmSave->SetEnabled(false);
  mmLoad = root.Add(u"mmLoad", u"ロード(&L)");

  TMenuItem* mmChar = root.Add(u"mmChar", u"文字表示(&C)");
  TMenuItem* mmCSpeed = mmChar->Add(u"mmCSpeed", u"表示速度(&C)");
  auto speed = [&](const char16_t* name, const char16_t* caption, int tag) {
    TMenuItem* item = bind(mmCSpeed->Add(name, caption), &TggTDMain::mmCSpeedClick);
    item->SetTag(tag);
    item->SetRadioGroup(kSpeedGroup);
    return item;
  };
  mmCSMax = speed(u"mmCSMax", u"ノーウェイト(&W)", 0);
  mmCSFast = speed(u"mmCSFast", u"高速(&F)", 10);
  mmCSNormal = speed(u"mmCSNormal", u"普通(&N)", 30);
  mmCSNormal->SetChecked(true);
  mmCSSlow = speed(u"mmCSSlow", u"遅い(&S)", 50);
  mmCSpeed->AddSeparator();
  mmCSPage = speed(u"mmCSPage", u"ページ末まで一気に(&P)", -1);
  mmCAA = bind(mmChar->Add(u"mmCAA", u"アンチエイリアス"), &TggTDMain::mmCAAClick);
  mmCAA->SetCheckable(true);
  mmCAA->SetChecked(true);

  TMenuItem* mmVolume = root.Add(u"mmVolume", u"音量(&V)");
  // Menu numbers: 13 master, 0 music, 1 effects, 2 to 12 the voices. The voice captions are game
  // content and are set once the game's data is read (BuildVolumeMenus).
  VolumeMenus[13] = mmVolume->Add(u"mmVMaster", u"マスター(&M)");
  VolumeMenus[0] = mmVolume->Add(u"mmVBGM", u"音楽(&B)");
  VolumeMenus[1] = mmVolume->Add(u"mmVSE", u"効果音(&E)");
  for (int n = 1; n <= 11; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "mmVChar%02d", n);
    VolumeMenus[static_cast<size_t>(n + 1)] =
        mmVolume->Add(Utf8ToU(name), TGameData().VoiceCaption(n));
  }

  TMenuItem* mmHelp = root.Add(u"mmHelp", u"ヘルプ(&H)");
  bind(mmHelp->Add(u"mmAbout", u"バージョン情報(&A)..."), &TggTDMain::mmAboutClick);
}

void TggTDMain::BuildSaveMenus() {
  // Slot 15 (key 1) at the top of each menu, slot 0 (key Q) at the bottom.
  for (int i = 0; i < 2; ++i) {
    TMenuItem* menu = i == 0 ? mmSave : mmLoad;
    for (int j = kSaveSlots - 1; j >= 0; --j) {
      const UString key(1, kSlotKeys[j]);
      TMenuItem* item = menu->Add(Format("mmSF%d_%d", i, j), u"データなし(&" + key + u")");
      item->SetTag(i * 1000 + j);
      item->SetEnabled(i == 0);  // a load item waits for its slot's caption
      item->OnClick = [this](TMenuItem& clicked) { SlotItemClick(clicked); };
      (i == 0 ? SaveItems : LoadItems)[static_cast<size_t>(j)] = item;
    }
  }
}

void TggTDMain::BuildVolumeMenus() {
  for (int n = 1; n <= 11; ++n)
    VolumeMenus[static_cast<size_t>(n + 1)]->SetCaption(FGameData.VoiceCaption(n));
  for (int i = 0; i < kVolumeMenus; ++i) {
    TMenuItem* menu = VolumeMenus[static_cast<size_t>(i)];
    const int shown = VolumeMenuValue(i) / 10;
    for (int j = 10; j >= 0; --j) {
      const UString caption = j >= 1 ? Format("%d0％(&%d)", j, j % 10) : UString(u"ミュート(&M)");
      TMenuItem* item = menu->Add(Format("mmV%d_%d", i, j), caption);
      item->SetTag(i * 1000 + j * 10);
      item->SetRadioGroup(kVolumeGroup);
      item->SetChecked(j == shown);
      item->OnClick = [this](TMenuItem& clicked) { VolumeItemClick(clicked); };
      VolumeItems[static_cast<size_t>(i * kVolumeSteps + j)] = item;
    }
  }
}

void TggTDMain::CheckSpeedItem() {
  const int speed = NovelGame ? NovelGame->TextSpeed : 30;
  TMenuItem* item = mmCSNormal;
  if (speed == 0) item = mmCSMax;
  else if (speed >= 1 && speed <= 19) item = mmCSFast;
  else if (speed >= 40 && speed <= 99) item = mmCSSlow;
  else if (speed == -1) item = mmCSPage;
  item->SetChecked(true);
}

bool TggTDMain::MenuClick(UStringView name) {
  bool clicked = false;
  Guarded([&] {
    Player->CloseHistory();  // a menu command acts on the game, which the history holds still
    clicked = FMenu.Click(name);
  });
  return clicked;
}

void TggTDMain::mmTitleClick(TMenuItem&) {
  Campaign.HideDisplays();
  if (!NovelGame) return;
  NovelGame->ResetScene();
  NovelGame->JumpTo(u"title.txt", u"*スタート");
  NovelGame->Advance();
}

void TggTDMain::mmExitClick(TMenuItem&) { FHost.Close(); }

void TggTDMain::mmAboutClick(TMenuItem&) { FHost.ShowAbout(FAbout); }

void TggTDMain::mmCSpeedClick(TMenuItem& item) {
  if (NovelGame) NovelGame->TextSpeed = item.Tag();
  CheckSpeedItem();
}

void TggTDMain::mmCAAClick(TMenuItem& item) {
  item.SetChecked(!item.Checked());
  if (NovelGame) NovelGame->SetAntiAlias(item.Checked());
}

void TggTDMain::VolumeItemClick(TMenuItem& item) {
  const int menu = item.Tag() / 1000;
  const int percent = item.Tag() % 1000;
  if (menu < 0 || menu >= kVolumeMenus) return;
  SetVolumeMenu(menu, percent);
  VolumeItems[static_cast<size_t>(menu * kVolumeSteps + percent / 10)]->SetChecked(true);
}
