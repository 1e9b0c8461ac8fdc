#include "cli/LintWarnings.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/GameData.h"
#include "cli/LintPictureSize.h"
#include "core/StringList.h"
#include "core/Text.h"
#include "layers/RLayerMessage.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelCommandTable.h"
#include "novel/RNovelTokens.h"
#include "resources/FolderIndex.h"
#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

namespace {

// The story's screen, which decides a picture's role from its size.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The message frame the engine makes when no "初期値 文章枠" replaces it.
constexpr int kDefaultFrameWidth = 800;
constexpr int kDefaultFrameHeight = 120;

enum class TRole { Background, Face, Standing };

// As the engine places a picture: a background fills the screen; a face picture is square and
// less than half the screen high; anything else stands.
TRole RoleOf(TPictureSize s) {
  if (s.Width >= kScreenWidth && s.Height >= kScreenHeight) return TRole::Background;
  if (s.Width == s.Height && s.Height * 2 < kScreenHeight) return TRole::Face;
  return TRole::Standing;
}

const char16_t* RoleText(TRole role) {
  switch (role) {
    case TRole::Background: return u"a background";
    case TRole::Face: return u"a face picture";
    case TRole::Standing: return u"a standing picture";
  }
  return u"";
}

UString SizeText(TPictureSize s) { return IntToU(s.Width) + u" x " + IntToU(s.Height); }

bool IsPositionWord(UStringView w) {
  for (UStringView p : {u"左端", u"左", u"中左", u"中右", u"右", u"右端"})
    if (w == p) return true;
  return false;
}
bool IsNumber(UStringView w) { return !w.empty() && StrToIntDef(w, INT32_MIN) != INT32_MIN; }

// A command line split as the engine splits it; false for any other line, or one without its
// closing mark.
bool ParseCommand(const UString& line, TStringList& words, UString& tail) {
  if (line.empty() || line[0] != CommandMark) return false;
  const UStringView rest = UStringView(line).substr(1);
  const size_t close = rest.find(CommandMark);
  if (close == UStringView::npos) return false;
  SplitCommand(rest.substr(0, close), words);
  tail = UString(rest.substr(close + 1));
  return words.Count() > 0;
}

UStringView Word(const TStringList& words, size_t i) { return i < words.Count() ? UStringView(words[i]) : UStringView(); }
int Number(const TStringList& words, size_t i, int def) { return StrToIntDef(Word(words, i), def); }

bool IsCommand(const TStringList& words, TNovelCommandId id) {
  const TNovelCommand* command = FindNovelCommand(words[0]);
  return command && command->Id == id;
}
bool IsSetting(const TStringList& words, TNovelSettingId id) {
  if (!IsCommand(words, TNovelCommandId::Defaults) || words.Count() < 2) return false;
  const TNovelSetting* setting = FindNovelSetting(words[1]);
  return setting && setting->Id == id;
}

// The message window: its frame, margins and fonts, as the defaults command leaves them.
struct TWindowSettings {
  int Width = kDefaultFrameWidth, Height = kDefaultFrameHeight;
  TMargins Margins;
  UString FontName = u"ＭＳ Ｐ明朝";
  int FontSize = 22, LinePitch = 28;  // pixels
};

// Lays text out as the message window does and tells which characters it cannot show.
class TPageModel {
 public:
  explicit TPageModel(const TWindowSettings& defaults) : Defaults(defaults) {
    Message.AntiAlias = false;  // the layout is the same; plain drawing is cheaper
    Layout();
  }
  // "初期値 文章枠": a new frame, in which the window is laid out again with the font in force.
  void SetFrame(const TWindowSettings& defaults) {
    Defaults = defaults;
    if (Message.Bitmap) Message.Bitmap->SetSize(Defaults.Width, Defaults.Height);
    Message.Margins = Defaults.Margins;
    Message.ClearText();
  }
  // "初期値" with the font or a fade time: the defaults, whose font is then in force.
  void SetDefaults(const TWindowSettings& defaults) {
    Defaults = defaults;
    ResetFont();
  }
  const TWindowSettings& GetDefaults() const { return Defaults; }
  // "フォント": the font in force until the next page break.
  void SetFont(UStringView name, int size, int pitch) {
    if (!name.empty() && name != u".") Message.Font.Name = UString(name);
    Message.Font.Height = size;
    Message.LinePitch = pitch;
  }
  // A page break puts the default font back; a jump only clears the window.
  void PageBreak() {
    ResetFont();
    Message.ClearText();
  }
  void Clear() { Message.ClearText(); }
  // True when the character is not shown: it falls below the window's last line.
  bool Put(char16_t ch) {
    const int h = Message.Font.Height;
    const int height = Message.Bitmap ? Message.Bitmap->Height() : 0;
    const int64_t y = Message.CursorY;
    const bool fits = y + h < height;
    const bool atLineStart = Message.AtLineStart;
    Message.PutChar(ch);
    if (!fits) return true;
    // A character that moved to a new line before it was drawn (it did not fit the line's width)
    // is dropped when that line lies below the window.
    const bool wrapped = Message.CursorY != y && !atLineStart && Message.NoLineStart.find(ch) == UString::npos;
    return wrapped && y + Message.LinePitch + h >= height;
  }
  void EndLine() { Message.NewLine(); }
  // The lines the window shows with the font in force.
  int VisibleLines() const {
    const int height = Message.Bitmap ? Message.Bitmap->Height() : 0;
    int lines = 0;
    for (int64_t y = Message.Margins.Top; y + Message.Font.Height < height && lines < 1000; y += std::max(1, Message.LinePitch))
      ++lines;
    return lines;
  }

