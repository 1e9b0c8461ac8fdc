// Save slots and the read-marks files. The file formats are in SaveFile.h; this file moves the
// bytes between the disk, the game variables, "Config.ini" and the slot menus.
//
// Every file is replaced through a temporary file in the same folder (WriteFileAtomic), so an
// interrupted save leaves the old file whole. A file that cannot be read, is larger than its limit
// or does not inflate is refused before anything changes.
#include <system_error>

#include "app/PlayerFeatures.h"
#include "app/ReadMarks.h"
#include "app/SaveFile.h"
#include "app/TDMain.h"
#include "core/AtomicFile.h"
#include "core/Errors.h"
#include "core/ProfileFile.h"
#include "novel/RNovelGame.h"

namespace {

constexpr const char16_t* kEmptySlot = u"データなし";
constexpr const char* kReadMarksFile = "save999.dat";
constexpr const char* kReadMarksText = "save999.txt";

std::filesystem::path FilePath(const std::filesystem::path& folder, UStringView name) {
  return folder / std::filesystem::path(UToUtf8(name));
}

void WriteOrThrow(const std::filesystem::path& path, const std::string& bytes) {
  if (!WriteFileAtomic(path, bytes)) {
    const UString name = Utf8ToU(reinterpret_cast<const char*>(path.filename().u8string().c_str()));
    throw EFileError(u"ファイル \"" + name + u"\" を書き込めません.");
  }
}

bool ValidSlot(int slot) { return slot >= 0 && slot < TggTDMain::kSaveSlots; }

}  // namespace

void TggTDMain::SlotItemClick(TMenuItem& item) {
  if (item.Tag() >= 1000) LoadSlot(item.Tag() % 1000);
  else SaveSlot(item.Tag());
}

void TggTDMain::SaveSlot(int slot) {
  if (!ValidSlot(slot)) return;
  TMenuItem* saveItem = SaveItems[static_cast<size_t>(slot)];
  TMenuItem* loadItem = LoadItems[static_cast<size_t>(slot)];
  // 1. A used slot is overwritten only when the player says so.
  if (saveItem && saveItem->Caption().find(kEmptySlot) == UString::npos &&
      FHost.Ask(u"上書きしますか", u"確認", TQuestionIcon::Question, TQuestionButtons::YesNo) !=
          TQuestionAnswer::Yes)
    return;
  // 2. The caption from the current time and variables.
  const TQTDGameDat& dat = *GameDat;
  const UString caption =
      SlotCaption(Now(), dat.Turn(), dat.ConqueredCount(), dat.GeneralCount(), kSlotKeys[slot]);
  // 3. The slot's file.
  TSaveValues values;
  for (int r = 0; r < kSaveRows; ++r)
    for (int k = 0; k < kSaveIndexes; ++k) values.At(r, k) = dat.GetValue(r, k);
  // "Config.ini" is read before anything is written, so that a file that cannot be read stops the
  // save before the slot's file changes.
  TProfileFile ini(ConfigPath());
  std::error_code ec;
  std::filesystem::create_directories(SaveFolder, ec);
  WriteOrThrow(FilePath(SaveFolder, SaveFileName(slot)), EncodeSaveFile(VersionText, values));
  // 4. The caption in "Config.ini".
  ini.WriteString(u"Save", SaveCaptionKey(slot), caption);
  ini.Save();
  // 5. Both menu items of the slot.
  for (TMenuItem* item : {saveItem, loadItem}) {
    if (!item) continue;
    item->SetCaption(caption);
    item->SetEnabled(true);
  }
  // The picture of the scene beside the slot, for the items' icons.
  Player->SlotSaved(slot);
}

void TggTDMain::LoadSlot(int slot) {
  if (!ValidSlot(slot)) return;
  // 1. Read and inflate first: a missing, oversized or damaged file raises here, and the game
  // stays as it was.
  const std::string bytes = ReadFileBounded(FilePath(SaveFolder, SaveFileName(slot)), kMaxSaveFileSize);
  const TSaveValues values =
      DecodeSaveFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // 2 to 4. The variables.
  TQTDGameDat& dat = *GameDat;
  dat.ResetAll();
  for (int k = 0; k < kSaveIndexes; ++k)
    for (int r = 0; r < kSaveRows; ++r) dat.SetValue(r, k, values.At(r, k));
  dat.Validate();
  // 5. Back to the action phase, in novel mode.
  Campaign.HideDisplays();
  if (NovelGame) {
    NovelGame->ResetScene();
    NovelGame->JumpTo(u"行動.txt", u"*行動フェイズ");
    NovelGame->Advance();
  }
  if (QTDGame) QTDGame->Active = false;
}

void TggTDMain::LoadReadMarks() {
  try {
    const std::filesystem::path path = SaveFolder / kReadMarksFile;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    const std::string bytes = ReadFileBounded(path, kMaxReadMarksSize);
    const std::vector<UString> lines =
        DecodeReadMarksFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (const UString& line : lines) Campaign.ReadMarks.Add(line);
    SortReadMarks(Campaign.ReadMarks);
  } catch (...) {
    // Start-up goes on without the marks of earlier runs; the reason is in the log.
    AppEventsException(std::current_exception());
  }
}

void TggTDMain::SaveReadMarks() {
  std::error_code ec;
  std::filesystem::create_directories(SaveFolder, ec);
  WriteOrThrow(SaveFolder / kReadMarksFile, EncodeReadMarksFile(Campaign.ReadMarks));
  WriteOrThrow(SaveFolder / kReadMarksText, ReadMarksText(Campaign.ReadMarks));
}
