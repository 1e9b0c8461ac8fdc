#pragma once
// TNovelGame: the story player. It owns the story scene (an 800 x 600 layer list holding the
// background, standing and face pictures, the message window, choices and buttons), walks the
// current script line by line, shows text one character at a time, waits where the script says so,
// runs commands and reports labels, script changes, conditions and unknown commands to the shell.
//
// Split by concern: RNovelGame.cpp (construction, stepping, input, jumps), RNovelCommandTable.cpp
// (the table of commands and settings the engine dispatches through), RNovelCommands.cpp (flow,
// waits, choices, buttons, window and text settings), RNovelPictures.cpp (scene pictures) and
// RNovelSound.cpp (sound commands).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Bitmap32.h"
#include "core/StringList.h"
#include "core/UString.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerImg.h"
#include "layers/RLayerLabel.h"
#include "layers/RLayerList.h"
#include "layers/RLayerMessage.h"
#include "layers/Scene.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelCommandTable.h"
#include "novel/RNovelHistory.h"
#include "sound/SoundChannels.h"

class TSoundPlayer;
class TOggData;

// Text and picture settings: the defaults set by "初期値" and the values in force.
struct TNovelProperty {
  int32_t BackgroundFade = 1000;  // ms of a background change, a screen fade, a difference picture
  int32_t FontSize = 22;          // message font height, pixels
  int32_t LinePitch = 28;         // distance between message lines, pixels
  int32_t FaceFade = 100;         // ms of a face slide
  int32_t FaceBaseline = 480;     // y of the face picture's bottom edge
  int32_t StandingFade = 400;     // ms of a standing picture's fade or move
  // x of the seven standing positions 左端, 左, 中左, centre, 中右, 右, 右端 (W/2 + i W/8, W = 800).
  std::array<int32_t, 7> StandingX{100, 200, 300, 400, 500, 600, 700};
  UString FontName = u"ＭＳ Ｐ明朝";
};

// What the engine knows of the background, the face or one standing slot.
struct TLayerState {
  UString Name;  // lower-case picture file name; empty for none (or for a colour fill)
  // Used only by the background's two-picture difference sequence.
  UString PreviousName, FirstPicture, SecondPicture, Sound;
  bool Shown = false;
  bool SequenceActive = false;
  int32_t SequenceStep = -1;  // 5 to 2 while a sequence runs, -1 when idle
};

class TNovelGame final : public IScene {
 public:
  using TNovelEvent = std::function<void(TNovelGame& sender)>;
  using TCommandEvent = std::function<void(TNovelGame& sender, TStringList& words)>;
  using TConditionEvent = std::function<void(TNovelGame& sender, const UString& condition, bool& result)>;

  static constexpr int kMaxChoices = 32;
  static constexpr int kMaxButtons = 32;
  static constexpr int kStandingSlots = 8;
  static constexpr int kSoundChannels = kFixedChannelCount;  // channels with a ChannelVolume (0 to 15)

  // scripts is used, not owned; sound may be nullptr (the engine then runs silent). Pictures come
  // from the layers' image cache (SetLayerImageCache). When the first script cannot be loaded the
  // engine stays idle on its black screen until a JumpTo loads a script (the same name included).
  // A script file that the file cache reports damaged throws (EError), here and from JumpTo.
  TNovelGame(UStringView firstScript, TScriptCache* scripts, TSoundPlayer* sound);
  ~TNovelGame() override;
  TNovelGame(const TNovelGame&) = delete;
  TNovelGame& operator=(const TNovelGame&) = delete;

  // --- operations the shell calls ---
  // One frame of elapsedMs: steps the script, counts the waits down, composes the scene. True when
  // the back buffer changed.
  bool Update(int elapsedMs) override;
  // Interprets one unit of the script (a character, a label, a page break or a command); true when
  // the next unit may follow in the same frame.
  bool Step();
  void Advance();  // the player's "next": left click, Enter, every frame while skipping
  void ToggleWindow();
  void RestoreWindow();
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  TLayerList& SceneLayers() override { return *Layers; }
  // Either may be empty or "." to leave it unchanged. A label is searched from the current line to
  // the end, then from the start; when missing, the script starts at line 0.
  void JumpTo(UStringView script, UStringView label);
  void ResetScene();
  void SetAntiAlias(bool on);
  void LayoutMessageWindow();

