// TCacheList: reference counts, the Life countdown, the byte limit and the 1024-item rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "resources/RCache.h"

namespace {
// Drives a TCacheList through a small subclass whose loader, misses and costs the tests control,
// and checks which items stay, in what state, and how many were destroyed. Each TItem adds to a
// shared counter when it dies, so an eviction shows as a number without touching freed memory.
// Adding, releasing and SetLimit each run an eviction pass, and many tests call SetLimit with an
// unchanged limit just to run one. The last test plays random operations on the cache and on
// TModelCache and compares them item by item after every step.
struct TItem {
  explicit TItem(int* deaths) : Deaths(deaths) {}
  ~TItem() { ++*Deaths; }
  int* Deaths;
};

// Loads an item for any name except those in Missing; every item costs CostEach bytes.
class TTestCache : public TCacheList<TItem> {
 public:
  explicit TTestCache(int* deaths) : Deaths(deaths) {}
  int Loads = 0;
  UString LastLoadName;
  std::set<UString> Missing;
  int32_t CostEach = 100;
  int* Deaths;
  std::unique_ptr<TItem> NewItem() { return std::make_unique<TItem>(Deaths); }

 protected:
  // The call is counted before the check for a missing name, so failed loads show in Loads too.
  // Missing is compared with the name as requested, without folding.
  std::unique_ptr<TItem> LoadItem(UStringView name) override {
    ++Loads;
    LastLoadName = UString(name);
    if (Missing.count(UString(name))) return nullptr;
    return NewItem();
  }
  int32_t ItemCost(const TItem&) const override { return CostEach; }
};

// Gives distinct names in order of i, such as item75.png, so a test can tell from the number which
// item is older.
UString Name(int i) { return u"item" + IntToU(i) + u".png"; }

class CacheListTest : public ::testing::Test {
 protected:
  int Deaths = 0;  // declared first: outlives the cache and its items
  TTestCache Cache{&Deaths};
};

TEST_F(CacheListTest, RequestInAsciiUpperCaseHitsTheSameItem) {
  Cache.SetLimit(1 << 20);
  TItem* first = Cache.Get(u"Bg01.PNG");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Cache.LastLoadName, u"Bg01.PNG");  // loaded under the name as given
  EXPECT_EQ(Cache.Item(0).Key, u"bg01.png");
  EXPECT_EQ(Cache.Get(u"bg01.png"), first);
  EXPECT_EQ(Cache.Get(u"BG01.png"), first);
  EXPECT_EQ(Cache.Loads, 1);
  // Each Get, the loading one included, takes a reference of its own that needs its own Release.
  EXPECT_EQ(Cache.Item(0).RefCount, 3);
  // Only ASCII letters fold: full-width letters name another file.
  EXPECT_NE(Cache.Get(u"\uFF21.png"), Cache.Get(u"\uFF41.png"));
  EXPECT_EQ(Cache.Loads, 3);
}

TEST_F(CacheListTest, ReleaseLeavesItemIdleAndLimitZeroEvictsAtOnce) {
  Cache.SetLimit(1000);
  TItem* a = Cache.Get(u"a.png");
  Cache.Release(a);
  ASSERT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Item(0).RefCount, 0);
  EXPECT_EQ(Cache.IdleCost(), 100);
  EXPECT_EQ(Deaths, 0);
  // The hit takes a new reference, which is why the item survives the SetLimit(0) below; left
  // idle, its 100 bytes would be over that limit.
  EXPECT_EQ(Cache.Get(u"a.png"), a);  // still cached: a hit
  EXPECT_EQ(Cache.Loads, 1);

  Cache.SetLimit(0);
  EXPECT_EQ(Cache.Count(), 1u);  // held: not evicted
  Cache.Release(a);
  EXPECT_EQ(Cache.Count(), 0u);
  EXPECT_EQ(Deaths, 1);
}

