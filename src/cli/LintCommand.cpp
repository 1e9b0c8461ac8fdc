/*
 * Checks a game's scripts and the pictures, sounds, labels and conditions they name, and collects
 * messages and totals in one TLintReport. A TGameLinter takes either a game folder or scripts in
 * memory; Run loads what is needed, then walks the scripts and sends each command line to the
 * check for its command. Along the way the checks note which labels are reached, where the game
 * ends, whether a return point is set and which battles start. Verdicts that depend on the whole
 * game therefore wait until the last script is walked. The battle data and further warnings come
 * from LintBattleData and LintWarnings, and their messages are counted and sorted with the rest.
 */
#include "cli/LintCommand.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <utility>

#include "app/CampaignCommands.h"
#include "app/CampaignConditions.h"
#include "app/GameData.h"
#include "cli/LintBattle.h"
#include "cli/LintEncoding.h"
#include "cli/LintWarnings.h"
#include "core/Errors.h"
#include "core/StringList.h"
#include "core/Text.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelCommandTable.h"
#include "novel/RNovelTokens.h"
#include "resources/GameAssets.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

namespace {

// Labels the shell itself jumps to: the title menu, the default defeat target, loading a save.
const std::pair<const char16_t*, const char16_t*> kShellTargets[] = {
    {u"title.txt", u"*スタート"}, {u"敗北.txt", u"*スタート"}, {u"行動.txt", u"*行動フェイズ"}};

// "Bell" becomes "bell.ogg", while "Bell.wav" keeps its extension and becomes "bell.wav".
UString WithOgg(UStringView word) {
  UString name = AsciiLower(word);
  if (FileExtension(name).empty()) name += u".ogg";
  return name;
}

// Expects a lower-case key and tests only its shape. "st99.txt" passes, and LintBattleData then
// reports that no battle reads it.
bool IsBattleDataName(UStringView key) {
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  // st%.2d.txt
  if (key.size() == 8 && key.starts_with(u"st") && digit(key[2]) && digit(key[3]) && key.substr(4) == u".txt")
    return true;
  // bt%.2d-%.2d.txt
  return key.size() == 11 && key.starts_with(u"bt") && digit(key[2]) && digit(key[3]) && key[4] == u'-' &&
         digit(key[5]) && digit(key[6]) && key.substr(7) == u".txt";
}

// Lines and SourceLine run in parallel: the entry at an index of one belongs to the same index of
// the other.
struct TScriptInfo {
  UString Name;                // as stored
  UString Key;                 // ASCII lower case, what JumpTo compares
  TScriptLines Lines;          // preprocessed, as the engine walks them
  std::vector<int> SourceLine;  // 1-based line of the file for each preprocessed line
  std::map<UString, int> Labels;  // label line -> its first source line
  std::set<int> Misread;          // source lines whose characters may have been misread
};

// Construct it from a folder or from scripts, then call Run once; Run moves the report out. The
// checks assume that Scripts is complete, because they look up targets in other scripts.
class TGameLinter {
 public:
  explicit TGameLinter(const fs::path& dir);
  // Scripts given as bytes, with no other asset: every picture and sound is missing.
  explicit TGameLinter(const std::vector<std::pair<UString, std::string>>& scripts);
  TLintReport Run();

