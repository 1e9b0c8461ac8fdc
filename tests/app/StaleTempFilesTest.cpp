// Start-up clears what interrupted saves left in the save folder: the temporary files of processes
// that no longer run go, the complete files beside them stay as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ShellFixture.h"

namespace {

TEST(StaleTempFiles, StartUpRemovesThoseOfEndedProcessesOnly) {
  TShellRig rig("stale_temp_files");
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = ".tmp" + std::to_string(child);
  const std::string running = ".tmp" + std::to_string(getppid());
  // A kill during the save of slot 0 and during the exit's writes of an earlier run.
  WriteFile(rig.Save / "save00.dat", "the complete old slot");
  for (const char* name : {"save00.dat", "Config.ini", "save999.dat", "save999.txt"})
    WriteFile(rig.Save / (name + dead), "torn");
  WriteFile(rig.Save / ("save01.dat" + running), "another copy of the game is writing this");
  rig.Start();
  for (const char* name : {"save00.dat", "Config.ini", "save999.dat", "save999.txt"})
    EXPECT_FALSE(std::filesystem::exists(rig.Save / (name + dead))) << name;
  EXPECT_EQ(ReadFile(rig.Save / "save00.dat"), "the complete old slot");
  EXPECT_TRUE(std::filesystem::exists(rig.Save / ("save01.dat" + running)));
}

}  // namespace
