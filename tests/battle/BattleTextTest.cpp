// The battle's printf helper: whole numbers of any integer type, UTF-16 strings for %s, and texts
// longer than its first buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "battle/BattleText.h"

namespace {

TEST(BattleText, FormatsNumbersAndStrings) {
  const UString direction = u"北東";
  const int64_t wide = 7;
  const uint8_t small = 3;
  EXPECT_EQ(Formatted("E_%.2d_%.2d_HP", 3, 112), u"E_03_112_HP");
  EXPECT_EQ(Formatted("MAP_%d_%d", wide, small), u"MAP_7_3");
  EXPECT_EQ(Formatted("敵%d体 %sより", 12, direction), u"敵12体 北東より");
  EXPECT_EQ(Formatted("%s Lv%d", u"竜塔", 5), u"竜塔 Lv5");
  EXPECT_EQ(Formatted("%2d:%.2d:%.2d", 1, 0, 0), u" 1:00:00");
  EXPECT_EQ(Formatted(" +%2d％", 9), u" + 9％");
  EXPECT_EQ(Formatted("plain"), u"plain");
}

TEST(BattleText, LongTextsAreWhole) {
  const UString part(300, u'あ');
  const UString text = Formatted("[%s]%d", part, 42);
  EXPECT_EQ(text, u"[" + part + u"]42");
}

}  // namespace