 private:
  void Report(const UString& file, int line, bool error, UString text);
  std::vector<UString> ListScriptNames();
  // The file's stream from the file cache (released by the caller), or nullptr when it is missing
  // or cannot be read; a read error is reported, and readError says which it was.
  TMemoryStream* GetAsset(const UString& name, bool& readError);
  void LoadScript(const UString& name);
  void AddScript(const UString& name, const uint8_t* data, size_t size);
  void LoadGameData();
  bool AssetExists(UStringView name) const;
  bool KnownCondition(UStringView text) const;
  void CheckScript(const TScriptInfo& script);
  void CheckCommand(const TScriptInfo& script, int line, const TStringList& words, const UString& tail,
                    int labelBefore);
  void CheckTarget(const TScriptInfo& from, int line, const char16_t* what, UStringView scriptWord,
                   UStringView labelWord);
  void CheckTargets(const TScriptInfo& from, int line, const char16_t* what, const TStringList& words,
                    size_t first);
  void CheckCondition(const TScriptInfo& from, int line, UStringView text);
  void CheckPicture(const TScriptInfo& from, int line, UStringView name, const char16_t* what, bool error);
  void CheckSound(const TScriptInfo& from, int line, UStringView name, const char16_t* what);
  void CheckDifference(const TScriptInfo& from, int line, const TStringList& words);
  void CheckDefaults(const TScriptInfo& from, int line, const TStringList& words);
  void CheckFileWord(const TScriptInfo& from, int line, const TStringList& words);
  void CheckCampaignCommand(const TScriptInfo& from, int line, const TCampaignCommand& command,
                            const TStringList& words);

