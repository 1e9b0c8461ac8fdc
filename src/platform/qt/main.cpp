// luminafort: the game. No options; the assets lie beside the program file ("dat.gdp", or the
// folders "scenario", "fgimage", "bgimage", "sound", "bgm", and "image").
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/qt/MainWindow.h"
#include "platform/qt/SoundDevice.h"
#include "platform/qt/Translations.h"

namespace {

// SIGTERM and SIGINT (the desktop or the user ending the program) shut the game down as an
// accepted close would, without asking: the handler only writes a byte that the event loop reads.
int gSignalPipe[2] = {-1, -1};
TQtMainWindow* gWindow = nullptr;

void OnTerminate(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);  // a full pipe already says it
  errno = saved;
}

// From the start, before the window exists: a signal that comes before any event loop runs waits
// in the pipe. The notifier stays on for the whole run, so that every later signal is seen too,
// also one that comes while a modal box runs an event loop of its own.
void InstallTerminationSignals(QApplication& app) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char bytes[64];
    while (read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
    }
    if (gWindow) gWindow->Terminate();
  });
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtTranslations(app);  // the question boxes' buttons in the user's language
  InstallTerminationSignals(app);
  QApplication::setApplicationName(ToQString(TggTDMain::kTitle));
  QApplication::setApplicationDisplayName(ToQString(TggTDMain::kTitle));

  TShellConfig config;
  config.AppFolder = std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
  config.ProgramName = FromQString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  InstallGameSoundDevice();

  TQtMainWindow window(std::move(config));
  gWindow = &window;
  window.Start();
  // A signal during the start (while the sound device's refusal box was up, say) has already
  // ended every event loop that ran; the main loop is then not entered at all.
  const int status = window.Terminating() ? 0 : app.exec();
  window.Shutdown();
  gWindow = nullptr;
  return status;
}
