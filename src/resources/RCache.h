#pragma once
// TCacheList: named, reference-counted objects handed out by Get and taken back by Release, with a
// byte limit on the idle ones and a per-item countdown (Life) of eviction passes.
//
// The eviction pass (Trim) runs after every Add, Release and SetLimit. Its countdown of every idle
// item is kept lazily, so that a pass costs nothing per item in the common case: an idle item's
// Life is stored together with the pass count at which it was last brought up to date (Stamp), and
// its true Life is the stored one minus the passes since, down to 0. A pass walks the list only when
// the earliest expiry it knows of (NextExpiry, a lower bound) has come, or when the limit or the
// item count asks for evictions. Item() always shows the true Life.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/NameHash.h"
#include "core/UString.h"

template <class T>
class TCacheList {
 public:
  static constexpr int kLife = 4096;      // eviction passes an idle item survives unasked
  static constexpr size_t kMaxItems = 1024;
  static constexpr int kTrimRounds = 256;  // removals per pass at the most

  struct TCacheListItem {
    UString Key;
    uint32_t Hash = 0;
    int32_t Cost = 0;  // bytes charged (ItemCost)
    std::unique_ptr<T> Data;
    int32_t RefCount = 0;
    int32_t Life = kLife;  // 0 to 4096; 4096 while held
    uint64_t Stamp = 0;    // pass count when Life was last brought up to date (idle items)
  };

  TCacheList() = default;
  TCacheList(const TCacheList&) = delete;
  TCacheList& operator=(const TCacheList&) = delete;
  virtual ~TCacheList() = default;  // frees every item, held or not

  virtual UString NormalizeName(UStringView name) const { return AsciiLower(name); }

  // Acquires the object cached under name, loading it on a miss; nullptr when it cannot be loaded.
  // A hit runs no eviction pass.
  T* Get(UStringView name) {
    const int i = IndexOf(name);
    if (i >= 0) {
      TCacheListItem& item = Items[static_cast<size_t>(i)];
      if (item.RefCount == 0) IdleTotal -= item.Cost;
      ++item.RefCount;
      item.Life = kLife;
      return item.Data.get();
    }
    std::unique_ptr<T> loaded = LoadItem(name);
    if (!loaded) return nullptr;
    T* raw = loaded.get();
    Add(std::move(loaded), name);
    return raw;
  }

  // Gives an acquired object back. An object that no item holds is freed at once (ownership passes
  // to the cache); nullptr does nothing.
  void Release(T* object) {
    if (!object) return;
    for (TCacheListItem& item : Items) {
      if (item.Data.get() == object) {
        if (item.RefCount > 0 && --item.RefCount == 0) {
          item.Stamp = Passes;  // Life is kLife: it was held until now
          IdleTotal += item.Cost;
          NextExpiry = std::min(NextExpiry, Passes + uint64_t(item.Life));
        }
        Trim();
        return;
      }
    }
    std::unique_ptr<T> orphan(object);
  }

  // Caches object under name, held once. False (object freed, not taken) when the name is cached.
  bool Add(std::unique_ptr<T> object, UStringView name) {
    if (!object || IndexOf(name) >= 0) return false;
    TCacheListItem item;
    item.Key = NormalizeName(name);
    item.Hash = NameHash(item.Key);
    item.Cost = ItemCost(*object);
    item.Data = std::move(object);
    item.RefCount = 1;
    item.Life = kLife;
    item.Stamp = Passes;
    Items.push_back(std::move(item));
    Trim();
    return true;
  }