  fs::path Dir;
  // Declared before Files and therefore destroyed after it; the constructor passes both to
  // AddGameAssetSources.
  std::unique_ptr<TggDPFile> Archive;
  std::vector<fs::path> Folders;  // every folder source, "image" first
  std::unique_ptr<TFileCache> Files;
  std::map<UString, TScriptInfo> Scripts;  // by key
  // The script part is the lower-case key, the label part is the label exactly as written, with
  // its "*".
  std::set<std::pair<UString, UString>> Reached;  // (script key, label) that something jumps to
  // The pointers go to elements of Scripts. They stay valid because loading is over before the
  // first check, and std::map does not move its elements.
  std::vector<std::pair<const TScriptInfo*, int>> EndCommands;  // "終了" lines
  std::map<UString, UString> BattleData;        // stage and battle files: key -> name as stored
  std::vector<TLintBattleStart> BattleStarts;   // "戦闘開始" lines
  bool AnyReturnPoint = false;
  bool GameDataMissing = false;
  bool FromMemory = false;  // the scripts were given, not read from a game folder
  TGameData Data;
  TLintReport Result;
};

TGameLinter::TGameLinter(const fs::path& dir) : Dir(dir) {
  Folders.push_back(dir / "image");
  Files = std::make_unique<TFileCache>(dir / "image", 0x1000000, nullptr);
  try {
    AddGameAssetSources(*Files, dir, Archive, &Folders);
  } catch (const std::exception& e) {
    // An archive that cannot be read becomes an error message, and the lint goes on with the
    // sources added so far.
    Report(u"dat.gdp", 1, true, u"the archive cannot be read: " + Utf8ToU(e.what()));
  }
}

TGameLinter::TGameLinter(const std::vector<std::pair<UString, std::string>>& scripts) {
  Files = std::make_unique<TFileCache>(fs::path(), 0, nullptr);
  for (auto& [name, bytes] : scripts)
    AddScript(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Makes Run skip the game data file, the search for scripts and the battle data, none of which
  // exist for scripts given as bytes.
  FromMemory = true;
}

void TGameLinter::Report(const UString& file, int line, bool error, UString text) {
  Result.Messages.push_back(TLintMessage{file, line, error, std::move(text)});
  // The conditional yields the counter itself and not a copy, so the increment reaches the report.
  // Messages must come through here for the totals to match the list.
  ++(error ? Result.Errors : Result.Warnings);
}

// Where the game would find it: folder names without regard to ASCII case, then the archive.
bool TGameLinter::AssetExists(UStringView name) const { return Files->Exists(name); }

// Lists the script names once each, sorted by lower-case key. As a side effect it fills
// BattleData, which Run needs after the scripts are checked.
std::vector<UString> TGameLinter::ListScriptNames() {
  std::map<UString, UString> names;  // key -> name as stored
  auto consider = [&](const UString& name) {
    const UString key = AsciiLower(name);
    // The game data file is also a ".txt" but not a script; LoadGameData handles it.
    if (FileExtension(key) != u".txt" || key == AsciiLower(TGameData::kFileName)) return;
    if (IsBattleDataName(key)) {
      BattleData.emplace(key, name);
      return;
    }
    // emplace keeps the first name of a key. Folders are visited before the archive, so a file
    // present in both is listed with the folder's spelling.
    names.emplace(key, name);
  };
  for (const fs::path& folder : Folders) {
    std::error_code ec;
    // The error_code forms do not throw: a folder that is missing or cannot be listed just ends
    // its loop.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) consider(Utf8ToU(it->path().filename().string()));
  }
  if (Archive)
    for (int i = 0; i < Archive->LoadedCount(); ++i) consider(Archive->Entry(i).Name);
  std::vector<UString> result;
  for (auto& [key, name] : names) result.push_back(name);
  return result;
}

TMemoryStream* TGameLinter::GetAsset(const UString& name, bool& readError) {
  readError = false;
  try {
    return Files->GetFile(name);
  } catch (const std::exception& e) {
    Report(name, 1, true, u"the file cannot be read: " + Utf8ToU(e.what()));
    readError = true;
    return nullptr;
  }
}

void TGameLinter::LoadScript(const UString& name) {
  bool readError = false;
  TMemoryStream* stream = GetAsset(name, readError);
  // Nothing to add here: GetAsset has already reported a read error, and a missing file gives no
  // script.
  if (!stream) return;
  // Copied because the stream goes back to the cache before the bytes are used.
  const std::vector<uint8_t> bytes = stream->Bytes;
  Files->Release(stream);
  AddScript(name, bytes.data(), bytes.size());
}

// Decodes one script, splits it into preprocessed lines that remember their source line, indexes
// its labels and stores it in Scripts. Both constructors' paths end here, so scripts from memory
// are treated like those from a folder.
void TGameLinter::AddScript(const UString& name, const uint8_t* data, size_t size) {
  TLintDecodedScript decoded = DecodeLintScript(data, size);
  if (decoded.Warning) Report(name, decoded.Warning->first, false, std::move(decoded.Warning->second));
  // Counted before the test for an empty script, so a script that holds no lines is part of the
  // total too.
  ++Result.Scripts;

  TScriptInfo info;
  info.Name = name;
  info.Key = AsciiLower(name);
  info.Misread = std::move(decoded.Misread);
  const std::vector<UString> source = SplitLines(decoded.Text);
  // Preprocessing never joins or reorders lines (comments, brackets and tabs are all handled inside
  // one line), so running it line by line gives the engine's list with each line's origin.
  for (size_t i = 0; i < source.size(); ++i) {
    // U+FFFD is the replacement character that stands for bytes that could not be decoded. The
    // line is reported but still kept and checked.
    if (source[i].find(u'\uFFFD') != UString::npos)
      Report(name, static_cast<int>(i) + 1, true,
             u"the line cannot be decoded (invalid bytes for its encoding: UTF-8 with a byte-order mark, "
             u"or code page 932 without one)");
    for (UString& line : PreprocessScriptLines({source[i]})) {
      info.Lines.push_back(std::move(line));
      info.SourceLine.push_back(static_cast<int>(i) + 1);
    }
  }
  if (info.Lines.empty()) {
    Report(name, 1, true, u"the script holds no lines; the engine cannot load it");
    // The script is left out of Scripts, so a jump to it is reported as going to a script that
    // does not exist.
    return;
  }
  // Only the first line of a repeated label is kept, which is also the line a message about that
  // label names.
  for (size_t i = 0; i < info.Lines.size(); ++i)
    if (!info.Lines[i].empty() && info.Lines[i][0] == u'*') info.Labels.emplace(info.Lines[i], info.SourceLine[i]);
  // A second script whose name differs only in ASCII case is dropped, because the key is already
  // taken.
  Scripts.emplace(info.Key, std::move(info));
}

// Loads the campaign's game data and checks the pictures it names. It runs before the scripts are
// checked, because KnownCondition looks conditions up in Data.
void TGameLinter::LoadGameData() {
  const UString name = TGameData::kFileName;
  bool readError = false;
  TMemoryStream* stream = GetAsset(name, readError);
  // The read error has its own message, so GameDataMissing stays false and the file is not called
  // missing as well.
  if (readError) return;
  if (!stream) {
    GameDataMissing = true;  // a warning when the game uses campaign commands
    return;
  }
  Data.Parse(stream->Data(), stream->Size());
  // Parse keeps no line numbers that this code could ask for, so the text is split once more just
  // to place messages. Both uses of the stream have to come before Release.
  const std::vector<UString> lines = SplitLines(DecodeText(stream->Data(), stream->Size()));
  Files->Release(stream);
  auto lineOf = [&](UStringView key) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t eq = lines[i].find(u'=');
      if (eq == UString::npos) continue;
      UString k = AsciiLower(lines[i].substr(0, eq));
      while (!k.empty() && k.back() == u' ') k.pop_back();
      while (!k.empty() && k.front() == u' ') k.erase(0, 1);
      if (k == key) return static_cast<int>(i) + 1;
    }
    return 1;
  };
  for (int n = 1; n <= 13; ++n) {
    const UString key = u"areabutton" + IntToU(n);
    const UString picture = Data.AreaButton(n);
    // An empty name means no picture is set and is no fault.
    if (!picture.empty() && !AssetExists(picture))
      Report(name, lineOf(key), true, u"area button picture \"" + picture + u"\" exists in no source");
  }
  const UString banner = Data.Banner();
  if (!banner.empty() && !AssetExists(banner))
    Report(name, lineOf(u"banner"), true, u"banner picture \"" + banner + u"\" exists in no source");
}

