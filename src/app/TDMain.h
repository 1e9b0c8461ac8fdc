#pragma once
// TggTDMain: the main window of the game without the window itself. It owns the program-wide
// objects (caches, sound, frame pacer, the story engine and the two shell layers), runs the frame
// loop, routes the input to the active scene, keeps the settings and the menu model, and reaches the
// platform only through IHost. The Qt window and the headless runner both drive this one class.
//
// Split by concern: TDMain.cpp (creation and destruction, frame loop, layout, painting, the
// exception boundary), TDMainInput.cpp (mouse and keys), TDMainMenus.cpp (the menu bar and its
// handlers), TDMainSettings.cpp ("Config.ini"), TDMainCampaign.cpp (the story engine's events
// handed on to the campaign), TDMainSaves.cpp (save slots). The campaign's state, commands,
// conditions and displays are the campaign's own (Campaign.h and the files it names).
// Two scenes take turns: the story engine (novel mode) and the battle (battle mode, while
// QTDGame->Active); the frame loop and the input reach whichever ActiveScene() gives.
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/Campaign.h"
#include "app/DlgAbout.h"
#include "app/GameData.h"
#include "app/Host.h"
#include "app/MenuModel.h"
#include "core/Bitmap32.h"
#include "core/Clock.h"
#include "core/StringList.h"
#include "core/UString.h"
#include "layers/RLayerImg.h"
#include "battle/GGQTDGameDat.h"
#include "battle/GGQTD.h"
#include "battle/RCryptMaps.h"
#include "sound/WaveDevice.h"

class TAImageCache;
class TFileCache;
class TFPSControl;
class TggDPFile;
class TNovelGame;
class TPlayerFeatures;
class TProfileFile;
class TScriptCache;
class TSoundPlayer;

// A calendar time of the local clock (save captions).
struct TDateTime {
  int Year = 2026, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

// What the program that starts the shell decides: where things are and which clock, sound device
// and random seed to use. The game binary fills it from its own location; the headless runner from
// its options.
struct TShellConfig {
  std::filesystem::path AppFolder;   // folder of the program and its assets
  std::filesystem::path SaveFolder;  // empty: documents folder / "ミストヴェイル" / "ルミナフォート"
  UString ProgramName = u"luminafort";  // the program file's name ("Path" rule of the settings)
  IClock* Clock = nullptr;              // the frame clock; nullptr: a RealClock of the shell's own
  bool SeedGiven = false;               // false: the random numbers are seeded from the clock
  uint64_t Seed = 1;
  // The wave device of the sound output. Empty: the process-wide default (DefaultWaveDeviceFactory).
  TWaveDeviceFactory WaveDevice;
  // True: nobody hears the sound (the runner without an audio file). The channels keep their
  // places, ends and fades exactly but decode nothing they need not (TOggData::SetUnheard).
  bool SoundUnheard = false;
  // False: the program runs without a sound player at all (tests of the shell alone).
  bool Sound = true;
  // The local date and time (save captions). Empty: the system clock.
  std::function<TDateTime()> Now;
};

class TggTDMain {
 public:
  static constexpr const char16_t* kTitle = u"ルミナフォート";
  static constexpr const char16_t* kMaker = u"ミストヴェイル";
  static constexpr int kPictureWidth = 800;  // the scene's back buffer, pixels
  static constexpr int kPictureHeight = 600;
  static constexpr int kFrameRate = 50;  // frames per second
  static constexpr int32_t kFileCacheLimit = 0x1800000;    // bytes
  static constexpr int32_t kImageCacheLimit = 0x1800000;   // bytes
  static constexpr int32_t kScriptCacheLimit = 0x300000;   // bytes
  static constexpr int kVkControl = 17;  // the key code of Ctrl, the skip key
  static constexpr int kVolumeMenus = 14;
  static constexpr int kVolumeSteps = 11;  // items per volume menu, 100 % down to mute
  static constexpr int kSaveSlots = 16;
  // Access keys of the save slots 0 to 15.
  static constexpr const char16_t* kSlotKeys = u"QWERTYU987654321";

