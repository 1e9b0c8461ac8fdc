#include "layers/RLayerList.h"

#include <algorithm>
#include <cstdint>

// While a mouse event is routed, the layer being notified must outlive its own handlers: an owner may
// delete it (or others) from OnClick, as choices do. Such layers wait in the graveyard until the
// outermost routing call returns.
struct TLayerList::TRouting {
  explicit TRouting(TLayerList* list) : List(list) { ++List->RoutingDepth; }
  ~TRouting() { List->EndRouting(); }
  TRouting(const TRouting&) = delete;
  TRouting& operator=(const TRouting&) = delete;
  TLayerList* List;
};

// Where each layer sits in Items: an open-addressing table from a layer's address to its entry,
// kept up to date as entries move. It never looks at a layer itself, so asking for a layer freed
// long ago is safe: its address finds nothing, or an entry that now holds another layer. Deleted
// layers leave their keys behind; when the table fills up it is rebuilt from Items.
struct TLayerList::TPlaces {
  std::vector<const TLayerItem*> Keys;
  std::vector<uint32_t> Entries;
  size_t Used = 0;
  bool Valid = false;

  static size_t Hash(const TLayerItem* key, size_t mask) {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
  }
  void Rebuild(const std::vector<std::unique_ptr<TLayerItem>>& items) {
    size_t capacity = 64;
    while (capacity < 4 * items.size() + 4) capacity *= 2;
    Keys.assign(capacity, nullptr);
    Entries.assign(capacity, 0);
    Used = 0;
    Valid = true;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]) Set(items[i].get(), i);
  }
  // Records the entry of a layer added or moved (or marks the table for a rebuild when full).
  void Set(const TLayerItem* key, size_t entry) {
    if (!Valid) return;
    const size_t mask = Keys.size() - 1;
    for (size_t h = Hash(key, mask);; h = (h + 1) & mask) {
      if (Keys[h] == key) {
        Entries[h] = uint32_t(entry);
        return;
      }
      if (!Keys[h]) {
        if (2 * (Used + 1) > Keys.size()) {
          Valid = false;
          return;
        }
        Keys[h] = key;
        Entries[h] = uint32_t(entry);
        ++Used;
        return;
      }
    }
  }
  int64_t Get(const TLayerItem* key) const {
    const size_t mask = Keys.size() - 1;
    for (size_t h = Hash(key, mask);; h = (h + 1) & mask) {
      if (Keys[h] == key) return Entries[h];
      if (!Keys[h]) return -1;
    }
  }
};

TLayerList::TLayerList(int width, int height)
    : FBackBuffer(std::make_unique<TBitmap32>(width, height)),
      Places(std::make_unique<TPlaces>()),
      FTransitions(std::make_unique<TTransitionList>()) {
  FTransitions->OnFinished = [this](TLayerItem* layer) { Remove(layer); };
}

TLayerList::~TLayerList() {
  // Layers are freed first (each reports its leave), then the transitions without finishing them.
  std::vector<std::unique_ptr<TLayerItem>> items = std::move(Items);
  Items.clear();
  for (auto& layer : items) layer.reset();
  Graveyard.clear();
  FTransitions->OnFinished = nullptr;
  FTransitions->Clear();
}

void TLayerList::EndRouting() {
  if (--RoutingDepth > 0) return;
  std::vector<std::unique_ptr<TLayerItem>> dead = std::move(Graveyard);
  Graveyard.clear();
  dead.clear();
}

TLayerItem* TLayerList::Add(std::unique_ptr<TLayerItem> layer) {
  if (!layer) return nullptr;
  TLayerItem* raw = layer.get();
  if (raw->Visible) Dirty = true;
  Items.push_back(std::move(layer));
  Depths.push_back(raw->Depth);
  raw->List = this;
  Places->Set(raw, Items.size() - 1);
  OrderChanged = true;
  return raw;
}

TLayerItem* TLayerList::AddBitmap(std::unique_ptr<TBitmap32> bitmap, int x, int y, int z, int anchor) {
  auto layer = std::make_unique<TLayerItem>(std::move(bitmap));
  layer->SetPosition(x, y, z);
  layer->SetAnchor(anchor);
  return Add(std::move(layer));
}