TEST_F(CacheListTest, HeldItemIsNeverEvictedAndCountNeverGoesNegative) {
  Cache.SetLimit(0);
  TItem* a = Cache.Get(u"a.png");
  Cache.Get(u"a.png");
  Cache.Release(a);
  // More passes than the 4096 a Life lasts, so the item would be gone if Life also ran down while
  // it is held.
  for (int pass = 0; pass < 5000; ++pass) Cache.SetLimit(0);
  ASSERT_EQ(Cache.IndexOf(u"a.png"), 0);
  EXPECT_EQ(Cache.Item(0).RefCount, 1);
  EXPECT_EQ(Cache.IdleCost(), 0);  // held items do not count towards the limit

  // The limit has to be raised before the releases. At limit 0 the first one would evict and free
  // the item, and the second would pass on a dangling pointer.
  Cache.SetLimit(1000);
  Cache.Release(a);
  Cache.Release(a);  // one release too many
  EXPECT_EQ(Cache.Item(0).RefCount, 0);
  // Had the surplus release taken the count to -1, this Get would bring it to 0 and leave an item
  // in use open to eviction.
  Cache.Get(u"a.png");
  EXPECT_EQ(Cache.Item(0).RefCount, 1);
}

TEST_F(CacheListTest, IdleItemExpiresAfter4096PassesEvenFarBelowTheLimit) {
  Cache.SetLimit(1 << 30);
  Cache.Release(Cache.Get(u"a.png"));  // first pass: Life 4095
  // The release above took Life from 4096 to 4095; 4094 more passes leave 1, and the one after the
  // checks takes it to 0 and removes the item.
  for (int pass = 0; pass < 4094; ++pass) Cache.SetLimit(1 << 30);
  ASSERT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Item(0).Life, 1);
  Cache.SetLimit(1 << 30);
  EXPECT_EQ(Cache.Count(), 0u);
  EXPECT_EQ(Deaths, 1);
}

TEST_F(CacheListTest, HitRenewsLifeWithoutAPass) {
  Cache.SetLimit(1 << 30);
  TItem* a = Cache.Get(u"a.png");
  Cache.Release(a);
  for (int pass = 0; pass < 100; ++pass) Cache.SetLimit(1 << 30);
  // One pass from the release and 100 from the loop leave 3995.
  EXPECT_EQ(Cache.Item(0).Life, 4096 - 101);
  Cache.Get(u"a.png");
  EXPECT_EQ(Cache.Item(0).Life, 4096);
}

TEST_F(CacheListTest, OverTheLimitTheLeastRecentlyUsedIdleItemsGo) {
  Cache.SetLimit(250);
  TItem* held = Cache.Get(u"held.png");
  Cache.Release(Cache.Get(u"old.png"));
  Cache.Release(Cache.Get(u"mid.png"));
  // Life orders the idle items by age, since each pass takes one from all of them. After this
  // release old.png stands at 4091, mid.png at 4093 and new.png at 4095, so old.png goes and 200
  // idle bytes remain.
  Cache.Release(Cache.Get(u"new.png"));  // idle 300 > 250: the oldest goes
  EXPECT_EQ(Cache.Count(), 3u);
  EXPECT_EQ(Cache.IndexOf(u"old.png"), -1);
  EXPECT_GE(Cache.IndexOf(u"mid.png"), 0);
  EXPECT_GE(Cache.IndexOf(u"new.png"), 0);
  EXPECT_GE(Cache.IndexOf(u"held.png"), 0);
  EXPECT_LE(Cache.IdleCost(), 250);
  Cache.Release(held);  // now 300 idle again: mid.png is the one closest to expiry
  EXPECT_EQ(Cache.IndexOf(u"mid.png"), -1);
  EXPECT_GE(Cache.IndexOf(u"held.png"), 0);
  EXPECT_EQ(Deaths, 2);
}

TEST_F(CacheListTest, ListIsHeldTo1024ItemsOldestIdleFirst) {
  Cache.SetLimit(1 << 30);
  // The 1100 items cost 110000 bytes, far below the limit, and the 2200 passes are too few for a
  // Life to run out, so only the item count can evict here. 1100 - 1024 = 76 items go, numbers 0
  // to 75.
  for (int i = 0; i < 1100; ++i) Cache.Release(Cache.Get(Name(i)));
  EXPECT_EQ(Cache.Count(), 1024u);
  EXPECT_EQ(Cache.IndexOf(Name(75)), -1);
  EXPECT_GE(Cache.IndexOf(Name(76)), 0);
  EXPECT_GE(Cache.IndexOf(Name(1099)), 0);
  EXPECT_EQ(Deaths, 76);
}