  // --- engine operations used by the commands ---
  void AddChoice(const UString& caption, const UString& script, const UString& label);
  void ClearChoices();
  void AddButton(const UString& picture, const UString& script, const UString& label, int x, int y);
  void RemoveButtons(int ms, UStringView direction);
  // A layer of Layers showing this picture (the engine's buttons and frames excepted), else a new
  // layer from the image cache at (0, 0), depth 0, anchor 7; nullptr when it cannot be loaded.
  // loaded tells whether a new layer was made.
  TLayerItem* FindOrLoadPicture(UStringView name, bool* loaded = nullptr);
  void ChangeBackground(TLayerItem* layer, int ms);
  void FillBackground(TColor32 color, int ms);
  void ShowStanding(TLayerItem* layer, int ms, UStringView position);
  void HideStandings(int ms);
  void ToggleFace(TLayerItem* layer, int ms);
  bool AnyStandingShown() const;
  // Opens and plays name on the channel (nothing for an empty name).
  void PlayOnChannel(int channel, const UString& name, bool loop);
  // Plays name once on the pool (channels 16 to 21): a channel holding this name, searched from 21
  // down, plays it again, else the lowest one without a file takes it, else (all six hold other
  // sounds) the lowest one that has finished playing; else nothing plays.
  void PlayOnPool(const UString& name);
  void PlayVoice(const UString& name);
  void MapVoiceChannel(const UString& namePart, int n);
  void StopVoices();

  // --- state (see each field) ---
  bool WindowHidden = false;  // the player hid the message window
  bool RushLine = false;      // show the rest of the text without delay
  bool NoSkip = false;        // the running wait or transition may not be cut short
  bool Waiting = false;       // a click wait or timed wait is active
  int32_t WaitLeft = -1;      // ms left of a timed wait; -1 = no time limit
  int32_t TextDelay = 0;      // ms to go before the next character
  TScriptLines* Script = nullptr;  // held from the script cache (never changed); nullptr when none
  UString ScriptName;  // lower-case current script name
  UString LabelName;   // the last label line passed, "*" included
  int32_t LineIndex = 0;
  int32_t CharPos = 0;  // 1-based position of the next character (0 counts as 1)
  std::unique_ptr<TLayerList> Layers;
  TLayerItem* BackgroundLayer = nullptr;
  TLayerState BackgroundState;
  TLayerItem* MessageFrame = nullptr;
  bool AntiAlias = true;
  int32_t TextSpeed = 10;  // ms per character; 0 or less: no delay
  TLayerMessage* Message = nullptr;
  UString ReturnLabel, ReturnScript;  // target of "終了", set by "戻"
  TLayerItem* DefaultChoiceFrame = nullptr;
  TLayerItem* CustomChoiceFrame = nullptr;
  std::array<TLayerLabel*, kMaxChoices> Choices{};
  int32_t ChoiceCount = 0;
  UString ChoiceClickSound, ChoiceHoverSound;
  std::array<TLayerButton*, kMaxButtons> Buttons{};
  int32_t ButtonCount = 0;
  bool SlideStarted = false;  // a button slide-in runs; the next line need not wait for it
  TLayerItem* FaceLayer = nullptr;
  TLayerState FaceState;
  std::array<TLayerItem*, kStandingSlots> StandingLayers{};
  std::array<TLayerState, kStandingSlots> StandingStates;
  std::vector<std::pair<UString, int32_t>> VoiceMap;  // (name part, channel), in the order first set
  std::array<UString, 26> DifferenceSounds;           // one per letter "a" to "z"
  std::array<int32_t, kSoundChannels> ChannelVolume;  // 0 to 100, used when a voice starts
  UString RightClickLabel, RightClickScript;
  TNovelProperty Defaults;
  TNovelProperty Current;
  TNovelEvent OnScriptLoaded, OnLabelPassed;
  TCommandEvent OnCommand;
  TConditionEvent OnCondition;
  bool SkipHeld = false;  // the player holds the skip key
  // Steps run by one Update at the most, so that a script that jumps round in a loop without a
  // label or page break ends each frame instead of hanging the program.
  int32_t MaxStepsPerUpdate = 10000;
  // The text of the recent pages, for the player's message history (only recorded, never read by
  // the engine).
  TNovelHistory History;

