#pragma once
// The narrow interface between the shell (TggTDMain) and whatever shows it: the Qt window of the
// game, the headless runner, or a test's fake. The shell never includes a window framework; it asks
// its host for the few things only a window can do, and the host forwards the window's events to the
// shell's handlers (FormMouseMove, FormPaint, ...).
//
// Contract: every call is made on the main thread, from inside a shell handler. The host outlives
// the shell. Repaint may call back into FormPaint before it returns (the Qt host paints at once);
// Close never calls back before it returns; once a close has gone through, the host calls no
// further handler but FormDestroy.
#include <filesystem>

#include "core/Bitmap32.h"
#include "core/QuestionBox.h"
#include "core/UString.h"

class TggTD01About;

// What FormPaint draws with: the window's canvas, in client pixels.
class ICanvas {
 public:
  virtual ~ICanvas() = default;
  virtual void FillRect(const TRect& rect, TColor32 color) = 0;
  // Draws srcRect of bitmap stretched into dstRect (which may reach outside the client area).
  virtual void StretchDraw(const TRect& dstRect, const TBitmap32& bitmap, const TRect& srcRect) = 0;
};

enum class TCursor { crDefault, crHandPoint };

// The outer window's place on the screen, in screen pixels.
struct TWindowPlacement {
  int Left = 0, Top = 0;          // current outer left and top edge
  int Width = 800, Height = 600;  // current outer size
  int NormalLeft = 0, NormalTop = 0;  // the restored (normal) rectangle's left and top
  bool Maximized = false;
  bool Minimized = false;
  int ScreenWidth = 1920, ScreenHeight = 1080;
};

// The question boxes (IQuestionBox::Ask) are the window's modal message boxes.
class IHost : public IQuestionBox {
 public:
  // Paints the rectangle of the client area now (through FormPaint).
  virtual void Repaint(const TRect& rect) = 0;
  virtual void SetCursor(TCursor cursor) = 0;
  // Closes the main window the way the user would: FormCloseQuery is asked, and FormDestroy runs
  // when it says yes. Both happen after the calling handler has returned (the handler may be deep
  // inside the story engine, which FormDestroy frees).
  virtual void Close() = 0;
  // Hands an http or https address to the desktop's browser. The shell checks the address first.
  virtual void OpenLink(UStringView url) = 0;
  // Shows the about box modally.
  virtual void ShowAbout(const TggTD01About& about) = 0;
  // The window's place, and moving its left and top edge (settings).
  virtual TWindowPlacement GetPlacement() = 0;
  virtual void SetWindowPos(int left, int top) = 0;
  // The user's documents folder (the base of the per-user save folder).
  virtual std::filesystem::path DocumentsFolder() = 0;
  // Shows the window over the whole screen without its menu bar (on), or as a normal window again
  // (off). The client area's new size arrives later through FormResize. Hosts without a screen of
  // their own need not follow it.
  virtual void SetFullscreen(bool /*on*/) {}
};
