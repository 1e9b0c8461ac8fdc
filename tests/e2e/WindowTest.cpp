// The real game window under Xvfb: it opens on a test game, shows the scene inside the window, and
// shuts down cleanly when the desktop ends it, also while a box of the start is up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

#ifdef LF_GAME_PATH
const char* const kGamePath = LF_GAME_PATH;
#else
const char* const kGamePath = "";  // the window is not built
#endif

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

// An X server of its own for one test, on a display number that is free, with a screen of that
// size and depth; stopped when it goes. Window tests run side by side, so a number is first claimed
// with a file of our own made exclusively (a claim whose process has ended is taken over), then
// skipped when the X lock files say it is in use, and given up for the next when Xvfb does not
// come up on it.
class TXServer {
 public:
  explicit TXServer(const std::filesystem::path& root, const std::string& screen = "1024x768x24") {
    for (int n = 91; n < 140 && Display == 0; ++n) {
      if (!Claim(n)) continue;
      if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") || !Start(root, n, screen)) {
        Unclaim();
        continue;
      }
      Display = n;
    }
    if (Display != 0) Name = ":" + std::to_string(Display);
  }
  ~TXServer() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      if (WaitFor(Pid, 5000) < 0) kill(Pid, SIGKILL), waitpid(Pid, nullptr, 0);
    }
    Unclaim();
  }
  // The whole screen; false when it cannot be read.
  bool Screen(const std::filesystem::path& root, TBitmap32& screen) const {
    const std::string shot = (root / "screen.xwd").string();
    const std::string command = "xwd -root -silent -display " + Name + " > " + shot;
    return std::system(command.c_str()) == 0 && ReadXwd(ReadFile(shot), screen);
  }
  int Display = 0;
  std::string Name;
  pid_t Pid = -1;

 private:
  bool Claim(int n) {
    const std::string path = "/tmp/.luminafort-test-x" + std::to_string(n);
    for (int round = 0; round < 2; ++round) {
      const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
      if (fd >= 0) {
        const std::string pid = std::to_string(::getpid());
        const bool written = ::write(fd, pid.data(), pid.size()) == ssize_t(pid.size());
        ::close(fd);
        if (!written) break;
        ClaimPath = path;
        return true;
      }
      // Taken over only when the claiming process no longer runs.
      const int owner = std::atoi(ReadFile(path).c_str());
      if (owner > 0 && (::kill(owner, 0) == 0 || errno == EPERM)) return false;
      std::filesystem::remove(path);
    }
    return false;
  }
  void Unclaim() {
    if (!ClaimPath.empty()) std::filesystem::remove(ClaimPath);
    ClaimPath.clear();
  }
  // Xvfb on display n, up once its socket is there and it still runs.
  bool Start(const std::filesystem::path& root, int n, const std::string& screen) {
    const std::string name = ":" + std::to_string(n);
    Pid = Spawn({"Xvfb", name, "-screen", "0", screen, "-nolisten", "tcp"}, {}, root / "xvfb.log");
    for (int i = 0; i < 100; ++i) {
      if (waitpid(Pid, nullptr, WNOHANG) == Pid) break;  // it gave up on this display
      if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (waitpid(Pid, nullptr, WNOHANG) == 0) kill(Pid, SIGKILL), waitpid(Pid, nullptr, 0);
    Pid = -1;
    return false;
  }
  std::string ClaimPath;
};

