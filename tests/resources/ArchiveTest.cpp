// TggDPFile: the file layout, lookups by name and hash, and reading of short or damaged archives.
#include <gtest/gtest.h>

#include "ResourceFixtures.h"
#include "core/Errors.h"
#include "core/NameHash.h"
#include "resources/GGDP.h"

namespace fs = std::filesystem;

namespace {
// Builds archives on disk or in memory, opens them with TggDPFile and compares the lookups and the
// streams read back. The layout test checks the writer's output byte by byte through Le32. The
// later tests rely on that layout (64 header bytes, 112 bytes for each directory entry, then the
// data) to work out offsets for hand-built archives. StreamBytes turns a null stream into an empty
// vector, so a test that must tell null from empty has to look at the pointer itself.
std::vector<uint8_t> StreamBytes(const std::unique_ptr<TMemoryStream>& s) { return s ? s->Bytes : std::vector<uint8_t>{}; }

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to uint32_t before its shift; a plain uint8_t would promote to int, where
  // a shift by 24 can reach the sign bit. Nothing checks the range, so at + 3 must lie inside b.
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(ArchiveTest, WriterLaysOutHeaderDirectoryAndData) {
  const fs::path path = FreshDir("ArchiveLayout") / "dat.gdp";
  {
    TggDPFile archive(path, TggDPFile::kModeCreate, 3);
    EXPECT_EQ(archive.Mode(), 1);  // create mode is recorded as 1
    EXPECT_EQ(archive.LoadedCount(), 0);
    // The offset is known only once AppendData has returned it, so the entry starts with 0 and
    // goes into the directory afterwards.
    TggDPEntry e{u"ab", 0, 3, NameHash(u"ab")};
    e.Offset = archive.AppendData(reinterpret_cast<const uint8_t*>("xyz"), 3);
    archive.SetEntry(0, e);
    // Three entries were reserved, so the valid indexes are 0 to 2.
    EXPECT_THROW(archive.SetEntry(3, e), EError);
    archive.Close();
  }
  const std::vector<uint8_t> b = ReadBytes(path);
  // 64 + 336 + 3 = 403 bytes. An ASSERT, because the indexing below would run past the end of a
  // shorter vector.
  ASSERT_EQ(b.size(), 64u + 3 * 112 + 3);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "ggDP200A");
  EXPECT_EQ(Le32(b, 8), 3u);
  for (size_t i = 12; i < 64; ++i) EXPECT_EQ(b[i], 0) << "reserved header byte " << i;
  EXPECT_EQ(b[64], 'a');
  EXPECT_EQ(b[65], 0);
  EXPECT_EQ(b[66], 'b');
  EXPECT_EQ(b[68], 0);
  // Data starts behind the whole directory, at 64 + 336 = 400, although two of the three entries
  // are unused.
  EXPECT_EQ(Le32(b, 64 + 96), 64u + 3 * 112);
  EXPECT_EQ(Le32(b, 64 + 100), 3u);
  EXPECT_EQ(Le32(b, 64 + 104), 293u);  // 97 * 1 + 98 * 2
  EXPECT_EQ(Le32(b, 64 + 108), 0u);
  // The entries never set stay unused: no name, offset 0, size 0, hash -1.
  EXPECT_EQ(b[64 + 112], 0);
  EXPECT_EQ(Le32(b, 64 + 112 + 96), 0u);
  EXPECT_EQ(Le32(b, 64 + 112 + 100), 0u);
  EXPECT_EQ(Le32(b, 64 + 112 + 104), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(b.end() - 3, b.end()), "xyz");

  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  EXPECT_EQ(archive.EntryCount(), 3u);
  EXPECT_EQ(archive.LoadedCount(), 3);
  EXPECT_EQ(archive.FindEntry(u"ab"), 0);
  EXPECT_EQ(StreamBytes(archive.ReadEntry(0)), Bytes("xyz"));
  EXPECT_EQ(archive.ReadEntry(0)->Position, 0u);
  EXPECT_EQ(archive.FindEntry(u""), -1);  // unused entries hash to -1, not to 0
}

TEST(ArchiveTest, EmptyArchiveOpensAndFindsNothing) {
  const fs::path path = FreshDir("ArchiveEmpty") / "dat.gdp";
  WriteArchive(path, {});
  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  EXPECT_EQ(archive.EntryCount(), 0u);
  EXPECT_EQ(archive.FindEntry(u"first.txt"), -1);
  EXPECT_EQ(archive.FindEntry(u""), -1);
  EXPECT_EQ(archive.ReadEntry(0), nullptr);
}