 private:
  void ResetFont() { SetFont(Defaults.FontName, Defaults.FontSize, Defaults.LinePitch); }
  void Layout() {
    ResetFont();
    SetFrame(Defaults);
  }
  TWindowSettings Defaults;
  TLayerMessage Message;
};

class TWarner {
 public:
  explicit TWarner(const TLintWarningInput& in);
  std::vector<TLintMessage> Run();

 private:
  void Warn(const UString& file, int line, UString text) {
    Result.push_back(TLintMessage{file, line, false, std::move(text)});
  }
  // Once per picture and kind of finding: a picture used often is named once.
  bool FirstTime(UStringView picture, int kind) { return Named.emplace(AsciiLower(picture), kind).second; }
  std::optional<TPictureSize> SizeOf(UStringView name);
  UString FolderOf(UStringView name);
  bool Exists(UStringView name) const { return In.Files && In.Files->Exists(name); }
  const TLintScriptView* Script(UStringView name) const;
  bool HasLabel(UStringView script, UStringView label) const;

  void CheckCommands(const TLintScriptView& s);
  void CheckPicture(const TLintScriptView& s, int line, const TStringList& words, const UString& name);
  void CheckDifference(const TLintScriptView& s, int line, const TStringList& words);
  void CheckButton(const TLintScriptView& s, int line, const TStringList& words);
  void CheckShellTarget(const TLintScriptView& s, int line, UStringView script, UStringView label,
                        const char16_t* why);
  void ApplyDefaults(TWindowSettings& w, const TStringList& words, bool& newFrame);
  TWindowSettings GameDefaults();
  void CheckPages(const TLintScriptView& s, const TWindowSettings& start);
  void CheckTextBeforeJump(const TLintScriptView& s);
  void CheckTitle();
  void CheckAccessKeys();