TLayerItem* TLayerList::AddImage(UStringView name, int x, int y, int z, int anchor) {
  std::unique_ptr<TLayerItem> layer = TLayerItem::CreateFromImage(name);
  if (!layer->Bitmap) return nullptr;
  layer->SetPosition(x, y, z);
  layer->SetAnchor(anchor);
  return Add(std::move(layer));
}

const std::vector<std::unique_ptr<TLayerItem>>& TLayerList::Dense() const {
  if (EmptyEntries > 0) {
    // The layers behind the first empty entry close up, each told its new entry.
    size_t to = 0;
    for (size_t from = 0; from < Items.size(); ++from) {
      if (!Items[from]) continue;
      if (to != from) {
        Items[to] = std::move(Items[from]);
        Places->Set(Items[to].get(), to);
        Depths[to] = Depths[from];
      }
      ++to;
    }
    Items.resize(to);
    Depths.resize(to);
    EmptyEntries = 0;
  }
  return Items;
}

int TLayerList::Find(const TLayerItem* layer) const {
  if (!layer) return -1;
  if (!Places->Valid) Places->Rebuild(Items);
  const int64_t entry = Places->Get(layer);
  if (entry < 0 || size_t(entry) >= Items.size() || Items[size_t(entry)].get() != layer) return -1;
  return int(entry);
}

int TLayerList::IndexOf(const TLayerItem* layer) const {
  Dense();
  return Find(layer);
}

int TLayerList::IndexOfName(UStringView name) const {
  const UString key = AsciiLower(name);
  const auto& items = Dense();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->Name == key) return static_cast<int>(i);
  return -1;
}

void TLayerList::Remove(TLayerItem* layer) {
  const int entry = Find(layer);
  if (entry >= 0) DeleteEntry(size_t(entry));
}

void TLayerList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  DeleteEntry(size_t(index));
}

void TLayerList::DeleteEntry(size_t entry) {
  TLayerItem* layer = Items[entry].get();
  if (layer->Hovered && OnLayerLeave) {
    OnLayerLeave(layer);
    const int now = Find(layer);  // the handler may have changed the list
    if (now < 0) return;
    entry = size_t(now);
  }
  if (layer->Visible) Dirty = true;
  std::unique_ptr<TLayerItem> owned = std::move(Items[entry]);
  owned->List = nullptr;
  ++EmptyEntries;
  FTransitions->DropLayer(layer);
  if (RoutingDepth > 0) {
    owned->MouseLeave();  // what its destructor would report, reported now
    Graveyard.push_back(std::move(owned));
  }
  // Otherwise freed here; its destructor reports the leave to the layer's own handler.
}

void TLayerList::DepthChanged(const TLayerItem& layer) {
  const int entry = Find(&layer);
  if (entry < 0) return;
  Depths[size_t(entry)] = layer.Depth;
  OrderChanged = true;
}

bool TLayerList::NeedsRedraw() const {
  if (Dirty) return true;
  for (const auto& layer : Items)
    if (layer && layer->Dirty) return true;
  return false;
}

void TLayerList::SortByDepth() {
  Dense();
  // Nothing added and no depth changed since the list was last in order.
  if (!OrderChanged) return;
  OrderChanged = false;
  const size_t n = Items.size();
  // Farther ones (larger depth) first, equals in their order. The layers before the first one out
  // of place are in order already.
  size_t start = 1;
  while (start < n && Depths[start - 1] >= Depths[start]) ++start;
  if (start >= n) return;
  std::vector<std::pair<int32_t, uint32_t>>& keys = SortKeys;
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) keys[i] = {Depths[i], uint32_t(i)};
  // A frame moves most layers that move a little and adds a few anywhere: each layer moves down
  // past at most kReach of those it overtook; one that would go farther is set aside, and those are
  // sorted apart and merged in. The layers kept stay in their order among equals, so do those set
  // aside, and at the merge an equal one set aside goes after the kept ones that came before it:
  // the order is that of sorting the whole list stably.
  constexpr size_t kReach = 16;
  std::vector<std::pair<int32_t, uint32_t>>& far = SortFar;
  far.clear();
  size_t kept = start;
  for (size_t i = start; i < n; ++i) {
    const auto key = keys[i];
    size_t j = kept;
    while (j > 0 && keys[j - 1].first < key.first && kept - j < kReach) --j;
    if (j > 0 && keys[j - 1].first < key.first) {
      far.push_back(key);
      continue;
    }
    for (size_t k = kept; k > j; --k) keys[k] = keys[k - 1];
    keys[j] = key;
    ++kept;
  }
  if (!far.empty()) {
    std::stable_sort(far.begin(), far.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto before = [](const auto& a, const auto& b) {
      return a.first > b.first || (a.first == b.first && a.second < b.second);
    };
    // The kept layers before the place of the first one set aside stay where they are.
    const auto from = std::lower_bound(keys.begin(), keys.begin() + long(kept), far.front(), before);
    std::vector<std::pair<int32_t, uint32_t>>& merged = SortMerged;
    merged.resize(size_t(keys.begin() + long(kept) - from) + far.size());
    std::merge(from, keys.begin() + long(kept), far.begin(), far.end(), merged.begin(), before);
    std::copy(merged.begin(), merged.end(), from);
  }
  // Only the layers whose entries changed are moved and told their new entries.
  std::vector<std::unique_ptr<TLayerItem>>& scratch = SortScratch;
  scratch.clear();
  for (size_t k = 0; k < n; ++k)
    if (keys[k].second != k) scratch.push_back(std::move(Items[keys[k].second]));
  for (size_t k = 0, next = 0; k < n; ++k) {
    if (keys[k].second == k) continue;
    Items[k] = std::move(scratch[next++]);
    Places->Set(Items[k].get(), k);
    Depths[k] = keys[k].first;
  }
  scratch.clear();
}

