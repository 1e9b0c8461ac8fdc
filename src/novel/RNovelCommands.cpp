// TNovelGame: the commands of flow, waits, choices, buttons, the message window and the text
// settings, and the dispatch through the command table (RNovelCommandTable.cpp). Picture and sound
// commands are in RNovelPictures.cpp and RNovelSound.cpp.
#include <algorithm>
#include <climits>

#include "novel/RNovelGame.h"
#include "novel/RNovelTokens.h"
#include "sound/RSoundPlayer.h"

namespace {

// Carries out the commands that steer the story. RunCommand looks word 0 up in the command table
// and calls the handler found there, and a word that is no command goes to RunFileCommand. The
// result of a handler decides whether Step may run another line in the same frame. Handlers do not
// block: they set Waiting and WaitLeft, move LineIndex through JumpTo, or add choices and buttons
// whose click handlers make the jump later. The settings change Defaults and then copy it into
// Current, which holds the values in force until the next page break.
bool IsLabelWord(const UString& word) { return !word.empty() && word[0] == u'*'; }

// Label and script from two target words written in either order.
void TwoTargets(const UString& a, const UString& b, UString& script, UString& label) {
  // The order is told by the first word alone: "*a" "s" and "s" "*a" both give script "s" and
  // label "*a". When neither word begins with "*", the second is still taken as the label.
  if (IsLabelWord(a)) {
    label = a;
    script = b;
  } else {
    script = a;
    label = b;
  }
}

// One target word: a label when it begins with "*", else a script.
void OneTarget(const UString& a, UString& script, UString& label) {
  if (IsLabelWord(a))
    label = a;
  else
    script = a;
}

}  // namespace

// Word 0 must exist, because RunFileCommand writes to it. Step keeps this rule by skipping
// commands without words.
bool TNovelGame::RunCommand(TCommandLine& cmd) {
  if (const TNovelCommand* command = FindNovelCommand(cmd.Word(0))) return (this->*command->Handler)(cmd);
  return RunFileCommand(cmd);
}

bool TNovelGame::RunFileCommand(TCommandLine& cmd) {
  // The shell is handed the word lower-cased, without the extension the rule may add.
  cmd.Words.Lines[0] = AsciiLower(cmd.Word(0));
  // An extension is added only here and not to word 0: "BGM01" becomes "bgm01" in the command line
  // and "bgm01.ogg" in name.
  const UString name = NovelFileName(cmd.Word(0));
  switch (NovelFileKind(name)) {
    case TNovelFileKind::Sound:
      return RunSoundCommand(cmd, name);
    case TNovelFileKind::Picture:
      return RunPictureCommand(cmd, name);
    case TNovelFileKind::Other:
      break;
  }
  return false;
}

// --- screen fades, waits and removing pictures ---

bool TNovelGame::RunFadeToBlack(TCommandLine& cmd) { return RunScreenFade(cmd, 0xFF000000); }

bool TNovelGame::RunFadeToWhite(TCommandLine& cmd) { return RunScreenFade(cmd, 0xFFFFFFFF); }

// Without a number WaitLeft is -1, which Update never counts down, so only the player or a jump
// ends the wait. With 500 the wait also ends by itself after 500 ms.
bool TNovelGame::RunClickWait(TCommandLine& cmd) {
  Waiting = true;
  WaitLeft = cmd.Number(1, -1);
  return false;
}

// Always a timed wait by default, 1000 ms when word 1 is missing or no number. NoSkip makes
// Advance return at once; Step clears it when the script next goes on, so it covers just this
// wait.
bool TNovelGame::RunWait(TCommandLine& cmd) {
  Waiting = true;
  WaitLeft = cmd.Number(1, 1000);
  if (cmd.Word(2) == kNoSkipWord) NoSkip = true;
  return false;
}

bool TNovelGame::RunHideStandings(TCommandLine& cmd) {
  // With nothing to hide the script goes on in the same frame; otherwise the frame's steps end
  // here.
  if (!AnyStandingShown()) return true;
  HideStandings(cmd.Number(1, Current.StandingFade));
  return false;
}

bool TNovelGame::RunHideFace(TCommandLine& cmd) {
  if (!FaceLayer || !FaceState.Shown) return true;
  ToggleFace(FaceLayer, cmd.Number(1, Current.FaceFade));
  return false;
}

