#pragma once
// TCacheList: named, reference-counted objects handed out by Get and taken back by Release, with a
// byte limit on the idle ones and a per-item countdown (Life) of eviction passes.
#include <algorithm>
#include <cstdint>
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
    int32_t Life = kLife;
  };

  TCacheList() = default;
  TCacheList(const TCacheList&) = delete;
  TCacheList& operator=(const TCacheList&) = delete;
  virtual ~TCacheList() = default;  // frees every item, held or not

  virtual UString NormalizeName(UStringView name) const { return AsciiLower(name); }

  // Acquires the object cached under name, loading it on a miss; nullptr when it cannot be loaded.
  T* Get(UStringView name) {
    const int i = IndexOf(name);
    if (i >= 0) {
      TCacheListItem& item = *Items[static_cast<size_t>(i)];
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
    for (auto& item : Items) {
      if (item->Data.get() == object) {
        if (item->RefCount > 0) --item->RefCount;
        Trim();
        return;
      }
    }
    std::unique_ptr<T> orphan(object);
  }

  // Caches object under name, held once. False (object freed, not taken) when the name is cached.
  bool Add(std::unique_ptr<T> object, UStringView name) {
    if (IndexOf(name) >= 0) return false;
    auto item = std::make_unique<TCacheListItem>();
    item->Key = NormalizeName(name);
    item->Hash = NameHash(item->Key);
    item->Cost = ItemCost(*object);
    item->Data = std::move(object);
    item->RefCount = 1;
    item->Life = kLife;
    Items.push_back(std::move(item));
    Trim();
    return true;
  }

  int IndexOf(UStringView name) const {
    const UString key = NormalizeName(name);
    const uint32_t h = NameHash(key);
    for (size_t i = 0; i < Items.size(); ++i)
      if (Items[i]->Hash == h && Items[i]->Key == key) return static_cast<int>(i);
    return -1;
  }

  void SetLimit(int32_t bytes) {
    Limit = bytes;
    Trim();
  }
  int32_t GetLimit() const { return Limit; }
  void Clear() { Items.clear(); }
  size_t Count() const { return Items.size(); }
  const TCacheListItem& Item(size_t i) const { return *Items[i]; }

  int64_t IdleCost() const {
    int64_t total = 0;
    for (const auto& item : Items)
      if (item->RefCount == 0) total += item->Cost;
    return total;
  }

 protected:
  virtual std::unique_ptr<T> LoadItem(UStringView name) = 0;
  virtual int32_t ItemCost(const T& object) const = 0;

  // The eviction pass, after every Add, Release and SetLimit.
  void Trim() {
    if (Items.empty()) return;
    for (auto& item : Items)
      if (item->RefCount == 0 && item->Life > 0) --item->Life;
    std::erase_if(Items, [](const std::unique_ptr<TCacheListItem>& item) {
      return item->RefCount == 0 && item->Life == 0;
    });
    int64_t total = IdleCost();
    if (Items.size() < kMaxItems && total <= Limit) return;
    // Longest-lived first, so the tail holds the items closest to expiry.
    std::sort(Items.begin(), Items.end(),
              [](const auto& a, const auto& b) { return a->Life > b->Life; });
    for (int round = 0; round < kTrimRounds && total > Limit; ++round) {
      for (size_t i = Items.size(); i-- > 0;) {
        if (Items[i]->RefCount == 0) {
          total -= Items[i]->Cost;
          Items.erase(Items.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    if (Items.size() >= kMaxItems) {
      size_t excess = Items.size() - kMaxItems;
      for (size_t i = Items.size(); i-- > 0 && excess > 0;) {
        if (Items[i]->RefCount == 0) {
          Items[i]->Life = 0;
          --excess;
        }
      }
    }
  }

  int32_t Limit = 0;
  std::vector<std::unique_ptr<TCacheListItem>> Items;
};
