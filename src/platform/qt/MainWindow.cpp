#include "platform/qt/MainWindow.h"

#include "app/PlayerFeatures.h"
#include "app/ProgramIcon.h"
#include "platform/qt/MenuIcons.h"
#include "platform/qt/PlayerInput.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

QString ToQString(UStringView text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

UString FromQString(const QString& text) {
  return UString(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

namespace {

// The shell's canvas on a QPainter of the client area.
class TQtCanvas final : public ICanvas {
 public:
  explicit TQtCanvas(QPainter& painter) : Painter(painter) {}
  void FillRect(const TRect& r, TColor32 color) override {
    if (r.IsEmpty()) return;
    Painter.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()),
                     QColor(RedOf(color), GreenOf(color), BlueOf(color)));
  }
  void StretchDraw(const TRect& dst, const TBitmap32& bitmap, const TRect& src) override {
    if (bitmap.Empty() || dst.IsEmpty()) return;
    // The back buffer is shown opaque: its words are read as 0xffRRGGBB whatever their alpha.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                       static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_RGB32);
    // Whole scales keep their pixels sharp; scale 1.5 is filtered so that strokes stay even.
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, NeedsSmoothStretch(dst, src));
    Painter.drawImage(QRect(dst.Left, dst.Top, dst.Width(), dst.Height()), image,
                      QRect(src.Left, src.Top, src.Width(), src.Height()));
  }

 private:
  QPainter& Painter;
};

// A bitmap as a picture of its own, alpha kept (the words of both are 0xAARRGGBB).
QPixmap PixmapOf(const TBitmap32& bitmap) {
  const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                     static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

bool ButtonOf(Qt::MouseButton qt, TMouseButton& button) {
  switch (qt) {
    case Qt::LeftButton: button = TMouseButton::mbLeft; return true;
    case Qt::RightButton: button = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: button = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TQtPictureWidget::TQtPictureWidget(TQtMainWindow* window) : QWidget(window), Window(window) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TQtPictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TQtCanvas canvas(painter);
  Window->Main().FormPaint(canvas);
  Window->NotePainted();
}

void TQtPictureWidget::resizeEvent(QResizeEvent*) { Window->Main().FormResize(width(), height()); }

void TQtPictureWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  Window->Main().FormMouseMove(ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TQtPictureWidget::mousePressEvent(QMouseEvent* e) {
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  const QPoint p = e->position().toPoint();
  Window->Main().FormMouseDown(button, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TQtPictureWidget::mouseReleaseEvent(QMouseEvent* e) {
  TMouseButton button;
  if (!ButtonOf(e->button(), button)) return;
  const QPoint p = e->position().toPoint();
  Window->Main().FormMouseUp(button, ShiftOf(e->modifiers(), e->buttons()), p.x(), p.y());
}

void TQtPictureWidget::keyPressEvent(QKeyEvent* e) {
  const TShiftState shift = ShiftOf(e->modifiers(), Qt::NoButton);
  if (e->key() == Qt::Key_Control) Window->Main().FormKeyDown(TggTDMain::kVkControl, shift);
  // Characters as the keyboard produces them; Enter comes as 13, both keys of it.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Window->Main().FormKeyPress(13);
    return;
  }
  const QString text = e->text();
  for (QChar c : text) Window->Main().FormKeyPress(static_cast<char16_t>(c.unicode()));
}

void TQtPictureWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  if (e->key() == Qt::Key_Control)
    Window->Main().FormKeyUp(TggTDMain::kVkControl, ShiftOf(e->modifiers(), Qt::NoButton));
}

// ---------------------------------------------------------------------------------------------

TQtMainWindow::TQtMainWindow(TShellConfig config) {
  Shell = std::make_unique<TggTDMain>(*this, std::move(config));
  Picture = new TQtPictureWidget(this);
  InstallPlayerInput(this, Picture);  // the wheel and the fullscreen and history keys
  setCentralWidget(Picture);
  setWindowTitle(ToQString(TggTDMain::kTitle));
  // The program's icon, the one the about box shows.
  setWindowIcon(QIcon(PixmapOf(ProgramIcon())));
  IdleTimer.setInterval(0);
  QObject::connect(&IdleTimer, &QTimer::timeout, [this] { Idle(); });
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                   [this](Qt::ApplicationState state) {
                     if (Stopped) return;
                     if (state == Qt::ApplicationActive) Shell->FormActivate();
                     else Shell->FormDeactivate();
                   });
}

TQtMainWindow::~TQtMainWindow() { Shutdown(); }

void TQtMainWindow::Start() {
  StartMs = QDateTime::currentMSecsSinceEpoch();
  // The design size first, so that the settings see the window's real width and height.
  resize(TggTDMain::kPictureWidth, TggTDMain::kPictureHeight + menuBar()->sizeHint().height());
  Shell->FormCreate();
  if (TerminateAsked) return;  // ended during the start: the window is never shown
  BuildMenuBar();
  // Client area 800 x 600 at start; the outer window can shrink to 800 x 600 at the least.
  const int menuHeight = menuBar()->sizeHint().height();
  resize(TggTDMain::kPictureWidth, TggTDMain::kPictureHeight + menuHeight);
  setMinimumSize(TggTDMain::kPictureWidth, TggTDMain::kPictureHeight);
  Picture->setFocus();
  show();
  IdleTimer.start();
}

void TQtMainWindow::NotePainted() {
  if (FirstFrame < 0 && Shell->FrameCount > 0) FirstFrame = QDateTime::currentMSecsSinceEpoch() - StartMs;
}

void TQtMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  Shell->FormShow();
}

void TQtMainWindow::Idle() {
  if (Stopped || TerminateAsked) return;
  bool done = true;
  Shell->AppEventsIdle(done);
  if (done) IdleTimer.stop();
}

void TQtMainWindow::closeEvent(QCloseEvent* event) {
  if (Stopped || !Shell->FormCloseQuery()) {
    if (!Stopped) event->ignore();
    return;
  }
  event->accept();
  Shutdown();
}

void TQtMainWindow::Terminate() {
  // Every event loop ends, an open question box's included (it answers Cancel or No), so no
  // handler is left half-way; the shutdown itself runs once the main loop has returned, or at once
  // after the start when the main loop never ran. Qt forgets the exit for a loop that starts later,
  // so the flag keeps new boxes and frames from starting and tells main not to enter its loop.
  TerminateAsked = true;
  IdleTimer.stop();
  QCoreApplication::exit(0);
}

void TQtMainWindow::Shutdown() {
  if (Stopped) return;
  Stopped = true;
  IdleTimer.stop();
  Shell->FormDestroy();
}

// --- menus ----------------------------------------------------------------------------------

void TQtMainWindow::BuildMenuBar() {
  QMenuBar* bar = menuBar();
  bar->clear();
  Actions.clear();
  for (auto& top : Shell->Menu().Root().Items()) {
    QMenu* menu = bar->addMenu(ToQString(top->Caption()));
    Actions.insert(top.get(), menu->menuAction());
    PrepareMenu(menu, *top);
    AddMenuItems(menu, *top);
    SyncAction(*top);
  }
  Shell->Menu().OnChange = [this](TMenuItem& item) { SyncAction(item); };
}

void TQtMainWindow::AddMenuItems(QMenu* menu, TMenuItem& parent) {
  QHash<int, QActionGroup*> groups;
  for (auto& child : parent.Items()) {
    TMenuItem* item = child.get();
    if (item->IsSeparator()) {
      menu->addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu->addMenu(ToQString(item->Caption()));
      Actions.insert(item, sub->menuAction());
      AddMenuItems(sub, *item);
      SyncAction(*item);
      continue;
    }
    QAction* action = menu->addAction(ToQString(item->Caption()));
    action->setCheckable(item->Checkable());
    if (item->RadioGroup() != 0) {
      QActionGroup*& group = groups[item->RadioGroup()];
      if (!group) {
        group = new QActionGroup(menu);
        // The model decides which item is checked; the group only draws radio marks.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      }
      group->addAction(action);
    }
    Actions.insert(item, action);
    const UString name = item->Name();
    QObject::connect(action, &QAction::triggered, this, [this, item, name] {
      Shell->MenuClick(name);
      SyncAction(*item);  // Qt toggled the mark on its own; the model's state wins
    });
    SyncAction(*item);
  }
}

void TQtMainWindow::SyncAction(TMenuItem& item) {
  QAction* action = Actions.value(&item, nullptr);
  if (!action) return;
  action->setText(ToQString(item.Caption()));
  action->setEnabled(item.Enabled());
  if (action->isCheckable()) action->setChecked(item.Checked());
  SyncMenuIcon(action, item);
}

// --- IHost ----------------------------------------------------------------------------------

void TQtMainWindow::Repaint(const TRect& r) {
  if (Stopped || !Picture->isVisible()) return;
  // Paints at once, as the frame loop expects; only the picture's part is drawn anew.
  const QRect area = QRect(r.Left, r.Top, r.Width(), r.Height()).intersected(Picture->rect());
  if (!area.isEmpty()) Picture->repaint(area);
}

void TQtMainWindow::SetCursor(TCursor cursor) {
  Picture->setCursor(cursor == TCursor::crHandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

TQuestionAnswer TQtMainWindow::Ask(UStringView text, UStringView caption, TQuestionIcon icon,
                                   TQuestionButtons buttons) {
  // Once the program is ending, a question is answered as a closed box would answer it.
  if (TerminateAsked) {
    if (buttons == TQuestionButtons::Ok) return TQuestionAnswer::Ok;
    return buttons == TQuestionButtons::YesNo ? TQuestionAnswer::No : TQuestionAnswer::Cancel;
  }
  QMessageBox box(this);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  switch (icon) {
    case TQuestionIcon::Question: box.setIcon(QMessageBox::Question); break;
    case TQuestionIcon::Information: box.setIcon(QMessageBox::Information); break;
    case TQuestionIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case TQuestionIcon::Error: box.setIcon(QMessageBox::Critical); break;
  }
  switch (buttons) {
    case TQuestionButtons::OkCancel:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case TQuestionButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setEscapeButton(QMessageBox::No);
      break;
    case TQuestionButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
  }
  const int result = box.exec();
  switch (result) {
    case QMessageBox::Ok: return TQuestionAnswer::Ok;
    case QMessageBox::Yes: return TQuestionAnswer::Yes;
    case QMessageBox::No: return TQuestionAnswer::No;
    default: return buttons == TQuestionButtons::YesNo ? TQuestionAnswer::No : TQuestionAnswer::Cancel;
  }
}

void TQtMainWindow::Close() {
  // At the next turn of the event loop, outside the handler that asked.
  QTimer::singleShot(0, this, [this] { close(); });
}

void TQtMainWindow::OpenLink(UStringView url) {
  if (!IsWebLink(url)) return;
  QDesktopServices::openUrl(QUrl(ToQString(url), QUrl::StrictMode));
}

void TQtMainWindow::ShowAbout(const TggTD01About& about) {
  if (TerminateAsked) return;
  QDialog dialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog.setWindowTitle(ToQString(TggTD01About::kCaption));
  dialog.setFixedSize(TggTD01About::kClientWidth, TggTD01About::kClientHeight);
  // "Tahoma" is shown in its metric-compatible substitute.
  auto font = [](int pixels, bool underline = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setUnderline(underline);
    return f;
  };
  auto* image = new QLabel(&dialog);
  image->setPixmap(PixmapOf(about.Image1));
  image->setGeometry(TggTD01About::kImageLeft, TggTD01About::kImageTop, TggTD01About::kImageSize,
                     TggTD01About::kImageSize);
  auto* title = new QLabel(ToQString(about.LabelTitle), &dialog);
  title->setFont(font(24));
  title->move(64, 8);
  auto* version = new QLabel(ToQString(about.LabelVer), &dialog);
  version->setFont(font(16));
  version->move(64, 40);
  auto* link = new QLabel(ToQString(about.LabelLink), &dialog);
  link->setFont(font(14, true));
  link->move(64, 68);
  QPalette palette = link->palette();
  palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
  link->setPalette(palette);
  link->setCursor(Qt::PointingHandCursor);
  auto* ok = new QPushButton(ToQString(about.ButtonOK), &dialog);
  ok->setGeometry(232, 96, 75, 25);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  // A click on the link opens it (only an http or https address is handed on).
  struct TLinkFilter : QObject {
    TLinkFilter(QObject* parent, TQtMainWindow* w, UString u) : QObject(parent), Window(w), Url(std::move(u)) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::MouseButtonRelease && !Url.empty()) Window->OpenLink(Url);
      return false;
    }
    TQtMainWindow* Window;
    UString Url;
  };
  link->installEventFilter(new TLinkFilter(&dialog, this, about.LabelLinkClick()));
  dialog.move(geometry().center() - dialog.rect().center());
  dialog.exec();
}

TWindowPlacement TQtMainWindow::GetPlacement() {
  TWindowPlacement p;
  const QRect frame = frameGeometry();
  p.Left = frame.x();
  p.Top = frame.y();
  p.Width = frame.width();
  p.Height = frame.height();
  // The restored rectangle is the client's; its frame offset is the current one.
  const QRect normal = normalGeometry();
  p.NormalLeft = normal.x() - (geometry().x() - frame.x());
  p.NormalTop = normal.y() - (geometry().y() - frame.y());
  p.Maximized = isMaximized();
  p.Minimized = isMinimized();
  FullscreenPlacement(p);
  if (QScreen* s = screen()) {
    p.ScreenWidth = s->geometry().width();
    p.ScreenHeight = s->geometry().height();
  }
  return p;
}

void TQtMainWindow::SetWindowPos(int left, int top) { move(left, top); }

std::filesystem::path TQtMainWindow::DocumentsFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/Documents");
  return std::filesystem::path(folder.toStdU16String());
}