// --- stopping sounds ---

bool TNovelGame::RunStopMusic(TCommandLine& cmd) {
  // Channel gives nullptr when the game has no sound player, and the command then does nothing.
  if (TOggData* music = Channel(kMusicChannel)) {
    // A missing word 1 stops the music at once, while any word 1 takes the fade path, even one
    // that is no number and so counts as 0 ms.
    if (cmd.Count() < 2)
      music->Stop();
    else
      music->SetFade(0, cmd.Number(1, 0));
  }
  return true;
}

bool TNovelGame::RunStopSounds(TCommandLine& cmd) {
  const int ms = cmd.Number(1, 0);
  // Every channel but the music, up to the last voice (the pool goes on).
  for (int n = kMusicChannel + 1; n < kSoundChannels; ++n)
    if (TOggData* ch = Channel(n)) {
      if (ms > 0)
        ch->SetFade(0, ms);
      else
        ch->Stop();
    }
  return true;
}

// --- jumps and return points ---

bool TNovelGame::RunJump(TCommandLine& cmd) {
  if (cmd.Count() < 2) return true;
  // The text is cleared before the condition is tested, so a jump that is not taken clears the
  // window too.
  Message->ClearText();
  // The condition is word 3, behind both targets. A conditional jump therefore needs both target
  // words; "." in one of them leaves that part as it is.
  if (cmd.Count() >= 4 && !Condition(cmd.Word(3))) return true;
  UString script, label;
  if (cmd.Count() == 2)
    OneTarget(cmd.Word(1), script, label);
  else
    TwoTargets(cmd.Word(1), cmd.Word(2), script, label);
  // Step has already moved LineIndex past a command without a tail, so a target that changes
  // nothing lets the script go on with the next line.
  JumpTo(script, label);
  return true;
}

// Goes to the return point kept by RunSetReturn. An empty half of it is ignored by JumpTo.
bool TNovelGame::RunEnd(TCommandLine&) {
  JumpTo(ReturnScript, ReturnLabel);
  return true;
}

bool TNovelGame::RunSetReturn(TCommandLine& cmd) {
  if (cmd.Count() >= 3) {
    TwoTargets(cmd.Word(1), cmd.Word(2), ReturnScript, ReturnLabel);
  } else {
    // The current place is filled in first, and a single word then replaces just one half. In
    // script "s1" after label "*a", the word "*b" gives "s1" and "*b", while no word at all gives
    // "s1" and "*a".
    ReturnLabel = LabelName;
    ReturnScript = ScriptName;
    if (cmd.Count() == 2) OneTarget(cmd.Word(1), ReturnScript, ReturnLabel);
  }
  return true;
}

bool TNovelGame::RunRightClick(TCommandLine& cmd) {
  if (cmd.Count() >= 3) {
    TwoTargets(cmd.Word(1), cmd.Word(2), RightClickScript, RightClickLabel);
  } else if (cmd.Count() == 2) {
    RightClickLabel = LabelName;
    RightClickScript = ScriptName;
    OneTarget(cmd.Word(1), RightClickScript, RightClickLabel);
  } else {
    // Without words the target is removed. MouseUp tests just the label, so an empty label gives
    // the right button back its use of hiding the window.
    RightClickLabel.clear();
    RightClickScript.clear();
  }
  // A "." is turned into an empty word here because MouseUp would take it for a label and jump.
  if (RightClickLabel == u".") RightClickLabel.clear();
  if (RightClickScript == u".") RightClickScript.clear();
  return true;
}

// --- the message window and the custom choice frame ---

bool TNovelGame::RunMessageWindow(TCommandLine& cmd) {
  const UString& mode = cmd.Word(1);
  if (mode == u"なし" || mode == u"消" || mode == u"消去") {
    if (MessageFrame) MessageFrame->SetVisible(false);
    // ToggleWindow refuses to work while Message is invisible, so the player cannot bring back a
    // window the script has removed.
    Message->SetVisible(false);
  } else if (!WindowHidden) {
    if (MessageFrame) MessageFrame->SetVisible(true);
    Message->SetVisible(true);
  }
  return true;
}

