#include "novel/RCacheScr.h"

#include <climits>

#include "core/Text.h"

namespace {

constexpr char16_t kEsc = u'\x1B';  // temporary marker of the bracket pairs
constexpr size_t kCommentCut = 1024;  // characters a comment removes from a command line

// Every occurrence of find replaced, scanning left to right without overlap; case-sensitive.
UString ReplaceAll(const UString& text, UStringView find, UStringView replace) {
  if (find.empty()) return text;
  UString out;
  out.reserve(text.size() + text.size() / 8);
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(find, pos);
    if (hit == UString::npos) break;
    out.append(text, pos, hit - pos);
    out.append(replace);
    pos = hit + find.size();
  }
  out.append(text, pos, UString::npos);
  return out;
}

// Comment lines go; a comment after a bracketed command is cut off; "//" elsewhere is text.
void StripComments(std::vector<UString>& lines) {
  size_t kept = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    UString& line = lines[i];
    const size_t at = line.find(u"//");
    if (at == 0) continue;  // the whole line is a comment: it leaves nothing behind
    if (at != UString::npos && (line[0] == u'[' || line[0] == CommandMark)) line.erase(at, kCommentCut);
    if (kept != i) lines[kept] = std::move(line);
    ++kept;
  }
  lines.resize(kept);
}

}  // namespace

TScriptLines PreprocessScriptLines(std::vector<UString> lines) {
  StripComments(lines);
  UString text = JoinLinesCrLf(lines);
  lines.clear();
  const UString mark(1, CommandMark);
  const UString esc(1, kEsc);
  text = ReplaceAll(text, u"\t", u"\u3000\u3000");
  text = ReplaceAll(text, u"[[", esc);
  text = ReplaceAll(text, u"[", mark);
  text = ReplaceAll(text, esc, u"[[");
  text = ReplaceAll(text, u"]]", esc);
  text = ReplaceAll(text, u"]", mark);
  text = ReplaceAll(text, esc, u"]]");
  text = ReplaceAll(text, mark + mark, mark + u"\r\n" + mark);
  return SplitLines(text);
}

TScriptLines PreprocessScript(const uint8_t* data, size_t size) {
  return PreprocessScriptLines(SplitLines(DecodeText(data, size)));
}

TScriptCache::TScriptCache(TFileCache* files, int32_t limit) : Files(files) { SetLimit(limit); }

std::unique_ptr<TScriptLines> TScriptCache::LoadItem(UStringView name) {
  if (!Files) return nullptr;
  TMemoryStream* stream = Files->GetFile(name);
  if (!stream) return nullptr;
  // The stream goes back to the file cache whatever preprocessing does.
  struct TGiveBack {
    TFileCache* Files;
    TMemoryStream* Stream;
    ~TGiveBack() { Files->Release(Stream); }
  } giveBack{Files, stream};
  auto lines = std::make_unique<TScriptLines>(PreprocessScript(stream->Data(), stream->Size()));
  if (lines->empty()) return nullptr;  // a file without lines counts as missing
  return lines;
}

int32_t TScriptCache::ItemCost(const TScriptLines& lines) const {
  const int64_t cost = static_cast<int64_t>(lines.size()) * 256 + 512;
  return cost > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cost);
}
