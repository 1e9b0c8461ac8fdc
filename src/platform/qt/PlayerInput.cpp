/*
 * Catches wheel and key events before the picture widget's own handlers and translates them for
 * the shell. The filter's return value decides the path: true ends the event here, false lets it
 * go on to the widget.
 */
#include "platform/qt/PlayerInput.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include "app/PlayerFeatures.h"
#include "platform/qt/MainWindow.h"

namespace {

TShiftState KeyShift(Qt::KeyboardModifiers modifiers) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  return s;
}

// The shell's key code for a key of the player's features; 0 for any other key.
int PlayerKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_F11: return kVkF11;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_PageUp: return kVkPageUp;
    case Qt::Key_PageDown: return kVkPageDown;
    case Qt::Key_Return:
    // Enter without Alt gives 0 and so still reaches the widget, which sends it as character 13.
    case Qt::Key_Enter: return (e.modifiers() & Qt::AltModifier) ? kVkReturn : 0;
    default: return 0;
  }
}

class TPlayerInputFilter final : public QObject {
 public:
  explicit TPlayerInputFilter(TQtMainWindow* window) : QObject(window), Window(window) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Wheel) {
      const auto* e = static_cast<QWheelEvent*>(event);
      const int delta = e->angleDelta().y();
      if (delta != 0) Window->Main().FormMouseWheel(delta, KeyShift(e->modifiers()));
      // A purely horizontal turn has a delta of 0: it is consumed too, but the shell isn't called.
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const auto* e = static_cast<QKeyEvent*>(event);
      const int key = PlayerKey(*e);
      if (key == 0) return false;
      // A held key repeats only for scrolling; switching keys act once per press.
      const bool scrolls = key == kVkPageUp || key == kVkPageDown;
      if (scrolls || !e->isAutoRepeat()) Window->Main().FormKeyDown(key, KeyShift(e->modifiers()));
      // Also true for a dropped repeat; otherwise a held Esc would reach keyPressEvent and arrive
      // as a character.
      return true;
    }
    return false;
  }

 private:
  TQtMainWindow* Window;
};

}  // namespace

void InstallPlayerInput(TQtMainWindow* window, QWidget* picture) {
  picture->installEventFilter(new TPlayerInputFilter(window));
}