  const TLintWarningInput& In;
  std::map<UString, std::optional<TPictureSize>> Sizes;  // by ASCII lower-case name
  std::vector<std::pair<UString, TFolderIndex>> Folders;  // the picture folders, in search order
  std::set<std::pair<UString, int>> Named;
  bool SavesUsed = false, DefeatDefaultUsed = false;
  std::optional<std::pair<const TLintScriptView*, int>> FirstCampaignCommand;
  std::vector<TLintMessage> Result;
};

TWarner::TWarner(const TLintWarningInput& in) : In(in) {
  std::error_code ec;
  // Without the archive the game reads the folders; "bgimage" is searched before "fgimage".
  if (!In.ProgramDir.empty() && !fs::is_regular_file(In.ProgramDir / "dat.gdp", ec))
    for (const char* folder : {"bgimage", "fgimage"}) Folders.emplace_back(Utf8ToU(folder), In.ProgramDir / folder);
}

std::optional<TPictureSize> TWarner::SizeOf(UStringView name) {
  const UString key = AsciiLower(name);
  if (auto found = Sizes.find(key); found != Sizes.end()) return found->second;
  std::optional<TPictureSize> size;
  if (In.Files && In.Files->Exists(name)) {
    try {
      if (TMemoryStream* stream = In.Files->GetFile(name)) {
        size = ReadPictureSize(stream->Data(), stream->Size());
        In.Files->Release(stream);
      }
    } catch (const std::exception&) {
      // A picture that cannot be read is not this rule's to report.
    }
  }
  Sizes.emplace(key, size);
  return size;
}

UString TWarner::FolderOf(UStringView name) {
  for (auto& [folder, index] : Folders)
    if (index.Find(name)) return folder;
  return {};
}

const TLintScriptView* TWarner::Script(UStringView name) const {
  const UString key = AsciiLower(name);
  for (const TLintScriptView& s : In.Scripts)
    if (AsciiLower(*s.Name) == key) return &s;
  return nullptr;
}

bool TWarner::HasLabel(UStringView script, UStringView label) const {
  const TLintScriptView* s = Script(script);
  return s && std::find(s->Lines->begin(), s->Lines->end(), label) != s->Lines->end();
}

void TWarner::CheckPicture(const TLintScriptView& s, int line, const TStringList& words, const UString& name) {
  const std::optional<TPictureSize> size = SizeOf(name);
  if (!size) return;
  const TRole role = RoleOf(*size);
  const UString what = u"picture \"" + name + u"\" is " + SizeText(*size) + u", which makes it " + RoleText(role);
  const size_t n = words.Count();
  const bool positioned = IsPositionWord(Word(words, 1)) || IsPositionWord(Word(words, 2)) ||
                          (n >= 3 && IsNumber(Word(words, 1)) && IsNumber(Word(words, 2)));
  const UString folder = FolderOf(name);
  if (role == TRole::Background && (size->Width != kScreenWidth || size->Height != kScreenHeight)) {
    if (FirstTime(name, 0))
      Warn(*s.Name, line, what + u": it is drawn from the top-left corner and cut at 800 x 600; make it 800 x 600");
  } else if (role == TRole::Face && n >= 3) {
    Warn(*s.Name, line, what + u", and a face picture command with three or more words does nothing; a face takes "
                               u"only a time or \"消\"");
  } else if (role != TRole::Standing && positioned) {
    Warn(*s.Name, line, what + u", which takes no position; only standing pictures do (any size but 800 x 600 "
                               u"or larger, or square and under 300 high)");
  } else if (role == TRole::Standing && n >= 3 && Word(words, 2) == kNoSkipWord) {
    Warn(*s.Name, line, what + u": \"禁スキップ\" goes with backgrounds (800 x 600) only and is taken as a position");
  } else if (folder == u"bgimage" && role != TRole::Background) {
    if (FirstTime(name, 1))
      Warn(*s.Name, line, what + u" although it lies in \"bgimage\"; a background is 800 x 600");
  } else if (folder == u"fgimage" && role == TRole::Background) {
    if (FirstTime(name, 1))
      Warn(*s.Name, line, what + u" although it lies in \"fgimage\"; standing and face pictures are smaller than "
                                 u"the screen");
  }
}

void TWarner::CheckDifference(const TLintScriptView& s, int line, const TStringList& words) {
  if (words.Count() < 2 || words[1].empty()) return;
  const UString base = NovelDifferenceBase(words[1]);
  const UString letter = words[0].size() == 3 ? AsciiLower(words[0].substr(2)) : UString();
  std::vector<UString> pictures;
  if (letter == u"a" || letter == u"b" || letter == u"c" || letter == u"d") pictures = {base + letter + u".png"};
  else if (letter == u"x" || letter == u"y" || letter == u"z") pictures = {base + letter + u"1.png", base + letter + u"2.png"};
  else pictures = {base};
  for (const UString& picture : pictures) {
    const std::optional<TPictureSize> size = SizeOf(picture);
    if (size && (size->Width != kScreenWidth || size->Height != kScreenHeight) && FirstTime(picture, 2))
      Warn(*s.Name, line, u"difference picture \"" + picture + u"\" is " + SizeText(*size) +
                              u"; it replaces the background: make it 800 x 600");
  }
}

void TWarner::CheckButton(const TLintScriptView& s, int line, const TStringList& words) {
  if (words.Count() < 7) return;
  const std::optional<TPictureSize> size = SizeOf(words[1]);
  if (size && size->Height % 3 != 0 && FirstTime(words[1], 3))
    Warn(*s.Name, line, u"button picture \"" + words[1] + u"\" is " + SizeText(*size) +
                            u": its height is no multiple of 3, though it holds the normal, hover and pressed "
                            u"images stacked");
}

void TWarner::CheckShellTarget(const TLintScriptView& s, int line, UStringView script, UStringView label,
                               const char16_t* why) {
  if (HasLabel(script, label)) return;
  const UString missing = Script(script) ? u"\"" + UString(script) + u"\" has no label \"" + UString(label) + u"\""
                                         : u"there is no \"" + UString(script) + u"\"";
  Warn(*s.Name, line, UString(why) + u" \"" + UString(label) + u"\" of \"" + UString(script) + u"\", but " + missing);
}

void TWarner::CheckCommands(const TLintScriptView& s) {
  TStringList words;
  UString tail;
  for (size_t i = 0; i < s.Lines->size(); ++i) {
    if (!ParseCommand((*s.Lines)[i], words, tail)) continue;
    const int line = (*s.SourceLine)[i];
    const TNovelCommand* command = FindNovelCommand(words[0]);
    if (command) {
      if (command->Id == TNovelCommandId::Difference) CheckDifference(s, line, words);
      if (command->Id == TNovelCommandId::Button) CheckButton(s, line, words);
      continue;
    }
    const UString name = NovelFileName(words[0]);
    if (NovelFileKind(name) != TNovelFileKind::Picture) continue;
    if (Exists(name)) {
      CheckPicture(s, line, words, name);
      continue;
    }
    const UString keyword = AsciiLower(words[0]);
    if (!In.IsCampaignCommand || !In.IsCampaignCommand(keyword)) continue;
    if (!FirstCampaignCommand) FirstCampaignCommand.emplace(&s, line);
    const bool erase = Word(words, 1) == u"消" || Word(words, 1) == u"消去";
    if (keyword == u"上部情報" && !erase && !SavesUsed) {
      SavesUsed = true;
      CheckShellTarget(s, line, u"行動.txt", u"*行動フェイズ",
                       u"the status line enables saving, and loading a save jumps to");
    } else if (keyword == u"戦闘開始" && Word(words, 2).empty() && Word(words, 3).empty() && !DefeatDefaultUsed) {
      DefeatDefaultUsed = true;
      CheckShellTarget(s, line, u"敗北.txt", u"*スタート", u"a battle without a defeat target jumps after a defeat to");
    }
  }
}

void TWarner::ApplyDefaults(TWindowSettings& w, const TStringList& words, bool& newFrame) {
  newFrame = false;
  if (IsSetting(words, TNovelSettingId::MessageFrame)) {
    // The engine keeps the old frame when the picture cannot be loaded.
    const std::optional<TPictureSize> size = Exists(Word(words, 2)) ? SizeOf(Word(words, 2)) : std::nullopt;
    if (!size) return;
    w.Width = size->Width;
    w.Height = size->Height;
    if (words.Count() >= 6)
      w.Margins = TMargins{Number(words, 5, 0), Number(words, 6, 0), Number(words, 7, 0), Number(words, 8, 0)};
    newFrame = true;
  } else if (IsSetting(words, TNovelSettingId::Font)) {
    if (!Word(words, 2).empty()) w.FontName = UString(Word(words, 2));
    w.FontSize = Number(words, 3, w.FontSize);
    w.LinePitch = Number(words, 4, w.LinePitch);
  }
}

// The window as "first.txt" leaves it, where games set their defaults before anything is shown.
TWindowSettings TWarner::GameDefaults() {
  TWindowSettings w;
  const TLintScriptView* first = Script(u"first.txt");
  if (!first) return w;
  TStringList words;
  UString tail;
  bool newFrame = false;
  for (const UString& text : *first->Lines)
    if (ParseCommand(text, words, tail)) ApplyDefaults(w, words, newFrame);
  return w;
}

void TWarner::CheckPages(const TLintScriptView& s, const TWindowSettings& start) {
  TPageModel page(start);
  bool reported = false;  // this page's overflow is named already
  auto show = [&](UStringView text, int line) {
    for (char16_t ch : text)
      if (page.Put(ch) && !reported) {
        reported = true;
        Warn(*s.Name, line, u"the page holds more lines than the message window shows (" +
                                IntToU(page.VisibleLines()) + u"): this text is not shown; end the page with an "
                                                              u"empty line before it");
      }
    page.EndLine();
  };
  TStringList words;
  UString tail;
  for (size_t i = 0; i < s.Lines->size(); ++i) {
    const UString& text = (*s.Lines)[i];
    const int line = (*s.SourceLine)[i];
    if (text.empty()) {
      page.PageBreak();
      reported = false;
      continue;
    }
    if (text[0] == u'*') continue;
    if (text[0] != CommandMark) {
      show(text, line);
      continue;
    }
    if (!ParseCommand(text, words, tail)) continue;
    const TNovelCommand* command = FindNovelCommand(words[0]);
    const TNovelCommandId id = command ? command->Id : TNovelCommandId::Defaults;
    if (command && (id == TNovelCommandId::Jump || id == TNovelCommandId::End)) {
      // A jump clears the window; after "終了" the story goes on elsewhere.
      if (id == TNovelCommandId::End || words.Count() >= 2) {
        page.Clear();
        reported = false;
      }
    } else if (command && id == TNovelCommandId::Font && words.Count() >= 4) {
      page.SetFont(words[1], Number(words, 2, page.GetDefaults().FontSize),
                   Number(words, 3, page.GetDefaults().LinePitch));
    } else if (command && id == TNovelCommandId::Defaults && words.Count() >= 2) {
      TWindowSettings w = page.GetDefaults();
      bool newFrame = false;
      ApplyDefaults(w, words, newFrame);
      const TNovelSetting* setting = FindNovelSetting(words[1]);
      switch (setting ? setting->Id : TNovelSettingId::Volume) {
        case TNovelSettingId::MessageFrame:
          if (newFrame) page.SetFrame(w), reported = false;
          break;
        // These end by putting the default font in force.
        case TNovelSettingId::Font:
        case TNovelSettingId::BackgroundFade:
        case TNovelSettingId::StandingFade:
        case TNovelSettingId::FaceFade:
          page.SetDefaults(w);
          break;
        default:
          break;
      }
    }
    // The text after a command's closing mark is shown as a line of its own; a choice's is its caption.
    if (!tail.empty() && !(command && id == TNovelCommandId::Choice)) show(tail, line);
  }
}

void TWarner::CheckTextBeforeJump(const TLintScriptView& s) {
  TStringList words;
  UString tail;
  const std::vector<UString>& lines = *s.Lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const UString& text = lines[i];
    if (text.empty() || text[0] == u'*') continue;
    if (text[0] == CommandMark && (!ParseCommand(text, words, tail) || tail.empty() ||
                                   IsCommand(words, TNovelCommandId::Choice)))
      continue;
    // The next line the engine steps, past labels (which end the frame without a wait).
    size_t next = i + 1;
    while (next < lines.size() && !lines[next].empty() && lines[next][0] == u'*') ++next;
    if (next >= lines.size() || !ParseCommand(lines[next], words, tail)) continue;
    if (IsCommand(words, TNovelCommandId::Jump) && words.Count() >= 2)
      Warn(*s.Name, (*s.SourceLine)[i],
           u"this text is cleared by the jump that follows it before anyone can read it; put an empty line (a "
           u"click wait) or a wait between them");
  }
}

