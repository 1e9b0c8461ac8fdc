#pragma once
// IScene: what the shell needs of a scene to run it: its layer list (painted and given the pointer),
// one update per frame and the mouse presses and releases. The story engine and the battle are the
// two scenes; the shell asks which one is active instead of testing the mode in every handler.
#include "layers/RLayerImg.h"

class TLayerList;

class IScene {
 public:
  virtual ~IScene() = default;
  virtual TLayerList& SceneLayers() = 0;
  // One frame of elapsedMs; true when the back buffer changed.
  virtual bool Update(int elapsedMs) = 0;
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
};
