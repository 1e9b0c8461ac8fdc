// TNovelGame: scene pictures. The background, up to eight standing pictures and one face picture,
// told apart by size; the screen fades; the background difference pictures and their sequence.
#include <algorithm>
#include <climits>

#include "novel/RNovelGame.h"
#include "novel/RNovelTokens.h"
#include "sound/RSoundPlayer.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kWhite = 0xFFFFFFFF;
// A larger depth lies further back, so a new background at 10000 fades in over the old one, which
// leaves at 20000.
constexpr int kBackgroundDepth = 10000;
constexpr int kLeavingBackgroundDepth = 20000;
constexpr int kFaceDepth = 1000;
constexpr int kStandingDepth = 2000;  // + slot

// Parses twice with different defaults, since one default could not tell "0" from a failure: "0"
// gives 0 and 0, and the second test accepts it; "abc" gives 0 and 1, and both tests fail.
bool IsNumber(const UString& word) {
  return StrToIntDef(word, 0) != 0 || StrToIntDef(word, 1) != 1;
}

}  // namespace

// The caller must remove a layer reported as loaded if it ends up not placing it.
TLayerItem* TNovelGame::FindOrLoadPicture(UStringView name, bool* loaded) {
  if (loaded) *loaded = false;
  const UString key = AsciiLower(name);
  if (key.empty()) return nullptr;
  const TTransitionList& transitions = Layers->Transitions();
  for (int i = 0; i < Layers->Count(); ++i) {
    TLayerItem* layer = Layers->Item(i);
    if (layer->Name != key || IsEngineUiLayer(layer)) continue;
    // A layer on its way out is freed when its transition ends; it cannot be shown again.
    bool leaving = false;
    for (int t = 0; t < transitions.Count() && !leaving; ++t)
      leaving = transitions.Item(t)->Layer == layer && transitions.Item(t)->RemoveWhenDone;
    // A leaving layer is passed over, so the same picture may be loaded a second time while its
    // old layer still fades out.
    if (!leaving) return layer;
  }
  TLayerItem* layer = Layers->AddImage(key, 0, 0, 0, 7);
  if (layer && loaded) *loaded = true;
  return layer;
}

// The picture's size picks its role, and the words after the name are read by that role's rules. A
// name that yields no layer goes to the shell as an unknown command.
bool TNovelGame::RunPictureCommand(TCommandLine& cmd, const UString& name) {
  bool loaded = false;
  TLayerItem* layer = FindOrLoadPicture(name, &loaded);
  if (!layer) {
    if (OnCommand) OnCommand(*this, cmd.Words);
    return false;
  }
  const int w = layer->Bitmap ? layer->Bitmap->Width() : 0;
  const int h = layer->Bitmap ? layer->Bitmap->Height() : 0;
  const size_t count = cmd.Count();
  // In an 800 x 600 scene, 800 x 600 or larger is a background, a square up to 299 x 299 is a face
  // (299 * 2 < 600), and anything else, a 300 x 300 square included, is a standing picture.
  if (w >= Layers->Width() && h >= Layers->Height()) {
    if (count >= 3 && cmd.Word(2) == kNoSkipWord) NoSkip = true;
    const int ms = cmd.Number(1, Current.BackgroundFade);
    ChangeBackground(layer, ms);
    // The looping effect belongs to the old scene and fades out over the same time, even when the
    // named background is already in place.
    if (TOggData* effect = Channel(kLoopEffectChannel)) effect->SetFade(0, ms);
  } else if (w == h && h * 2 < Layers->Height()) {
    // ToggleFace slides out a face that is already shown, so naming the current face again must
    // not reach it.
    const bool isShownFace = FaceState.Shown && FaceLayer && FaceState.Name == layer->Name;
    if (count == 1) {
      if (!isShownFace) ToggleFace(layer, Current.FaceFade);
    } else if (count == 2 && cmd.Word(1) == u"消") {
      // This hides whichever face is shown, even if the command names another picture.
      if (FaceState.Shown && FaceLayer) ToggleFace(FaceLayer, Current.FaceFade);
    } else if (count == 2) {
      if (!isShownFace) ToggleFace(layer, cmd.Number(1, Current.FaceFade));
    }
  } else {
    UString position;
    int ms = Current.StandingFade;
    if (count == 2) {
      // A lone number is a time, not an x; giving x as a number takes both words.
      if (IsNumber(cmd.Word(1)))
        ms = cmd.Number(1, ms);
      else
        position = cmd.Word(1);
    } else if (count >= 3) {
      // Time and position come in either order when only one is a number: 500 then 左 is 500 ms at
      // the left. With two numbers the first is x, so 300 then 500 means x 300 in 500 ms.
      const bool firstNumber = IsNumber(cmd.Word(1)), secondNumber = IsNumber(cmd.Word(2));
      if (firstNumber && !secondNumber) {
        ms = cmd.Number(1, ms);
        position = cmd.Word(2);
      } else {
        position = cmd.Word(1);
        ms = cmd.Number(2, ms);
      }
    }
    ShowStanding(layer, ms, position);
  }
  // A picture loaded for a command that did not place it would sit at the top-left corner.
  if (loaded && !IsPlaced(layer)) Layers->Remove(layer);
  return false;
}