bool TNovelGame::RunCustomChoiceFrame(TCommandLine& cmd) {
  if (cmd.Count() >= 2) {
    // The old frame goes before the new picture is loaded. If loading fails, ChoiceFrameInUse
    // falls back to the default frame.
    if (CustomChoiceFrame) {
      Layers->Remove(CustomChoiceFrame);
      CustomChoiceFrame = nullptr;
    }
    CustomChoiceFrame = Layers->AddImage(cmd.Word(1), cmd.Number(2, 0), cmd.Number(3, 0), 60, 7);
    if (CustomChoiceFrame) {
      // Tag holds the number of columns for LayoutChoices. The frame stays invisible until
      // AddChoice shows it with the first choice.
      CustomChoiceFrame->Tag = cmd.Number(4, 1);
      CustomChoiceFrame->SetVisible(false);
      CustomChoiceFrame->HitAlpha = 256;
    }
  }
  return true;
}

// --- waits before empty lines ---

void TNovelGame::StartClickWaitBeforeEmptyLine() {
  if (!Script || CharPos > 1) return;  // a tail still to be shown decides at its own end
  if (LineIndex >= 0 && LineIndex < static_cast<int32_t>(Script->size()) &&
      (*Script)[static_cast<size_t>(LineIndex)].empty()) {
    Waiting = true;
    WaitLeft = -1;
  }
}

// --- choices ---

bool TNovelGame::RunChoice(TCommandLine& cmd) {
  if (!cmd.HasTail) {
    // Without a caption nothing is added; the line is done.
    return true;
  }
  // For a command with a tail Step stays on the line to show the tail as text. Here the tail is
  // the caption, so the line has to be left by hand, or the caption would be typed into the
  // message window as well.
  ++LineIndex;
  CharPos = 1;
  UString caption = cmd.Tail;
  bool enabled = true;
  // Words 1 and 2 are the targets, word 3 is the condition and word 4 the caption used when it
  // fails. With fewer than five words no condition is asked.
  if (cmd.Count() >= 5 && !Condition(cmd.Word(3))) {
    enabled = false;
    caption = cmd.Word(4);
  }
  if (cmd.Count() >= 2) {
    UString script, label;
    if (cmd.Count() >= 3)
      TwoTargets(cmd.Word(1), cmd.Word(2), script, label);
    else
      OneTarget(cmd.Word(1), script, label);
    const int before = ChoiceCount;
    AddChoice(caption, script, label);
    // AddChoice adds nothing once kMaxChoices is reached. Without comparing the counts, the last
    // of the earlier choices would be disabled instead.
    if (!enabled && ChoiceCount > before) {
      TLayerLabel* choice = Choices[static_cast<size_t>(ChoiceCount - 1)];
      // This flag is what makes a choice dead: ChoiceEntered plays no sound for it and
      // ChoiceClicked returns before the jump.
      choice->HighlightEnabled = false;
      choice->HitAlpha = 256;
    }
  }
  StartClickWaitBeforeEmptyLine();
  return true;
}

void TNovelGame::AddChoice(const UString& caption, const UString& script, const UString& label) {
  if (ChoiceCount >= kMaxChoices) return;
  auto choice = std::make_unique<TLayerLabel>();
  choice->Font.Name = Current.FontName;
  choice->Font.Height = Current.FontSize;
  choice->SetText(caption);
  choice->TargetScript = script;
  choice->TargetLabel = label;
  choice->HoverSound = ChoiceHoverSound;
  choice->ClickSound = ChoiceClickSound;
  choice->OnMouseEnter = [this](TLayerItem* sender) { ChoiceEntered(sender); };
  choice->OnClick = [this](TLayerItem* sender) { ChoiceClicked(sender); };
  // The layer list owns the label; Choices keeps a plain pointer that has to be cleared whenever
  // the label is removed.
  Choices[static_cast<size_t>(ChoiceCount++)] = Layers->Add(std::move(choice));
  // One more choice can add a row and so change the gap, which is why all of them are placed
  // again.
  LayoutChoices();
  if (TLayerItem* frame = ChoiceFrameInUse()) frame->SetVisible(true);
}