// An empty text and "." stand for no condition and pass. The rest is looked up with the game data,
// so the answer depends on LoadGameData having run.
bool TGameLinter::KnownCondition(UStringView text) const {
  return text.empty() || text == u"." || FindCampaignCondition(text, Data) != nullptr;
}

void TGameLinter::CheckCondition(const TScriptInfo& from, int line, UStringView text) {
  if (!KnownCondition(text))
    Report(from.Name, line, false,
           u"condition \"" + UString(text) + u"\" has no keyword the campaign knows; it always holds");
}

// Checks one target and, when script and label both exist, marks the label as reached. An empty
// word or "." as the script means the script that holds the line.
void TGameLinter::CheckTarget(const TScriptInfo& from, int line, const char16_t* what, UStringView scriptWord,
                              UStringView labelWord) {
  UString key = from.Key;
  if (!scriptWord.empty() && scriptWord != u".") {
    key = AsciiLower(scriptWord);
    // Script names are compared by lower-case key, while labels further down must match exactly.
    if (!Scripts.count(key)) {
      Report(from.Name, line, true,
             UString(what) + u" target script \"" + UString(scriptWord) + u"\" does not exist");
      return;
    }
  }
  // A target without a label is complete once its script exists. It marks no label as reached.
  if (labelWord.empty() || labelWord == u".") return;
  // at() finds the key in either case: it was just looked up, or it is the key of the script being
  // checked, which is in Scripts itself.
  const TScriptInfo& target = Scripts.at(key);
  if (!target.Labels.count(UString(labelWord))) {
    Report(from.Name, line, true,
           UString(what) + u" target label \"" + UString(labelWord) + u"\" is not in \"" + target.Name + u"\"");
    return;
  }
  Reached.emplace(key, UString(labelWord));
}

// Targets written as one word (a label when it begins with "*", else a script) or as two words in
// either order (the first word decides).
void TGameLinter::CheckTargets(const TScriptInfo& from, int line, const char16_t* what, const TStringList& words,
                               size_t first) {
  if (words.Count() <= first) return;
  const UString& a = words[first];
  // "*end" then "b.txt" and "b.txt" then "*end" both mean the label "*end" in "b.txt". Words after
  // the second are left to the caller.
  const bool aIsLabel = a.starts_with(u'*');
  if (words.Count() > first + 1) {
    const UString& b = words[first + 1];
    if (aIsLabel)
      CheckTarget(from, line, what, b, a);
    else
      CheckTarget(from, line, what, a, b);
  } else if (aIsLabel) {
    CheckTarget(from, line, what, u"", a);
  } else {
    CheckTarget(from, line, what, a, u"");
  }
}

