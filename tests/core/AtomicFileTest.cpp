// WriteFileAtomic's temporary files, and the clean-up of those an interrupted write left behind.
#include "core/AtomicFile.h"
#include "TestOutput.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (a child that exited and was reaped).
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(AtomicFile, StaleTemporaryFilesAreRemovedAndEverythingElseStays) {
  const fs::path dir = FreshTestOutputDir("atomicfile", "stale");
  const std::string dead = std::to_string(EndedProcess());
  const std::string self = std::to_string(getpid());
  const std::string parent = std::to_string(getppid());
  WriteFile(dir / "save00.dat", "complete");
  const char* const removed[] = {"save00.dat.tmp", "Config.ini.tmp", "save999.txt.tmp"};
  for (const char* name : removed) WriteFile(dir / (name + dead), "torn");
  const std::string kept[] = {
      "save01.dat.tmp" + self,    // this process is still writing it
      "save02.dat.tmp" + parent,  // so is a process that runs
      "notes.tmp",                // no process id
      ".tmp" + dead,              // no name before the mark
      "save03.dat.tmp" + dead + "x",
      "save04.dat.tmp12345678901",  // more digits than any process id
      "save05.dat",
  };
  for (const std::string& name : kept) WriteFile(dir / name, "keep");
  // Not a regular file, or not in the folder itself.
  fs::create_directories(dir / ("folder.tmp" + dead));
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / ("save06.dat.tmp" + dead), "elsewhere");
  fs::create_symlink(dir / "save00.dat", dir / ("link.tmp" + dead));

  EXPECT_EQ(RemoveStaleTempFiles(dir), 3);
  for (const char* name : removed) EXPECT_FALSE(fs::exists(dir / (name + dead))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_EQ(ReadFile(dir / "save00.dat"), "complete");
  EXPECT_TRUE(fs::is_directory(dir / ("folder.tmp" + dead)));
  EXPECT_TRUE(fs::exists(dir / "sub" / ("save06.dat.tmp" + dead)));
  EXPECT_TRUE(fs::is_symlink(dir / ("link.tmp" + dead)));
  // Nothing left to do; a missing folder is no error.
  EXPECT_EQ(RemoveStaleTempFiles(dir), 0);
  EXPECT_EQ(RemoveStaleTempFiles(dir / "no-such-folder"), 0);
}

TEST(AtomicFile, AWriteLeavesNoTemporaryFile) {
  const fs::path dir = FreshTestOutputDir("atomicfile", "write");
  ASSERT_TRUE(WriteFileAtomic(dir / "save00.dat", "first"));
  ASSERT_TRUE(WriteFileAtomic(dir / "save00.dat", "second"));
  EXPECT_EQ(ReadFile(dir / "save00.dat"), "second");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(WriteFileAtomic(dir / "no-such-folder" / "save00.dat", "x"));
}

}  // namespace
