#pragma once
// The campaign's condition words as one table: how each entry matches a condition text (the whole
// text, its start, or an appearance key of the game data), the shell's handler and the shape of the
// text. The shell answers conditions through it and the script checker of the tool reads its
// vocabulary from it.
#include <cstdint>
#include <span>

#include "core/UString.h"

class TCampaign;
class TGameData;
class TQTDGameDat;

enum class TConditionMatch : uint8_t {
  Whole,           // the text is the word
  Start,           // the text begins with the word; the rest is its argument
  AppearanceKey,   // the text is the game data's appearance key of the letter in Word
};

// Sets answer for text (answer arrives preset to true; a text the handler cannot read keeps it).
// Conditions only read the game variables; the one that changes anything ("アイテム取得") changes
// the campaign's CurrentItem.
using TConditionHandler = void (*)(TCampaign& campaign, const TQTDGameDat& dat, UStringView text,
                                   bool& answer);

struct TCampaignCondition {
  TConditionMatch Match;
  UStringView Word;  // the word, the start, or the letter "A" to "D" of an appearance key
  TConditionHandler Handler;
  // The text the entry reads: the word followed by its arguments, "op" an operator of the
  // condition syntax; empty for a word that stands alone.
  UStringView Shape;
  bool Matches(UStringView text, const TGameData& data) const;
};

// Every condition of the campaign, in the order the shell tries them: the first that matches
// answers. The empty text and "." always hold and are not entries.
std::span<const TCampaignCondition> CampaignConditions();
// The entry that text matches, with the appearance keys of data; nullptr for none (the preset
// answer then stands).
const TCampaignCondition* FindCampaignCondition(UStringView text, const TGameData& data);
