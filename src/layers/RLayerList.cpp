#include "layers/RLayerList.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

// The slot of each layer: an open-addressing table from a layer's address to its slot. It never
// looks at a layer itself, so asking for a layer freed long ago is safe: its address finds nothing,
// or a slot that now holds another layer. Layers that left keep their keys; when the table fills up
// it is rebuilt from the slots in use.
struct TLayerList::TPlaces {
  std::vector<const TLayerItem*> Keys;
  std::vector<uint32_t> Slots;
  size_t Used = 0;
  bool Valid = false;

  static size_t Hash(const TLayerItem* key, size_t mask) {
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
  }
  void Rebuild(const std::vector<const TLayerItem*>& slotLayers) {
    size_t live = 0;
    for (const TLayerItem* layer : slotLayers) live += layer ? 1 : 0;
    size_t capacity = 64;
    while (capacity < 4 * live + 4) capacity *= 2;
    Keys.assign(capacity, nullptr);
    Slots.assign(capacity, 0);
    Used = 0;
    Valid = true;
    for (size_t slot = 0; slot < slotLayers.size(); ++slot)
      if (slotLayers[slot]) Set(slotLayers[slot], slot);
  }
  // Records the slot of a layer added (or marks the table for a rebuild when full).
  void Set(const TLayerItem* key, size_t slot) {
    if (!Valid) return;
    const size_t mask = Keys.size() - 1;
    for (size_t h = Hash(key, mask);; h = (h + 1) & mask) {
      if (Keys[h] == key) {
        Slots[h] = uint32_t(slot);
        return;
      }
      if (!Keys[h]) {
        if (2 * (Used + 1) > Keys.size()) {
          Valid = false;
          return;
        }
        Keys[h] = key;
        Slots[h] = uint32_t(slot);
        ++Used;
        return;
      }
    }
  }
  int64_t Get(const TLayerItem* key) const {
    const size_t mask = Keys.size() - 1;
    for (size_t h = Hash(key, mask);; h = (h + 1) & mask) {
      if (Keys[h] == key) return Slots[h];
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
  uint32_t slot = 0;
  if (FreeSlots.empty()) {
    slot = uint32_t(SlotLayers.size());
    SlotLayers.push_back(nullptr);
    SlotEntries.push_back(0);
    SlotMoved.push_back(0);
  } else {
    slot = FreeSlots.back();
    FreeSlots.pop_back();
  }
  SlotLayers[slot] = raw;
  SlotEntries[slot] = uint32_t(Items.size());
  Items.push_back(std::move(layer));
  Depths.push_back(raw->Depth);
  EntrySlots.push_back(slot);
  raw->List = this;
  Places->Set(raw, slot);
  MarkMoved(slot);
  return raw;
}

void TLayerList::MarkMoved(uint32_t slot) {
  if (SlotMoved[slot]) return;
  SlotMoved[slot] = 1;
  MovedSlots.push_back(slot);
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

void TLayerList::TakeEntry(size_t to, size_t from) const {
  Items[to] = std::move(Items[from]);
  Depths[to] = Depths[from];
  EntrySlots[to] = EntrySlots[from];
  SlotEntries[EntrySlots[to]] = uint32_t(to);
}

const std::vector<std::unique_ptr<TLayerItem>>& TLayerList::Dense() const {
  if (!EmptyAt.empty()) {
    // The layers behind the first empty entry close up.
    size_t to = *std::min_element(EmptyAt.begin(), EmptyAt.end());
    for (size_t from = to; from < Items.size(); ++from)
      if (Items[from]) TakeEntry(to++, from);
    Items.resize(to);
    Depths.resize(to);
    EntrySlots.resize(to);
    EmptyAt.clear();
  }
  return Items;
}

int TLayerList::Find(const TLayerItem* layer) const {
  if (!layer) return -1;
  if (!Places->Valid) Places->Rebuild(SlotLayers);
  const int64_t slot = Places->Get(layer);
  if (slot < 0 || size_t(slot) >= SlotLayers.size() || SlotLayers[size_t(slot)] != layer) return -1;
  // Items is empty while the list is being taken down.
  const size_t entry = SlotEntries[size_t(slot)];
  if (entry >= Items.size() || Items[entry].get() != layer) return -1;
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
  const uint32_t slot = EntrySlots[entry];
  SlotLayers[slot] = nullptr;
  FreeSlots.push_back(slot);
  EmptyAt.push_back(uint32_t(entry));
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
  MarkMoved(EntrySlots[size_t(entry)]);
}

bool TLayerList::NeedsRedraw() const {
  if (Dirty) return true;
  for (const auto& layer : Items)
    if (layer && layer->Dirty) return true;
  return false;
}

// The order is that of sorting the whole list stably by depth, farther (larger) first: a layer
// goes after those of larger depth and after those of equal depth that are before it now. The layers
// not added or moved in depth since the last sort (unmoved ones) are in that order among themselves
// already, so only the movers (the layers added or moved) are sorted, and merged in.
void TLayerList::SortByDepth() {
  Movers.clear();
  for (const uint32_t slot : MovedSlots) {
    if (!SlotLayers[slot]) continue;  // deleted since
    const uint32_t entry = SlotEntries[slot];
    Movers.push_back({Depths[entry], entry, slot, 0, 0});
  }
  if (!Movers.empty() && !(EmptyAt.empty() && MoversInPlace())) {
    std::sort(Movers.begin(), Movers.end(), [](const TMover& a, const TMover& b) {
      return a.Depth > b.Depth || (a.Depth == b.Depth && a.Entry < b.Entry);
    });
    // Few changes in a long list (a frame of the battle) move the unmoved layers between them in
    // blocks; many are merged in one pass over the list from where the first change is.
    constexpr size_t kFewChanges = 64;
    const size_t changes = Movers.size() + EmptyAt.size();
    if (changes <= kFewChanges && 8 * changes <= Items.size()) {
      PlaceFewMovers();
    } else {
      PlaceManyMovers();
    }
  }
  for (const uint32_t slot : MovedSlots) SlotMoved[slot] = 0;
  MovedSlots.clear();
  Dense();  // without movers, the entries of deleted layers close up here
}

// With no empty entry: whether every mover lies between neighbours of no smaller and no larger
// depth, so that the whole list is in order (unmoved neighbours are in order among themselves).
bool TLayerList::MoversInPlace() const {
  const size_t n = Items.size();
  for (const TMover& mover : Movers) {
    const size_t entry = mover.Entry;
    if (entry > 0 && Depths[entry - 1] < mover.Depth) return false;
    if (entry + 1 < n && mover.Depth < Depths[entry + 1]) return false;
  }
  return true;
}

// The entry before which mover goes among the unmoved layers (in list order): the unmoved ones
// before that entry go before it, those from it on after it. Found by halving [low, entries],
// stepping over entries of movers and deleted layers (few: see PlaceFewMovers) to the next unmoved
// one.
uint32_t TLayerList::InsertionCell(const TMover& mover, uint32_t low) const {
  uint32_t lo = low, hi = uint32_t(Items.size());
  // A mover between unmoved neighbours that stay on their sides of it keeps its place: the unmoved
  // layers being in order, those before the neighbour before it go before it too, and those after
  // the neighbour after it after it. (No later mover goes before that place.)
  const uint32_t entry = mover.Entry;
  if ((entry == 0 || (Unmoved(entry - 1) && Depths[entry - 1] >= mover.Depth)) &&
      (entry + 1 >= hi || (Unmoved(entry + 1) && Depths[entry + 1] <= mover.Depth)))
    return entry + 1;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    uint32_t probe = mid;
    while (probe < hi && !Unmoved(probe)) ++probe;
    if (probe == hi) {
      hi = mid;  // nothing unmoved in [mid, hi)
      continue;
    }
    const int32_t depth = Depths[probe];
    if (depth < mover.Depth || (depth == mover.Depth && probe > mover.Entry)) {
      hi = probe;
    } else {
      lo = probe + 1;
    }
  }
  return lo;
}

// Moves the entries [from, to) by shift (the list's other arrays with them) into entries that are
// empty or their own. The entries moved into hold no layer, so swapping moves a layer without the
// check for one to free.
void TLayerList::ShiftEntries(size_t from, size_t to, ptrdiff_t shift) {
  const size_t count = to - from;
  const size_t dest = size_t(ptrdiff_t(from) + shift);
  if (shift > 0) {
    for (size_t i = count; i-- > 0;) Items[dest + i].swap(Items[from + i]);
  } else {
    for (size_t i = 0; i < count; ++i) Items[dest + i].swap(Items[from + i]);
  }
  std::memmove(Depths.data() + dest, Depths.data() + from, count * sizeof(int32_t));
  std::memmove(EntrySlots.data() + dest, EntrySlots.data() + from, count * sizeof(uint32_t));
  for (size_t i = dest; i < dest + count; ++i) SlotEntries[EntrySlots[i]] = uint32_t(i);
}

// Few movers and deleted layers: between two neighbouring changes (an entry that empties, or a place
// where movers go in) the unmoved layers form a block that moves as one by the movers gone in before
// it less the entries emptied before it. Blocks that move to later entries are moved from the last
// of them on, those that move to earlier entries from the first of them on, so that none lands on
// one not yet moved; blocks that stay are not touched. Then the movers go into the entries left.
void TLayerList::PlaceFewMovers() {
  const size_t n = Items.size(), m = Movers.size();
  uint32_t low = 0;
  for (TMover& mover : Movers) low = mover.Cell = InsertionCell(mover, low);
  std::vector<uint32_t>& removed = SortRemoved;  // entries that empty: deleted layers' and movers'
  removed.assign(EmptyAt.begin(), EmptyAt.end());
  for (const TMover& mover : Movers) removed.push_back(mover.Entry);
  std::sort(removed.begin(), removed.end());
  size_t removedBefore = 0;
  for (size_t k = 0; k < m; ++k) {
    TMover& mover = Movers[k];
    while (removedBefore < removed.size() && removed[removedBefore] < mover.Cell) ++removedBefore;
    mover.To = uint32_t(mover.Cell - removedBefore + k);
  }
  SortRuns.clear();
  size_t r = 0, k = 0, cell = std::min<size_t>(removed.front(), Movers.front().Cell);
  ptrdiff_t shift = 0;
  while (cell < n) {
    for (; k < m && Movers[k].Cell <= cell; ++k) ++shift;
    if (r < removed.size() && removed[r] == cell) {
      --shift;
      ++r;
      ++cell;
      continue;
    }
    if (r == removed.size() && k == m && shift == 0) break;  // the rest stays
    size_t next = n;
    if (r < removed.size()) next = std::min<size_t>(next, removed[r]);
    if (k < m) next = std::min<size_t>(next, Movers[k].Cell);
    if (shift != 0) SortRuns.push_back({uint32_t(cell), uint32_t(next), int32_t(shift)});
    cell = next;
  }
  MoverItems.resize(m);
  for (size_t i = 0; i < m; ++i) MoverItems[i] = std::move(Items[Movers[i].Entry]);
  for (auto run = SortRuns.rbegin(); run != SortRuns.rend(); ++run)
    if (run->Shift > 0) ShiftEntries(run->From, run->To, run->Shift);
  for (const TRun& run : SortRuns)
    if (run.Shift < 0) ShiftEntries(run.From, run.To, run.Shift);
  for (size_t i = 0; i < m; ++i) {
    const TMover& mover = Movers[i];
    Items[mover.To] = std::move(MoverItems[i]);
    Depths[mover.To] = mover.Depth;
    EntrySlots[mover.To] = mover.Slot;
    SlotEntries[mover.Slot] = mover.To;
  }
  const size_t size = n - EmptyAt.size();
  Items.resize(size);
  Depths.resize(size);
  EntrySlots.resize(size);
  EmptyAt.clear();
}

// Many movers or deleted layers: from the first change on, the unmoved layers close up, then the
// movers are merged in from the last entry down.
void TLayerList::PlaceManyMovers() {
  const size_t n = Items.size(), m = Movers.size();
  size_t first = n;
  for (const TMover& mover : Movers) first = std::min<size_t>(first, mover.Entry);
  for (const uint32_t entry : EmptyAt) first = std::min<size_t>(first, entry);
  // The layers before are unmoved and in order; those that go before the first mover stay.
  first = size_t(std::upper_bound(Depths.begin(), Depths.begin() + ptrdiff_t(first), Movers.front().Depth,
                                  [](int32_t depth, int32_t other) { return other < depth; }) -
                 Depths.begin());
  MoverItems.resize(m);
  for (size_t i = 0; i < m; ++i) MoverItems[i] = std::move(Items[Movers[i].Entry]);
  std::vector<uint32_t>& oldEntries = SortOldEntries;  // of the unmoved layers from first on
  oldEntries.clear();
  size_t kept = first;
  for (size_t from = first; from < n; ++from) {
    if (!Items[from]) continue;
    if (kept != from) TakeEntry(kept, from);
    oldEntries.push_back(uint32_t(from));
    ++kept;
  }
  const size_t size = kept + m;
  Items.resize(size);
  Depths.resize(size);
  EntrySlots.resize(size);
  for (size_t out = size, k = m; k > 0;) {
    --out;
    const TMover& mover = Movers[k - 1];
    if (kept > first) {
      const size_t last = kept - 1;
      const int32_t depth = Depths[last];
      if (depth < mover.Depth || (depth == mover.Depth && oldEntries[last - first] > mover.Entry)) {
        TakeEntry(out, last);
        --kept;
        continue;
      }
    }
    Items[out] = std::move(MoverItems[k - 1]);
    Depths[out] = mover.Depth;
    EntrySlots[out] = mover.Slot;
    SlotEntries[mover.Slot] = uint32_t(out);
    --k;
  }
  EmptyAt.clear();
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