  TggTDMain(IHost& host, TShellConfig config);
  // Runs FormDestroy when FormCreate ran and FormDestroy did not.
  ~TggTDMain();
  TggTDMain(const TggTDMain&) = delete;
  TggTDMain& operator=(const TggTDMain&) = delete;

  // --- window events (each catches what escapes it and hands it to AppEventsException) ---
  void FormCreate();
  void FormShow();
  void FormResize(int clientWidth, int clientHeight);
  void FormPaint(ICanvas& canvas);
  void FormActivate();
  void FormDeactivate();
  // True when the window may close (the question "終了しますか" was answered OK).
  bool FormCloseQuery();
  void FormDestroy();
  void FormMouseMove(TShiftState shift, int x, int y);
  void FormMouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void FormMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void FormKeyDown(int key, TShiftState shift);
  void FormKeyUp(int key, TShiftState shift);
  void FormKeyPress(char16_t key);
  // The mouse wheel: delta 120 per notch, positive away from the user (TDMainPlayerOptions.cpp).
  void FormMouseWheel(int delta, TShiftState shift);
  // The idle notification: one Tick of the frame pacer. done is set false (call again at once)
  // unless the program is terminating.
  void AppEventsIdle(bool& done);
  // The exception boundary: the error's messages go to DebugLog, the log is saved, the program
  // goes on.
  void AppEventsException(std::exception_ptr error);

  // --- the frame loop and the picture ---
  void FrameStep();
  void UpdateLayout();
  void PointerHand();
  void PointerDefault();
  void BattleEnded();
  void SaveDebugLog();

  // --- menus (TDMainMenus.cpp) ---
  void BuildMainMenu();
  void BuildSaveMenus();
  void BuildVolumeMenus();
  void CheckSpeedItem();
  void mmTitleClick(TMenuItem& item);
  void mmExitClick(TMenuItem& item);
  void mmAboutClick(TMenuItem& item);
  void mmCSpeedClick(TMenuItem& item);
  void mmCAAClick(TMenuItem& item);
  void VolumeItemClick(TMenuItem& item);
  void SlotItemClick(TMenuItem& item);
  // A menu item's click by its name, as the platform reports it; false when there is no such
  // enabled item.
  bool MenuClick(UStringView name);

  // --- settings (TDMainSettings.cpp) ---
  void LoadSettings();
  void SaveSettings();
  // The volume a volume menu shows (menu numbers 0 to 13), percent.
  int VolumeMenuValue(int menu) const;

  // --- the story engine's events, handed on to the campaign (TDMainCampaign.cpp) ---
  void NovelCommand(TStringList& words);
  void NovelCondition(const UString& text, bool& answer);
  void MarkScriptRead();
  void MarkLabelRead();
  void UpdateItemHint();

  // --- save slots and the read-marks files (TDMainSaves.cpp) ---
  // Save slots 0 to 15 (other numbers do nothing). Saving asks before it overwrites a used slot;
  // loading restarts the campaign at the action phase. A file that cannot be read, inflated or
  // written raises an error before anything else changes.
  void SaveSlot(int slot);
  void LoadSlot(int slot);
  // The read marks: "save999.dat" into Campaign.ReadMarks (the last step of LoadSettings; a damaged
  // file is logged and changes nothing), and Campaign.ReadMarks to "save999.dat" and "save999.txt"
  // (the last step of SaveSettings).
  void LoadReadMarks();
  void SaveReadMarks();
  // The game variables, on the battle's store (made at start-up, after the battle).
  std::unique_ptr<TQTDGameDat> GameDat;

  // --- state ---
  bool Created() const { return FCreated; }
  bool Destroyed() const { return FDestroyed; }
  bool ApplicationActive() const { return FAppActive; }
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  // The active scene's back buffer (the battle's in battle mode, else the story's); nullptr before
  // start-up.
  const TBitmap32* SceneBackBuffer() const;
  // What the window shows: the message history while it is open, else SceneBackBuffer().
  const TBitmap32* ShownPicture() const;
  // Battle mode: the battle is the active scene, updated, painted and given the input.
  bool BattleMode() const;
  // The scene that frames update and input reaches: the battle in battle mode, else the story;
  // nullptr before start-up.
  IScene* ActiveScene() const;
  TMainMenu& Menu() { return FMenu; }
  const TMainMenu& Menu() const { return FMenu; }
  // The story engine, read only (the runner's state lines); nullptr before start-up.
  const TNovelGame* NovelView() const { return NovelGame.get(); }
  const TGameData& GameData() const { return FGameData; }
  const TggTD01About& About() const { return FAbout; }
  IHost& Host() { return FHost; }
  const TShellConfig& Config() const { return FConfig; }
  TDateTime Now() const;