void TWarner::CheckTitle() {
  const TLintScriptView* title = Script(u"title.txt");
  if (title && !HasLabel(u"title.txt", u"*スタート"))
    Warn(*title->Name, 1, u"the menu item タイトルに戻る(&T) jumps to \"*スタート\" of \"title.txt\", but it has no "
                          u"such label");
}

void TWarner::CheckAccessKeys() {
  if (!In.Data) return;
  // Where each voice caption is set: the last line of its key, as the last value counts.
  std::map<UString, int> keyLines;
  if (In.Files) {
    try {
      if (TMemoryStream* stream = In.Files->GetFile(TGameData::kFileName)) {
        const std::vector<UString> lines = SplitLines(DecodeText(stream->Data(), stream->Size()));
        In.Files->Release(stream);
        for (size_t i = 0; i < lines.size(); ++i) {
          const size_t eq = lines[i].find(u'=');
          if (eq == UString::npos) continue;
          UString key = AsciiLower(lines[i].substr(0, eq));
          key.erase(std::remove(key.begin(), key.end(), u' '), key.end());
          keyLines[key] = static_cast<int>(i) + 1;
        }
      }
    } catch (const std::exception&) {
      // The game data's own reading reports a file that cannot be read.
    }
  }
  std::map<char16_t, UString> taken;  // access key -> the first caption with it
  for (UStringView caption : VolumeMenuCaptions()) taken.emplace(AccessKey(caption), UString(caption));
  for (int n = 1; n <= 11; ++n) {
    const UString caption = In.Data->VoiceCaption(n);
    const char16_t key = AccessKey(caption);
    if (key == 0) continue;
    auto [at, fresh] = taken.emplace(key, caption);
    if (fresh) continue;
    const UString name = u"voice" + IntToU(n);
    const auto line = keyLines.find(name);
    Warn(TGameData::kFileName, line == keyLines.end() ? 1 : line->second,
         u"the access key " + UString(1, key) + u" of " + name + u" \"" + caption + u"\" is also that of \"" +
             at->second + u"\" in the volume menu, so the key cannot reach both; give it a key of its own");
  }
}

