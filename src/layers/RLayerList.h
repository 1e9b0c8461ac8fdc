#pragma once
// TLayerList: one scene. It owns its layers (kept sorted by depth, largest Z first, and drawn in
// that order so the smallest Z is in front), composes them into its back buffer when something
// changed, runs their transitions and routes the mouse to the topmost layer under the pointer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "layers/RLayerImg.h"
#include "layers/RLayerTrans.h"

using TLayerNotifyEvent = std::function<void(TLayerItem* layer)>;

// Deferred drawing, for runs where nobody looks at most frames (the headless runner, the battle
// simulator): compositions still advance, sort and report changes as usual, but a list draws its
// layers only when its back buffer is read, once for all the compositions since the last read.
// Where a scene's background covers the whole picture (both scenes keep one) the pixels read are
// those of drawing every composition. Off by default; set once at start-up.
void SetLayerDrawingDeferred(bool deferred);
bool LayerDrawingDeferred();

class TLayerList {
 public:
  TLayerList(int width, int height);
  // Frees every layer (each reports its leave), then the transitions without finishing them.
  ~TLayerList();
  TLayerList(const TLayerList&) = delete;
  TLayerList& operator=(const TLayerList&) = delete;

  // Appends layer (the list owns it from now on); Dirty when it is visible. Returns the layer.
  TLayerItem* Add(std::unique_ptr<TLayerItem> layer);
  template <class T>
  T* Add(std::unique_ptr<T> layer) {
    T* raw = layer.get();
    Add(std::unique_ptr<TLayerItem>(std::move(layer)));
    return raw;
  }
  // A new layer around bitmap (owned by it) at (x, y, z) with the anchor, added.
  TLayerItem* AddBitmap(std::unique_ptr<TBitmap32> bitmap, int x, int y, int z, int anchor);
  // A layer of the cached picture `name`, added; nullptr (nothing added) when the picture is missing.
  TLayerItem* AddImage(UStringView name, int x, int y, int z, int anchor);

  int IndexOf(const TLayerItem* layer) const;
  // The first layer whose Name equals name in ASCII lower case; -1 when none.
  int IndexOfName(UStringView name) const;
  int Count() const { return static_cast<int>(Dense().size()); }
  TLayerItem* operator[](int index) const { return Dense()[static_cast<size_t>(index)].get(); }
  TLayerItem* Item(int index) const { return Dense()[static_cast<size_t>(index)].get(); }

  // Delete(IndexOf(layer)); a layer not in the list is left alone.
  void Remove(TLayerItem* layer);
  // Nothing for an index outside the list. Otherwise: OnLayerLeave when the layer is hovered, Dirty
  // when it is visible, every transition of the layer dropped, the layer freed and taken out. A layer
  // deleted while the list is routing a mouse event (from a handler) is taken out at once and freed
  // when the routing call returns.
  void Delete(int index);

  // Dirty, or any layer dirty.
  bool NeedsRedraw() const;
  // Told by a layer of this list whose depth changed: the order is looked at again at the next sort.
  void DepthChanged(const TLayerItem& layer);
  // Advances the transitions by elapsed ms; then, only when something changed, sorts the layers and
  // draws them all into the back buffer (never cleared first). True when it drew. With deferred
  // drawing (SetLayerDrawingDeferred) the drawing itself waits until the back buffer is next read.
  bool Compose(int elapsed);

  // The frontmost layer whose HitTest(x, y) holds (layers added since the last sort first); nullptr.
  TLayerItem* LayerAt(int x, int y) const;
  void MouseMove(int x, int y);
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

  // The composed picture (drawn first when a deferred composition is waiting).
  TBitmap32& BackBuffer();
  const TBitmap32& BackBuffer() const;
  TTransitionList& Transitions() { return *FTransitions; }
  int Width() const { return FBackBuffer->Width(); }
  int Height() const { return FBackBuffer->Height(); }

