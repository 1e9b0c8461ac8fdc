/*
 * Maps the words of story script commands and default settings to the TNovelGame methods that run
 * them, and turns the file words of scripts into file names. Both tables are constant and searched
 * from the top, so lookups return pointers that stay valid for the whole run, or nullptr for an
 * unknown word. The name helpers lower the case first and then fill in what a script may leave
 * out, such as the extension.
 */
#include "novel/RNovelCommandTable.h"

#include "novel/RNovelGame.h"

namespace {

// ASCII digits only; full-width digits do not count.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// An index past the end yields a shared empty string, so handlers can read optional arguments
// without checking the count, and the reference stays valid.
const UString& TNovelCommandLine::Word(size_t i) const {
  static const UString kEmpty;
  return i < Words.Count() ? Words[i] : kEmpty;
}

int TNovelCommandLine::Number(size_t i, int def) const { return StrToIntDef(Word(i), def); }

bool TNovelCommand::Matches(UStringView word) const {
  // A prefix row looks at its first word only: 差分 also accepts 差分a.
  if (Prefix) return word.starts_with(Words[0]);
  // Empty slots are skipped, so an empty word matches no row.
  for (UStringView w : Words)
    if (!w.empty() && w == word) return true;
  return false;
}

std::span<const TNovelCommand> NovelCommands() {
  using enum TNovelCommandId;
  using G = TNovelGame;
  // The first matching row wins, so a row placed after the prefix row 差分 could not be reached with
  // a word that begins the same way. The bool is that prefix flag.
  static constexpr TNovelCommand kCommands[] = {
      {FadeToBlack, {u"暗転"}, false, &G::RunFadeToBlack, u"[ms] [/ 禁スキップ]"},
      {FadeToWhite, {u"白転", u"明転"}, false, &G::RunFadeToWhite, u"[ms] [/ 禁スキップ]"},
      {Difference, {u"差分"}, true, &G::RunDifference, u"picture [/ sound]"},
      {ClickWait, {u"クリック待"}, false, &G::RunClickWait, u"[ms]"},
      {Wait, {u"待"}, false, &G::RunWait, u"[ms] [/ 禁スキップ]"},
      {HideStandings, {u"立消"}, false, &G::RunHideStandings, u"[ms]"},
      {HideFace, {u"顔消"}, false, &G::RunHideFace, u"[ms]"},
      {StopMusic, {u"BGM消", u"ＢＧＭ消", u"消BGM", u"消ＢＧＭ"}, false, &G::RunStopMusic, u"[ms]"},
      {StopSounds, {u"消音", u"音消"}, false, &G::RunStopSounds, u"[ms]"},
      {Jump, {u"ジャンプ"}, false, &G::RunJump, u"target [/ target] [/ condition]"},
      {Button, {u"ボタン"}, false, &G::RunButton,
       u"picture / condition / script / label / x / y [/ from x / from y / ms [/ click sound / hover sound]]"},
      {RemoveButtons, {u"ボタン消"}, false, &G::RunRemoveButtons, u"[ms] [/ direction]"},
      // The line's tail (the text after the closing mark) is the choice's caption.
      {Choice, {u"選択", u"選択肢"}, false, &G::RunChoice, u"target [/ target] [/ condition / other caption]"},
      {End, {u"終了"}, false, &G::RunEnd, u""},
      {SetReturn, {u"戻"}, false, &G::RunSetReturn, u"[target [/ target]]"},
      {RightClick, {u"右クリック"}, false, &G::RunRightClick, u"[target [/ target]]"},
      {MessageWindow, {u"文章枠"}, false, &G::RunMessageWindow, u"[mode]"},
      {ChoiceFrame, {u"選択枠"}, false, &G::RunCustomChoiceFrame, u"picture / x / y [/ columns]"},
      {Font, {u"フォント"}, false, &G::RunFont, u"name / size / pitch"},
      {Defaults, {u"初期値"}, false, &G::RunDefaults, u"setting / values"},
  };
  return kCommands;
}

const TNovelCommand* FindNovelCommand(UStringView word) {
  for (const TNovelCommand& command : NovelCommands())
    if (command.Matches(word)) return &command;
  return nullptr;
}

std::span<const TNovelSetting> NovelSettings() {
  using enum TNovelSettingId;
  using G = TNovelGame;
  // 文章枠, 選択枠 and フォント are command words too, with other handlers there, so a word must be looked
  // up in the table that fits its place in the line.
  static constexpr TNovelSetting kSettings[] = {
      {MessageFrame, u"文章枠", &G::RunMessageFrame, u"picture / x / y [/ left / top / right / bottom]"},
      {ChoiceFrame, u"選択枠", &G::RunDefaultChoiceFrame, u"picture / x / y / columns"},
      {BackgroundFade, u"背景フェード", &G::RunBackgroundFadeSetting, u"ms"},
      {StandingFade, u"立絵フェード", &G::RunStandingFadeSetting, u"ms"},
      {FaceFade, u"顔絵フェード", &G::RunFaceFadeSetting, u"ms"},
      {Font, u"フォント", &G::RunFontSetting, u"name / size / pitch"},
      {Volume, u"音量", &G::RunVolumeSetting, u"channel / volume"},
      {VoiceChannel, u"声チャンネル", &G::RunVoiceChannelSetting, u"name part / n"},
      {DifferenceSound, u"差分効果音", &G::RunDifferenceSoundSetting, u"letter / sound"},
      {ChoiceSound, u"選択音", &G::RunChoiceSoundSetting, u"click sound / hover sound"},
  };
  return kSettings;
}

const TNovelSetting* FindNovelSetting(UStringView word) {
  for (const TNovelSetting& setting : NovelSettings())
    if (setting.Word == word) return &setting;
  return nullptr;
}

UString NovelFileName(UStringView word) {
  UString name = AsciiLower(word);
  // BGM01 becomes bgm01.ogg and TD012 becomes td012.png. The test is on the first letters alone,
  // so a picture called sea needs its extension written out or it turns into sea.ogg.
  if (FileExtension(name).empty())
    name += name.starts_with(u"bgm") || name.starts_with(u"se") || name.starts_with(u"cv") ? u".ogg" : u".png";
  return name;
}

// The extensions compared are lower case, as in the names NovelFileName returns.
TNovelFileKind NovelFileKind(UStringView name) {
  const UStringView ext = FileExtension(name);
  if (ext == u".ogg") return TNovelFileKind::Sound;
  if (ext == u".png" || ext == u".jpg" || ext == u".jpeg") return TNovelFileKind::Picture;
  return TNovelFileKind::Other;
}

// Finds the name that the variants of a picture share: 012a becomes td012a and then td012, and
// TD012B.png also ends as td012.
UString NovelDifferenceBase(UStringView word) {
  UString base = AsciiLower(word);
  if (!base.empty() && IsDigit(base[0])) base = u"td" + base;
  base.resize(base.size() - FileExtension(base).size());
  // Just one trailing character goes, so td012ab gives td012a, while a name ending in a digit is
  // already the base and stays whole.
  if (!base.empty() && !IsDigit(base.back())) base.pop_back();
  return base;
}