namespace {
bool gDrawingDeferred = false;
}

void SetLayerDrawingDeferred(bool deferred) { gDrawingDeferred = deferred; }
bool LayerDrawingDeferred() { return gDrawingDeferred; }

bool TLayerList::Compose(int elapsed) {
  FTransitions->Animate(elapsed);
  if (!NeedsRedraw()) return false;
  Dirty = false;
  SortByDepth();
  if (gDrawingDeferred) {
    // What drawing would clear now; the layers are drawn, as they are then, at the next read.
    for (const auto& layer : Items) layer->Dirty = false;
    DrawPending = true;
    return true;
  }
  DrawLayers();
  return true;
}

void TLayerList::DrawLayers() {
  DrawPending = false;
  TBitmap32& target = *FBackBuffer;
  for (const auto& layer : Items)
    if (layer) layer->Draw(target);
}

TBitmap32& TLayerList::BackBuffer() {
  if (DrawPending) {
    SortByDepth();  // layers added since the composition take their places, as they would have
    DrawLayers();
  }
  return *FBackBuffer;
}

const TBitmap32& TLayerList::BackBuffer() const {
  // Drawing a waiting composition is the list's own business: the picture read is the same.
  return const_cast<TLayerList*>(this)->BackBuffer();
}

TLayerItem* TLayerList::LayerAt(int x, int y) const {
  for (size_t i = Items.size(); i-- > 0;)
    if (Items[i] && Items[i]->HitTest(x, y)) return Items[i].get();
  return nullptr;
}

void TLayerList::LeaveHovered() {
  for (const auto& item : Items) {
    TLayerItem* layer = item.get();
    if (!layer || !layer->Hovered) continue;
    layer->MouseLeave();
    if (OnLayerLeave && IndexOf(layer) >= 0) OnLayerLeave(layer);
    return;
  }
}

void TLayerList::MouseMove(int x, int y) {
  TRouting routing(this);
  TLayerItem* hit = LayerAt(x, y);
  if (!hit) {
    LeaveHovered();
    return;
  }
  if (hit->Hovered) return;
  LeaveHovered();
  if (IndexOf(hit) < 0) return;  // a leave handler deleted it
  hit->MouseEnter();
  if (OnLayerEnter && IndexOf(hit) >= 0) OnLayerEnter(hit);
}

void TLayerList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TRouting routing(this);
  TLayerItem* hit = LayerAt(x, y);
  if (!hit) return;
  hit->MouseDown(button, shift, x, y);
  if (OnLayerMouseDown && IndexOf(hit) >= 0) OnLayerMouseDown(hit, button, shift, x, y);
}

void TLayerList::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TRouting routing(this);
  TLayerItem* hit = LayerAt(x, y);
  if (!hit) return;
  hit->MouseUp(button, shift, x, y);
  if (OnLayerMouseUp && IndexOf(hit) >= 0) OnLayerMouseUp(hit, button, shift, x, y);
}
