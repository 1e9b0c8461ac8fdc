#pragma once
// TQtMainWindow: the game's window. It shows TggTDMain's picture and menus and forwards the
// window's events to it; it is the shell's host (IHost) on the desktop.
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/Host.h"
#include "app/TDMain.h"

class QAction;
class QActionGroup;
class QMenu;
class TQtMainWindow;

// The client area: the shell paints into it and receives its mouse and keys.
class TQtPictureWidget : public QWidget {
 public:
  explicit TQtPictureWidget(TQtMainWindow* window);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  TQtMainWindow* Window;
};

class TQtMainWindow : public QMainWindow, public IHost {
 public:
  // config.AppFolder and the sound player factory are set by main(); the window adds nothing else.
  explicit TQtMainWindow(TShellConfig config);
  ~TQtMainWindow() override;

  // FormCreate, the menu bar, the first layout and the idle timer; then shows the window.
  void Start();
  TggTDMain& Main() { return *Shell; }
  // Milliseconds from Start to the end of the first paint that showed a scene frame; -1 until then.
  qint64 FirstFrameMs() const { return FirstFrame; }
  void NotePainted();
  // Ends the program without the close question (the desktop asked it to end): every event loop
  // that runs quits, a modal box's included, no new box is shown and no frame runs; then Shutdown
  // runs FormDestroy. May be called any number of times.
  void Terminate();
  bool Terminating() const { return TerminateAsked; }
  void Shutdown();

  // IHost
  void Repaint(const TRect& rect) override;
  void SetCursor(TCursor cursor) override;
  TQuestionAnswer Ask(UStringView text, UStringView caption, TQuestionIcon icon,
                      TQuestionButtons buttons) override;
  void Close() override;
  void OpenLink(UStringView url) override;
  void ShowAbout(const TggTD01About& about) override;
  TWindowPlacement GetPlacement() override;
  void SetWindowPos(int left, int top) override;
  std::filesystem::path DocumentsFolder() override;
  void SetFullscreen(bool on) override;  // Fullscreen.cpp

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenuBar();
  void AddMenuItems(QMenu* menu, TMenuItem& parent);
  void SyncAction(TMenuItem& item);
  void Idle();
  // Fullscreen.cpp: carries out the fullscreen state asked for; the placement the settings store
  // while it is on.
  void ApplyFullscreen();
  void FullscreenPlacement(TWindowPlacement& p) const;

  std::unique_ptr<TggTDMain> Shell;
  TQtPictureWidget* Picture = nullptr;
  QTimer IdleTimer;
  QHash<TMenuItem*, QAction*> Actions;
  bool Stopped = false;
  bool TerminateAsked = false;
  qint64 StartMs = 0;
  qint64 FirstFrame = -1;
  bool FullscreenOn = false;
  QRect WindowedGeometry;  // the client area's place before fullscreen; invalid while windowed
  QPoint WindowedFrame;    // the outer window's top-left before fullscreen
};

// Converts the shell's text to Qt's and back.
QString ToQString(UStringView text);
UString FromQString(const QString& text);
