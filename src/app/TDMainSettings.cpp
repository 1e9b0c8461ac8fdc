// "Config.ini" in the save folder: window position, volumes, text settings, the save slots'
// captions and the program's folder. Read once at start-up, written once at exit.
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "app/TDMain.h"
#include "app/PlayerFeatures.h"
#include "core/ProfileFile.h"
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"
#include "sound/SoundChannels.h"

namespace {

constexpr int kDefaultPosition = -32768;  // "Window"/"X", "Y": keep the design position
constexpr int kDefaultVolume = 60;         // percent
constexpr int kStoredChannels = kFixedChannelCount;  // channels 0 to 15 have a key of their own
constexpr int kChannels = kSoundChannelCount;
// Volume menu numbers: 13 the master volume, 0 the music, 1 the effects (channels 1 to 3 and the
// pool), 2 to 12 the voice channels 4 to 14.
constexpr int kMasterMenu = 13;
constexpr int kMusicMenu = 0;
constexpr int kEffectsMenu = 1;
constexpr int kVoiceMenuToChannel = kFirstVoiceChannel - 2;  // added to a voice menu's number

UString SlotKey(int slot) {
  char key[16];
  std::snprintf(key, sizeof key, "Item%.2d", slot);
  return Utf8ToU(key);
}

UString VolumeKey(int channel) { return u"Volume" + IntToU(channel); }

TOggData* ChannelOf(TSoundPlayer* player, int c) {
  return player && c >= 0 && c < TSoundPlayer::kChannelCount ? &player->Channel(c) : nullptr;
}

}  // namespace

std::filesystem::path TggTDMain::ConfigPath() const { return SaveFolder / "Config.ini"; }

int TggTDMain::VolumeMenuValue(int menu) const {
  TSoundPlayer* player = SoundPlayer.get();
  int channel = kMusicChannel;
  if (menu == kMasterMenu) {
    TOggData* ch = ChannelOf(player, kMusicChannel);
    return ch ? ch->GetMasterVolume() : kDefaultVolume;
  }
  if (menu == kMusicMenu) channel = kMusicChannel;
  else if (menu == kEffectsMenu) channel = kFirstEffectChannel;
  else channel = menu + kVoiceMenuToChannel;
  TOggData* ch = ChannelOf(player, channel);
  return ch ? ch->GetVolume() : kDefaultVolume;
}

void TggTDMain::SetVolumeMenu(int menu, int percent) {
  TSoundPlayer* player = SoundPlayer.get();
  if (!player) return;
  auto set = [&](int c) {
    if (TOggData* ch = ChannelOf(player, c)) ch->SetVolume(percent);
  };
  if (menu == kMasterMenu) {
    for (int c = 0; c < kChannels; ++c)
      if (TOggData* ch = ChannelOf(player, c)) ch->SetMasterVolume(percent);
  } else if (menu == kMusicMenu) {
    set(kMusicChannel);
  } else if (menu == kEffectsMenu) {
    for (int c = kFirstEffectChannel; c <= kLastEffectChannel; ++c) set(c);
    for (int c = kFirstPoolChannel; c <= kLastPoolChannel; ++c) set(c);
  } else {
    set(menu + kVoiceMenuToChannel);
  }
}