// The game program copied into the test game's folder (it finds its assets beside itself), started
// on the X server with a home of its own; extra environment entries as given.
struct TGameRun {
  TGameRun(const TTestGame& game, const TXServer& x, const std::vector<std::string>& extraEnv) {
    Root = game.Dir.parent_path();
    const std::filesystem::path program = game.Dir / "luminafort";
    std::filesystem::copy_file(kGamePath, program, std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path home = Root / "home", runtime = Root / "runtime";
    std::filesystem::create_directories(home / "Documents");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    SaveFolder = home / "Documents" / "ミストヴェイル" / "ルミナフォート";
    std::vector<std::string> env = {"DISPLAY=" + x.Name, "HOME=" + home.string(),
                                    "XDG_RUNTIME_DIR=" + runtime.string(), "QT_QPA_PLATFORM=xcb"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    Pid = Spawn({program.string()}, env, Root / "game.log");
  }
  // Sends the signal and waits up to ms for the end: the exit status, or -1 (the program is then
  // killed).
  int EndWith(int signal, int ms) {
    kill(Pid, signal);
    const int status = WaitFor(Pid, ms);
    if (status < 0) kill(Pid, SIGKILL), waitpid(Pid, nullptr, 0);
    return status;
  }
  std::filesystem::path Root, SaveFolder;
  pid_t Pid = -1;
};

// A test game whose first script shows the blue background, its X server, and the game on it;
// with a "Config.ini" of that text in the save folder when one is given.
struct TWindowRig {
  TWindowRig(const std::string& name, const std::vector<std::string>& env,
             const std::string& screen = "1024x768x24", const std::string& configIni = "")
      : Game(Written(name, configIni)), Root(Game.Dir.parent_path()), X(Root, screen),
        Run(Game, X, env) {}
  static TTestGame Written(const std::string& name, const std::string& configIni) {
    TTestGame game(name);
    game.Script("first.txt", "[bg_blue]\nウィンドウの試験です。\n\n");
    if (!configIni.empty())
      WriteFile(game.Dir.parent_path() / "home" / "Documents" / "ミストヴェイル" / "ルミナフォート" /
                    "Config.ini",
                configIni);
    return game;
  }
  TTestGame Game;
  std::filesystem::path Root;
  TXServer X;
  TGameRun Run;
};

// Skips where the window is not built or the X tools are missing.
class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (*kGamePath == 0) GTEST_SKIP() << "the window is not built (LF_BUILD_PLATFORM=OFF)";
    if (!OnPath("Xvfb") || !OnPath("xwd")) GTEST_SKIP() << "Xvfb or xwd is not installed";
  }
};