std::vector<TLintMessage> TWarner::Run() {
  const TWindowSettings defaults = GameDefaults();
  for (const TLintScriptView& s : In.Scripts) {
    CheckCommands(s);
    // "first.txt" sets the defaults as it goes; every other script starts with them set.
    CheckPages(s, AsciiLower(*s.Name) == u"first.txt" ? TWindowSettings() : defaults);
    CheckTextBeforeJump(s);
  }
  CheckTitle();
  CheckAccessKeys();
  if (In.GameDataMissing && FirstCampaignCommand) {
    const auto& [script, line] = *FirstCampaignCommand;
    Warn(TGameData::kFileName, 1,
         u"the game data file is missing, and the game uses campaign commands (" + *script->Name + u":" +
             IntToU(line) + u"): item, area and heroine names and the voice menus' captions come from it");
  }
  return std::move(Result);
}

}  // namespace

std::span<const UStringView> VolumeMenuCaptions() {
  // The volume menu's own items, as the shell builds them before the voices.
  static constexpr UStringView kCaptions[] = {u"マスター(&M)", u"音楽(&B)", u"効果音(&E)"};
  return kCaptions;
}

char16_t AccessKey(UStringView caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != u'&') continue;
    if (caption[i + 1] == u'&') {
      ++i;  // "&&" is an ampersand
      continue;
    }
    const char16_t c = caption[i + 1];
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
  }
  return 0;
}

std::vector<TLintMessage> LintWarnings(const TLintWarningInput& input) {
  TWarner warner(input);
  return warner.Run();
}
