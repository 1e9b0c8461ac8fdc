/*
 * Moves layers over time by blending six layer values from those captured at construction towards
 * targets. The list owns the items but not the layers, so a layer's transitions must be dropped
 * before it is freed. A caller creates an item and gives it a duration and targets; each later
 * Animate call advances all items, writes the blended values to their layers and then takes
 * finished items out, reporting the removing ones through OnFinished.
 */
#include "layers/RLayerTrans.h"

#include <algorithm>
#include <climits>

#include "layers/RLayerImg.h"

int32_t EasedTime(int32_t e, int32_t d, int32_t easing) {
  if (easing == 100 || d <= 0) return e;
  // The products fit 64 bits for every duration a game uses; 128-bit arithmetic keeps the rest
  // defined and gives the same quotients wherever 64 bits would have sufficed.
  using TWide = __int128;
  const TWide D = d;
  // With easing 90, d 1000 and e 500, k is -10 and the result is 1000 * -2450000 / -9900000 = 247,
  // so a quarter of the way at half time.
  if (easing < 100) {
    const TWide k = easing - 100;
    const TWide E = e;
    const TWide den = 100 * D + k * D * D;
    // Easing 99 with d 100 gives 10000 - 10000 = 0 here.
    if (den == 0) return e;
    return int32_t(D * (100 * E + k * E * E) / den);
  }
  // The curve above run backwards from the end: easing 110, d 1000 and e 500 give 1000 - 247 =
  // 753.
  const TWide j = 100 - easing;
  const TWide r = D - e;
  const TWide den = 100 * D + j * D * D;
  if (den == 0) return e;
  return int32_t(D - D * (100 * r + j * r * r) / den);
}

// TTransitionItem

TTransitionItem::TTransitionItem(TLayerItem* layer) : Layer(layer) {
  Start = {layer->Position->X, layer->Position->Y,  layer->Position->Z,
           layer->Width,       layer->Height,       layer->Position->Alpha};
  // The setters that name only some values rely on this: the rest already aim at where they start.
  Target = Start;
  Current = Start;
}

void TTransitionItem::Setup(int32_t duration, int32_t x, int32_t y, int32_t z, int32_t width,
                            int32_t height, int32_t alpha) {
  Duration = duration;
  Target = {x, y, z, width, height, alpha};
  // Start stays as captured at construction, so a setter called on a running item blends from
  // there again, not from Current.
  Elapsed = 0;
}

void TTransitionItem::MoveFadeTo(int32_t duration, int32_t x, int32_t y, int32_t z, int32_t alpha) {
  Duration = duration;
  Target[tvX] = x;
  Target[tvY] = y;
  Target[tvZ] = z;
  Target[tvAlpha] = alpha;
  Elapsed = 0;
}

void TTransitionItem::MoveTo(int32_t duration, int32_t x, int32_t y) {
  Duration = duration;
  Target[tvX] = x;
  Target[tvY] = y;
  Elapsed = 0;
}

void TTransitionItem::FadeTo(int32_t duration, int32_t alpha) {
  Duration = duration;
  Target[tvAlpha] = alpha;
  Elapsed = 0;
}

void TTransitionItem::FadeDepthTo(int32_t duration, int32_t z, int32_t alpha) {
  Duration = duration;
  Target[tvZ] = z;
  Target[tvAlpha] = alpha;
  Elapsed = 0;
}

void TTransitionItem::Animate(int32_t elapsed) {
  Elapsed = int32_t(std::clamp<int64_t>(int64_t(Elapsed) + elapsed, INT32_MIN, INT32_MAX));
  // A Duration of 0 ends on the first call, which also keeps the division below away from it.
  if (Elapsed >= Duration) {
    Finished = true;
    Elapsed = Duration;
    Current = Target;
  } else {
    const int64_t d = Duration;
    // An alpha going from 255 to 0 with t 247 of d 1000 becomes 753 * 255 / 1000 = 192.
    const int64_t t = EasedTime(Elapsed, Duration, Easing);
    // 64-bit products: the same values as 32-bit arithmetic wherever that does not overflow.
    for (int v = 0; v < kTransitionValues; ++v)
      Current[v] = int32_t((t * Target[v] + (d - t) * Start[v]) / d);
  }
  // All six values are written even when only one changes, so a fade also puts back the position
  // and size it captured, and of two items on one layer the later in the list wins.
  Layer->SetPosition(Current[tvX], Current[tvY], Current[tvZ]);
  Layer->SetAlpha(Current[tvAlpha]);
  Layer->SetSize(Current[tvWidth], Current[tvHeight]);
}

// TTransitionList

TTransitionItem* TTransitionList::NewItem(TLayerItem* layer, bool removeWhenDone) {
  auto item = std::make_unique<TTransitionItem>(layer);
  item->RemoveWhenDone = removeWhenDone;
  Items.push_back(std::move(item));
  // The item lives on the heap, so this pointer survives growth of the vector, but not the item's
  // end, Cancel or DropLayer.
  return Items.back().get();
}

TTransitionItem* TTransitionList::StartMove(TLayerItem* layer, int32_t duration, int32_t x, int32_t y,
                                            bool removeWhenDone) {
  TTransitionItem* item = NewItem(layer, removeWhenDone);
  item->MoveTo(duration, x, y);
  return item;
}

TTransitionItem* TTransitionList::StartFade(TLayerItem* layer, int32_t duration, int32_t alpha,
                                            bool removeWhenDone) {
  TTransitionItem* item = NewItem(layer, removeWhenDone);
  item->FadeTo(duration, alpha);
  return item;
}

TTransitionItem* TTransitionList::StartFadeDepth(TLayerItem* layer, int32_t duration, int32_t z,
                                                 int32_t alpha, bool removeWhenDone) {
  TTransitionItem* item = NewItem(layer, removeWhenDone);
  item->FadeDepthTo(duration, z, alpha);
  return item;
}

void TTransitionList::Animate(int32_t elapsed) {
  // Items appended by a handler during this call are animated from the next call on.
  const size_t count = Items.size();
  // The second bound covers a list that shrinks while the items run.
  for (size_t i = 0; i < count && i < Items.size(); ++i) Items[i]->Animate(elapsed);
  // Each finished item leaves the list before OnFinished runs: removing its layer drops the layer's
  // other transitions, which may come before or after it, so the walk then starts again.
  size_t i = 0;
  while (i < Items.size()) {
    if (!Items[i]->Finished) {
      ++i;
      continue;
    }
    std::unique_ptr<TTransitionItem> done = std::move(Items[i]);
    // The moved-from slot is null and must go before the callback, because Cancel and DropLayer
    // dereference every entry. The local keeps the item alive for the call.
    Items.erase(Items.begin() + static_cast<long>(i));
    if (done->RemoveWhenDone && OnFinished) {
      OnFinished(done->Layer);
      i = 0;
    }
  }
}

void TTransitionList::Cancel(TLayerItem* layer) {
  auto it = std::find_if(Items.begin(), Items.end(), [layer](const auto& item) { return item->Layer == layer; });
  // OnFinished is not called, so cancelling a removing transition leaves its layer in place.
  if (it != Items.end()) Items.erase(it);
}

void TTransitionList::DropLayer(TLayerItem* layer) {
  std::erase_if(Items, [layer](const auto& item) { return item->Layer == layer; });
}