TEST(ArchiveTest, MissingFileThrowsFileError) {
  const fs::path dir = FreshDir("ArchiveMissing");
  // A folder is tried as well as a missing file because on Linux opening a folder for reading can
  // succeed and only the read then fails.
  EXPECT_THROW(TggDPFile(dir / "none.gdp", TggDPFile::kModeRead, 0), EFileError);
  EXPECT_THROW(TggDPFile(dir, TggDPFile::kModeRead, 0), EFileError);  // a folder
}

TEST(ArchiveTest, LookupFoldsTheRequestButHashesItAsGiven) {
  // A match needs both the hash of the request as spelled and the name after folding. Entry 1
  // pairs a lower-case name with the hash of "Second.txt": 'S' is 83 and 's' is 115, so at
  // position 1 the two spellings' sums differ by 32, and only the capitalised request finds it.
  TggDPFile archive(RawArchive(3, {{u"first.txt", 0, 0, NameHash(u"first.txt")},
                                   {u"second.txt", 0, 0, NameHash(u"Second.txt")},
                                   {u"\uFF21.png", 0, 0, NameHash(u"\uFF21.png")}}));
  struct TCase {
    UString Request;
    int Expected;
  } cases[] = {
      {u"first.txt", 0},
      {u"First.txt", -1},   // hash of "First.txt" differs from the stored one
      {u"FIRST.TXT", -1},
      {u"Second.txt", 1},   // stored with the hash of that spelling
      {u"second.txt", -1},
      {u"\uFF21.png", 2},
      {u"\uFF41.png", -1},  // no folding beyond ASCII
      {u"first.tx", -1},
  };
  for (const TCase& c : cases) EXPECT_EQ(archive.FindEntry(c.Request), c.Expected) << UToUtf8(c.Request);
}

TEST(ArchiveTest, NameOf48UnitsIsReadWholeAndLongerRequestsNeverMatch) {
  // 44 + 4 = 48 units of two bytes fill the 96 bytes in front of the offset field, which leaves no
  // room for a terminator.
  const UString name48 = UString(44, u'n') + u".png";
  ASSERT_EQ(name48.size(), 48u);
  const fs::path path = FreshDir("Archive48") / "dat.gdp";
  WriteArchive(path, {{name48, Bytes("data"), {}}});
  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  EXPECT_EQ(archive.Entry(0).Name, name48);  // no terminator, the offset field is not part of it
  EXPECT_EQ(archive.FindEntry(name48), 0);
  EXPECT_EQ(archive.FindEntry(name48 + u"x"), -1);
  // Also 49 units long, but here the stored name is the tail of the request instead of its start.
  EXPECT_EQ(archive.FindEntry(u"n" + name48), -1);
  EXPECT_EQ(StreamBytes(archive.ReadEntry(0)), Bytes("data"));
}

TEST(ArchiveTest, DuplicateNamesTheLowerIndexWins) {
  const fs::path path = FreshDir("ArchiveDup") / "dat.gdp";
  WriteArchive(path, {{u"other.png", Bytes("o"), {}}, {u"a.png", Bytes("first"), {}}, {u"a.png", Bytes("second"), {}}});
  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  EXPECT_EQ(archive.FindEntry(u"a.png"), 1);
  EXPECT_EQ(StreamBytes(archive.ReadEntry(archive.FindEntry(u"a.png"))), Bytes("first"));
}

TEST(ArchiveTest, EntryOfSizeZeroReadsAsAnEmptyStream) {
  const fs::path path = FreshDir("ArchiveZero") / "dat.gdp";
  WriteArchive(path, {{u"empty.bin", {}, {}}});
  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  // Null is kept for entries that can't be read; an entry of size 0 is a valid one and gives a
  // stream.
  std::unique_ptr<TMemoryStream> s = archive.ReadEntry(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Size(), 0u);
}

TEST(ArchiveTest, InvalidIndexAndCreateModeReadNothing) {
  const fs::path path = FreshDir("ArchiveIndex") / "dat.gdp";
  WriteArchive(path, {{u"a.png", Bytes("a"), {}}});
  TggDPFile archive(path, TggDPFile::kModeRead, 0);
  EXPECT_EQ(archive.ReadEntry(-1), nullptr);
  EXPECT_EQ(archive.ReadEntry(1), nullptr);
  TggDPFile writer(path.parent_path() / "new.gdp", TggDPFile::kModeCreate, 1);
  writer.SetEntry(0, {u"a.png", 0, 0, NameHash(u"a.png")});
  EXPECT_EQ(writer.FindEntry(u"a.png"), -1);  // nothing is loaded in create mode
  EXPECT_EQ(writer.ReadEntry(0), nullptr);
}

