// Deferred drawing: compositions report the same changes and the picture read afterwards is the one
// that drawing every composition gives, while nothing is drawn until the back buffer is read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LayerTestUtil.h"
#include "layers/RLayerList.h"

namespace {

// A layer that counts its drawings.
class TCountingLayer : public TLayerItem {
 public:
  TCountingLayer(int* draws, TColor32 colour) : TLayerItem(SolidBitmap(6, 4, colour)), Draws(draws) {}
  void Draw(TBitmap32& target) override {
    ++*Draws;
    TLayerItem::Draw(target);
  }

 private:
  int* Draws;
};

// A 60 x 40 scene: an opaque background, a layer sliding across it and one appearing later, run for
// 30 frames; returns what each composition reported and the final picture.
struct TRun {
  std::vector<bool> Changed;
  std::vector<TColor32> Pixels;
  int Draws = 0;
};

TRun RunScene(bool deferred) {
  SetLayerDrawingDeferred(deferred);
  TRun run;
  TLayerList list(60, 40);
  TLayerItem* ground = list.Add(std::make_unique<TLayerItem>(SolidBitmap(60, 40, 0xFF203040)));
  ground->SetAnchor(7);
  ground->SetPosition(0, 0, 100);
  TLayerItem* mover = list.Add(std::make_unique<TCountingLayer>(&run.Draws, 0xFFFF0000));
  mover->SetPosition(5, 20, 10);
  list.Transitions().StartMove(mover, 400, 50, 10, false);
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 12) {
      TLayerItem* late = list.Add(std::make_unique<TCountingLayer>(&run.Draws, 0x8000FF00));
      late->SetPosition(30, 20, 5);
    }
    run.Changed.push_back(list.Compose(20));
  }
  const int drawsBeforeRead = run.Draws;
  const TBitmap32& picture = list.BackBuffer();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) run.Pixels.push_back(picture.Pixel(x, y));
  if (deferred) {
    EXPECT_EQ(drawsBeforeRead, 0);
  }
  SetLayerDrawingDeferred(false);
  return run;
}

TEST(DeferredDrawing, SameChangesAndPictureWithoutDrawingEveryFrame) {
  const TRun every = RunScene(false);
  const TRun deferred = RunScene(true);
  EXPECT_EQ(deferred.Changed, every.Changed);
  EXPECT_EQ(deferred.Pixels, every.Pixels);
  EXPECT_GT(every.Draws, 20);
  EXPECT_EQ(deferred.Draws, 2);  // the mover and the late layer, once each, at the read
  // After the transition nothing changes: neither form reports a change.
  EXPECT_FALSE(every.Changed.back());
}

}  // namespace
