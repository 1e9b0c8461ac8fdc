// Profile files ("Config.ini"): arbitrary bytes are parsed, the keys the game reads are read, keys
// are written and the result is written to memory and read back. The values written must read back
// unchanged, whatever the rest of the file holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TProfileFile profile;
  profile.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));

  int sum = profile.ReadInteger(u"Window", u"X", -32768) + profile.ReadInteger(u"Window", u"Y", -32768) +
            profile.ReadInteger(u"Sound", u"Volume", 60) + profile.ReadInteger(u"Text", u"Speed", 30);
  for (int c = 0; c < 16; ++c) sum += profile.ReadInteger(u"Sound", u"Volume" + IntToU(c), 60);
  sum += profile.ReadBool(u"Text", u"AA", true) ? 1 : 0;
  size_t captions = 0;
  for (int s = 0; s < 16; ++s) {
    const UString key = s < 10 ? u"Item0" + IntToU(s) : u"Item" + IntToU(s);
    captions += profile.ReadString(u"Save", key, u"").size();
  }
  captions += profile.ReadString(u"Path", u"Path", u"").size();
  (void)sum;
  (void)captions;

  const UString caption = u"2026/12/21 09:05:07 12ターン 制圧3箇所 将軍2名(&R)";
  profile.WriteString(u"Save", u"Item03", caption);
  profile.WriteInteger(u"Sound", u"Volume", 45);
  profile.WriteBool(u"Text", u"AA", false);
  profile.WriteString(u"New Section", u"Key", u"value");
  const std::string bytes = profile.SaveToBytes();

  TProfileFile reread;
  reread.LoadFromBytes(bytes);
  if (reread.ReadString(u"Save", u"Item03", u"") != caption) std::abort();
  if (reread.ReadInteger(u"Sound", u"Volume", -1) != 45) std::abort();
  if (reread.ReadBool(u"Text", u"AA", true)) std::abort();
  if (reread.ReadString(u"new section", u"KEY", u"") != u"value") std::abort();
  // Writing what was read gives the same file again.
  if (reread.SaveToBytes() != bytes) std::abort();
  return 0;
}