// Short and damaged archives, read from a file and from memory alike.
TEST(ArchiveTest, ShortOrDamagedArchivesLoadWhatFitsAndReadNothingBeyond) {
  const std::vector<uint8_t> data = Bytes("0123456789");
  // 64 + 336 = 400, so with ten data bytes the sound archive is 410 bytes long. end.png covers
  // byte 409 alone and ends at 410; past.png would run from 405 to 411.
  const uint32_t dataAt = 64 + 3 * 112;
  std::vector<uint8_t> sound = RawArchive(3,
                                          {{u"a.png", dataAt, 10, NameHash(u"a.png")},
                                           {u"end.png", dataAt + 9, 1, NameHash(u"end.png")},
                                           {u"past.png", dataAt + 5, 6, NameHash(u"past.png")}},
                                          data);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, which wraps to 0x10 in 32 bits. That lies inside the
  // 186-byte file, so a range check done in 32 bits would accept the entry.
  std::vector<uint8_t> wrap = RawArchive(1, {{u"wrap.png", 0xFFFFFFF0u, 0x20, NameHash(u"wrap.png")}}, data);
  std::vector<uint8_t> tooMany = RawArchive(1000000, {{u"a.png", 0, 64, NameHash(u"a.png")}, {u"b.png", 0, 0, 0}});
  tooMany.resize(64 + 112 + 111);  // the second entry is cut short
  const fs::path dir = FreshDir("ArchiveShort");

  for (bool fromFile : {false, true}) {
    // Both returns must have the same type for the lambda's return type to be deduced; the memory
    // case leaves before any file is written.
    auto open = [&](const std::vector<uint8_t>& bytes, const char* name) {
      if (!fromFile) return std::make_unique<TggDPFile>(bytes);
      WriteBytes(dir / name, bytes);
      return std::make_unique<TggDPFile>(dir / name, TggDPFile::kModeRead, 0);
    };
    SCOPED_TRACE(fromFile ? "from a file" : "from memory");
    auto a = open(sound, "sound.gdp");
    EXPECT_EQ(StreamBytes(a->ReadEntry(0)), data);
    EXPECT_EQ(StreamBytes(a->ReadEntry(1)), Bytes("9"));  // ends exactly at the end of the file
    EXPECT_EQ(a->ReadEntry(2), nullptr);                  // one byte past the end

    EXPECT_EQ(open(wrap, "wrap.gdp")->ReadEntry(0), nullptr);  // offset + size beyond 32 bits

    auto many = open(tooMany, "many.gdp");
    // EntryCount repeats the number in the header, while LoadedCount counts the entries that were
    // there in full: 287 bytes hold the header, one entry and 111 of the next 112 bytes.
    EXPECT_EQ(many->EntryCount(), 1000000u);
    EXPECT_EQ(many->LoadedCount(), 1);
    EXPECT_EQ(many->FindEntry(u"a.png"), 0);
    EXPECT_EQ(many->ReadEntry(1), nullptr);
    // The entry's offset 0 and size 64 point at the header itself, which may be read like any
    // other range inside the file.
    EXPECT_EQ(StreamBytes(many->ReadEntry(0)), std::vector<uint8_t>(tooMany.begin(), tooMany.begin() + 64));

    // Nothing, part of the 8-byte signature, and one byte less than the header: each of them opens
    // as an archive without entries instead of throwing.
    for (size_t cut : {size_t(0), size_t(7), size_t(63)}) {
      auto shortFile = open(std::vector<uint8_t>(sound.begin(), sound.begin() + long(cut)), "cut.gdp");
      EXPECT_EQ(shortFile->EntryCount(), 0u) << cut;
      EXPECT_EQ(shortFile->FindEntry(u"a.png"), -1) << cut;
    }
    // 404 bytes: the directory is whole, so all three entries load, but only four of the ten bytes
    // of a.png are left. The read gives null, not a shortened stream.
    auto noData = open(std::vector<uint8_t>(sound.begin(), sound.begin() + dataAt + 4), "nodata.gdp");
    EXPECT_EQ(noData->LoadedCount(), 3);
    EXPECT_EQ(noData->ReadEntry(0), nullptr);
  }
}
}  // namespace
