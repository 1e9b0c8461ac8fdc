// The order of a layer list after each composition is that of sorting all its layers stably by
// depth (farther first, equal depths in their order in the list), whatever mix of additions,
// removals and moves in depth came since the last one: a few in a long list, as in a battle frame,
// or most of it at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "layers/RLayerList.h"

namespace {

struct TOrderCase {
  const char* Name;
  int Layers;     // layers at the start
  int Depths;     // depths are drawn from [0, Depths): few make many equal ones
  int Moves;      // layers moved in depth per round, at most
  int FarEvery;   // one move in FarEvery goes anywhere, the others a step or two
  int Adds;       // layers added per round, at most
  int Removals;   // layers removed per round, at most
  int Rounds;
};

void PrintTo(const TOrderCase& c, std::ostream* os) { *os << c.Name; }

class LayerListOrder : public ::testing::TestWithParam<TOrderCase> {};

// The list's order and lookups against the order kept by hand.
void ExpectOrder(const TLayerList& list, const std::vector<TLayerItem*>& expected, int round) {
  ASSERT_EQ(list.Count(), int(expected.size())) << "round " << round;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(list.Item(int(i)), expected[i]) << "round " << round << " entry " << i;
    ASSERT_EQ(list.IndexOf(expected[i]), int(i)) << "round " << round;
  }
}

TEST_P(LayerListOrder, IsThatOfAStableSortByDepthAfterEveryComposition) {
  const TOrderCase c = GetParam();
  std::mt19937 random(uint32_t(c.Layers * 131 + c.Moves * 7 + c.Adds));
  const auto draw = [&](int below) { return below <= 0 ? 0 : int(random() % uint32_t(below)); };
  TLayerList list(8, 8);
  std::vector<TLayerItem*> expected;
  const auto add = [&](int depth) {
    auto layer = std::make_unique<TLayerItem>();
    layer->SetPosition(0, 0, depth);
    expected.push_back(list.Add(std::move(layer)));
  };
  for (int i = 0; i < c.Layers; ++i) add(draw(c.Depths));
  for (int round = 0; round < c.Rounds; ++round) {
    list.Compose(20);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const TLayerItem* a, const TLayerItem* b) { return a->Position->Z > b->Position->Z; });
    ExpectOrder(list, expected, round);
    if (::testing::Test::HasFatalFailure()) return;

    // Moves first, so that some moved layers are then removed (and their slots taken by new ones).
    const int moves = expected.empty() ? 0 : draw(c.Moves + 1);
    for (int i = 0; i < moves; ++i) {
      TLayerItem* layer = expected[size_t(draw(int(expected.size())))];
      const int z = layer->Position->Z;
      const int to = draw(c.FarEvery) == 0 ? draw(c.Depths) : z + draw(5) - 2;
      layer->SetPosition(0, 0, to);
      if (i % 7 == 3) layer->SetPosition(0, 0, z);  // moved and back: in place again
    }
    const int removals = std::min(draw(c.Removals + 1), int(expected.size()));
    for (int i = 0; i < removals; ++i) {
      const size_t at = size_t(draw(int(expected.size())));
      TLayerItem* gone = expected[at];
      expected.erase(expected.begin() + long(at));
      list.Remove(gone);
      // Asking for a layer that left compares its address only.
      const int found = list.IndexOf(gone);
      ASSERT_TRUE(found == -1 || list.Item(found) == gone);
    }
    const int adds = draw(c.Adds + 1);
    for (int i = 0; i < adds; ++i) add(draw(c.Depths));
    // Now and then the list is read between changes: counting closes up the entries of removed
    // layers before the next sort, which then sees the moves only.
    if (round % 5 == 2) {
      ASSERT_EQ(list.Count(), int(expected.size()));
      if (!expected.empty()) {
        TLayerItem* layer = expected[size_t(draw(int(expected.size())))];
        layer->SetPosition(0, 0, draw(c.Depths));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerListOrder,
    ::testing::Values(
        // A battle frame: a long list, a few dozen small moves, a few shots come and go.
        TOrderCase{"BattleFrames", 1600, 6000, 30, 10, 4, 4, 120},
        TOrderCase{"BattleFramesFewDepths", 1600, 12, 30, 10, 4, 4, 120},
        TOrderCase{"OnlyMoves", 800, 400, 12, 3, 0, 0, 150},
        TOrderCase{"OnlyAdds", 300, 50, 0, 1, 6, 0, 150},
        TOrderCase{"OnlyRemovals", 1500, 80, 0, 1, 0, 8, 150},
        // Most of a list changing at once, and small lists where any change is many.
        TOrderCase{"Upheaval", 400, 30, 300, 1, 100, 100, 60},
        TOrderCase{"Small", 12, 4, 6, 2, 3, 3, 300},
        TOrderCase{"FromEmpty", 0, 6, 3, 2, 5, 4, 300}),
    [](const ::testing::TestParamInfo<TOrderCase>& info) { return std::string(info.param.Name); });

TEST(LayerListOrder, LayersOfEqualDepthKeepTheOrderTheyWereAddedIn) {
  TLayerList list(8, 8);
  std::vector<TLayerItem*> layers;
  for (int i = 0; i < 40; ++i) {
    auto layer = std::make_unique<TLayerItem>();
    layer->SetPosition(0, 0, i % 2 == 0 ? 10 : 20);
    layers.push_back(list.Add(std::move(layer)));
  }
  list.Compose(0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Item(i), layers[size_t(2 * i + 1)]);  // the 20s, in order
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Item(20 + i), layers[size_t(2 * i)]);
  // A layer moved to the other depth goes after the layers of that depth in front of it in the
  // list and before those behind it.
  layers[6]->SetPosition(0, 0, 20);  // from entry 23: behind all the 20s
  list.Compose(0);
  EXPECT_EQ(list.Item(20), layers[6]);
  EXPECT_EQ(list.Item(21), layers[0]);
  layers[3]->SetPosition(0, 0, 10);  // from entry 1: in front of all the 10s
  list.Compose(0);
  EXPECT_EQ(list.Item(18), layers[39]);
  EXPECT_EQ(list.Item(19), layers[6]);
  EXPECT_EQ(list.Item(20), layers[3]);
  EXPECT_EQ(list.Item(21), layers[0]);
}

}  // namespace