 private:
  // The command tables name the handlers below.
  friend std::span<const TNovelCommand> NovelCommands();
  friend std::span<const TNovelSetting> NovelSettings();
  using TCommandLine = TNovelCommandLine;

  // Runs the command of the table that word 0 names, else the file word.
  bool RunCommand(TCommandLine& cmd);
  bool RunFileCommand(TCommandLine& cmd);
  bool RunPictureCommand(TCommandLine& cmd, const UString& name);
  bool RunSoundCommand(TCommandLine& cmd, const UString& name);
  // The handlers of the command table, one a command (each returns Step's value).
  bool RunFadeToBlack(TCommandLine& cmd);
  bool RunFadeToWhite(TCommandLine& cmd);
  bool RunScreenFade(TCommandLine& cmd, TColor32 color);
  bool RunDifference(TCommandLine& cmd);
  bool RunDifferenceStep(TCommandLine& cmd);
  bool RunClickWait(TCommandLine& cmd);
  bool RunWait(TCommandLine& cmd);
  bool RunHideStandings(TCommandLine& cmd);
  bool RunHideFace(TCommandLine& cmd);
  bool RunStopMusic(TCommandLine& cmd);
  bool RunStopSounds(TCommandLine& cmd);
  bool RunJump(TCommandLine& cmd);
  bool RunButton(TCommandLine& cmd);
  bool RunRemoveButtons(TCommandLine& cmd);
  bool RunChoice(TCommandLine& cmd);
  bool RunEnd(TCommandLine& cmd);
  bool RunSetReturn(TCommandLine& cmd);
  bool RunRightClick(TCommandLine& cmd);
  bool RunMessageWindow(TCommandLine& cmd);
  bool RunCustomChoiceFrame(TCommandLine& cmd);
  bool RunFont(TCommandLine& cmd);
  bool RunDefaults(TCommandLine& cmd);
  // The handlers of the "初期値" settings (word 1 is the setting, its values follow).
  bool RunMessageFrame(TCommandLine& cmd);
  bool RunDefaultChoiceFrame(TCommandLine& cmd);
  bool RunBackgroundFadeSetting(TCommandLine& cmd);
  bool RunStandingFadeSetting(TCommandLine& cmd);
  bool RunFaceFadeSetting(TCommandLine& cmd);
  bool RunFontSetting(TCommandLine& cmd);
  bool RunVolumeSetting(TCommandLine& cmd);
  bool RunVoiceChannelSetting(TCommandLine& cmd);
  bool RunDifferenceSoundSetting(TCommandLine& cmd);
  bool RunChoiceSoundSetting(TCommandLine& cmd);
  // Copies Defaults into Current and applies Current's font to the message window.
  void ResetCurrentToDefaults();
  void RunAgain(const TCommandLine& cmd);
  void StartClickWaitBeforeEmptyLine();
  bool Condition(const UString& condition);
  void ApplyFont();
  void LayoutChoices();
  TLayerItem* ChoiceFrameInUse() const;
  void ChoiceEntered(TLayerItem* sender);
  void ChoiceClicked(TLayerItem* sender);
  void ButtonEntered(TLayerItem* sender);
  void ButtonClicked(TLayerItem* sender);
  // Drops every reference of the engine to layer (before it is removed or starts a removing
  // transition), so that no field ever points at a freed layer.
  void Forget(TLayerItem* layer);
  void RemoveLayer(TLayerItem* layer);
  bool IsEngineUiLayer(const TLayerItem* layer) const;
  bool IsPlaced(const TLayerItem* layer) const;
  void FinishTransitions();
  TOggData* Channel(int n) const;
  TScriptCache* Scripts;
  TSoundPlayer* Sound;
};
