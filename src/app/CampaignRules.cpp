#include "app/CampaignRules.h"

#include "battle/GGQTDGameDat.h"

int32_t WarFunds(const TQTDGameDat& dat) {
  int32_t funds = dat.ConqueredCount() * 50 + 400;
  for (int n = 1; n <= 4; ++n)
    if (dat.HasItem(n)) funds += 1;
  if (dat.HasItem(31)) funds += 100;
  return funds;
}

std::array<int32_t, kRandomCandidates> RandomItemCandidates(const TQTDGameDat& dat) {
  std::array<int32_t, kRandomCandidates> candidates;
  candidates.fill(-1);
  const bool specialSeen = dat.SpecialItemSeen();
  const bool lateGame = dat.Turn() >= 30;
  int count = 0;
  int n = 1;
  for (;;) {
    if (n > TQTDGameDat::kItems) n = 1;
    if (!dat.HasItem(n)) candidates[static_cast<size_t>(count++)] = n;
    ++n;
    if (n == 13 && !specialSeen) n = 14;
    if (n == 32 && !lateGame) n = 33;
    // A whole pass that found nothing ends the search; so does a full array.
    if (count == kRandomCandidates || (n > TQTDGameDat::kItems && count == 0)) break;
  }
  return candidates;
}

int32_t ItemHintSlot(int32_t x, int32_t y, const TQTDGameDat& dat) {
  if (y < 102 || y > 302) return -1;
  // Division rounds towards zero, so a pointer just left of the picture still counts as column 0.
  const int32_t slot = x / 200 + 1 + ((y - 102) / 25) * 4;
  return slot >= 1 && slot <= TQTDGameDat::kItems && dat.HasItem(slot) ? slot : -1;
}

int32_t HeroineItem(int h, int slot) {
  static constexpr int32_t kItems[5][5] = {
      {8, 13, 8, 9, 7},     // heroine 1, slots 21 to 25
      {5, 13, 10, 12, 5},   // heroine 2
      {12, -1, 14, 6, 8},   // heroine 3
      {7, -1, 12, 5, 10},   // heroine 4
      {10, -1, 11, 5, 9},   // heroine 5
  };
  if (h < 1 || h > 5 || slot < kFirstHeroineSlot || slot > kLastHeroineSlot) return -1;
  return kItems[h - 1][slot - kFirstHeroineSlot];
}

bool HeroineSlotValueTest(const TQTDGameDat& dat, int h, int slot) {
  switch (slot) {
    case 21: return dat.Affection(h) > 6;
    case 22: return dat.Affection(h) > 9;
    case 23: return dat.Submission(h) > 7;
    case 24: return dat.Submission(h) > 8;
    case 25: return dat.Submission(h) > 9;
    default: return false;
  }
}
