// The game's data file ("gamedata.txt"): arbitrary bytes are parsed and every key the shell and
// the campaign read is read. Parsing the parsed file's own lines back must give the same values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/GameData.h"
#include "core/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TGameData game;
  game.Parse(data, size);
  size_t total = game.Url().size() + game.Banner().size();
  for (int n = 1; n <= 11; ++n) total += game.VoiceCaption(n).size();
  for (int n = 1; n <= 32; ++n) {
    total += game.ItemName(n).size();
    for (const UString& line : game.ItemDescription(n)) total += line.size();
  }
  for (int n = 1; n <= 14; ++n) total += game.AreaName(n).size() + game.AreaButton(n).size();
  for (int n = 1; n <= 9; ++n) total += game.HeroineName(n).size();
  for (char16_t c = u'A'; c <= u'D'; ++c) total += game.AppearanceKey(c).size();
  (void)total;

  // A value written back as "key=value" (line breaks escaped) reads back unchanged.
  const UString url = game.Url();
  if (url.find_first_of(u"\r\n\\") == UString::npos && (url.empty() || (url.front() != u' ' && url.back() != u' ' &&
                                                                         url.front() != u'\t' && url.back() != u'\t' &&
                                                                         url.front() != u'\u3000' && url.back() != u'\u3000'))) {
    const std::string line = "\xEF\xBB\xBFurl=" + UToUtf8(url) + "\n";
    TGameData again;
    again.Parse(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    if (again.Url() != url && url.find(u'\uFFFD') == UString::npos) std::abort();
  }
  return 0;
}