void TNovelGame::LayoutChoices() {
  const TLayerItem* frame = ChoiceFrameInUse();
  if (!frame || ChoiceCount == 0) return;
  // Limits the column count from the script to 1 to 4, which also keeps the divisions below from
  // dividing by zero.
  const int columns = std::clamp(frame->Tag, 1, 4);
  // Rounds up: 5 choices in 2 columns give (5 + 1) / 2 = 3 rows.
  const int rows = (ChoiceCount + columns - 1) / columns;
  const int labelHeight = Choices[static_cast<size_t>(ChoiceCount - 1)]->Height;
  // Shares the free height among the spaces above, between and below the rows. A frame 240 high
  // with 3 rows of labels 20 high gives (240 - 60 - 2) / 4 = 44. The height of the newest label
  // stands for all rows.
  const int gap = (frame->Height - rows * labelHeight - 2) / (rows + 1);
  const int columnWidth = frame->Width / columns;
  const int frameX = frame->Position->X, frameY = frame->Position->Y;
  // 64-bit sums, saturated: a frame placed by the script near the integer limits cannot overflow.
  const auto clamped = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  for (int i = 0; i < ChoiceCount; ++i) {
    // Fills row by row: with 2 columns, choice 3 (counted from 0) is in column 1 of row 1.
    const int64_t c = i % columns, r = i / columns;
    // In a frame 400 wide with 2 columns the labels begin 16 and 200 - 4 + 16 = 212 to the right
    // of the frame's X.
    const int64_t x = int64_t{frameX} + c * columnWidth - 4 * c + 16;
    // With a gap of 44 and labels 20 high, the rows begin 45, 109 and 173 below the frame's Y.
    const int64_t y = int64_t{frameY} + gap + 1 + r * (int64_t{labelHeight} + gap);
    Choices[static_cast<size_t>(i)]->SetPosition(clamped(x), clamped(y), 40);
  }
}

// Ends one set of choices. The custom frame is removed with them and has to be set again for the
// next set, while the default frame is just hidden.
void TNovelGame::ClearChoices() {
  Message->ClearText();
  for (int i = 0; i < ChoiceCount; ++i) Layers->Remove(Choices[static_cast<size_t>(i)]);
  Choices.fill(nullptr);
  if (DefaultChoiceFrame) DefaultChoiceFrame->SetVisible(false);
  ChoiceCount = 0;
  if (CustomChoiceFrame) {
    Layers->Remove(CustomChoiceFrame);
    CustomChoiceFrame = nullptr;
  }
}

void TNovelGame::ChoiceEntered(TLayerItem* sender) {
  auto* choice = static_cast<TLayerLabel*>(sender);
  if (choice->HighlightEnabled) PlayOnPool(choice->HoverSound);
}

void TNovelGame::ChoiceClicked(TLayerItem* sender) {
  auto* choice = static_cast<TLayerLabel*>(sender);
  if (!choice->HighlightEnabled) return;
  // The layer list frees the clicked label only after its routing call returns, so the targets
  // are copied before ClearChoices removes it.
  const UString script = choice->TargetScript, label = choice->TargetLabel;
  PlayOnPool(choice->ClickSound);
  JumpTo(script, label);
  // The wait set before an empty line has no time limit, and Advance does not end it while choices
  // are there, so the click has to.
  Waiting = false;
  ClearChoices();
}

// --- buttons ---

bool TNovelGame::RunRemoveButtons(TCommandLine& cmd) {
  RemoveButtons(cmd.Number(1, 0), cmd.Word(2));
  return false;
}

bool TNovelGame::RunButton(TCommandLine& cmd) {
  // Picture, condition, script, label, x and y are all required. Script and label have fixed
  // places here, unlike in a jump or a choice.
  if (cmd.Count() < 7) return true;
  if (!Condition(cmd.Word(2))) return true;
  const int before = ButtonCount;
  const int x = cmd.Number(5, 0), y = cmd.Number(6, 0);
  AddButton(cmd.Word(1), cmd.Word(3), cmd.Word(4), x, y);
  if (ButtonCount > before) {
    TLayerButton* button = Buttons[static_cast<size_t>(ButtonCount - 1)];
    if (cmd.Count() >= 10) {
      // The optional words 7 to 9 give a start position and a time: the button is put there and
      // slides to x, y. Its Z stays the one computed from the final y.
      button->SetPosition(cmd.Number(7, x), cmd.Number(8, y), button->Position->Z);
      Layers->Transitions().StartMove(button, cmd.Number(9, 100), x, y, false);
      // Lets Step run the next line although a transition is busy, so that buttons on consecutive
      // lines slide in together. Step clears the flag with each line it runs.
      SlideStarted = true;
    }
    // Both sounds must be given, as words 10 and 11; otherwise the button keeps the choice sounds
    // from AddButton.
    if (cmd.Count() >= 12) {
      button->ClickSound = AsciiLower(cmd.Word(10));
      button->HoverSound = AsciiLower(cmd.Word(11));
    }
  }
  // The buttons wait for their click when a page break follows (also when this one was not added).
  if (ButtonCount > 0) StartClickWaitBeforeEmptyLine();
  return true;
}