  int IndexOf(UStringView name) const {
    const UString key = NormalizeName(name);
    const uint32_t h = NameHash(key);
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i].Hash == h && Items[i].Key == key) return static_cast<int>(i);
    return -1;
  }

  void SetLimit(int32_t bytes) {
    Limit = bytes;
    Trim();
  }
  int32_t GetLimit() const { return Limit; }
  void Clear() {
    Items.clear();
    IdleTotal = 0;
    NextExpiry = kNever;
  }
  size_t Count() const { return Items.size(); }
  // Item i (0 <= i < Count()) with its Life up to date.
  const TCacheListItem& Item(size_t i) const {
    Settle(Items[i]);
    return Items[i];
  }

  // Sum of Cost over the idle items.
  int64_t IdleCost() const { return IdleTotal; }

 protected:
  virtual std::unique_ptr<T> LoadItem(UStringView name) = 0;
  virtual int32_t ItemCost(const T& object) const = 0;

  // The eviction pass:
  // 1. nothing to do for an empty list;
  // 2. every idle item loses 1 of Life (above 0), and 3. idle items at 0 are freed;
  // 4. done unless the list holds 1024 items or more or the idle cost is above Limit;
  // 5. the list is sorted by Life, highest first (unstable);
  // 6. up to 256 rounds while over the limit: the last idle item is freed (a round that finds none
  //    still counts);
  // 7. with 1024 items or more, the last (count - 1024) idle items get Life 0, for the next pass.
  // Held items are never removed and never count towards the limit.
  void Trim() {
    if (Items.empty()) return;
    ++Passes;  // the countdown of step 2 for every idle item
    if (Passes >= NextExpiry) RemoveExpired();
    int64_t total = IdleTotal;
    if (Items.size() < kMaxItems && total <= Limit) return;
    for (TCacheListItem& item : Items) Settle(item);
    std::sort(Items.begin(), Items.end(),
              [](const TCacheListItem& a, const TCacheListItem& b) { return a.Life > b.Life; });
    for (int round = 0; round < kTrimRounds && total > Limit; ++round) {
      for (size_t i = Items.size(); i-- > 0;) {
        if (Items[i].RefCount == 0) {
          total -= Items[i].Cost;
          IdleTotal -= Items[i].Cost;
          Items.erase(Items.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    if (Items.size() >= kMaxItems) {
      size_t excess = Items.size() - kMaxItems;
      for (size_t i = Items.size(); i-- > 0 && excess > 0;) {
        if (Items[i].RefCount == 0) {
          Items[i].Life = 0;  // settled above: Stamp is this pass
          NextExpiry = std::min(NextExpiry, Passes);
          --excess;
        }
      }
    }
  }

  int32_t Limit = 0;
  // Held by value, so that the walks of every lookup and pass run over contiguous memory. Mutable
  // only for Item(), which brings an item's Life up to date.
  mutable std::vector<TCacheListItem> Items;

 private:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  // Brings an idle item's Life up to date with the passes run since its Stamp.
  void Settle(TCacheListItem& item) const {
    if (item.RefCount != 0) return;
    const uint64_t gone = Passes - item.Stamp;
    item.Life = gone >= uint64_t(item.Life) ? 0 : item.Life - static_cast<int32_t>(gone);
    item.Stamp = Passes;
  }

  // Steps 2 and 3 done for real: frees every idle item whose Life has run out (keeping the order
  // of the others) and finds the next expiry.
  void RemoveExpired() {
    NextExpiry = kNever;
    size_t kept = 0;
    for (size_t i = 0; i < Items.size(); ++i) {
      TCacheListItem& item = Items[i];
      if (item.RefCount == 0) {
        Settle(item);
        if (item.Life == 0) {
          IdleTotal -= item.Cost;
          continue;  // freed when a kept item moves over it, or by the resize
        }
        NextExpiry = std::min(NextExpiry, Passes + uint64_t(item.Life));
      }
      if (kept != i) Items[kept] = std::move(Items[i]);
      ++kept;
    }
    Items.resize(kept);
  }

  uint64_t Passes = 0;          // eviction passes run so far
  uint64_t NextExpiry = kNever;  // no idle item runs out before this pass
  int64_t IdleTotal = 0;        // IdleCost, kept up to date
};