void TNovelGame::ChangeBackground(TLayerItem* layer, int ms) {
  // A missing picture keeps the current background, and one already shown is not faded in again. A
  // colour fill has an empty name, so any picture can follow it.
  if (!layer || layer->Name == BackgroundState.Name) return;
  TTransitionList& transitions = Layers->Transitions();
  if (BackgroundState.Shown && BackgroundLayer && BackgroundLayer != layer) {
    // The local copy is needed because Forget drops the engine's own pointer before the removing
    // transition starts.
    TLayerItem* old = BackgroundLayer;
    Forget(old);
    transitions.StartFadeDepth(old, ms, kLeavingBackgroundDepth, 255, true);
  }
  Forget(layer);  // a layer shown in another role leaves that role
  layer->SetAlpha(0);
  layer->SetAnchor(7);
  layer->SetPosition(0, 0, kBackgroundDepth);
  // An 8-bit alpha ends at 255, so no pixel can reach this threshold.
  layer->HitAlpha = 256;
  transitions.StartFadeDepth(layer, ms, kBackgroundDepth, 255, false);
  BackgroundLayer = layer;
  BackgroundState.Name = layer->Name;
  BackgroundState.Shown = true;
}

// Puts a plain colour layer in the background role, with the same cross-fade as ChangeBackground.
void TNovelGame::FillBackground(TColor32 color, int ms) {
  TTransitionList& transitions = Layers->Transitions();
  if (BackgroundState.Shown && BackgroundLayer) {
    TLayerItem* old = BackgroundLayer;
    Forget(old);
    transitions.StartFadeDepth(old, ms, kLeavingBackgroundDepth, 255, true);
  }
  auto bitmap = std::make_unique<TBitmap32>(Layers->Width(), Layers->Height());
  // The alpha bits are forced on, so the fill is opaque whatever alpha the caller passes.
  bitmap->Clear(color | 0xFF000000);
  bitmap->DrawMode = TDrawMode::dmBlend;
  TLayerItem* layer = Layers->AddBitmap(std::move(bitmap), 0, 0, kBackgroundDepth, 7);
  layer->SetAlpha(0);
  layer->HitAlpha = 256;
  transitions.StartFadeDepth(layer, ms, kBackgroundDepth, 255, false);
  BackgroundLayer = layer;
  // With the name cleared, ChangeBackground will accept the picture that was shown before the
  // fill.
  BackgroundState.Name.clear();
  BackgroundState.Shown = true;
}

// Hides the named picture, moves it if a slot already shows it, or fades it in on the lowest free
// slot.
void TNovelGame::ShowStanding(TLayerItem* layer, int ms, UStringView position) {
  if (!layer) return;
  TTransitionList& transitions = Layers->Transitions();
  if (position == u"消") {
    for (int k = 0; k < kStandingSlots; ++k) {
      TLayerItem* shown = StandingLayers[static_cast<size_t>(k)];
      if (shown && StandingStates[static_cast<size_t>(k)].Name == layer->Name) {
        Forget(shown);
        transitions.StartFade(shown, ms, 0, true);
        break;
      }
    }
    return;
  }
  // Centre (400 by default) also serves an empty or unknown position word, so naming a shown
  // picture without a position moves it back to the centre.
  int x = Current.StandingX[3];
  const UString word(position);
  if (IsNumber(word))
    x = StrToIntDef(word, x);
  else if (word == u"左端")
    x = Current.StandingX[0];
  else if (word == u"左")
    x = Current.StandingX[1];
  else if (word == u"中左")
    x = Current.StandingX[2];
  else if (word == u"中右")
    x = Current.StandingX[4];
  else if (word == u"右")
    x = Current.StandingX[5];
  else if (word == u"右端")
    x = Current.StandingX[6];

  for (int k = 0; k < kStandingSlots; ++k) {
    TLayerItem* shown = StandingLayers[static_cast<size_t>(k)];
    if (shown && StandingStates[static_cast<size_t>(k)].Name == layer->Name) {
      // Only x changes; a picture already at the wanted x starts no transition.
      if (x != shown->Position->X) transitions.StartMove(shown, ms, x, shown->Position->Y, false);
      return;
    }
  }
  for (int k = 0; k < kStandingSlots; ++k) {
    if (StandingLayers[static_cast<size_t>(k)]) continue;
    Forget(layer);  // a layer shown in another role leaves that role
    StandingLayers[static_cast<size_t>(k)] = layer;
    layer->SetAlpha(0);
    // Anchor 2 with y at the scene height stands the picture on the bottom edge. Adding the slot
    // gives depths 2000 to 2007, between face and background, with no two slots alike.
    layer->SetAnchor(2);
    layer->SetPosition(x, Layers->Height(), kStandingDepth + k);
    layer->HitAlpha = 256;
    transitions.StartFade(layer, ms, 255, false);
    TLayerState& state = StandingStates[static_cast<size_t>(k)];
    state = TLayerState();
    state.Name = layer->Name;
    state.Shown = true;
    return;
  }
  // Every slot is taken: the picture is not shown. A layer that holds another role stays.
  if (!IsPlaced(layer) && !IsEngineUiLayer(layer)) RemoveLayer(layer);
}