void TNovelGame::AddButton(const UString& picture, const UString& script, const UString& label, int x,
                           int y) {
  if (ButtonCount >= kMaxButtons) return;
  auto button = std::make_unique<TLayerButton>(picture);
  button->TargetScript = script;
  button->TargetLabel = label;
  button->ClickSound = ChoiceClickSound;
  button->HoverSound = ChoiceHoverSound;
  button->OnMouseEnter = [this](TLayerItem* sender) { ButtonEntered(sender); };
  button->OnClick = [this](TLayerItem* sender) { ButtonClicked(sender); };
  // A button lower on the screen gets a smaller Z: y 0 gives 40 and y 400 gives 20.
  button->SetPosition(x, y, 40 - y / 20);
  Buttons[static_cast<size_t>(ButtonCount++)] = Layers->Add(std::move(button));
}

void TNovelGame::RemoveButtons(int ms, UStringView direction) {
  if (ButtonCount == 0) return;
  TTransitionList& transitions = Layers->Transitions();
  for (int i = 0; i < ButtonCount; ++i) {
    TLayerButton* button = Buttons[static_cast<size_t>(i)];
    // Times up to 10 ms remove the buttons at once. Longer ones slide them just past the named
    // edge, so a button 120 wide goes to x -120 for "左"; any other word, or none, fades them out.
    if (ms <= 10)
      Layers->Remove(button);
    else if (direction == u"右")
      transitions.StartMove(button, ms, Layers->Width(), button->Position->Y, true);
    else if (direction == u"左")
      transitions.StartMove(button, ms, -button->Width, button->Position->Y, true);
    else if (direction == u"上")
      transitions.StartMove(button, ms, button->Position->X, -button->Height, true);
    else if (direction == u"下")
      transitions.StartMove(button, ms, button->Position->X, Layers->Height(), true);
    else
      transitions.StartFade(button, ms, 0, true);
  }
  // The buttons are forgotten at once, even while they still move, so that ButtonCount no longer
  // keeps Advance from going on.
  Buttons.fill(nullptr);
  ButtonCount = 0;
}

void TNovelGame::ButtonEntered(TLayerItem* sender) {
  PlayOnPool(static_cast<TLayerButton*>(sender)->HoverSound);
}

// Unlike choices, the buttons stay after the click until the script removes them or the scene is
// reset.
void TNovelGame::ButtonClicked(TLayerItem* sender) {
  auto* button = static_cast<TLayerButton*>(sender);
  const UString script = button->TargetScript, label = button->TargetLabel;
  Message->ClearText();
  PlayOnPool(button->ClickSound);
  JumpTo(script, label);
  Waiting = false;
}

// --- text settings and frames ---

bool TNovelGame::RunFont(TCommandLine& cmd) {
  if (cmd.Count() < 4) return false;
  const UString& name = cmd.Word(1);
  // An empty name or "." keeps the font name and changes just the size and pitch. Only Current is
  // changed, so the next page break brings the defaults back.
  if (!name.empty() && name != u"." && name != Current.FontName) Current.FontName = name;
  Current.FontSize = cmd.Number(2, Defaults.FontSize);
  Current.LinePitch = cmd.Number(3, Defaults.LinePitch);
  ApplyFont();
  return false;
}

