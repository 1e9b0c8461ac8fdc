#pragma once
// The story commands as one table: for each command the word or words that name it, the engine's
// handler and the shape of the words after it. The engine dispatches through the table and the
// script checker of the tool reads its vocabulary from it, so that a command added here is known to
// both. The settings of "初期値" are a second table of the same kind. Below the tables: the rule by
// which any other command word names a file (a picture, a sound or else a command for the shell).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/StringList.h"
#include "core/UString.h"

class TNovelGame;

// The word that ends a wait or a screen fade's word list to make it one the player cannot skip.
inline constexpr UStringView kNoSkipWord = u"禁スキップ";

// The words and the tail of one command line.
struct TNovelCommandLine {
  TStringList Words;  // word 0 is the command word
  UString Tail;       // the text after the closing mark, at most 1024 characters
  bool HasTail = false;
  int32_t Line = 0;  // index of the command line in its script (to run it again)
  // Word i; an empty word past the end.
  const UString& Word(size_t i) const;
  // Word i as a number; def when it is missing or no number.
  int Number(size_t i, int def) const;
  size_t Count() const { return Words.Count(); }
};

// Runs one command on the engine; true when the next line may run in the same frame.
using TNovelCommandHandler = bool (TNovelGame::*)(TNovelCommandLine&);

enum class TNovelCommandId : uint8_t {
  FadeToBlack,
  FadeToWhite,
  Difference,
  ClickWait,
  Wait,
  HideStandings,
  HideFace,
  StopMusic,
  StopSounds,
  Jump,
  Button,
  RemoveButtons,
  Choice,
  End,
  SetReturn,
  RightClick,
  MessageWindow,
  ChoiceFrame,
  Font,
  Defaults,
};

struct TNovelCommand {
  TNovelCommandId Id;
  std::array<UStringView, 4> Words;  // the words naming the command; the unused places are empty
  bool Prefix;                       // any word beginning with Words[0] names it
  TNovelCommandHandler Handler;
  // The words after the command word: "a / b" in their order, "[...]" what may be left out; empty
  // when the command takes none.
  UStringView Shape;
  bool Matches(UStringView word) const;
};

// Every story command, in the order the engine tries them: the first that matches runs.
std::span<const TNovelCommand> NovelCommands();
// The command that word names; nullptr for a file word (see NovelFileName).
const TNovelCommand* FindNovelCommand(UStringView word);

enum class TNovelSettingId : uint8_t {
  MessageFrame,
  ChoiceFrame,
  BackgroundFade,
  StandingFade,
  FaceFade,
  Font,
  Volume,
  VoiceChannel,
  DifferenceSound,
  ChoiceSound,
};

// One setting of "初期値": its word (word 1 of the command), the handler (which reads the whole
// command line) and the shape of the words after the setting's word.
struct TNovelSetting {
  TNovelSettingId Id;
  UStringView Word;
  TNovelCommandHandler Handler;
  UStringView Shape;
};

std::span<const TNovelSetting> NovelSettings();
// The setting that word names; nullptr for none (the command then does nothing).
const TNovelSetting* FindNovelSetting(UStringView word);

// What a file word names, by its extension.
enum class TNovelFileKind : uint8_t { Other, Sound, Picture };

// The file a command word that names no command stands for: lower-cased (ASCII); without an
// extension ".ogg" is added to words beginning with "bgm", "se" or "cv" and ".png" to any other.
UString NovelFileName(UStringView word);
// ".ogg" a sound; ".png", ".jpg" and ".jpeg" a picture; any other extension (of a lower-case name)
// nothing.
TNovelFileKind NovelFileKind(UStringView name);
// The base name of a background difference picture from the command's word 1: lower-cased, "td"
// before a leading digit, without its extension and without a last character that is no digit.
UString NovelDifferenceBase(UStringView word);