void TNovelGame::HideStandings(int ms) {
  for (int k = 0; k < kStandingSlots; ++k) {
    TLayerItem* shown = StandingLayers[static_cast<size_t>(k)];
    if (!shown) continue;
    Forget(shown);
    Layers->Transitions().StartFade(shown, ms, 0, true);
  }
  // The slots are emptied at once although the pictures are still fading, so AnyStandingShown is
  // false when a screen fade runs its command again.
  for (auto& state : StandingStates) state = TLayerState();
  StandingLayers.fill(nullptr);
}

bool TNovelGame::AnyStandingShown() const {
  for (int k = 0; k < kStandingSlots; ++k)
    if (StandingLayers[static_cast<size_t>(k)] && StandingStates[static_cast<size_t>(k)].Shown)
      return true;
  return false;
}

// Naming the shown face slides it out to the left; another face replaces it, and with none shown
// the new one just slides in.
void TNovelGame::ToggleFace(TLayerItem* layer, int ms) {
  if (!layer) return;
  TTransitionList& transitions = Layers->Transitions();
  const bool wasShown = FaceState.Shown && FaceLayer;
  // The name is copied because Forget drops the shown face before the comparison below needs it.
  const UString shownName = wasShown ? FaceState.Name : UString();
  if (wasShown) {
    TLayerItem* old = FaceLayer;
    Forget(old);
    transitions.StartMove(old, ms, -old->Width, Current.FaceBaseline, true);
  }
  if (!wasShown || layer->Name != shownName) {
    Forget(layer);
    // A replacing face starts one width further out and takes twice the time, so it follows the
    // old one at the same speed. With width 200 and 100 ms, the old goes from 0 to -200 in 100 ms
    // and the new from -400 to 0 in 200 ms.
    const int w = layer->Width;
    layer->SetAnchor(1);
    layer->SetPosition(wasShown ? -2 * w : -w, Current.FaceBaseline, kFaceDepth);
    // The doubled time saturates, so that a script's huge duration cannot overflow.
    const int64_t doubled = std::clamp<int64_t>(int64_t{2} * ms, INT32_MIN, INT32_MAX);
    const int enterMs = wasShown ? static_cast<int>(doubled) : ms;
    transitions.StartMove(layer, enterMs, 0, Current.FaceBaseline, false);
    layer->HitAlpha = 256;
    FaceLayer = layer;
    FaceState = TLayerState();
    FaceState.Name = layer->Name;
    FaceState.Shown = true;
  } else {
    FaceLayer = nullptr;
    FaceState = TLayerState();
  }
}

// --- screen fades ---

bool TNovelGame::RunScreenFade(TCommandLine& cmd, TColor32 color) {
  // The command works in up to three passes: face out, standing pictures out, then the fill. Each
  // early pass clears the state it tested before calling RunAgain, so the next pass gets further.
  if (FaceLayer && FaceState.Shown) {
    ToggleFace(FaceLayer, Current.FaceFade);
    RunAgain(cmd);
    return false;
  }
  if (AnyStandingShown()) {
    HideStandings(Current.StandingFade);
    RunAgain(cmd);
    return false;
  }
  const int ms = cmd.Number(1, Current.BackgroundFade);
  if (cmd.Count() >= 3 && cmd.Word(2) == kNoSkipWord) NoSkip = true;
  FillBackground(color, ms);
  // Channels 0 to 15 fade out with the picture; the pool channels 16 to 21 play on.
  for (int n = 0; n < kSoundChannels; ++n)
    if (TOggData* ch = Channel(n)) ch->SetFade(0, ms);
  return false;
}

