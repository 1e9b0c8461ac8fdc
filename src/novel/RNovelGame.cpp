// TNovelGame: construction, the interpreter's step, the frame update, the player's input, jumps and
// the scene reset.
#include "novel/RNovelGame.h"

#include <algorithm>

#include "novel/RNovelTokens.h"
#include "sound/RSoundPlayer.h"

namespace {

// Plays a story script line by line over a list of layers. Update runs Step until it returns false
// or the step limit is reached, then counts down the waits and composes the picture. LineIndex and
// the 1-based CharPos say where the script stands; Waiting, TextDelay, WindowHidden and running
// transitions hold Step back. The player's input mostly works by clearing these, and JumpTo moves
// the script to another place. Layers owns what is on the screen, so the plain pointers kept here
// must be cleared when a layer is removed.
constexpr TColor32 kWindowColor = 0xCC000000;  // the default message and choice frames
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kMaxTail = 1024;         // characters of a command line's tail kept as a caption
constexpr int kFinishAll = 20000;      // ms that bring every running transition to its end

std::unique_ptr<TBitmap32> FilledBitmap(int width, int height, TColor32 color) {
  auto bitmap = std::make_unique<TBitmap32>(width, height);
  bitmap->Clear(color);
  // Blending lets the picture below show through: alpha 0xCC is 204 of 255, so the frame covers it
  // by 80 percent.
  bitmap->DrawMode = TDrawMode::dmBlend;
  return bitmap;
}

}  // namespace

TNovelGame::TNovelGame(UStringView firstScript, TScriptCache* scripts, TSoundPlayer* sound)
    : Scripts(scripts), Sound(sound) {
  BackgroundState.SequenceStep = -1;
  ScriptName = AsciiLower(firstScript);
  if (Scripts) Script = Scripts->Get(ScriptName);
  ChannelVolume.fill(100);
  Layers = std::make_unique<TLayerList>(kScreenWidth, kScreenHeight);
  // Has to come before LayoutMessageWindow, which takes the font from Current.
  Current = Defaults;

  MessageFrame = Layers->AddBitmap(FilledBitmap(kScreenWidth, 120, kWindowColor), 0, 480, 100, 7);
  auto message = std::make_unique<TLayerMessage>();
  // The plain pointer stays valid after the layer list has taken ownership, because moving the
  // unique_ptr does not move the layer.
  Message = message.get();
  LayoutMessageWindow();
  Layers->Add(std::move(message));

  DefaultChoiceFrame = Layers->AddBitmap(FilledBitmap(400, 240, kWindowColor), 200, 230, 60, 7);
  DefaultChoiceFrame->HitAlpha = 256;
  DefaultChoiceFrame->SetVisible(false);

  FillBackground(0xFF000000, 0);
  Layers->Compose(0);
}

TNovelGame::~TNovelGame() {
  // The layers go first, while the game their click handlers point to is still whole.
  Layers.reset();
  // Gives back the one script held from Scripts->Get; JumpTo releases the earlier ones as it
  // replaces them.
  if (Script && Scripts) Scripts->Release(Script);
}

TOggData* TNovelGame::Channel(int n) const {
  if (!Sound || n < 0 || n >= TSoundPlayer::kChannelCount) return nullptr;
  return &Sound->Channel(n);
}

bool TNovelGame::Update(int elapsedMs) {
  // The limit ends the frame even when a script jumps in a circle without ever waiting.
  for (int steps = 0; steps < MaxStepsPerUpdate && Step(); ++steps) {
  }
  // A negative WaitLeft means no time limit. A wait of 30 ms with frames of 16 ms goes 14, -2 and
  // ends in the second frame, counting the one that started it.
  if (Waiting && WaitLeft >= 0) {
    WaitLeft -= elapsedMs;
    if (WaitLeft <= 0) {
      Waiting = false;
      WaitLeft = -1;
    }
  }
  // The delay may fall below zero, and Step adds to what is left, which keeps the pace at any
  // frame rate. With TextSpeed 5 and frames of 16 ms, 5 falls to -11, and the next frame shows
  // three characters (-6, -1, 4).
  if (CharPos > 1 && TextDelay > 0) TextDelay -= elapsedMs;
  return Layers->Compose(elapsedMs);
}

