// TFolderIndex and the file cache's folder sources: names found without regard to ASCII case, the
// exact spelling preferred, the index read again on a miss only when the folder changed.
#include <gtest/gtest.h>

#include <chrono>

#include "ResourceFixtures.h"
#include "resources/FolderIndex.h"
#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

namespace {

// Sets the folder's modification time an hour back, as a folder left alone for long would be.
void AgeFolder(const fs::path& folder) {
  fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(FolderIndexTest, FindsNamesWhateverTheirAsciiCaseAndPrefersTheExactSpelling) {
  const fs::path dir = FreshDir("FolderIndexCase");
  WriteBytes(dir / "BG01.png", Bytes("upper"));
  WriteBytes(dir / "Face.PNG", Bytes("mixed"));
  WriteBytes(dir / "twice.png", Bytes("lower"));
  WriteBytes(dir / "TWICE.png", Bytes("upper"));
  WriteBytes(dir / "Ünï.png", Bytes("not ascii"));
  fs::create_directories(dir / "sub.png");
  TFolderIndex index(dir);
  struct TCase {
    UStringView Name;
    const char* File;  // nullptr: not found
  } cases[] = {
      {u"bg01.png", "BG01.png"}, {u"BG01.PNG", "BG01.png"}, {u"face.png", "Face.PNG"},
      {u"twice.png", "twice.png"}, {u"TWICE.png", "TWICE.png"}, {u"Twice.png", "TWICE.png"},
      // Only ASCII letters fold: "ü" and "Ü" stay apart.
      {u"Ünï.png", "Ünï.png"}, {u"ünï.png", nullptr},
      {u"sub.png", nullptr},  // a folder is no file
      {u"../BG01.png", nullptr}, {u"", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UToUtf8(c.Name));
    const std::optional<fs::path> found = index.Find(c.Name);
    if (!c.File) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->filename().string(), c.File);
  }
}

TEST(FolderIndexTest, AMissReadsTheFolderAgainOnlyWhenItChanged) {
  const fs::path dir = FreshDir("FolderIndexRefresh");
  WriteBytes(dir / "a.png", Bytes("a"));
  AgeFolder(dir);
  TFolderIndex index(dir);
  EXPECT_TRUE(index.Find(u"A.png"));
  EXPECT_EQ(index.Readings(), 1);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(index.Find(u"missing.png"));
  EXPECT_EQ(index.Readings(), 1);  // the folder is unchanged: no reading per miss

  WriteBytes(dir / "New.png", Bytes("new"));  // the folder's time moves
  EXPECT_TRUE(index.Find(u"new.png"));
  EXPECT_EQ(index.Readings(), 2);
  // Just modified: a change within the same clock tick could hide, so a miss reads again.
  EXPECT_FALSE(index.Find(u"other.png"));
  EXPECT_EQ(index.Readings(), 3);

  // A file removed behind the index is not handed out.
  AgeFolder(dir);
  EXPECT_TRUE(index.Find(u"a.png"));
  fs::remove(dir / "a.png");
  EXPECT_FALSE(index.Find(u"a.png"));
}

TEST(FolderIndexTest, AMissingFolderHoldsNothingAndIsSeenOnceItExists) {
  const fs::path dir = FreshDir("FolderIndexLate") / "bgimage";
  TFolderIndex index(dir);
  EXPECT_FALSE(index.Find(u"bg01.png"));
  EXPECT_FALSE(index.Find(u"bg01.png"));
  EXPECT_EQ(index.Readings(), 1);
  fs::create_directories(dir);
  WriteBytes(dir / "BG01.png", Bytes("late"));
  EXPECT_TRUE(index.Find(u"bg01.png"));
}

TEST(FolderIndexTest, TheFileCacheFindsFolderFilesAsItFindsArchiveEntries) {
  const fs::path dir = FreshDir("FolderIndexCache");
  fs::create_directories(dir / "bgimage");
  WriteBytes(dir / "bgimage" / "BG01.png", Bytes("from the folder"));
  WriteBytes(dir / "bgimage" / "First.TXT", Bytes("script"));
  WriteArchive(dir / "dat.gdp", {{u"bg01.png", Bytes("from the archive"), {}}});
  TggDPFile archive(dir / "dat.gdp", 0, 0);

  TStringList log;
  TFileCache folders(dir / "bgimage", 1 << 20, &log);
  EXPECT_EQ(Fetch(folders, u"bg01.png"), "from the folder");
  EXPECT_EQ(Fetch(folders, u"first.txt"), "script");
  EXPECT_TRUE(folders.Exists(u"Bg01.png"));
  EXPECT_FALSE(folders.Exists(u"bg02.png"));
  EXPECT_FALSE(folders.Exists(u"../bgimage/BG01.png"));
  EXPECT_TRUE(log.Lines.empty());

  TFileCache packed(dir / "image", 1 << 20, &log);
  packed.AddArchive(&archive);
  EXPECT_EQ(Fetch(packed, u"bg01.png"), "from the archive");
  EXPECT_TRUE(packed.Exists(u"bg01.png"));
  EXPECT_FALSE(packed.Exists(u"first.txt"));
  EXPECT_TRUE(log.Lines.empty());  // Exists logs nothing
}

}  // namespace
