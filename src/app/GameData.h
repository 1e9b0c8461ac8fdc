#pragma once
// TGameData: the game content the shell itself needs (menu captions, the about box's address, the
// campaign's names), read from one text file of the game, "gamedata.txt", through the file cache so
// that it can lie in the archive as well as in a folder.
//
// Format of "gamedata.txt":
// - decoded like every text file the program reads whole: by its byte-order mark (UTF-8 or UTF-16),
//   otherwise code page 932;
// - one entry per line, "key=value"; the key is everything before the first "=", without the
//   spaces around it, compared without regard to ASCII case; the value is everything after the
//   "=", without leading and trailing spaces;
// - a line whose first non-space character is ";" is a comment; empty lines and lines without "="
//   are ignored; a key given twice keeps its last value;
// - in values, "\n" stands for a line break and "\\" for one backslash.
// Keys the shell reads:
//   url=                 the maker's web address shown in the about box (http or https)
//   voice1= .. voice11=  captions of the eleven voice-volume menus, access key included,
//                        e.g. voice1=声 リュカ(&L); the eleventh is normally 声 その他(&T)
// Keys kept for the campaign:
//   item1.name= .. item32.name=   item names
//   item1.desc= .. item32.desc=   item descriptions, lines separated by "\n"
//   areabutton1= .. areabutton13= the area buttons' picture names (areas 2 to 14)
//   area1= .. area14=             area names
//   heroine1= .. heroine9=        heroine names
//   appear.A= .. appear.D=        the four appearance condition words ("<name>登場")
//   banner=                       the picture name of area 1's banner
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/StringList.h"
#include "core/UString.h"

class TFileCache;

class TGameData {
 public:
  static constexpr const char16_t* kFileName = u"gamedata.txt";

  // Replaces the entries with those of the text (the file's bytes, decoded as described above).
  void Parse(const uint8_t* data, size_t size);
  // Reads kFileName through the cache; a missing file leaves the data empty (the cache logs it).
  void Load(TFileCache& files);

  bool Has(UStringView key) const;
  // The value, or def when the key is missing.
  UString Get(UStringView key, UStringView def = u"") const;
  size_t Count() const { return FValues.size(); }

  // Typed access to the keys above.
  UString Url() const { return Get(u"url"); }
  // Caption of voice menu n (1 to 11); a missing entry gives "声 " and the number, the eleventh
  // "声 その他(&T)".
  UString VoiceCaption(int n) const;
  UString ItemName(int n) const;                       // 1 to 32
  std::vector<UString> ItemDescription(int n) const;  // 1 to 32, one entry per line
  UString AreaButton(int n) const;                     // 1 to 13
  UString AreaName(int n) const;                       // 1 to 14
  UString HeroineName(int n) const;                    // 1 to 9
  UString AppearanceKey(char16_t which) const;         // 'A' to 'D'
  UString Banner() const { return Get(u"banner"); }

 private:
  std::map<UString, UString> FValues;  // keys in ASCII lower case
};
