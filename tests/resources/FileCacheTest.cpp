// TFileCache: search order of folders and archives, ".txt" inflation, missing and unsafe names.
#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "core/Errors.h"
#include "core/NameHash.h"
#include "resources/RCacheFile.h"
#include "resources/Zlib.h"

namespace fs = std::filesystem;

namespace {
// Fetches names through a TFileCache over temporary folders and archives, and checks which source
// answers, what is inflated and what lands in the log. A request passes the name check first, then
// the folders, then the archives, and the stream it finds stays cached under the folded name.
// Missing builds the exact log line for a name that gives nothing, with the name spelled as
// requested. Streams taken with GetFile directly have to be handed back with Release.
UString Missing(UStringView name) { return u"ファイル \"" + UString(name) + u"\" は存在しません."; }

std::vector<uint8_t> Deflated(std::string_view text) {
  const std::vector<uint8_t> b = Bytes(text);
  return DeflateZlib(b.data(), b.size());
}

TEST(FileCacheTest, FoldersWinOverArchivesAndTheLastAddedSourceComesFirst) {
  const fs::path dir = FreshDir("FileCacheOrder");
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  WriteBytes(dir / "one" / "both.png", Bytes("folder one"));
  WriteBytes(dir / "one" / "folders.png", Bytes("folder one"));
  WriteBytes(dir / "two" / "folders.png", Bytes("folder two"));
  WriteArchive(dir / "a.gdp", {{u"both.png", Bytes("archive a"), {}}, {u"archives.png", Bytes("archive a"), {}},
                               {u"cut.png", Bytes("archive a"), {}}});
  WriteArchive(dir / "b.gdp", {{u"archives.png", Bytes("archive b"), {}}});
  // The data starts at 64 + 112 = 176 and holds 5 bytes where the entry claims 100, so the name is
  // found but its content can't be read.
  std::vector<uint8_t> cut = RawArchive(1, {{u"cut.png", 64 + 112, 100, NameHash(u"cut.png")}}, Bytes("short"));
  // Declared before the cache, which is given their addresses, so that they are destroyed after
  // it.
  TggDPFile a(dir / "a.gdp", 0, 0), b(dir / "b.gdp", 0, 0), c(cut);

  TStringList log;
  TFileCache cache(dir / "one", 1 << 20, &log);
  cache.AddArchive(&a);
  cache.AddArchive(nullptr);  // ignored
  cache.AddFolder(dir / "two");
  cache.AddArchive(&c);
  cache.AddArchive(&b);
  // Folder one from the constructor, folder two, and the three archives; the null archive is not
  // counted.
  EXPECT_EQ(cache.SourceCount(), 5);
  EXPECT_EQ(Fetch(cache, u"both.png"), "folder one");  // added before the archive, still first
  EXPECT_EQ(Fetch(cache, u"folders.png"), "folder two");
  EXPECT_EQ(Fetch(cache, u"archives.png"), "archive b");
  // The newest archive holding the name is the one used, even when its entry reads as nothing.
  EXPECT_EQ(Fetch(cache, u"cut.png"), "<none>");
  // Names that are found log nothing, so the unreadable entry leaves the only line.
  EXPECT_EQ(log.Lines, std::vector<UString>{Missing(u"cut.png")});
}

TEST(FileCacheTest, OnlyArchiveEntriesNamedDotTxtAreInflated) {
  const fs::path dir = FreshDir("FileCacheTxt");
  // The same kind of content as the archive's .txt entries, but in a folder: it must come back
  // still compressed.
  WriteBytes(dir / "folder.txt", Deflated("zlib in a folder"));
  WriteArchive(dir / "dat.gdp", {{u"script.txt", Deflated("script"), {}},
                                 {u"notes.txt.bin", Bytes("raw"), {}},
                                 {u"txt", Bytes("no dot"), {}},
                                 {u"a.b.txt", Deflated("last dot"), {}}});
  TggDPFile archive(dir / "dat.gdp", 0, 0);
  TFileCache cache(dir, 1 << 20, nullptr);
  cache.AddArchive(&archive);
  EXPECT_EQ(Fetch(cache, u"script.txt"), "script");
  EXPECT_EQ(Fetch(cache, u"notes.txt.bin"), "raw");
  EXPECT_EQ(Fetch(cache, u"txt"), "no dot");
  EXPECT_EQ(Fetch(cache, u"a.b.txt"), "last dot");
  const std::vector<uint8_t> asStored = Deflated("zlib in a folder");
  // The raw bytes are compared, so the stream is taken directly and released by hand.
  TMemoryStream* s = cache.GetFile(u"folder.txt");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Bytes, asStored);
  cache.Release(s);
}

TEST(FileCacheTest, DamagedTxtEntryRaisesAndCachesNothing) {
  const fs::path dir = FreshDir("FileCacheDamaged");
  std::vector<uint8_t> cut = Deflated(std::string(1000, 'x') + "tail");
  // A zlib stream ends in a 4-byte checksum, so dropping 6 bytes also cuts into the compressed
  // data.
  cut.resize(cut.size() - 6);
  std::vector<uint8_t> flipped = Deflated("some script text that is long enough");
  // Byte 5 lies behind the 2-byte zlib header, so the damage is in the compressed data and not in
  // the header.
  flipped[5] ^= 0xFF;
  WriteArchive(dir / "dat.gdp",
               {{u"cut.txt", cut, {}}, {u"flipped.txt", flipped, {}}, {u"plain.txt", Bytes("not zlib"), {}},
                {u"empty.txt", {}, {}}});
  TggDPFile archive(dir / "dat.gdp", 0, 0);
  TStringList log;
  TFileCache cache(dir, 1 << 20, &log);
  cache.AddArchive(&archive);
  for (const UString name : {u"cut.txt", u"flipped.txt", u"plain.txt", u"empty.txt"}) {
    EXPECT_THROW(cache.GetFile(name), EError) << UToUtf8(name);
  }
  // The exception leaves before anything is cached, and no line is logged, since the names do
  // exist.
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(log.Count(), 0u);
}