  bool Dirty = false;  // set when a visible layer is added or deleted
  TLayerNotifyEvent OnLayerEnter;  // the pointer entered a layer
  TLayerNotifyEvent OnLayerLeave;  // the pointer left a layer, or a hovered layer was deleted
  TLayerMouseEvent OnLayerMouseUp;    // after the layer's own MouseUp
  TLayerMouseEvent OnLayerMouseDown;  // after the layer's own MouseDown

 private:
  void DrawLayers();
  bool DrawPending = false;  // a deferred composition waits for the next read of the back buffer
  void LeaveHovered();
  // Puts the layers in order (see the .cpp); entries of deleted layers close up.
  void SortByDepth();
  // A layer added or moved in depth since the last sort, as the sort sees it.
  struct TMover {
    int32_t Depth;
    uint32_t Entry;  // where it is now
    uint32_t Slot;
    uint32_t Cell;   // it goes before the unmoved layers from this entry on
    uint32_t To;     // its entry after the sort
  };
  // A block of unmoved layers [From, To) that moves by Shift entries.
  struct TRun {
    uint32_t From, To;
    int32_t Shift;
  };
  bool MoversInPlace() const;
  uint32_t InsertionCell(const TMover& mover, uint32_t low) const;
  void PlaceFewMovers();
  void PlaceManyMovers();
  // Whether the entry holds a layer that was neither added nor moved in depth since the last sort.
  bool Unmoved(size_t entry) const { return Items[entry] && !SlotMoved[EntrySlots[entry]]; }
  void ShiftEntries(size_t from, size_t to, ptrdiff_t shift);
  void TakeEntry(size_t to, size_t from) const;  // moves an entry into an empty one
  // Scratch of the sort, kept so that sorting allocates nothing once the list has grown.
  std::vector<TMover> Movers;
  std::vector<std::unique_ptr<TLayerItem>> MoverItems;
  std::vector<uint32_t> SortRemoved, SortOldEntries;
  std::vector<TRun> SortRuns;
  // Mouse routing in progress: deleted layers wait in Graveyard until the outermost call returns.
  struct TRouting;
  void EndRouting();

  // Deleting a layer leaves an empty entry in Items (no shifting of the thousands behind it); the
  // entries close up before anything that counts by index.
  const std::vector<std::unique_ptr<TLayerItem>>& Dense() const;
  int Find(const TLayerItem* layer) const;  // the entry holding layer, empty ones included; -1
  void DeleteEntry(size_t entry);
  void MarkMoved(uint32_t slot);
  struct TPlaces;

  std::unique_ptr<TBitmap32> FBackBuffer;
  mutable std::vector<std::unique_ptr<TLayerItem>> Items;  // back to front after each composition
  // Per entry of Items: the depth of its layer (of an empty entry: the depth its layer had), kept as
  // layers change so that sorting reads them in one place, and the layer's slot.
  mutable std::vector<int32_t> Depths;
  mutable std::vector<uint32_t> EntrySlots;
  // Each layer in the list holds a slot, a number kept from Add until it leaves (then given to the
  // next layer added), so that moving entries only rewrites SlotEntries. Per slot: its layer (only
  // compared with addresses asked for, never read; nullptr when free), the layer's entry, and whether
  // it is in MovedSlots. Places finds a layer's slot by its address.
  std::vector<const TLayerItem*> SlotLayers;
  mutable std::vector<uint32_t> SlotEntries;
  std::vector<uint8_t> SlotMoved;
  std::vector<uint32_t> FreeSlots;
  // Slots of the layers added or moved in depth since the last sort (the others are in order), and
  // the entries emptied since the entries last closed up.
  std::vector<uint32_t> MovedSlots;
  mutable std::vector<uint32_t> EmptyAt;
  std::unique_ptr<TPlaces> Places;
  std::unique_ptr<TTransitionList> FTransitions;
  int RoutingDepth = 0;
  std::vector<std::unique_ptr<TLayerItem>> Graveyard;
};
