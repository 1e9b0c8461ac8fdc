// The headless runner's memory does not grow with the length of a run: a run fifteen times longer,
// waiting at a click with music playing, peaks within a few MiB of the short one (the mixed sound
// is only kept when it is asked for, and then streamed to its file).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "E2eSupport.h"

using namespace e2e;

namespace {

struct TPeakRun {
  int Status = -1;
  long PeakKb = 0;  // the most resident memory the run held, KiB
};

// Runs `luminafort-cli ARGS` with its output thrown away, and reads its peak from the kernel.
TPeakRun RunCliForPeak(const std::vector<std::string>& args) {
  std::vector<std::string> all = {LF_CLI_PATH};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  TPeakRun run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  run.PeakKb = usage.ru_maxrss;
  return run;
}

TEST(RunnerMemory, ALongRunWithoutAudioPeaksLikeAShortOne) {
  TTestGame game("runner_memory");
  game.Script("first.txt", "[bg_blue]\n[bgm001]\n音楽を聴きながらクリックを待ちます。\n\n");
  const std::string save = (game.Dir.parent_path() / "save").string();
  auto run = [&](const char* frames) {
    return RunCliForPeak({"play", game.Dir.string(), "--save-dir", save, "--frames", frames});
  };
  const TPeakRun shortRun = run("2000");   // 40 s of play
  const TPeakRun longRun = run("30000");  // 10 minutes
  ASSERT_EQ(shortRun.Status, 0);
  ASSERT_EQ(longRun.Status, 0);
  ASSERT_GT(shortRun.PeakKb, 0);
  // Keeping the sound would take 10 minutes x 172 KiB a second, about 100 MiB, beyond the short run.
  EXPECT_LT(longRun.PeakKb, shortRun.PeakKb + 8 * 1024)
      << "short run " << shortRun.PeakKb << " KiB, long run " << longRun.PeakKb << " KiB";
}

}  // namespace