void TggTDMain::LoadSettings() {
  // 1. The read marks start empty (the campaign reads them back at the end).
  Campaign.ReadMarks.Clear();
  // 2. A file that exists but cannot be read counts as missing: the defaults apply, and the file
  // is written anew at exit.
  TProfileFile ini;
  try {
    ini = TProfileFile(ConfigPath());
  } catch (...) {
    AppEventsException(std::current_exception());
  }
  // 3. The window's position, kept on the screen.
  TWindowPlacement place = FHost.GetPlacement();
  const int x = ini.ReadInteger(u"Window", u"X", kDefaultPosition);
  const int y = ini.ReadInteger(u"Window", u"Y", kDefaultPosition);
  int left = place.Left, top = place.Top;
  if (static_cast<int64_t>(x) + place.Width > 64) left = x;
  if (static_cast<int64_t>(y) + place.Height > 64) top = y;
  if (place.ScreenWidth < static_cast<int64_t>(left) + 64) left = place.ScreenWidth - 64;
  if (place.ScreenHeight < static_cast<int64_t>(top) + 64) top = place.ScreenHeight - 64;
  if (left != place.Left || top != place.Top) FHost.SetWindowPos(left, top);
  // 4. Volumes: channels 0 to 15 from the file, the pool (16 to 21) follows channel 2.
  if (TSoundPlayer* player = SoundPlayer.get()) {
    const int master = ini.ReadInteger(u"Sound", u"Volume", kDefaultVolume);
    for (int c = 0; c < kStoredChannels; ++c) {
      if (TOggData* ch = ChannelOf(player, c)) {
        ch->SetVolume(ini.ReadInteger(u"Sound", VolumeKey(c), kDefaultVolume));
        ch->SetMasterVolume(master);
      }
    }
    TOggData* ch2 = ChannelOf(player, kEffectChannel);
    for (int c = kFirstPoolChannel; c <= kLastPoolChannel; ++c) {
      if (TOggData* ch = ChannelOf(player, c)) {
        ch->SetVolume(ch2 ? ch2->GetVolume() : kDefaultVolume);
        ch->SetMasterVolume(master);
      }
    }
  }
  // 5. Text.
  if (NovelGame) {
    NovelGame->SetAntiAlias(ini.ReadBool(u"Text", u"AA", true));
    NovelGame->TextSpeed = ini.ReadInteger(u"Text", u"Speed", 30);
  }
  // 6. Save slot captions.
  for (int s = 0; s < kSaveSlots; ++s) {
    const UString caption = ini.ReadString(u"Save", SlotKey(s), u"");
    if (caption.empty()) continue;
    for (TMenuItem* item : {SaveItems[static_cast<size_t>(s)], LoadItems[static_cast<size_t>(s)]}) {
      if (!item) continue;
      item->SetCaption(caption);
      item->SetEnabled(true);
    }
  }
  // The player's own settings ("Player" section) and the slot pictures.
  Player->LoadSettings(ini);
  // 7. The read marks are the campaign's (save999.dat); it loads them here.
  LoadReadMarks();
}

void TggTDMain::SaveSettings() {
  // A file that exists but cannot be read is left as it is (it may hold the slot captions): the
  // error is logged and only the read marks are written.
  try {
    TProfileFile ini(ConfigPath());
    WriteSettings(ini);
  } catch (...) {
    AppEventsException(std::current_exception());
  }
  // 7. The read marks are the campaign's (save999.dat, save999.txt); it writes them here.
  SaveReadMarks();
}

void TggTDMain::WriteSettings(TProfileFile& ini) {
  // 2. "Path": a stored folder that still holds the program is kept; anything else becomes the
  // program's folder. Folders are written with a trailing separator; the test for the program file
  // is p + the program's name, as the folder was stored.
  const UString appText = FolderText(AppFolder);
  UString p = ini.ReadString(u"Path", u"Path", u"");
  std::error_code ec;
  auto exists = [&](const UString& path, bool folder) {
    const std::filesystem::path fs(UToUtf8(path));
    return folder ? std::filesystem::is_directory(fs, ec) : std::filesystem::exists(fs, ec);
  };
  if (!p.empty() && exists(p + FConfig.ProgramName, false)) {
    const size_t slash = p.find_last_of(u"/\\");
    if (slash != UString::npos) p.erase(slash);
    if (!exists(p, true)) ini.WriteString(u"Path", u"Path", appText);
  } else {
    ini.WriteString(u"Path", u"Path", appText);
  }
  // 3. "VER_1_0": the program's folder at this exit, written every time (never read back).
  ini.WriteString(u"Path", u"VER_1_0", appText);
  // 4. The restored position when maximised or minimised.
  const TWindowPlacement place = FHost.GetPlacement();
  const bool normal = !place.Minimized && !place.Maximized;
  ini.WriteInteger(u"Window", u"X", normal ? place.Left : place.NormalLeft);
  ini.WriteInteger(u"Window", u"Y", normal ? place.Top : place.NormalTop);
  // 5. Volumes.
  if (TSoundPlayer* player = SoundPlayer.get()) {
    if (TOggData* ch0 = ChannelOf(player, kMusicChannel)) ini.WriteInteger(u"Sound", u"Volume", ch0->GetMasterVolume());
    for (int c = 0; c < kStoredChannels; ++c)
      if (TOggData* ch = ChannelOf(player, c)) ini.WriteInteger(u"Sound", VolumeKey(c), ch->GetVolume());
  }
  // 6. Text.
  if (NovelGame) {
    ini.WriteBool(u"Text", u"AA", NovelGame->AntiAlias);
    ini.WriteInteger(u"Text", u"Speed", NovelGame->TextSpeed);
  }
  Player->WriteSettings(ini);
  std::filesystem::create_directories(SaveFolder, ec);
  ini.Save();
}