void TGameLinter::CheckPicture(const TScriptInfo& from, int line, UStringView name, const char16_t* what,
                               bool error) {
  if (name.empty() || AssetExists(name)) return;
  UString text = UString(what) + u" picture \"" + UString(name) + u"\" exists in no source";
  // The hint is for names such as "castle": for commands that use this check nothing is appended,
  // so the name has to carry its extension.
  if (FileExtension(name).empty()) text += u" (this command takes the name as written: add its extension)";
  Report(from.Name, line, error, std::move(text));
}

void TGameLinter::CheckSound(const TScriptInfo& from, int line, UStringView name, const char16_t* what) {
  // "." stands for no sound here, just like an empty word.
  if (name.empty() || name == u"." || AssetExists(name)) return;
  UString text = UString(what) + u" sound \"" + UString(name) + u"\" exists in no source";
  if (FileExtension(name).empty()) text += u" (this command takes the name as written: add \".ogg\")";
  Report(from.Name, line, true, std::move(text));
}

void TGameLinter::CheckDifference(const TScriptInfo& from, int line, const TStringList& words) {
  if (words.Count() < 2 || words[1].empty()) return;
  const UString base = NovelDifferenceBase(words[1]);
  const UString& command = words[0];
  // The letter is the third character of a three-character command; any other length leaves it
  // empty and leads to the plain case at the end.
  const UString letter = command.size() == 3 ? AsciiLower(command.substr(2)) : UString();
  if (letter == u"a" || letter == u"b" || letter == u"c" || letter == u"d") {
    CheckPicture(from, line, base + letter + u".png", u"difference", true);
  } else if (letter == u"x" || letter == u"y" || letter == u"z") {
    // These letters need two pictures. With the base "k" and the letter x they are "kx1.png" and
    // "kx2.png", while the letters a to d need one, such as "ka.png".
    CheckPicture(from, line, base + letter + u"1.png", u"difference", true);
    CheckPicture(from, line, base + letter + u"2.png", u"difference", true);
  } else {
    // Without a letter the base is checked as it is, with nothing appended.
    CheckPicture(from, line, base, u"difference", true);
  }
  if (words.Count() >= 3 && !words[2].empty() && words[2] != u".")
    CheckSound(from, line, WithOgg(words[2]), u"difference");
}

void TGameLinter::CheckCampaignCommand(const TScriptInfo& from, int line, const TCampaignCommand& command,
                                       const TStringList& words) {
  if (command.Id == TCampaignCommandId::Battle) {
    // Stored even without an area word, since the battle still starts then; LintBattleData works
    // out the area from the empty word.
    BattleStarts.push_back(TLintBattleStart{from.Name, line, words.Count() > 1 ? words[1] : UString()});
    // The defeat target: script word 2, label word 3, used as written.
    const UString script = words.Count() > 2 ? words[2] : UString();
    const UString label = words.Count() > 3 ? words[3] : UString();
    // With both words empty there is no target of its own to check. A label alone is looked for in
    // this script, which is what "." tells CheckTarget.
    if (!script.empty() || !label.empty())
      CheckTarget(from, line, u"defeat", script.empty() ? u"." : UStringView(script), label);
  } else if (command.Id == TCampaignCommandId::Action && words.Count() > 1) {
    const UString& action = words[1];
    if (!FindCampaignAction(action))
      Report(from.Name, line, false, u"action \"" + action + u"\" is not one the campaign knows; it does nothing");
  }
}

