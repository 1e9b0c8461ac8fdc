#pragma once
// Transitions: over Duration ms, one layer's X, Y, Z, Width, Height and Alpha move from their values
// when the transition was created to target values, linearly or eased. TTransitionList runs those of
// one layer list once per frame and has the layers of removing transitions removed when they end.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TLayerItem;

// Index of each of the six values, always in this order.
enum TTransitionValue { tvX, tvY, tvZ, tvWidth, tvHeight, tvAlpha, kTransitionValues };
using TTransitionValues = std::array<int32_t, kTransitionValues>;

// The eased time t (0 to d) for e ms of a d ms transition with easing (100 linear, below 100 starts
// slowly, above 100 ends slowly), with 64-bit intermediates and division towards zero. An easing
// whose divisor is 0 for this duration falls back to linear time.
int32_t EasedTime(int32_t e, int32_t d, int32_t easing);

class TTransitionItem {
 public:
  // Captures the six start values of layer now; targets = start values; linear.
  explicit TTransitionItem(TLayerItem* layer);

  // Target setters: each sets Elapsed to 0; values not named keep their start values as targets.
  void Setup(int32_t duration, int32_t x, int32_t y, int32_t z, int32_t width, int32_t height,
             int32_t alpha);
  void MoveFadeTo(int32_t duration, int32_t x, int32_t y, int32_t z, int32_t alpha);
  void MoveTo(int32_t duration, int32_t x, int32_t y);
  void FadeTo(int32_t duration, int32_t alpha);
  void FadeDepthTo(int32_t duration, int32_t z, int32_t alpha);

  // Advances by elapsed ms and applies all six current values to the layer (SetPosition, SetAlpha,
  // SetSize). Finishes, with the targets applied, once Elapsed reaches Duration.
  void Animate(int32_t elapsed);

  int32_t Elapsed = 0;   // ms run so far
  int32_t Duration = 0;  // total ms
  TTransitionValues Start{}, Target{}, Current{};
  TLayerItem* Layer = nullptr;  // not owned
  bool Finished = false;
  bool RemoveWhenDone = false;  // the layer is removed from its list (and freed) at the end
  int32_t Easing = 100;         // 100 linear; may be assigned right after a target setter
};

class TTransitionList {
 public:
  TTransitionList() = default;
  ~TTransitionList() { Clear(); }
  TTransitionList(const TTransitionList&) = delete;
  TTransitionList& operator=(const TTransitionList&) = delete;

  // A new item for layer, appended; the caller then calls one of its target setters.
  TTransitionItem* NewItem(TLayerItem* layer, bool removeWhenDone);
  TTransitionItem* StartMove(TLayerItem* layer, int32_t duration, int32_t x, int32_t y,
                             bool removeWhenDone);
  TTransitionItem* StartFade(TLayerItem* layer, int32_t duration, int32_t alpha, bool removeWhenDone);
  TTransitionItem* StartFadeDepth(TLayerItem* layer, int32_t duration, int32_t z, int32_t alpha,
                                  bool removeWhenDone);

  // Animates every item in list order, then frees the finished ones, calling OnFinished(layer) for
  // each removing one.
  void Animate(int32_t elapsed);
  bool Busy() const { return !Items.empty(); }
  // Frees the first transition of layer (in list order); the layer keeps its last applied values.
  void Cancel(TLayerItem* layer);
  // Frees every transition of layer without applying anything (the layer list calls it when it
  // deletes a layer, so that no transition outlives its layer).
  void DropLayer(TLayerItem* layer);
  // Frees all transitions without applying anything.
  void Clear() { Items.clear(); }
  int Count() const { return static_cast<int>(Items.size()); }
  TTransitionItem* Item(int index) const { return Items[static_cast<size_t>(index)].get(); }

  std::function<void(TLayerItem* layer)> OnFinished;  // a removing transition ended

 private:
  std::vector<std::unique_ptr<TTransitionItem>> Items;
};
