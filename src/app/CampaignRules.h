#pragma once
// The campaign's rules that are pure arithmetic on the game variables: the war funds of the status
// line, the candidates of the random item draw, the item slot under the pointer and the heroines'
// item slots of the conditions. The shell's commands and conditions use them; tests check them
// directly.
#include <array>
#include <cstdint>

class TQTDGameDat;

constexpr int kRandomCandidates = 96;  // entries of the random draw's candidate array

// ConqueredCount * 50 + 400, plus 1 for each of the items 1 to 4 owned, plus 100 with item 31.
int32_t WarFunds(const TQTDGameDat& dat);

// The random draw's candidates: the eligible unowned items in rising order, pass after pass, until
// 96 entries are filled; -1 in every entry when no item is eligible. Item 13 is eligible only once
// SpecialItemSeen is set, item 32 only from turn 30.
std::array<int32_t, kRandomCandidates> RandomItemCandidates(const TQTDGameDat& dat);

// The item whose cell of the item list (4 columns of 200 pixels, 8 rows of 25 pixels from y 102)
// lies under the picture position (x, y), when it is owned; -1 otherwise.
int32_t ItemHintSlot(int32_t x, int32_t y, const TQTDGameDat& dat);

// The condition slots 21 to 25 of the heroines.
constexpr int kFirstHeroineSlot = 21;
constexpr int kLastHeroineSlot = 25;
// The item heroine h needs for slot s (21 to 25); -1 for none (heroines 6 to 10 and slots 22 of
// heroines 3 to 5, and any number outside the table).
int32_t HeroineItem(int h, int slot);
// The heroine value slot s demands: 21 Affection > 6, 22 Affection > 9, 23 Submission > 7,
// 24 Submission > 8, 25 Submission > 9. False for any other slot.
bool HeroineSlotValueTest(const TQTDGameDat& dat, int h, int slot);