bool TNovelGame::RunMessageFrame(TCommandLine& cmd) {
  // The new frame is loaded before the old one is removed, so that a picture that fails to load
  // changes nothing.
  TLayerItem* frame = Layers->AddImage(cmd.Word(2), cmd.Number(3, 0), cmd.Number(4, 0), 100, 7);
  if (!frame) return true;  // the old frame stays
  if (MessageFrame) Layers->Remove(MessageFrame);
  MessageFrame = frame;
  // Giving the left margin sets all four; those left out become 0.
  if (cmd.Count() >= 6) {
    Message->Margins.Left = cmd.Number(5, 0);
    Message->Margins.Top = cmd.Number(6, 0);
    Message->Margins.Right = cmd.Number(7, 0);
    Message->Margins.Bottom = cmd.Number(8, 0);
    Message->ClearText();
  }
  // Fits the text layer to the size of the new frame, which also clears the text.
  LayoutMessageWindow();
  // A window hidden by the player or by the script stays hidden with its new frame.
  if (WindowHidden || !Message->Visible) MessageFrame->SetVisible(false);
  return true;
}

bool TNovelGame::RunDefaultChoiceFrame(TCommandLine& cmd) {
  TLayerItem* frame = Layers->AddImage(cmd.Word(2), cmd.Number(3, 0), cmd.Number(4, 0), 60, 7);
  if (!frame) return true;
  if (DefaultChoiceFrame) Layers->Remove(DefaultChoiceFrame);
  DefaultChoiceFrame = frame;
  // The number of columns, 1 when it is left out. The frame stays hidden until a choice is added.
  frame->Tag = cmd.Number(5, 1);
  frame->SetVisible(false);
  frame->HitAlpha = 256;
  return true;
}

bool TNovelGame::RunDefaults(TCommandLine& cmd) {
  if (cmd.Count() < 2) return true;
  // The handler gets the whole command line, so its own values begin at word 2.
  if (const TNovelSetting* setting = FindNovelSetting(cmd.Word(1))) (this->*setting->Handler)(cmd);
  return true;
}

// Every change of a default goes through here, so it also drops a font the script had set for the
// current page.
void TNovelGame::ResetCurrentToDefaults() {
  Current = Defaults;
  ApplyFont();
}

bool TNovelGame::RunBackgroundFadeSetting(TCommandLine& cmd) {
  Defaults.BackgroundFade = cmd.Number(2, Defaults.BackgroundFade);
  ResetCurrentToDefaults();
  return true;
}

bool TNovelGame::RunStandingFadeSetting(TCommandLine& cmd) {
  Defaults.StandingFade = cmd.Number(2, Defaults.StandingFade);
  ResetCurrentToDefaults();
  return true;
}

bool TNovelGame::RunFaceFadeSetting(TCommandLine& cmd) {
  Defaults.FaceFade = cmd.Number(2, Defaults.FaceFade);
  ResetCurrentToDefaults();
  return true;
}

bool TNovelGame::RunFontSetting(TCommandLine& cmd) {
  if (!cmd.Word(2).empty()) Defaults.FontName = cmd.Word(2);
  Defaults.FontSize = cmd.Number(3, Defaults.FontSize);
  Defaults.LinePitch = cmd.Number(4, Defaults.LinePitch);
  ResetCurrentToDefaults();
  return true;
}

bool TNovelGame::RunVolumeSetting(TCommandLine& cmd) {
  const int channel = cmd.Number(2, 0);
  // Channels outside the array are ignored. The volume is stored as given, without a limit, and is
  // 100 when left out.
  if (channel >= 0 && channel < kSoundChannels) ChannelVolume[static_cast<size_t>(channel)] = cmd.Number(3, 100);
  return true;
}

bool TNovelGame::RunVoiceChannelSetting(TCommandLine& cmd) {
  MapVoiceChannel(cmd.Word(2), cmd.Number(3, 0));
  return true;
}

bool TNovelGame::RunDifferenceSoundSetting(TCommandLine& cmd) {
  const UString letter = AsciiLower(cmd.Word(2));
  // One letter picks the place: "C" is lower-cased to "c" and sets entry 2. Longer words and other
  // characters are ignored.
  if (letter.size() == 1 && letter[0] >= u'a' && letter[0] <= u'z')
    DifferenceSounds[static_cast<size_t>(letter[0] - u'a')] = AsciiLower(cmd.Word(3));
  return true;
}

bool TNovelGame::RunChoiceSoundSetting(TCommandLine& cmd) {
  // Both sounds are replaced, so a missing word makes that sound empty. Choices and buttons copy
  // the names when they are added, and those already shown keep theirs.
  ChoiceClickSound = AsciiLower(cmd.Word(2));
  ChoiceHoverSound = AsciiLower(cmd.Word(3));
  return true;
}