TEST_F(CacheListTest, HeldItemsAreNotMarkedByThe1024ItemRule) {
  Cache.SetLimit(1 << 30);
  for (int i = 0; i < 1030; ++i) Cache.Get(Name(i));
  // A second pass is needed: the item rule only sets Life to 0, and the pass after it does the
  // removing.
  Cache.SetLimit(1 << 30);
  EXPECT_EQ(Cache.Count(), 1030u);
  EXPECT_EQ(Deaths, 0);
}

TEST_F(CacheListTest, ReleaseOfAnObjectTheCacheNeverHeldFreesIt) {
  // Release takes over an object it doesn't find in the list and destroys it, so the caller must
  // give up ownership first, as release() does here.
  Cache.Release(Cache.NewItem().release());  // list empty
  EXPECT_EQ(Deaths, 1);
  Cache.SetLimit(1000);
  TItem* a = Cache.Get(u"a.png");
  Cache.Release(Cache.NewItem().release());  // list not empty, object not in it
  EXPECT_EQ(Deaths, 2);
  EXPECT_EQ(Cache.Item(0).RefCount, 1);
  Cache.Release(nullptr);
  EXPECT_EQ(Cache.Count(), 1u);
  Cache.Release(a);
}

TEST_F(CacheListTest, MissCachesNothingAndAsksAgainNextTime) {
  Cache.Missing.insert(u"gone.png");
  EXPECT_EQ(Cache.Get(u"gone.png"), nullptr);
  EXPECT_EQ(Cache.Get(u"gone.png"), nullptr);
  EXPECT_EQ(Cache.Count(), 0u);
  EXPECT_EQ(Cache.Loads, 2);
}

TEST_F(CacheListTest, AddUnderACachedNameIsRefusedAndKeepsTheCachedObject) {
  Cache.SetLimit(1000);
  TItem* a = Cache.Get(u"a.png");
  // The name is folded before the comparison, so A.PNG collides with a.png. The refused object is
  // destroyed with the unique_ptr that was passed in.
  EXPECT_FALSE(Cache.Add(Cache.NewItem(), u"A.PNG"));
  EXPECT_EQ(Cache.Count(), 1u);
  EXPECT_EQ(Cache.Get(u"a.png"), a);
  EXPECT_EQ(Deaths, 1);  // the refused object
  EXPECT_TRUE(Cache.Add(Cache.NewItem(), u"b.png"));
  // An added object starts out held by the caller, just as a loaded one does.
  EXPECT_EQ(Cache.Item(1).RefCount, 1);
  EXPECT_EQ(Cache.Item(1).Hash, NameHash(u"b.png"));
  EXPECT_EQ(Cache.Item(1).Cost, 100);
}

TEST_F(CacheListTest, ClearFreesHeldAndIdleItems) {
  Cache.SetLimit(1000);
  Cache.Get(u"held.png");
  Cache.Release(Cache.Get(u"idle.png"));
  // Clear ignores the reference counts, so pointers from earlier Get calls dangle after it.
  Cache.Clear();
  EXPECT_EQ(Cache.Count(), 0u);
  EXPECT_EQ(Deaths, 2);
}
// The eviction pass written out step by step, one item at a time, as a model to compare with.
struct TModelItem {
  UString Key;
  int32_t Cost = 0, RefCount = 0, Life = 4096;
};

