#pragma once
// TScriptCache: story scripts by file name, read through the file cache and preprocessed once into
// the list of lines the interpreter walks. Lists are shared by every holder and never changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/UString.h"
#include "resources/RCache.h"
#include "resources/RCacheFile.h"

// One preprocessed script: its lines without line breaks, indexed from 0.
using TScriptLines = std::vector<UString>;

// The command mark "■" (U+25A0): a line that begins with it is a command line.
constexpr char16_t CommandMark = u'\u25A0';

class TScriptCache : public TCacheList<TScriptLines> {
 public:
  // files is used, not owned; limit is the byte budget of idle scripts (the shell uses 0x300000).
  TScriptCache(TFileCache* files, int32_t limit);

 protected:
  // Reads the file under the requested name and preprocesses it; nullptr when the file cache has
  // no such file or the file holds no lines at all. A damaged archive entry throws (EError) after
  // the file cache's own handling; the stream is always given back.
  std::unique_ptr<TScriptLines> LoadItem(UStringView name) override;
  // 256 per line plus 512 (saturating at the 32-bit limit).
  int32_t ItemCost(const TScriptLines& lines) const override;

 private:
  TFileCache* Files;
};

// The whole preprocessing of a script file's bytes: decoding (byte-order mark, else code page 932),
// the comment pass, the eight whole-text replacements and splitting into lines.
TScriptLines PreprocessScript(const uint8_t* data, size_t size);
// The same from the already decoded lines (the comment pass on).
TScriptLines PreprocessScriptLines(std::vector<UString> lines);