bool TNovelGame::Step() {
  // Transitions hold the script, except right after a button began to slide, so that the next
  // button can start along with it.
  if (Layers->Transitions().Busy() && !SlideStarted) return false;
  if (WindowHidden || TextDelay > 0 || Waiting || !Script || LineIndex < 0 ||
      LineIndex >= static_cast<int32_t>(Script->size()))
    return false;
  // The script goes on, so a wait that could not be skipped is over.
  NoSkip = false;
  SlideStarted = false;
  const UString& line = (*Script)[static_cast<size_t>(LineIndex)];

  if (line.empty()) {  // page break
    Message->ClearText();
    // Fonts and fade times set by the script last for one page.
    Current = Defaults;
    ApplyFont();
    ++LineIndex;
    CharPos = 1;
    TextDelay = 0;
    return false;
  }
  // Tested before CharPos, so a jump out of a command with a tail to a label starts cleanly:
  // CharPos is set back to 1 here.
  if (line[0] == u'*') {  // label
    LabelName = line;
    // Called while LineIndex still points at the label's own line.
    if (OnLabelPassed) OnLabelPassed(*this);
    ++LineIndex;
    CharPos = 1;
    TextDelay = 0;
    return false;
  }

  if (CharPos > 1 || line[0] != CommandMark) {  // text, one character per step
    // CharPos counts from 1, so the character shown is at CharPos - 1.
    const size_t pos = CharPos < 1 ? 0 : static_cast<size_t>(CharPos - 1);
    // A jump from a command with a tail keeps CharPos; a shorter target line just ends here.
    if (pos < line.size()) {
      if (SkipHeld) Message->AntiAlias = false;
      History.AddChar(line[pos], Message->ClearCount);
      Message->PutChar(line[pos]);
      Message->AntiAlias = AntiAlias;
      if (TextSpeed > 0 && !RushLine && !SkipHeld) TextDelay += TextSpeed;
    }
    // Points at the next character, again from 1. In a line of 3 characters, showing the one at
    // pos 2 gives 4, which is past the end and finishes the line.
    CharPos = static_cast<int32_t>(pos) + 2;
    if (static_cast<size_t>(CharPos) <= line.size()) return true;
    Message->NewLine();
    History.EndLine();
    ++LineIndex;
    CharPos = 1;
    TextDelay = 0;
    if (LineIndex < static_cast<int32_t>(Script->size())) {
      const UString& next = (*Script)[static_cast<size_t>(LineIndex)];
      if (next.size() >= 3 && next[0] == CommandMark && next[1] == u'選' && next[2] == u'択')
        return false;  // choices come in the next frame, with no wait before them
      // The player must click before the page break clears the text. Ending the rush here makes
      // the next page appear at normal speed.
      if (next.empty()) {
        Waiting = true;
        WaitLeft = -1;
        RushLine = false;
      }
    }
    return true;
  }

  // Command line: mark, command text, mark, optional tail.
  RushLine = false;
  TCommandLine cmd;
  cmd.Line = LineIndex;
  const UStringView rest = UStringView(line).substr(1);
  const size_t close = rest.find(CommandMark);
  UStringView text;
  if (close != UStringView::npos && close + 1 < rest.size()) {
    // Text follows the closing mark: the tail is shown after the command (or is a choice caption).
    cmd.HasTail = true;
    cmd.Tail = UString(rest.substr(close + 1, kMaxTail));
    text = rest.substr(0, close);
    // In a line of mark, "ab", mark, "XY", close is 2 within rest, so CharPos becomes 5 and the
    // next step shows "X" at index 4. LineIndex stays on this line until the tail is done.
    CharPos = static_cast<int32_t>(close) + 3;  // the tail's first character in the line
  } else {
    // Closed by the line's last character; a line without a closing mark is read as if it were
    // closed at its end (the whole rest is the command and nothing is shown), which is what an
    // author who forgot the bracket meant.
    text = close != UStringView::npos ? rest.substr(0, close) : rest;
    // Moved on before the command runs, so that a jump made by the command is not changed
    // afterwards. RunAgain goes back through cmd.Line.
    ++LineIndex;
    CharPos = 1;
  }
  TextDelay = 0;
  SplitCommand(text, cmd.Words);
  if (cmd.Words.Count() == 0) return true;  // an empty command is skipped
  return RunCommand(cmd);
}

// Does one thing per click: bring back the window, end a wait, or show the rest of the line
// without delay. A click in the middle of a line therefore needs a second one to pass the wait
// after it.
void TNovelGame::Advance() {
  if (NoSkip) return;
  // Done before the returns below, so bringing back a hidden window turns a timed wait into one
  // that lasts until a click.
  WaitLeft = -1;
  if (WindowHidden) {
    RestoreWindow();
    return;
  }
  if (ChoiceCount > 0 || ButtonCount > 0) return;  // only a click on one of them goes on
  if (Waiting) {
    StopVoices();
    Waiting = false;
    TextDelay = 0;
  } else if (CharPos > 1 || TextDelay > 0) {
    TextDelay = 0;
    // Lasts until the next command or the wait before a page break, so following text lines are
    // rushed too.
    RushLine = true;
  }
}