// Works on keys and costs alone and owns no objects. The order of Items matters as well, because
// the comparison goes index by index.
class TModelCache {
 public:
  std::vector<TModelItem> Items;
  int32_t Limit = 0;
  void Get(const UString& key, int32_t cost) {
    for (TModelItem& item : Items)
      if (item.Key == key) {
        ++item.RefCount;
        // A hit returns without a Trim, so the other items don't age.
        item.Life = 4096;
        return;
      }
    // The new item is already held when Trim runs, so its own arrival can't evict it.
    Items.push_back({key, cost, 1, 4096});
    Trim();
  }
  void Release(const UString& key) {
    for (TModelItem& item : Items)
      if (item.Key == key) {
        if (item.RefCount > 0) --item.RefCount;
        Trim();
        return;
      }
  }
  void SetLimit(int32_t limit) {
    Limit = limit;
    Trim();
  }
  // Summed in 64 bits, since many int32_t costs together could overflow 32.
  int64_t IdleCost() const {
    int64_t total = 0;
    for (const TModelItem& item : Items)
      if (item.RefCount == 0) total += item.Cost;
    return total;
  }
  // One pass: age the idle items, drop those at 0, evict by bytes, then mark by count. The order
  // matters: items marked at the end are removed by the next pass, not by this one.
  void Trim() {
    if (Items.empty()) return;
    for (TModelItem& item : Items)
      if (item.RefCount == 0 && item.Life > 0) --item.Life;
    std::erase_if(Items, [](const TModelItem& item) { return item.RefCount == 0 && item.Life == 0; });
    int64_t total = IdleCost();
    // Below both limits the list keeps its order. A list of exactly 1024 items goes on and is
    // sorted, although its excess is 0.
    if (Items.size() < 1024 && total <= Limit) return;
    // Held items stand at 4096 and idle ones have just been aged below that, so held items come
    // first and the idle item closest to expiry last. std::sort doesn't keep the order of equal
    // Life values, so the cache has to arrive at the same order for these too.
    std::sort(Items.begin(), Items.end(), [](const TModelItem& a, const TModelItem& b) { return a.Life > b.Life; });
    // Each round evicts one item, the last idle one, so a pass evicts at most 256 this way; with a
    // lot to free, the total can still be over the limit afterwards.
    for (int round = 0; round < 256 && total > Limit; ++round)
      for (size_t i = Items.size(); i-- > 0;)
        if (Items[i].RefCount == 0) {
          total -= Items[i].Cost;
          Items.erase(Items.begin() + long(i));
          break;
        }
    if (Items.size() >= 1024) {
      // Counted after the evictions above, so items that have already gone are not made up for
      // twice.
      size_t excess = Items.size() - 1024;
      for (size_t i = Items.size(); i-- > 0 && excess > 0;)
        if (Items[i].RefCount == 0) {
          // Marked, not erased: a Get before the next pass sets Life back to 4096 and saves the
          // item.
          Items[i].Life = 0;
          --excess;
        }
    }
  }
};

TEST_F(CacheListTest, EveryPassMatchesTheStepByStepModelOnRandomUse) {
  // A fixed seed repeats the same sequence on every run, so a reported operation number can be
  // reproduced.
  std::mt19937 rng(7);
  TModelCache model;
  std::vector<std::pair<UString, TItem*>> held;  // one entry per acquisition not yet released
  // Phases: many names under a high limit (the 1024-item rule), a few hot names for long (the
  // others run out of Life), a tight limit, and limit 0.
  struct TPhase {
    int32_t Limit;
    int Names, Ops;
  } phases[] = {{1 << 20, 1300, 6000}, {1 << 20, 8, 9000}, {5000, 200, 4000}, {0, 50, 2000}, {1 << 20, 1300, 4000}};
  int op = 0;
  for (const TPhase& phase : phases) {
    Cache.SetLimit(phase.Limit);
    model.SetLimit(phase.Limit);
    for (int k = 0; k < phase.Ops; ++k, ++op) {
      if (rng() % 2 == 0 || held.empty()) {
        const UString key = Name(int(rng() % unsigned(phase.Names)));
        TItem* got = Cache.Get(key);
        ASSERT_NE(got, nullptr);
        model.Get(key, 100);
        held.push_back({key, got});
      } else {
        // Releases favour recent acquisitions, so that some objects stay held for long.
        const size_t k2 = held.size() - 1 - std::min<size_t>(held.size() - 1, rng() % 8);
        // Only acquisitions still open are released, so the pointer belongs to an item that is
        // held and therefore still in the list.
        Cache.Release(held[k2].second);
        model.Release(held[k2].first);
        held.erase(held.begin() + long(k2));
      }
      // Checked before the loop, which uses the model's size to index the cache.
      ASSERT_EQ(Cache.Count(), model.Items.size()) << "operation " << op;
      ASSERT_EQ(Cache.IdleCost(), model.IdleCost()) << "operation " << op;
      for (size_t i = 0; i < model.Items.size(); ++i) {
        const auto& item = Cache.Item(i);
        ASSERT_EQ(item.Key, model.Items[i].Key) << "operation " << op << " item " << i;
        ASSERT_EQ(item.RefCount, model.Items[i].RefCount) << "operation " << op << " item " << i;
        ASSERT_EQ(item.Life, model.Items[i].Life) << "operation " << op << " item " << i;
      }
    }
  }
  for (auto& [key, object] : held) Cache.Release(object);
}
}  // namespace
