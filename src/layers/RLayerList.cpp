#include "layers/RLayerList.h"

#include <algorithm>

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

TLayerList::TLayerList(int width, int height)
    : FBackBuffer(std::make_unique<TBitmap32>(width, height)),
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

int TLayerList::IndexOf(const TLayerItem* layer) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == layer) return static_cast<int>(i);
  return -1;
}

int TLayerList::IndexOfName(UStringView name) const {
  const UString key = AsciiLower(name);
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i]->Name == key) return static_cast<int>(i);
  return -1;
}

void TLayerList::Remove(TLayerItem* layer) { Delete(IndexOf(layer)); }

void TLayerList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  TLayerItem* layer = Items[static_cast<size_t>(index)].get();
  if (layer->Hovered && OnLayerLeave) {
    OnLayerLeave(layer);
    index = IndexOf(layer);  // the handler may have changed the list
    if (index < 0) return;
  }
  if (layer->Visible) Dirty = true;
  std::unique_ptr<TLayerItem> owned = std::move(Items[static_cast<size_t>(index)]);
  Items.erase(Items.begin() + index);
  FTransitions->DropLayer(layer);
  if (RoutingDepth > 0) {
    owned->MouseLeave();  // what its destructor would report, reported now
    Graveyard.push_back(std::move(owned));
  }
  // Otherwise freed here; its destructor reports the leave to the layer's own handler.
}

bool TLayerList::NeedsRedraw() const {
  if (Dirty) return true;
  for (const auto& layer : Items)
    if (layer->Dirty) return true;
  return false;
}

void TLayerList::SortByDepth() {
  const auto fartherFirst = [](const std::unique_ptr<TLayerItem>& a, const std::unique_ptr<TLayerItem>& b) {
    return a->Position->Z > b->Position->Z;
  };
  // Usually only the layers added since the last frame are out of place.
  if (!std::is_sorted(Items.begin(), Items.end(), fartherFirst))
    std::stable_sort(Items.begin(), Items.end(), fartherFirst);
}

bool TLayerList::Compose(int elapsed) {
  FTransitions->Animate(elapsed);
  if (!NeedsRedraw()) return false;
  Dirty = false;
  SortByDepth();
  TBitmap32& target = *FBackBuffer;
  for (const auto& layer : Items) layer->Draw(target);
  return true;
}

TLayerItem* TLayerList::LayerAt(int x, int y) const {
  for (size_t i = Items.size(); i-- > 0;)
    if (Items[i]->HitTest(x, y)) return Items[i].get();
  return nullptr;
}

void TLayerList::LeaveHovered() {
  for (const auto& item : Items) {
    TLayerItem* layer = item.get();
    if (!layer->Hovered) continue;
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