// --- background difference pictures ---

bool TNovelGame::RunDifference(TCommandLine& cmd) {
  // A running sequence calls this command again through RunAgain, and those calls must go to the
  // next step instead of starting over.
  if (BackgroundState.SequenceActive) return RunDifferenceStep(cmd);
  const UString& source = cmd.Word(1);
  if (source.empty()) return false;
  const UString base = NovelDifferenceBase(source);

  const UString& w0 = cmd.Word(0);
  // The letter is the third character of a three-character command word; any other length gives 0
  // and shows the base picture alone.
  const UString letterWord = w0.size() == 3 ? AsciiLower(w0.substr(2)) : UString();
  const char16_t letter = letterWord.size() == 1 ? letterWord[0] : 0;
  UString first, second, sound;
  if (letter == u'a' || letter == u'b' || letter == u'c' || letter == u'd') {
    first = base + letter + u".png";
    sound = DifferenceSounds[static_cast<size_t>(letter - u'a')];
  } else if (letter == u'x' || letter == u'y' || letter == u'z') {
    first = base + letter + u"1.png";
    second = base + letter + u"2.png";
    // The table has a place for each letter from a to z, so x, y and z use 23 to 25.
    sound = DifferenceSounds[static_cast<size_t>(letter - u'a')];
  } else {
    first = base;
  }
  // Word 2 overrides the letter's sound: "." means silence, and "Door" becomes "door.ogg".
  if (!cmd.Word(2).empty()) sound = AsciiLower(cmd.Word(2));
  if (sound == u".") sound.clear();
  if (!sound.empty() && FileExtension(sound).empty()) sound += u".ogg";

  if (second.empty()) {
    bool loaded = false;
    TLayerItem* layer = FindOrLoadPicture(first, &loaded);
    ChangeBackground(layer, Current.BackgroundFade);
    if (layer && loaded && !IsPlaced(layer)) Layers->Remove(layer);
    // Without a sound the channel is left as it is; with one, the effect loops, unlike in the
    // two-picture sequence.
    if (!sound.empty())
      if (TOggData* effect = Channel(kLoopEffectChannel)) {
        effect->Open(sound);
        effect->Play(true);
      }
    return false;
  }
  // This must be saved before the white fill, which clears the background's name.
  BackgroundState.PreviousName = BackgroundState.Name;
  BackgroundState.FirstPicture = first;
  BackgroundState.SecondPicture = second;
  BackgroundState.Sound = sound;
  BackgroundState.SequenceActive = true;
  BackgroundState.SequenceStep = 5;
  FillBackground(kWhite, 1);
  RunAgain(cmd);
  return false;
}

// After the opening white, the steps are 5 the previous picture, 4 white again with the sound, 3
// the first picture and 2 the second. Each step but the last sets the next number and calls
// RunAgain.
bool TNovelGame::RunDifferenceStep(TCommandLine& cmd) {
  TLayerState& state = BackgroundState;
  // If a picture cannot be loaded, the background stays as it was and the sequence still goes on.
  auto changeTo = [this](const UString& name, int ms) {
    bool loaded = false;
    TLayerItem* layer = FindOrLoadPicture(name, &loaded);
    ChangeBackground(layer, ms);
    if (layer && loaded && !IsPlaced(layer)) Layers->Remove(layer);
  };
  switch (state.SequenceStep) {
    case 5:
      // No name was saved if the background was a colour fill or absent, so black stands in for
      // it.
      if (!state.PreviousName.empty())
        changeTo(state.PreviousName, 250);
      else
        FillBackground(kBlack, 250);
      state.SequenceStep = 4;
      RunAgain(cmd);
      return false;
    case 4:
      FillBackground(kWhite, 1);
      if (TOggData* effect = Channel(kLoopEffectChannel)) {
        if (state.Sound.empty()) {
          effect->Close();  // no sound: channel 1 is left closed (without asking the file cache)
        } else {
          effect->Open(state.Sound);
          effect->Play(false);
        }
      }
      state.SequenceStep = 3;
      RunAgain(cmd);
      return false;
    case 3:
      changeTo(state.FirstPicture, 500);
      state.SequenceStep = 2;
      RunAgain(cmd);
      return false;
    // Step 2 ends here, as would any unexpected value, so the sequence cannot stay active for
    // good.
    default:
      changeTo(state.SecondPicture, 1000);
      state.SequenceStep = -1;
      state.SequenceActive = false;
      return false;
  }
}