// Handles a line whose first word is no novel command. The word may name a sound or a picture, or
// be a campaign command.
void TGameLinter::CheckFileWord(const TScriptInfo& from, int line, const TStringList& words) {
  const UString name = NovelFileName(words[0]);
  switch (NovelFileKind(name)) {
    case TNovelFileKind::Sound:
      if (!AssetExists(name)) Report(from.Name, line, true, u"sound \"" + name + u"\" exists in no source");
      return;
    case TNovelFileKind::Picture: {
      // An existing picture wins, so a campaign command is considered only when no picture of that
      // name is found. Turning this order round would check a picture line as a command.
      if (AssetExists(name)) return;
      // The engine hands the word to the shell lower-cased.
      if (const TCampaignCommand* command = FindCampaignCommand(AsciiLower(words[0]))) {
        CheckCampaignCommand(from, line, *command, words);
        return;
      }
      Report(from.Name, line, true,
             u"picture \"" + name + u"\" exists in no source, and \"" + words[0] + u"\" is no command");
      return;
    }
    case TNovelFileKind::Other:
      break;
  }
  Report(from.Name, line, false, u"\"" + words[0] + u"\" is neither a picture nor a sound; the line does nothing");
}

// words[1] names the setting and its values start at words[2]. Missing frame pictures are only
// warnings, missing sounds are errors.
void TGameLinter::CheckDefaults(const TScriptInfo& s, int line, const TStringList& words) {
  const size_t n = words.Count();
  if (n < 2) return;
  const TNovelSetting* setting = FindNovelSetting(words[1]);
  if (!setting) {
    Report(s.Name, line, true, u"\"初期値\" has no setting \"" + words[1] + u"\"");
    return;
  }
  switch (setting->Id) {
    case TNovelSettingId::MessageFrame:
      if (n >= 3) CheckPicture(s, line, words[2], u"message frame", false);
      break;
    case TNovelSettingId::ChoiceFrame:
      if (n >= 3) CheckPicture(s, line, words[2], u"choice frame", false);
      break;
    case TNovelSettingId::DifferenceSound:
      // The difference sound gets ".ogg" when it has no extension. The choice sounds below are
      // only put in lower case, so their names must be complete.
      if (n >= 4) CheckSound(s, line, WithOgg(words[3]), u"difference");
      break;
    case TNovelSettingId::ChoiceSound:
      if (n >= 3) CheckSound(s, line, AsciiLower(words[2]), u"choice click");
      if (n >= 4) CheckSound(s, line, AsciiLower(words[3]), u"choice hover");
      break;
    default:
      break;  // numbers and names: nothing that must exist
  }
}