  // Fields of the main window, in their order.
  std::filesystem::path AppFolder;   // with the program's assets
  std::filesystem::path SaveFolder;  // "Config.ini" and the save files
  // The campaign: the two shell layers (StatusStrip, Overlay), CurrentItem, ItemListShown, the
  // defeat target (DefeatScript, DefeatLabel) and ReadMarks.
  TCampaign Campaign;
  std::unique_ptr<TggDPFile> Archive;
  bool SkipHeld = false;
  bool BattleFinished = false;
  bool LooseAssets = false;
  int32_t PointerX = 0;
  int32_t PointerY = 0;
  UString VersionText;
  TRect PictureRect;
  int32_t PictureWidth = kPictureWidth;
  int32_t PictureHeight = kPictureHeight;
  std::array<TMenuItem*, 16 * kVolumeSteps> VolumeItems{};
  std::array<TMenuItem*, kSaveSlots> SaveItems{};
  std::array<TMenuItem*, kSaveSlots> LoadItems{};

  // The program-wide objects, in their order of creation.
  std::unique_ptr<TFileCache> FileCache;
  std::unique_ptr<TAImageCache> ImageCache;
  std::unique_ptr<TScriptCache> ScriptCache;
  std::unique_ptr<TSoundPlayer> SoundPlayer;
  std::unique_ptr<TFPSControl> FPSControl;
  std::unique_ptr<TNovelGame> NovelGame;
  std::unique_ptr<TQTDGame> QTDGame;
  // Fullscreen, the message history, auto-forward, skipping read text only and the slot pictures;
  // made with the menus, before FormCreate.
  std::unique_ptr<TPlayerFeatures> Player;

  // Menu items the handlers use.
  TMenuItem* mmSave = nullptr;
  TMenuItem* mmLoad = nullptr;
  TMenuItem* mmCAA = nullptr;
  TMenuItem* mmCSMax = nullptr;
  TMenuItem* mmCSFast = nullptr;
  TMenuItem* mmCSNormal = nullptr;
  TMenuItem* mmCSSlow = nullptr;
  TMenuItem* mmCSPage = nullptr;
  std::array<TMenuItem*, kVolumeMenus> VolumeMenus{};  // by menu number i (0 to 13)

  // Frames run since FormCreate.
  int64_t FrameCount = 0;
  // False: FormDestroy frees everything without writing the settings and the log (a headless run
  // that is told not to shut down).
  bool WriteOnDestroy = true;

 private:
  // Runs f; anything it throws goes to AppEventsException.
  template <class F>
  void Guarded(F&& f) {
    try {
      f();
    } catch (...) {
      AppEventsException(std::current_exception());
    }
  }
  void DoFormCreate();
  void DoFormDestroy();
  void DoFrameStep();
  void CreateShellLayers();
  void SetVolumeMenu(int menu, int percent);
  // Steps 2 to 6 of SaveSettings on the profile read from "Config.ini", then writes it.
  void WriteSettings(TProfileFile& ini);
  std::filesystem::path ConfigPath() const;
  bool PlayerPlaying() const;
  bool PlayerPaused() const;

  IHost& FHost;
  TShellConfig FConfig;
  std::unique_ptr<IClock> FOwnClock;
  IClock* FClock = nullptr;
  TMainMenu FMenu;
  TGameData FGameData;
  TggTD01About FAbout;
  int FClientWidth = kPictureWidth;
  int FClientHeight = kPictureHeight;
  bool FAppActive = true;
  bool FCreated = false;
  bool FDestroyed = false;
  bool FTerminating = false;
};

// Conversion of a folder path to the text stored in "Config.ini" (with a trailing separator).
UString FolderText(const std::filesystem::path& folder);