TLayerItem* TNovelGame::ChoiceFrameInUse() const {
  return CustomChoiceFrame ? CustomChoiceFrame : DefaultChoiceFrame;
}

void TNovelGame::ToggleWindow() {
  if (WindowHidden) {
    Advance();
    return;
  }
  // Hiding is allowed only while the message is visible. RestoreWindow relies on this when it
  // shows the frame and the text without asking.
  if (!Message->Visible || ButtonCount > 0 || NoSkip) return;
  WindowHidden = true;
  Message->SetVisible(false);
  if (MessageFrame) MessageFrame->SetVisible(false);
  if (TLayerItem* frame = ChoiceFrameInUse()) frame->SetVisible(false);
  if (FaceLayer && FaceState.Shown) FaceLayer->SetVisible(false);
  for (int i = 0; i < ChoiceCount; ++i) Choices[static_cast<size_t>(i)]->SetVisible(false);
  if (ChoiceCount > 0 && DefaultChoiceFrame) DefaultChoiceFrame->SetVisible(false);
}

void TNovelGame::RestoreWindow() {
  if (!WindowHidden) return;
  WindowHidden = false;
  if (MessageFrame) MessageFrame->SetVisible(true);
  Message->SetVisible(true);
  if (FaceLayer && FaceState.Shown) FaceLayer->SetVisible(true);
  for (int i = 0; i < ChoiceCount; ++i) Choices[static_cast<size_t>(i)]->SetVisible(true);
  if (ChoiceCount > 0)
    if (TLayerItem* frame = ChoiceFrameInUse()) frame->SetVisible(true);
}

void TNovelGame::FinishTransitions() {
  // One long step takes the transitions to their end values instead of dropping them halfway.
  if (Layers->Transitions().Busy()) Layers->Transitions().Animate(kFinishAll);
}

void TNovelGame::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Choices and buttons take no press while something still moves.
  if (!Layers->Transitions().Busy() && (ChoiceCount > 0 || ButtonCount > 0))
    Layers->MouseDown(button, shift, x, y);
}

void TNovelGame::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    if (!NoSkip) {
      // The first click just ends the running transitions; the script goes on with a later one.
      if (Layers->Transitions().Busy())
        FinishTransitions();
      else
        Advance();
    }
  } else if (button == TMouseButton::mbRight) {
    // A label set by the script replaces hiding the window. The jump also ends choices and waits,
    // even one that cannot be skipped, because they belong to the place being left.
    if (!RightClickLabel.empty()) {
      FinishTransitions();
      JumpTo(RightClickScript, RightClickLabel);
      ClearChoices();
      Waiting = false;
      NoSkip = false;
    } else if (NoSkip || !Layers->Transitions().Busy()) {
      ToggleWindow();
    } else {
      FinishTransitions();
    }
  }
  Layers->MouseUp(button, shift, x, y);
}

void TNovelGame::JumpTo(UStringView script, UStringView label) {
  if (!script.empty() && script != u".") {
    const UString name = AsciiLower(script);
    if ((name != ScriptName || !Script) && Scripts) {
      // The new script is fetched before the old one is released, so the old one stays in use when
      // there is no new one. The label is then looked for in the old script.
      if (TScriptLines* next = Scripts->Get(name)) {
        if (Script) Scripts->Release(Script);
        Script = next;
        ScriptName = name;
        LineIndex = 0;
        if (OnScriptLoaded) OnScriptLoaded(*this);
      }
    }
  }
  if (!label.empty() && label != u".") {
    const int32_t count = Script ? static_cast<int32_t>(Script->size()) : 0;
    const int32_t from = std::clamp(LineIndex, 0, count);
    for (int32_t i = from; i < count; ++i)
      if ((*Script)[static_cast<size_t>(i)] == label) {
        LineIndex = i;
        return;
      }
    for (int32_t i = 0; i < from; ++i)
      if ((*Script)[static_cast<size_t>(i)] == label) {
        LineIndex = i;
        return;
      }
    // A label that is not found starts the script from its first line.
    LineIndex = 0;
  }
}

