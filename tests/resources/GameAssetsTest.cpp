// The game's asset sources beside the program: the archive when it exists, else the five folders.
#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "resources/GameAssets.h"

namespace fs = std::filesystem;

namespace {

// Sets up a program folder with or without dat.gdp and checks which sources AddGameAssetSources
// gives the file cache. With the archive present it is opened and the folder list stays empty;
// otherwise the five folders are added in order and an archive passed in is dropped. Either way
// the image folder from the cache's constructor stays a source.
TEST(GameAssetsTest, WithoutTheArchiveTheFiveFoldersInTheirOrder) {
  const fs::path dir = FreshDir("GameAssetsFolders");
  for (const char* folder : kAssetFolders) {
    fs::create_directories(dir / folder);
    WriteBytes(dir / folder / "same.png", Bytes(folder));
  }
  // Plain text is enough here, since .txt files from a folder are not inflated.
  WriteBytes(dir / "scenario" / "first.txt", Bytes("story"));
  WriteArchive(dir / "old.gdp", {{u"same.png", Bytes("old archive"), {}}});
  TFileCache files(dir / "image", 1 << 20, nullptr);
  // An archive left from before is let go.
  auto archive = std::make_unique<TggDPFile>(dir / "old.gdp", TggDPFile::kModeRead, 0);
  std::vector<fs::path> folders;
  EXPECT_FALSE(AddGameAssetSources(files, dir, archive, &folders));
  EXPECT_EQ(archive, nullptr);
  // The image folder plus the five added ones.
  EXPECT_EQ(files.SourceCount(), 6);
  const std::vector<fs::path> expected = {dir / "scenario", dir / "fgimage", dir / "bgimage", dir / "sound",
                                          dir / "bgm"};
  EXPECT_EQ(folders, expected);
  // The last folder added is searched first.
  EXPECT_EQ(Fetch(files, u"same.png"), "bgm");
  EXPECT_EQ(Fetch(files, u"first.txt"), "story");
}

TEST(GameAssetsTest, TheArchiveInsteadOfTheFolders) {
  const fs::path dir = FreshDir("GameAssetsArchive");
  fs::create_directories(dir / "bgm");
  WriteBytes(dir / "bgm" / "a.png", Bytes("folder"));
  WriteArchive(dir / "dat.gdp", {{u"a.png", Bytes("archive"), {}}});
  TFileCache files(dir / "image", 1 << 20, nullptr);
  std::unique_ptr<TggDPFile> archive;
  std::vector<fs::path> folders;
  EXPECT_TRUE(AddGameAssetSources(files, dir, archive, &folders));
  ASSERT_NE(archive, nullptr);
  EXPECT_TRUE(folders.empty());
  // The image folder and the archive; bgm exists but is not added, so its a.png can't win.
  EXPECT_EQ(files.SourceCount(), 2);
  EXPECT_EQ(Fetch(files, u"a.png"), "archive");
}

}  // namespace