// words[0] is the command, so n counts it too and words[1] is its first argument. The tail is the
// text after the closing mark, and labelBefore is the index in s.Lines of the last label passed,
// or -1.
void TGameLinter::CheckCommand(const TScriptInfo& s, int line, const TStringList& words, const UString& tail,
                               int labelBefore) {
  const TNovelCommand* command = FindNovelCommand(words[0]);
  // Not a novel command: the first word may still be a file name or a campaign command.
  if (!command) return CheckFileWord(s, line, words);
  const size_t n = words.Count();
  switch (command->Id) {
    case TNovelCommandId::Difference:
      return CheckDifference(s, line, words);
    case TNovelCommandId::Jump:
      // The condition is the word after the two target words, so it exists only from four words
      // on.
      if (n >= 4) CheckCondition(s, line, words[3]);
      return CheckTargets(s, line, u"jump", words, 1);
    case TNovelCommandId::Button:
      // The seven include the command itself: picture, condition, script, label, x and y are words
      // 1 to 6.
      if (n < 7) {
        Report(s.Name, line, false,
               u"a button needs seven words (picture/condition/script/label/x/y); this one does nothing");
        return;
      }
      CheckPicture(s, line, words[1], u"button", true);
      CheckCondition(s, line, words[2]);
      CheckTarget(s, line, u"button", words[3], words[4]);
      // The two sounds are words 10 and 11, so they are checked only when there are at least
      // twelve words.
      if (n >= 12) {
        CheckSound(s, line, AsciiLower(words[10]), u"button click");
        CheckSound(s, line, AsciiLower(words[11]), u"button hover");
      }
      return;
    case TNovelCommandId::Choice:
      if (tail.empty()) {
        // A choice without a caption gets this error alone; its condition and targets are not
        // looked at.
        Report(s.Name, line, true, u"choice without a caption (the text after the closing mark)");
        return;
      }
      if (n >= 5) CheckCondition(s, line, words[3]);
      if (n == 1) {
        Report(s.Name, line, false, u"choice without a target; it is never shown");
        return;
      }
      return CheckTargets(s, line, u"choice", words, 1);
    case TNovelCommandId::End:
      // Only noted here, because a script checked later may still set the return point. Run
      // decides once all scripts are done.
      EndCommands.emplace_back(&s, line);
      return;
    case TNovelCommandId::SetReturn:
    case TNovelCommandId::RightClick: {
      const bool setReturn = command->Id == TNovelCommandId::SetReturn;
      const char16_t* what = setReturn ? u"return point" : u"right-click";
      if (setReturn) AnyReturnPoint = true;
      // With script and label both given, the line does not depend on the label before it.
      if (n >= 3) return CheckTargets(s, line, what, words, 1);
      if (!setReturn && n < 2) return;  // clears the target
      // A single word that begins with "*" is the label itself. In the other cases the label
      // before the line is marked as reached, or nothing when no label has been passed yet.
      const bool labelGiven = n == 2 && words[1].starts_with(u'*');
      // Without a label word the target is the last label passed before this line.
      if (!labelGiven && labelBefore >= 0) Reached.emplace(s.Key, s.Lines[static_cast<size_t>(labelBefore)]);
      // The single word is still checked as a script or a label, except for ".", which means this
      // script.
      if (n == 2 && words[1] != u".") CheckTargets(s, line, what, words, 1);
      return;
    }
    case TNovelCommandId::ChoiceFrame:
      if (n >= 2) CheckPicture(s, line, words[1], u"choice frame", false);
      return;
    case TNovelCommandId::Defaults:
      return CheckDefaults(s, line, words);
    default:
      return;  // numbers and modes only: nothing that must exist
  }
}

// Walks the preprocessed lines in order, since labelBefore depends on what came earlier. Labels
// and command lines matter here; other text is skipped.
void TGameLinter::CheckScript(const TScriptInfo& s) {
  int labelBefore = -1;
  TStringList words;
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    const UString& text = s.Lines[i];
    const int line = s.SourceLine[i];
    if (text.empty()) continue;
    if (text[0] == u'*') {
      labelBefore = static_cast<int>(i);
      continue;
    }
    if (text[0] != CommandMark) continue;
    const UString rest = text.substr(1);
    // The search starts behind the opening mark, so the first mark found is the closing one, and
    // anything after it becomes the tail.
    const size_t close = rest.find(CommandMark);
    if (close == UString::npos) {
      // On a misread line the mark may have gone into a misread character: the encoding is the fault.
      if (!s.Misread.count(line)) Report(s.Name, line, true, u"command line without its closing mark");
      continue;
    }
    SplitCommand(UStringView(rest).substr(0, close), words);
    // A command with nothing between its marks has no first word, and CheckCommand reads words[0]
    // without a test.
    if (words.Count() == 0) continue;
    CheckCommand(s, line, words, rest.substr(close + 1), labelBefore);
  }
}

