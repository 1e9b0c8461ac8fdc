// Removing layers from a large list: every removal frees its layer at once, and counting, indices,
// lookups, drawing order and the mouse see the list as if the layer had been taken out there and
// then, however many removals, additions and moves in depth come between two compositions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "LayerTestUtil.h"
#include "layers/RLayerList.h"

namespace {

// A layer that reports its destruction.
class TCountedLayer : public TLayerItem {
 public:
  explicit TCountedLayer(int* alive) : TLayerItem(SolidBitmap(2, 2, 0xFFFFFFFF)), Alive(alive) { ++*Alive; }
  ~TCountedLayer() override { --*Alive; }

 private:
  int* Alive;
};

TEST(LayerListRemoval, ManyRemovalsKeepTheListAsIfEachTookItsLayerOut) {
  std::mt19937 random(5);
  int alive = 0;
  TLayerList list(40, 40);
  std::vector<TLayerItem*> expected;  // the list's order, kept by hand
  for (int round = 0; round < 200; ++round) {
    // Some compositions see only moves and removals since the last one.
    const int adds = round % 4 == 0 ? int(random() % 40) : 0;
    for (int i = 0; i < adds; ++i) {
      TLayerItem* layer = list.Add(std::make_unique<TCountedLayer>(&alive));
      layer->SetPosition(0, 0, int(random() % 50));
      expected.push_back(layer);
    }
    // Now and then most of the list goes at once.
    const size_t most = round % 8 == 4 ? expected.size() : expected.size() / 4 + 1;
    const int removals = most == 0 ? 0 : int(random() % most);
    for (int i = 0; i < removals; ++i) {
      const size_t at = random() % expected.size();
      TLayerItem* gone = expected[at];
      expected.erase(expected.begin() + long(at));
      if (random() % 2) {
        list.Remove(gone);
      } else {
        list.Delete(list.IndexOf(gone));
      }
      ASSERT_EQ(alive, int(expected.size())) << "freed at once";
    }
    // Some layers move in depth, a few far (the sort's budget is spent now and then).
    const int moved = expected.empty() ? 0 : int(random() % 12);
    for (int i = 0; i < moved; ++i) {
      TLayerItem* layer = expected[random() % expected.size()];
      layer->SetPosition(0, 0, i % 4 == 0 ? int(random() % 50) : layer->Position->Z + int(random() % 5) - 2);
    }
    if (round % 3 == 0) {
      list.Compose(0);
      std::stable_sort(expected.begin(), expected.end(),
                       [](TLayerItem* a, TLayerItem* b) { return a->Position->Z > b->Position->Z; });
    }
    ASSERT_EQ(list.Count(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(list.Item(int(i)), expected[i]);
      ASSERT_EQ(list.IndexOf(expected[i]), int(i));
    }
  }
  // A layer never added, or removed twice, or held by another list at an entry this one has too, is
  // left alone.
  ASSERT_GT(expected.size(), 1u);
  TLayerItem foreign(SolidBitmap(2, 2, 0));
  list.Remove(&foreign);
  EXPECT_EQ(list.IndexOf(&foreign), -1);
  TLayerList other(10, 10);
  other.Add(std::make_unique<TCountedLayer>(&alive));
  TLayerItem* neighbour = other.Add(std::make_unique<TCountedLayer>(&alive));
  list.Remove(neighbour);
  EXPECT_EQ(list.IndexOf(neighbour), -1);
  EXPECT_EQ(other.IndexOf(neighbour), 1);
  EXPECT_EQ(list.Count(), int(expected.size()));
}

TEST(LayerListRemoval, TheMouseFindsTheFrontLayerLeftAfterRemovals) {
  TLayerList list(20, 20);
  std::vector<TLayerItem*> layers;
  for (int z = 0; z < 30; ++z) layers.push_back(list.AddBitmap(SolidBitmap(10, 10, 0xFFFFFFFF), 0, 0, 100 - z, 7));
  list.Compose(0);
  for (int z = 29; z >= 10; --z) list.Remove(layers[size_t(z)]);  // the front twenty go
  EXPECT_EQ(list.LayerAt(5, 5), layers[9]);
  int clicks = 0;
  layers[9]->OnClick = [&](TLayerItem*) { ++clicks; };
  list.MouseDown(TMouseButton::mbLeft, 0, 5, 5);
  list.MouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(list.Count(), 10);
}

}  // namespace
