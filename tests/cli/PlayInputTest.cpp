// The headless runner's input format and its JSON output writer.
#include <gtest/gtest.h>

#include "cli/Json.h"
#include "cli/PlayInput.h"

namespace {

// The frames are written in the order 7, 3, 0, 4, 5, 6, 8, 2, so the parser has to sort them, and
// the sort has to be stable: click, down and up of frame 3 must come out as written. Comments, the
// blank line and the CRLF ending must yield neither an event nor an error.
TEST(PlayInput, ParsesEveryEventAndKeepsFileOrderWithinAFrame) {
  const std::string text =
      "# a comment line\n"
      "\n"
      "7 menu mmV13_5   # trailing comment\n"
      "3 click right 700 500 shift+ctrl\n"
      "3 down middle -5 -6 4\n"
      "3 up left 1 2\n"
      "0 answer cancel\n"
      "4 key ctrl-down\r\n"
      "4 key ctrl-up\n"
      "5 char 13\n"
      "5 char q\n"
      "5 char あ\n"
      "6 focus off\n"
      "6 focus on\n"
      "8 quit\n"
      "2 move 10 20\n";
  std::vector<TPlayEvent> events;
  std::string error;
  ASSERT_TRUE(ParsePlayEvents(text, events, error)) << error;
  using K = TPlayEvent::TKind;
  const std::vector<std::pair<int64_t, K>> expected = {
      {0, K::Answer}, {2, K::Move},     {3, K::Click},   {3, K::Down},    {3, K::Up},
      {4, K::CtrlDown}, {4, K::CtrlUp}, {5, K::Char},    {5, K::Char},    {5, K::Char},
      {6, K::FocusOff}, {6, K::FocusOn}, {7, K::Menu},   {8, K::Quit}};
  // Stops the test on a wrong count, since the checks below index events directly.
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(events[i].Frame, expected[i].first) << i;
    EXPECT_EQ(events[i].Kind, expected[i].second) << i;
  }
  EXPECT_EQ(events[0].Answer, "cancel");
  EXPECT_EQ(events[2].Button, TMouseButton::mbRight);
  EXPECT_EQ(events[2].Shift, ssShift | ssCtrl);
  EXPECT_EQ(events[2].X, 700);
  EXPECT_EQ(events[3].Button, TMouseButton::mbMiddle);
  // The shift state may also be a plain number: the last word of "3 down middle -5 -6 4" arrives
  // as 4, where the click line spells its state with names joined by "+".
  EXPECT_EQ(events[3].Shift, 4u);
  EXPECT_EQ(events[3].Y, -6);
  // A char event takes either a decimal code or one character: "13" becomes code 13, while "q" and
  // "あ" stand for themselves.
  EXPECT_EQ(events[7].Char, 13);
  EXPECT_EQ(events[8].Char, u'q');
  EXPECT_EQ(events[9].Char, u'あ');
  EXPECT_EQ(events[12].Name, u"mmV13_5");
}

TEST(PlayInput, BadLinesAreNamed) {
  const char* bad[] = {"5 click left 1",   "x move 1 2",       "5 jump",          "5 key shift-down",
                       "5 char ab",        "5 answer maybe",   "5 focus",         "5 quit now",
                       "5 down up 1 2",    "5 move 1 2 3",     "-1 move 1 2",     "5 click left 1 2 hyper",
                       "5 move 999999 1",  "99999999999999999999 quit", "5"};
  for (const char* line : bad) {
    std::vector<TPlayEvent> events;
    std::string error;
    EXPECT_FALSE(ParsePlayEvents(std::string("1 move 0 0\n") + line + "\n", events, error)) << line;
    EXPECT_EQ(error.rfind("input line 2: ", 0), 0u) << line << ": " << error;
  }
}

// Both limits are inclusive, and the whole text must be a number: a lone sign or a trailing space
// is refused.
TEST(PlayInput, IntegersStayInRange) {
  int64_t v = 0;
  EXPECT_TRUE(ParsePlayInt64("9223372036854775807", 0, INT64_MAX, v));
  EXPECT_EQ(v, INT64_MAX);
  EXPECT_TRUE(ParsePlayInt64("-9223372036854775808", INT64_MIN, 0, v));
  EXPECT_EQ(v, INT64_MIN);
  // One past INT64_MAX must be caught as overflow, not wrapped to a negative value.
  EXPECT_FALSE(ParsePlayInt64("9223372036854775808", 0, INT64_MAX, v));
  EXPECT_FALSE(ParsePlayInt64("99999999999999999999", 0, INT64_MAX, v));
  EXPECT_FALSE(ParsePlayInt64("+", 0, 10, v));
  EXPECT_FALSE(ParsePlayInt64("1 ", 0, 10, v));
  EXPECT_FALSE(ParsePlayInt64("11", 0, 10, v));
}

TEST(Json, EscapesTextAndPlacesCommas) {
  TJsonWriter j;
  j.BeginObject().Field("a", u"say \"hi\"\\\n\x01").Key("list").BeginArray().Value(1).Value(true).Null();
  j.BeginObject().EndObject().EndArray().Field("jp", u"選択").EndObject();
  EXPECT_EQ(j.Text(), "{\"a\":\"say \\\"hi\\\"\\\\\\n\\u0001\",\"list\":[1,true,null,{}],\"jp\":\"選択\"}");
}

}  // namespace
