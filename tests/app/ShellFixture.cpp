/*
 * Builds a small game on disk and drives the real shell over it by calling its form events
 * directly, without a window. The constructor only writes files, so a test can replace scripts or
 * add settings before Start creates the shell. Frames then advances it through the idle handler,
 * and Stop runs the exit work while the shell object stays readable.
 */
#include "ShellFixture.h"

#include "TestOutput.h"

#include <iterator>
#include <stdexcept>

std::filesystem::path FreshTestDir(const std::string& name) {
  return FreshTestOutputDir("app", name);
}

TShellRig::TShellRig(const std::string& name) {
  const std::filesystem::path root = FreshTestDir(name);
  App = root / "game/";
  Save = root / "save/";
  std::filesystem::create_directories(App);
  std::filesystem::create_directories(Save);
  const std::string bom = "\xEF\xBB\xBF";
  GameFile("scenario/first.txt", bom + "最初の行です。\n\n次のページです。\n\n");
  GameFile("scenario/title.txt", bom + "*スタート\nタイトルです。\n\n");
  GameFile("scenario/gamedata.txt", bom +
                                        "; test game\n"
                                        "url=https://example.org/luminafort\n"
                                        "voice1=声 アリア(&A)\n"
                                        "voice2=声 ベル(&B)\n");
  Host.Documents = root / "documents";
}

// The shell goes first because its sound device came from the capture's factory.
TShellRig::~TShellRig() {
  Main.reset();
  Capture.reset();
}

std::unique_ptr<TggTDMain> StartTestShell(TFakeHost& host, VirtualClock& clock,
                                          std::unique_ptr<TWaveCapture>& capture,
                                          const std::filesystem::path& app,
                                          const std::filesystem::path& save, uint64_t seed,
                                          std::function<TDateTime()> now, int clientWidth,
                                          int clientHeight) {
  capture = std::make_unique<TWaveCapture>(std::filesystem::path(), TCaptureTiming::Virtual);
  TShellConfig config;
  config.AppFolder = app;
  config.SaveFolder = save;
  config.Clock = &clock;
  config.SeedGiven = true;
  config.Seed = seed;
  config.WaveDevice = capture->Factory();
  // Without a given clock function the config keeps its own default.
  if (now) config.Now = std::move(now);
  auto main = std::make_unique<TggTDMain>(host, std::move(config));
  main->FormCreate();
  main->FormResize(clientWidth, clientHeight);
  main->FormShow();
  return main;
}

void TShellRig::Start(int clientWidth, int clientHeight) {
  Main = StartTestShell(Host, Clock, Capture, App, Save, 7, nullptr, clientWidth, clientHeight);
}

void TShellRig::Frames(int count) {
  // Not each idle pass has to complete a frame, so passes repeat until the target is reached, at
  // most 100 per frame: Frames(30) gives up after 3000.
  const int64_t target = Main->FrameCount + count;
  for (int guard = 0; Main->FrameCount < target && guard < count * 100; ++guard) {
    bool done = true;
    Main->AppEventsIdle(done);
    // The handler must clear the flag to ask for further idle calls.
    ASSERT_FALSE(done);
  }
  ASSERT_EQ(Main->FrameCount, target);
}

void TShellRig::Stop() { Main->FormDestroy(); }

TMenuItem& TShellRig::Item(const char16_t* name) {
  TMenuItem* item = Main->Menu().Find(name);
  // Throwing names the missing item in the failed test instead of dereferencing null.
  if (!item) throw std::runtime_error("no menu item " + UToUtf8(name));
  return *item;
}