TEST(FileCacheTest, InflatingIsBoundedToTheGivenSize) {
  const std::vector<uint8_t> text(1000, 'a');
  const std::vector<uint8_t> z = DeflateZlib(text.data(), text.size());
  // The bound is inclusive: a result of exactly 1000 bytes passes, while a bound of 999 throws
  // instead of returning a shortened text.
  EXPECT_EQ(InflateZlib(z.data(), z.size(), 1000), text);
  EXPECT_THROW(InflateZlib(z.data(), z.size(), 999), EError);
  // A stream followed by other bytes inflates to the stream's content.
  std::vector<uint8_t> trailing = z;
  trailing.push_back(0x55);
  EXPECT_EQ(InflateZlib(trailing.data(), trailing.size()), text);
  const std::vector<uint8_t> big(3u << 20, 7);  // grows the output several times
  const std::vector<uint8_t> zb = DeflateZlib(big.data(), big.size(), 1);
  EXPECT_EQ(InflateZlib(zb.data(), zb.size()), big);
}

TEST(FileCacheTest, MissingNameLogsOneLineAndGivesNothing) {
  const fs::path dir = FreshDir("FileCacheMissing");
  TStringList log;
  TFileCache cache(dir, 1 << 20, &log);
  EXPECT_EQ(cache.GetFile(u"bg99.png"), nullptr);
  EXPECT_EQ(cache.GetFile(u"Bg99.png"), nullptr);
  // A miss is not remembered, so each request logs its own line, with the capital letter kept.
  EXPECT_EQ(log.Lines, (std::vector<UString>{Missing(u"bg99.png"), Missing(u"Bg99.png")}));
  EXPECT_EQ(cache.Count(), 0u);
  // Without a log the miss must still come back as null.
  TFileCache quiet(dir, 0, nullptr);
  EXPECT_EQ(quiet.GetFile(u"bg99.png"), nullptr);
}

TEST(FileCacheTest, UnsafeNamesAreMissingAndNeverReachTheDisk) {
  const fs::path root = FreshDir("FileCacheUnsafe");
  fs::create_directories(root / "assets" / "sub");
  WriteBytes(root / "secret.png", Bytes("outside"));
  WriteBytes(root / "assets" / "sub" / "inner.png", Bytes("nested"));
  WriteBytes(root / "assets" / "a..b.png", Bytes("dots inside a name"));
  // The entry has the right hash and readable data, so an archive lookup would find it; the name
  // has to be refused before any source is asked.
  TggDPFile archive(RawArchive(1, {{u"x/y.png", 64 + 112, 1, NameHash(u"x/y.png")}}, Bytes("z")));
  TStringList log;
  TFileCache cache(root / "assets", 1 << 20, &log);
  cache.AddArchive(&archive);
  const UString absolute = Utf8ToU((root / "secret.png").string());
  // inner.png has 9 units; the explicit length 11 keeps the null and the x behind it, which a
  // plain literal would lose at the null. C:secret.png has no separator but names a drive on
  // Windows.
  const UString unsafe[] = {u"../secret.png", u"sub/inner.png", u"sub\\inner.png", u"..", u".",
                            u"",              u"C:secret.png",  absolute,          UString(u"inner.png\0x", 11),
                            u"x/y.png"};
  for (const UString& name : unsafe) {
    EXPECT_FALSE(IsSafeAssetName(name)) << UToUtf8(name);
    EXPECT_EQ(cache.GetFile(name), nullptr) << UToUtf8(name);
  }
  // One line for each refused name, just as for a file that isn't there.
  ASSERT_EQ(log.Count(), std::size(unsafe));
  EXPECT_EQ(log[0], Missing(u"../secret.png"));
  // Two dots are refused as a whole name or a path step, not inside a file name.
  EXPECT_TRUE(IsSafeAssetName(u"a..b.png"));
  EXPECT_TRUE(IsSafeAssetName(u"立ち絵01.png"));
  EXPECT_EQ(Fetch(cache, u"a..b.png"), "dots inside a name");
}

TEST(FileCacheTest, StreamsComeBackAtPositionZeroAndCostTheirSizePlus256) {
  const fs::path dir = FreshDir("FileCacheStream");
  WriteBytes(dir / "a.bin", Bytes("abcdef"));
  TFileCache cache(dir, 1 << 20, nullptr);
  TMemoryStream* s = cache.GetFile(u"a.bin");
  ASSERT_NE(s, nullptr);
  char buf[4];
  // Moves the shared stream to position 4, so the check for 0 below shows that the next user
  // doesn't start in the middle.
  EXPECT_EQ(s->Read(buf, 4), 4u);
  cache.Release(s);
  EXPECT_EQ(cache.GetFile(u"A.BIN"), s);  // the cached stream, under the lower-case key
  EXPECT_EQ(s->Position, 0u);
  // 6 bytes of content + 256 = 262, so even an empty file counts towards the limit.
  EXPECT_EQ(cache.Item(0).Cost, 6 + 256);
  cache.Release(s);
  // A cached file is not read again while it stays cached.
  fs::remove(dir / "a.bin");
  EXPECT_EQ(Fetch(cache, u"a.bin"), "abcdef");
}
}  // namespace