TEST_F(Window, OpensOnTheTestGameAndShowsItsPicture) {
  TWindowRig rig("window", {"SDL_AUDIODRIVER=dummy"});
  ASSERT_NE(rig.X.Display, 0);
  const TXServer& x = rig.X;
  const std::filesystem::path& root = rig.Root;

  // After a second, and for a few more if the machine is slow, the scene must be on the screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  TBitmap32 screen;
  double share = 0;
  for (int attempt = 0; attempt < 40 && share < 0.9; ++attempt) {
    ASSERT_TRUE(x.Screen(root, screen));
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
  EXPECT_EQ(rig.Run.EndWith(SIGTERM, 10000), 0) << ReadFile(root / "game.log");
  EXPECT_TRUE(std::filesystem::exists(rig.Run.SaveFolder / "Config.ini"));
}

TEST_F(Window, ASignalWhileTheSoundDeviceErrorIsUpEndsTheProgramCleanly) {
  // No audio driver of that name: the sound device refuses, and the start shows "Wave デバイスを
  // 使用できません" before the main window appears.
  TWindowRig rig("window_signal", {"SDL_AUDIODRIVER=no-such-driver"});
  ASSERT_NE(rig.X.Display, 0);
  const TXServer& x = rig.X;
  const std::filesystem::path& root = rig.Root;
  // The box is the first thing on the black screen.
  TBitmap32 screen;
  bool boxUp = false;
  for (int attempt = 0; attempt < 80 && !boxUp; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(x.Screen(root, screen));
    for (int y = 0; y < screen.Height() && !boxUp; y += 4)
      for (int x2 = 0; x2 < screen.Width() && !boxUp; x2 += 4) boxUp = (screen.Pixel(x2, y) & 0xFFFFFFu) != 0;
  }
  WritePng(screen, (root / "screen.png").string());
  ASSERT_TRUE(boxUp) << ReadFile(root / "game.log");
  // The signal closes the box and ends the program as a close would: settings and read marks are
  // written and the exit status is 0.
  EXPECT_EQ(rig.Run.EndWith(SIGTERM, 10000), 0) << ReadFile(root / "game.log");
  EXPECT_TRUE(std::filesystem::exists(rig.Run.SaveFolder / "Config.ini"));
  EXPECT_TRUE(std::filesystem::exists(rig.Run.SaveFolder / "save999.dat"));
}

// The output of a shell command ("" when it cannot run).
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST_F(Window, CarriesTheProgramsIcon) {
  if (!OnPath("xwininfo") || !OnPath("xprop")) GTEST_SKIP() << "xwininfo or xprop is not installed";
  TWindowRig rig("window_icon", {"SDL_AUDIODRIVER=dummy"});
  ASSERT_NE(rig.X.Display, 0);
  // The main window is the top-level window of the program's class.
  std::string id;
  for (int attempt = 0; attempt < 80 && id.empty(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::string tree = CommandOutput("xwininfo -root -tree -display " + rig.X.Name);
    const size_t at = tree.find("(\"luminafort\"");
    if (at == std::string::npos) continue;
    const size_t line = tree.rfind('\n', at) + 1;  // 0 for the first line
    const size_t start = tree.find("0x", line);
    if (start < at) id = tree.substr(start, tree.find(' ', start) - start);
  }
  ASSERT_FALSE(id.empty()) << ReadFile(rig.Root / "game.log");
  const std::string icon = CommandOutput("xprop -display " + rig.X.Name + " -id " + id + " _NET_WM_ICON");
  EXPECT_NE(icon.find("Icon (48 x 48)"), std::string::npos) << icon.substr(0, 300);
  EXPECT_EQ(rig.Run.EndWith(SIGTERM, 10000), 0) << ReadFile(rig.Root / "game.log");
}

TEST_F(Window, FullscreenShowsTheLargestScaleThatFitsTheScreenWithBlackBands) {
  // Fullscreen kept from an earlier run, on a 1920 x 1080 screen: the picture at scale 1.5, 1200 x
  // 900 at (360, 90), without the menu bar.
  TWindowRig rig("window_fullscreen", {"SDL_AUDIODRIVER=dummy"}, "1920x1080x24",
                 "[Player]\r\nFullscreen=1\r\n");
  ASSERT_NE(rig.X.Display, 0);
  TBitmap32 screen;
  double share = 0;
  for (int attempt = 0; attempt < 80 && share < 0.9; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_TRUE(rig.X.Screen(rig.Root, screen));
    share = BlueShare(screen, Rect(364, 94, 1556, 800));  // above the message window
  }
  WritePng(screen, (rig.Root / "screen.png").string());
  EXPECT_GT(share, 0.9) << ReadFile(rig.Root / "game.log");
  // The bands round the picture are black, the menu bar's place included.
  for (const TRect& band : {Rect(0, 0, 1920, 88), Rect(0, 0, 356, 1080), Rect(1564, 0, 1920, 1080),
                            Rect(0, 992, 1920, 1080)})
    EXPECT_EQ(BlueShare(screen, band), 0.0) << band.Left << "," << band.Top;
  EXPECT_EQ(screen.Pixel(200, 500) & 0xFFFFFFu, 0u);
  EXPECT_EQ(screen.Pixel(1700, 30) & 0xFFFFFFu, 0u);
  EXPECT_EQ(rig.Run.EndWith(SIGTERM, 10000), 0) << ReadFile(rig.Root / "game.log");
  EXPECT_NE(ReadFile(rig.Run.SaveFolder / "Config.ini").find("Fullscreen=1"), std::string::npos);
}

}  // namespace