// The order of the steps matters: game data before conditions, all scripts loaded before any is
// checked, and all checked before unreached labels and missing return points are reported. Sorting
// comes last so that it covers the messages of the other modules.
TLintReport TGameLinter::Run() {
  if (!FromMemory) {
    LoadGameData();
    for (const UString& name : ListScriptNames()) LoadScript(name);
  }
  if (!Scripts.count(u"first.txt"))
    Report(u"first.txt", 1, true, u"the first script \"first.txt\" does not exist");
  for (auto& [key, script] : Scripts) CheckScript(script);
  // One return point anywhere in the game is enough for all the end commands.
  if (!AnyReturnPoint)
    for (auto& [script, line] : EndCommands)
      Report(script->Name, line, true, u"\"終了\" target: no \"戻\" in the game sets a return point");
  // Counts the shell's own labels as reached, or they would be reported below. The script names
  // must be lower case to match the keys of Scripts; a pair whose script or label does not exist
  // has no effect.
  for (auto& [script, label] : kShellTargets) Reached.emplace(script, label);
  for (auto& [key, script] : Scripts)
    for (auto& [label, line] : script.Labels)
      if (!Reached.count({key, label}))
        Report(script.Name, line, false, u"label \"" + label + u"\" is not reached by any jump");
  if (!FromMemory) {
    // The callback captures this and the cache is passed as a plain pointer, so the input must not
    // outlive this linter. It is used only inside this block.
    TLintBattleInput battle{Files.get(), {}, BattleStarts, [this](UStringView n) { return AssetExists(n); }};
    for (auto& [key, name] : BattleData) battle.DataFiles.push_back(name);
    // Going through Report adds the battle messages to the error and warning totals.
    for (TLintMessage& m : LintBattleData(battle)) Report(m.File, m.Line, m.Error, std::move(m.Text));
  }
  TLintWarningInput warnings{{}, Files.get(), Dir, &Data, GameDataMissing,
                             [](UStringView word) { return FindCampaignCommand(word) != nullptr; }};
  // Passes pointers into Scripts instead of copies; Scripts no longer changes at this point.
  for (auto& [key, script] : Scripts) warnings.Scripts.push_back({&script.Name, &script.Lines, &script.SourceLine});
  for (TLintMessage& m : LintWarnings(warnings)) Report(m.File, m.Line, m.Error, std::move(m.Text));
  // The sort is stable, so messages for the same file and line stay in the order in which the
  // checks found them.
  std::stable_sort(Result.Messages.begin(), Result.Messages.end(),
                   [](const TLintMessage& a, const TLintMessage& b) {
                     return a.File != b.File ? a.File < b.File : a.Line < b.Line;
                   });
  return std::move(Result);
}

}  // namespace

TLintReport LintGame(const fs::path& programDir) {
  TGameLinter linter(programDir);
  return linter.Run();
}

TLintReport LintScripts(const std::vector<std::pair<UString, std::string>>& scripts) {
  TGameLinter linter(scripts);
  return linter.Run();
}

// Gives text like "first.txt:12: error: " followed by the message.
std::string FormatLintMessage(const TLintMessage& message) {
  return UToUtf8(message.File) + ":" + std::to_string(message.Line) + (message.Error ? ": error: " : ": warning: ") +
         UToUtf8(message.Text);
}

// Returns 1 for a wrong number of arguments, a path that is not a folder, or a report with at
// least one error. Warnings alone still return 0, so a calling script can tell a playable game by
// the exit code.
int RunLintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: luminafort-cli lint PROGRAM_DIR\n";
    return 1;
  }
  const fs::path dir(args[0]);
  std::error_code ec;
  // With the error_code form a missing path gives false and the message below, not an exception.
  if (!fs::is_directory(dir, ec)) {
    err << "lint: " << args[0] << " is not a folder\n";
    return 1;
  }
  const TLintReport report = LintGame(dir);
  for (const TLintMessage& message : report.Messages) out << FormatLintMessage(message) << '\n';
  out << "lint: " << report.Scripts << " scripts, " << report.Errors << (report.Errors == 1 ? " error, " : " errors, ")
      << report.Warnings << (report.Warnings == 1 ? " warning" : " warnings") << '\n';
  return report.Errors > 0 ? 1 : 0;
}

int RunLintMain(int argc, char** argv) {
  std::vector<std::string> args;
  // Starts at 1 because argv[0] is not an argument; RunLintCommand expects exactly one.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return RunLintCommand(args, std::cout, std::cerr);
}
