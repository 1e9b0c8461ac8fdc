// luminafort: the game. No options; the assets lie beside the program file ("dat.gdp", or the
// folders "scenario", "fgimage", "bgimage", "sound", "bgm", and "image").
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/qt/MainWindow.h"
#include "platform/qt/SoundDevice.h"

namespace {

// SIGTERM and SIGINT (the desktop or the user ending the program) shut the game down as an
// accepted close would, without asking: the handler only writes a byte that the event loop reads.
int gSignalPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(gSignalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ToQString(TggTDMain::kTitle));
  QApplication::setApplicationDisplayName(ToQString(TggTDMain::kTitle));

  TShellConfig config;
  config.AppFolder = std::filesystem::path(QCoreApplication::applicationDirPath().toStdU16String());
  config.ProgramName = FromQString(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  InstallGameSoundDevice();

  TQtMainWindow window(std::move(config));
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) == 0) {
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
      char byte = 0;
      [[maybe_unused]] const ssize_t n = read(gSignalPipe[0], &byte, 1);
      notifier->setEnabled(false);
      window.Terminate();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
  }
  window.Start();
  const int status = app.exec();
  window.Shutdown();
  return status;
}