void TNovelGame::ResetScene() {
  // Ends the transitions before the layers they move are removed.
  FinishTransitions();
  Message->ClearText();
  if (CustomChoiceFrame) {
    Layers->Remove(CustomChoiceFrame);
    CustomChoiceFrame = nullptr;
  }
  for (int i = 0; i < ChoiceCount; ++i) Layers->Remove(Choices[static_cast<size_t>(i)]);
  Choices.fill(nullptr);
  ChoiceCount = 0;
  if (DefaultChoiceFrame) DefaultChoiceFrame->SetVisible(false);
  for (int i = 0; i < ButtonCount; ++i) Layers->Remove(Buttons[static_cast<size_t>(i)]);
  Buttons.fill(nullptr);
  ButtonCount = 0;
  if (FaceLayer) RemoveLayer(FaceLayer);
  FaceLayer = nullptr;
  FaceState = TLayerState();
  for (int k = 0; k < kStandingSlots; ++k) {
    if (TLayerItem* layer = StandingLayers[static_cast<size_t>(k)]) RemoveLayer(layer);
    StandingLayers[static_cast<size_t>(k)] = nullptr;
    StandingStates[static_cast<size_t>(k)] = TLayerState();
  }
}

// Has to follow every change of Current, since the message layer keeps its own copy of these
// values.
void TNovelGame::ApplyFont() {
  Message->Font.Name = Current.FontName;
  Message->Font.Height = Current.FontSize;
  Message->LinePitch = Current.LinePitch;
}

void TNovelGame::LayoutMessageWindow() {
  const int width = MessageFrame ? MessageFrame->Width : kScreenWidth;
  const int height = MessageFrame ? MessageFrame->Height : 120;
  if (MessageFrame) MessageFrame->HitAlpha = 256;
  if (Message->Bitmap) Message->Bitmap->SetSize(width, height);
  Message->SetSize(width, height);
  Message->SourceRect = Rect(0, 0, width, height);
  Message->SetAnchor(7);
  // The text layer takes the size of the frame and sits at the bottom of the screen: with a height
  // of 120 its Y is 600 - 120 = 480.
  Message->SetPosition(0, Layers->Height() - height, 80);
  ApplyFont();
  Message->AntiAlias = AntiAlias;
  Message->ClearText();
  Message->HitAlpha = 256;
}

void TNovelGame::SetAntiAlias(bool on) {
  if (on == AntiAlias) return;
  AntiAlias = on;
  Message->AntiAlias = on;
}

// Only clears the pointers and states kept for the layer; the layer itself stays in the list.
// RemoveLayer does both.
void TNovelGame::Forget(TLayerItem* layer) {
  if (!layer) return;
  if (BackgroundLayer == layer) BackgroundLayer = nullptr;
  if (FaceLayer == layer) {
    FaceLayer = nullptr;
    FaceState = TLayerState();
  }
  for (int k = 0; k < kStandingSlots; ++k)
    if (StandingLayers[static_cast<size_t>(k)] == layer) {
      StandingLayers[static_cast<size_t>(k)] = nullptr;
      StandingStates[static_cast<size_t>(k)] = TLayerState();
    }
}

void TNovelGame::RemoveLayer(TLayerItem* layer) {
  if (!layer) return;
  // Forgotten first, so that no member still points at the layer once it is removed.
  Forget(layer);
  Layers->Remove(layer);
}

bool TNovelGame::IsEngineUiLayer(const TLayerItem* layer) const {
  if (layer == MessageFrame || layer == Message || layer == DefaultChoiceFrame ||
      layer == CustomChoiceFrame)
    return true;
  for (int i = 0; i < ButtonCount; ++i)
    if (Buttons[static_cast<size_t>(i)] == layer) return true;
  for (int i = 0; i < ChoiceCount; ++i)
    if (Choices[static_cast<size_t>(i)] == layer) return true;
  return false;
}

// Expects a real layer: nullptr would equal any place that is empty.
bool TNovelGame::IsPlaced(const TLayerItem* layer) const {
  if (layer == BackgroundLayer || layer == FaceLayer) return true;
  for (const TLayerItem* s : StandingLayers)
    if (s == layer) return true;
  return false;
}

void TNovelGame::RunAgain(const TCommandLine& cmd) {
  // Takes back the step past the command line or into its tail, so the next Step reads the whole
  // command again.
  LineIndex = cmd.Line;
  CharPos = 1;
}

bool TNovelGame::Condition(const UString& condition) {
  // Without a handler, or when the handler leaves result alone, the condition holds.
  bool result = true;
  if (OnCondition) OnCondition(*this, condition, result);
  return result;
}
