// The real game window under Xvfb: it opens on a test game, shows the scene inside the window, and
// shuts down cleanly when the desktop ends it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

#ifdef LF_GAME_PATH
bool OnPath(const char* program) {
  const std::string command = std::string("command -v ") + program + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Starts a program with arguments and extra environment; returns its process id.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::filesystem::path& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  const std::string logName = log.string();
  if (FILE* f = std::freopen(logName.c_str(), "w", stdout)) (void)f;
  if (FILE* f = std::freopen(logName.c_str(), "a", stderr)) (void)f;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// Waits up to ms for the process to end; its exit status, or -1 when it is still running.
int WaitFor(pid_t pid, int ms) {
  for (int waited = 0; waited <= ms; waited += 20) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// The share of pixels in the rectangle that show the test game's blue background.
double BlueShare(const TBitmap32& screen, const TRect& r) {
  int blue = 0, total = 0;
  for (int y = r.Top; y < r.Bottom; y += 4)
    for (int x = r.Left; x < r.Right; x += 4) {
      const TColor32 c = screen.Pixel(x, y);
      ++total;
      if (std::abs(RedOf(c) - 0x20) < 12 && std::abs(GreenOf(c) - 0x40) < 12 && std::abs(BlueOf(c) - 0xC0) < 12) ++blue;
    }
  return total ? double(blue) / total : 0.0;
}

#endif

TEST(Window, OpensOnTheTestGameAndShowsItsPicture) {
#ifndef LF_GAME_PATH
  GTEST_SKIP() << "the window is not built (LF_BUILD_PLATFORM=OFF)";
#else
  if (!OnPath("Xvfb") || !OnPath("xwd")) GTEST_SKIP() << "Xvfb or xwd is not installed";
  TTestGame game("window");
  game.Script("first.txt", "[bg_blue]\nウィンドウの試験です。\n\n");
  const std::filesystem::path root = game.Dir.parent_path();
  // The program finds its assets beside itself, so it runs from a copy inside the game's folder.
  const std::filesystem::path program = game.Dir / "luminafort";
  std::filesystem::copy_file(LF_GAME_PATH, program, std::filesystem::copy_options::overwrite_existing);

  // A display number that is free: the X lock files tell which are taken.
  int display = 0;
  for (int n = 91; n < 140 && display == 0; ++n)
    if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) display = n;
  ASSERT_NE(display, 0);
  const std::string name = ":" + std::to_string(display);
  const pid_t xvfb = Spawn({"Xvfb", name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {}, root / "xvfb.log");
  for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

  const std::filesystem::path home = root / "home", runtime = root / "runtime";
  std::filesystem::create_directories(home / "Documents");
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const pid_t game_pid =
      Spawn({program.string()},
            {"DISPLAY=" + name, "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
             "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=xcb"},
            root / "game.log");

  // After a second, and for a few more if the machine is slow, the scene must be on the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  TBitmap32 screen;
  double share = 0;
  for (int attempt = 0; attempt < 40 && share < 0.9; ++attempt) {
    const std::string shot = (root / "screen.xwd").string();
    const std::string command = "xwd -root -silent -display " + name + " > " + shot;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(ReadXwd(ReadFile(shot), screen));
    // Inside the client area, below the menu bar (the window sits at the top left without a
    // window manager; its client area is 800 x 600).
    share = BlueShare(screen, Rect(40, 80, 760, 400));
    if (share < 0.9) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  // Kept for a look at what the window showed.
  WritePng(screen, (root / "screen.png").string());
  EXPECT_GT(share, 0.9) << "the test game's background is not inside the window";
  // Outside the window the screen stays black.
  EXPECT_EQ(BlueShare(screen, Rect(850, 100, 1020, 700)), 0.0);
  EXPECT_EQ(screen.Pixel(900, 700) & 0xFFFFFFu, 0u);

  // The desktop ends the program: it shuts down as a closed window would and writes its settings.
  kill(game_pid, SIGTERM);
  const int status = WaitFor(game_pid, 10000);
  if (status < 0) kill(game_pid, SIGKILL), waitpid(game_pid, nullptr, 0);
  EXPECT_EQ(status, 0) << ReadFile(root / "game.log");
  EXPECT_TRUE(std::filesystem::exists(home / "Documents" / "ミストヴェイル" / "ルミナフォート" / "Config.ini"));

  kill(xvfb, SIGTERM);
  if (WaitFor(xvfb, 5000) < 0) kill(xvfb, SIGKILL), waitpid(xvfb, nullptr, 0);
#endif
}

}  // namespace
