// Fullscreen of the game window: the window covers its screen without the menu bar, and the
// shell's layout (FormResize) centres the picture at the largest scale that fits, with black bands.
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "platform/qt/MainWindow.h"

void TQtMainWindow::SetFullscreen(bool on) {
  if (on == FullscreenOn) return;
  FullscreenOn = on;
  // Asked before the window is shown (the stored setting at start-up): done once it is.
  if (!isVisible()) {
    QTimer::singleShot(0, this, [this] { ApplyFullscreen(); });
    return;
  }
  ApplyFullscreen();
}

void TQtMainWindow::ApplyFullscreen() {
  // The window's own state is not trusted: without a window manager it may never say fullscreen.
  // A valid windowed geometry is what tells that fullscreen is being shown.
  const bool shown = WindowedGeometry.isValid();
  if (Stopped || FullscreenOn == shown) return;
  menuBar()->setVisible(!FullscreenOn);
  if (FullscreenOn) {
    WindowedGeometry = geometry();
    WindowedFrame = frameGeometry().topLeft();
    showFullScreen();
    // A desktop without a window manager that honours the request: the window takes the screen
    // itself.
    if (QScreen* s = screen()) setGeometry(s->geometry());
  } else {
    showNormal();
    setGeometry(WindowedGeometry);
    WindowedGeometry = QRect();
  }
  Picture->setFocus();
}

void TQtMainWindow::FullscreenPlacement(TWindowPlacement& p) const {
  if (!FullscreenOn || !WindowedGeometry.isValid()) return;
  // Not the normal state: the settings keep the window's place from before fullscreen.
  p.Maximized = true;
  p.NormalLeft = WindowedFrame.x();
  p.NormalTop = WindowedFrame.y();
}
