// ReadRegularFile and the profile on top of it: only regular files are read, up to their limit, and
// whatever else lies at the path (a FIFO, a device behind a link, a folder) is refused at once.
#include "core/RegularFile.h"
#include "TestOutput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "core/Errors.h"
#include "core/ProfileFile.h"

namespace {

namespace fs = std::filesystem;

struct TSpecialCase {
  const char* Name;
  TReadResult Expected;
};

// The things a save folder may hold in a file's place, made fresh in dir under the case's name.
void MakeSpecial(const fs::path& dir, const std::string& name) {
  const fs::path at = dir / name;
  if (name == "fifo") {
    ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
  }
  if (name == "zero-link") fs::create_symlink("/dev/zero", at);
  if (name == "folder") fs::create_directories(at);
  if (name == "dangling-link") fs::create_symlink(dir / "no-such-file", at);
  if (name == "exact") WriteFile(at, std::string(64, 'x'));
  if (name == "one-over") WriteFile(at, std::string(65, 'x'));
  if (name == "file-link") {
    WriteFile(dir / "target", "linked");
    fs::create_symlink(dir / "target", at);
  }
}

TEST(RegularFile, OnlyRegularFilesWithinTheLimitAreRead) {
  const fs::path dir = FreshTestOutputDir("regularfile", "kinds");
  const TSpecialCase cases[] = {
      {"fifo", TReadResult::NotRegular},       {"zero-link", TReadResult::NotRegular},
      {"folder", TReadResult::NotRegular},     {"dangling-link", TReadResult::Missing},
      {"missing", TReadResult::Missing},       {"exact", TReadResult::Ok},
      {"one-over", TReadResult::TooLarge},     {"file-link", TReadResult::Ok},
  };
  for (const TSpecialCase& c : cases) {
    SCOPED_TRACE(c.Name);
    MakeSpecial(dir, c.Name);
    std::string bytes = "left over";
    EXPECT_EQ(ReadRegularFile(dir / c.Name, 64, bytes), c.Expected);
    if (c.Expected != TReadResult::Ok) {
      EXPECT_TRUE(bytes.empty());
    }
  }
  std::string bytes;
  ASSERT_EQ(ReadRegularFile(dir / "exact", 64, bytes), TReadResult::Ok);
  EXPECT_EQ(bytes, std::string(64, 'x'));
  ASSERT_EQ(ReadRegularFile(dir / "file-link", 64, bytes), TReadResult::Ok);
  EXPECT_EQ(bytes, "linked");
  // A file below a regular file's name is missing, not a failure.
  EXPECT_EQ(ReadRegularFile(dir / "exact" / "below", 64, bytes), TReadResult::Missing);
}

TEST(RegularFile, AProfileRefusesWhatIsNotASmallRegularFile) {
  const fs::path dir = FreshTestOutputDir("regularfile", "profile");
  for (const char* name : {"fifo", "zero-link", "folder"}) {
    SCOPED_TRACE(name);
    MakeSpecial(dir, name);
    EXPECT_THROW(TProfileFile{dir / name}, EFileError);
  }
  // A profile of valid lines just past the limit is refused whole; at the limit it is read.
  std::string text = "[Text]\r\nSpeed=10\r\n";
  text += std::string(kMaxProfileFileSize - text.size(), ';');
  WriteFile(dir / "limit.ini", text);
  EXPECT_EQ(TProfileFile(dir / "limit.ini").ReadInteger(u"Text", u"Speed", 30), 10);
  WriteFile(dir / "over.ini", text + ";");
  EXPECT_THROW(TProfileFile{dir / "over.ini"}, EFileError);
  EXPECT_NO_THROW(TProfileFile{dir / "missing.ini"});  // nothing there yet: an empty profile
}

}  // namespace
