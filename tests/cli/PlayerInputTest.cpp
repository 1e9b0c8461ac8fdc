// The runner's input events of the player's features: the keys by name and the wheel, and the
// lines it refuses.
#include <gtest/gtest.h>

#include "app/PlayerFeatures.h"
#include "cli/PlayInput.h"

namespace {

// Each case is a whole input without a final newline, so the last line must parse without one.
// Key, Delta and Shift are compared for every kind, so fields an event does not use must stay 0.
TEST(PlayerInput, KeysByNameAndTheWheel) {
  struct TCase {
    const char* Line;
    TPlayEvent::TKind Kind;
    int Key, Delta;
    TShiftState Shift;
  };
  using K = TPlayEvent::TKind;
  const TCase cases[] = {
      {"1 key f11", K::Key, kVkF11, 0, 0},
      {"1 key escape", K::Key, kVkEscape, 0, 0},
      {"1 key pageup", K::Key, kVkPageUp, 0, 0},
      {"1 key pagedown", K::Key, kVkPageDown, 0, 0},
      {"1 key alt-enter", K::Key, kVkReturn, 0, ssAlt},
      {"1 wheel up", K::Wheel, 0, kWheelNotch, 0},
      {"1 wheel down", K::Wheel, 0, -kWheelNotch, 0},
      {"1 key ctrl-down", K::CtrlDown, 0, 0, 0},
  };
  for (const TCase& c : cases) {
    std::vector<TPlayEvent> events;
    std::string error;
    ASSERT_TRUE(ParsePlayEvents(c.Line, events, error)) << c.Line << ": " << error;
    ASSERT_EQ(events.size(), 1u) << c.Line;
    EXPECT_EQ(events[0].Kind, c.Kind) << c.Line;
    EXPECT_EQ(events[0].Key, c.Key) << c.Line;
    EXPECT_EQ(events[0].Delta, c.Delta) << c.Line;
    EXPECT_EQ(events[0].Shift, c.Shift) << c.Line;
  }
}

// Covers an unknown name, a missing word and a surplus word for both key and wheel; the wheel
// takes a direction only, so "up 3" fails.
TEST(PlayerInput, RefusesWhatItDoesNotKnow) {
  for (const char* line :
       {"1 key f12", "1 key", "1 key f11 f11", "1 wheel", "1 wheel left", "1 wheel up 3"}) {
    std::vector<TPlayEvent> events;
    std::string error;
    EXPECT_FALSE(ParsePlayEvents(line, events, error)) << line;
    // Position 0 makes rfind match only at the start of the message.
    EXPECT_EQ(error.rfind("input line 1: expected ", 0), 0u) << line << ": " << error;
  }
}

}  // namespace
