// "luminafort-cli gdp", run as a program: pack, list, verify and extract round trips and faults.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

namespace {
// Runs the built command-line program through the shell and checks its exit status, its two output
// streams and the files it leaves on disk. The fixture gives a test an empty folder of its own,
// and its runner turns an argument list into one finished run with the output captured. Archives
// that pack can make are made with pack and read back through the library's archive and cache
// classes. Archives it would not make are written directly with the archive class, or by cutting
// or changing the bytes of a good one. An archive has to be complete on disk before the program is
// started on it.
struct TRun {
  // Stays -1 when the run did not end in a normal exit, so it cannot be taken for one of the
  // program's codes, which the tests expect to be 0, 1 or 2.
  int Status = -1;
  std::string Out, Err;
};

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a missing file and an empty one look the same to the caller.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before a following Run starts the program. The parent folder must exist already.
void WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Single quotes keep the shell from acting on spaces or backslashes in a path. The text itself
// must hold no single quote, since that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

class GdpCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the running test, so tests do not share files. It is cleared
    // before the test and not after it, which leaves the files of the last run in place.
    Dir = fs::path(LF_TEST_OUTPUT_DIR) / "cli" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }

  // Blocks until the program has ended. The next call overwrites the same two capture files, so
  // their text is copied into the result here.
  TRun Run(const std::vector<std::string>& args) {
    std::string command = Quote(LF_CLI_PATH);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote((Dir / "stdout").string()) + " 2>" + Quote((Dir / "stderr").string());
    TRun run;
    const int raw = std::system(command.c_str());
    // system gives a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
    // WEXITSTATUS turns it back into 1.
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = ReadText(Dir / "stdout");
    run.Err = ReadText(Dir / "stderr");
    return run;
  }

  // The captured stdout and stderr files lie directly in this folder, so a folder to be packed has
  // to be a subfolder, or they would be among its files.
  fs::path Dir;
};

// A final newline adds no extra element: "a\nb\n" gives two lines and empty text gives none, so
// the size can be compared with an expected line count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Repeatable noise: the same size and seed give the same bytes, so a test can call it again for
// the expected content. The unsigned arithmetic wraps by definition, and the byte comes from bits
// 16 to 23 because the low bits of such a generator repeat quickly. With seed 1 the first state is
// 1103527590, which gives the byte 0xC6.
std::string Binary(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

TEST_F(GdpCommandTest, PackListVerifyExtractRoundTripsEveryFileByteForByte) {
  const fs::path in = Dir / "in";
  fs::create_directories(in / "sub");
  // 44 letters and ".png" make 48 units, the longest name pack accepts; the refusal test below
  // uses 49.
  const std::string name48 = std::string(44, 'n') + ".png";
  // The text file must stay first, because files[0] is compared with the stored stream further
  // down. The mixed-case names test the lowering, and the empty file tests an entry of size 0.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"First.txt", "\xEF\xBB\xBF" "台詞\r\n■背景 bg01\r\n" + std::string(500, 'a')},
      {"bg01.png", Binary(3000, 1)},
      {"empty.bin", ""},
      {"Voice01.OGG", Binary(100, 2)},
      {name48, "x"},
  };
  for (const auto& [name, bytes] : files) WriteText(in / name, bytes);
  WriteText(in / "sub" / "nested.png", "not packed");
  const fs::path archivePath = Dir / "dat.gdp";

  TRun pack = Run({"gdp", "pack", in.string(), archivePath.string()});
  ASSERT_EQ(pack.Status, 0) << pack.Err;
  EXPECT_FALSE(fs::exists(Dir / "dat.gdp.part"));

  TRun list = Run({"gdp", "list", archivePath.string()});
  ASSERT_EQ(list.Status, 0) << list.Err;
  const std::vector<std::string> lines = Lines(list.Out);
  // The expected entry order: lower-case names, sorted. It differs from the order in which the
  // files were written.
  const std::vector<std::string> names = {"bg01.png", "empty.bin", "first.txt", name48, "voice01.ogg"};
  ASSERT_EQ(lines.size(), names.size());
  {
    TggDPFile archive(archivePath, TggDPFile::kModeRead, 0);
    ASSERT_EQ(archive.LoadedCount(), 5);
    for (int i = 0; i < 5; ++i) {
      const TggDPEntry& e = archive.Entry(i);
      char expected[256];
      // Offset and size are taken from the opened archive, so this checks that list agrees with
      // the reader and does not fix the layout. Name and hash are checked against values worked
      // out here.
      std::snprintf(expected, sizeof expected, "%d\t%s\t%u\t%u\t%08X", i, names[size_t(i)].c_str(), e.Offset, e.Size,
                    NameHash(Utf8ToU(names[size_t(i)])));
      EXPECT_EQ(lines[size_t(i)], expected);
      EXPECT_EQ(UToUtf8(e.Name), names[size_t(i)]);
      EXPECT_EQ(e.Hash, NameHash(e.Name));
    }
    // ".txt" is stored as a zlib stream and read back through the file cache as the original.
    const int txt = archive.FindEntry(u"first.txt");
    ASSERT_GE(txt, 0);
    std::unique_ptr<TMemoryStream> stored = archive.ReadEntry(txt);
    EXPECT_NE(std::string(stored->Bytes.begin(), stored->Bytes.end()), files[0].second);
    // The folder does not exist, so the bytes can only come from the archive. The cache is
    // declared after the archive whose address it is given, and so is destroyed before it.
    TFileCache cache(Dir / "no-folder", 1 << 20, nullptr);
    cache.AddArchive(&archive);
    for (const auto& [name, bytes] : files) {
      TMemoryStream* s = cache.GetFile(AsciiLower(Utf8ToU(name)));
      ASSERT_NE(s, nullptr) << name;
      EXPECT_EQ(std::string(s->Bytes.begin(), s->Bytes.end()), bytes) << name;
      cache.Release(s);
    }
  }

  TRun verify = Run({"gdp", "verify", archivePath.string()});
  EXPECT_EQ(verify.Status, 0) << verify.Out;

  const fs::path out = Dir / "out";
  TRun extract = Run({"gdp", "extract", archivePath.string(), out.string()});
  ASSERT_EQ(extract.Status, 0) << extract.Err;
  for (const auto& [name, bytes] : files) {
    const std::string stored = UToUtf8(AsciiLower(Utf8ToU(name)));
    EXPECT_EQ(ReadText(out / stored), bytes) << stored;
  }
  // The count also shows that empty.bin was written, since ReadText would return the same empty
  // string without it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 5);

  // Packing again over the old archive inside the folder leaves the old archive out.
  const fs::path inner = in / "dat.gdp";
  // The input folder now holds six files, so a count of 5 after packing shows that the old archive
  // was not taken in.
  fs::copy_file(archivePath, inner);
  ASSERT_EQ(Run({"gdp", "pack", in.string(), inner.string()}).Status, 0);
  EXPECT_EQ(TggDPFile(inner, 0, 0).LoadedCount(), 5);
}

TEST_F(GdpCommandTest, PackRefusesNamesTheGameCouldNotFind) {
  struct TCase {
    const char* Why;
    std::vector<std::string> Names;
    const char* Message;
  } cases[] = {
      {"49 units", {std::string(45, 'l') + ".png"}, "at most 48"},
      {"same in lower case", {"A.png", "a.png"}, "same name in lower case"},
      {"backslash", {"a\\b.png"}, "not a bare file name"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const fs::path in = Dir / "in";
    fs::remove_all(in);
    fs::create_directories(in);
    // This needs a file system that tells A.png from a.png and allows a backslash in a name.
    for (const std::string& name : c.Names) WriteText(in / name, "data");
    // A good file beside the bad names shows that one refused name stops the whole pack and not
    // just its own entry.
    WriteText(in / "fine.png", "data");
    TRun pack = Run({"gdp", "pack", in.string(), (Dir / "out.gdp").string()});
    EXPECT_EQ(pack.Status, 1);
    EXPECT_NE(pack.Err.find(c.Message), std::string::npos) << pack.Err;
    EXPECT_FALSE(fs::exists(Dir / "out.gdp"));
    EXPECT_FALSE(fs::exists(Dir / "out.gdp.part"));
  }
}

TEST_F(GdpCommandTest, VerifyReportsEachFaultOnALineOfItsOwn) {
  const fs::path in = Dir / "in";
  fs::create_directories(in);
  WriteText(in / "a.txt", std::string(2000, 'a') + Binary(300, 3));
  WriteText(in / "b.png", Binary(5000, 4));
  const fs::path archivePath = Dir / "dat.gdp";
  ASSERT_EQ(Run({"gdp", "pack", in.string(), archivePath.string()}).Status, 0);
  const std::string whole = ReadText(archivePath);

  // The cuts follow the layout: a 64-byte header, then 112 bytes for an entry, so with two entries
  // the data starts at 288. Cutting at 64 + 112 + 50 = 226 keeps entry 0 whole but only 50 bytes
  // of entry 1, and the data of entry 0 is gone as well, hence two faults. Taking 10 bytes off the
  // end touches only b.png, whose data comes last.
  struct TCase {
    const char* Why;
    std::string Bytes;
    std::vector<std::string> Faults;  // a piece of each expected line
  } cases[] = {
      {"cut in the last entry", whole.substr(0, whole.size() - 10), {"entry 1 \"b.png\": its 5000 bytes"}},
      {"cut in the directory",
       whole.substr(0, 64 + 112 + 50),
       {"claims 2 entries; only 1 fit", "entry 0 \"a.txt\": its"}},
      {"cut in the header", whole.substr(0, 30), {"shorter than the 64-byte header"}},
  };
  std::string damaged = whole;
  // Byte 64 + 224 + 3 = 291, the fourth of that stream. The file keeps its length and its
  // directory, so only inflating the entry can show the damage.
  damaged[64 + 2 * 112 + 3] ^= 0x5A;  // inside the zlib stream of a.txt, the first data
  for (TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    WriteText(Dir / "bad.gdp", c.Bytes);
    TRun verify = Run({"gdp", "verify", (Dir / "bad.gdp").string()});
    EXPECT_EQ(verify.Status, 1);
    const std::vector<std::string> lines = Lines(verify.Out);
    // Stops the test on a different count, because the loop below indexes the expected faults by
    // line. It also means that no summary line may follow the faults.
    ASSERT_EQ(lines.size(), c.Faults.size()) << verify.Out;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(c.Faults[i]), std::string::npos) << lines[i];
  }
  WriteText(Dir / "bad.gdp", damaged);
  TRun verify = Run({"gdp", "verify", (Dir / "bad.gdp").string()});
  EXPECT_EQ(verify.Status, 1);
  EXPECT_NE(verify.Out.find("entry 0 \"a.txt\": does not inflate"), std::string::npos) << verify.Out;
  TRun extract = Run({"gdp", "extract", (Dir / "bad.gdp").string(), (Dir / "out").string()});
  EXPECT_EQ(extract.Status, 1);
  EXPECT_EQ(ReadText(Dir / "out" / "b.png"), Binary(5000, 4));  // the sound entries still come out
}

TEST_F(GdpCommandTest, ExtractRefusesUnsafeNames) {
  const fs::path archivePath = Dir / "evil.gdp";
  {
    TggDPFile archive(archivePath, TggDPFile::kModeCreate, 3);
    // Pack takes its names from the files of a folder and could not produce these, so the archive
    // is written directly.
    const std::pair<UString, std::string> items[] = {{u"../evil.bin", "outside"}, {u"ok.bin", "inside"},
                                                     {u"sub/x.bin", "nested"}};
    for (int i = 0; i < 3; ++i) {
      const auto& [name, bytes] = items[i];
      // The data goes in first because the entry needs the offset that AppendData returns.
      const uint32_t at = archive.AppendData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      archive.SetEntry(i, {name, at, uint32_t(bytes.size()), NameHash(name)});
    }
    archive.Close();
  }
  const fs::path out = Dir / "out";
  TRun extract = Run({"gdp", "extract", archivePath.string(), out.string()});
  EXPECT_EQ(extract.Status, 1);
  // One line for each of the two refused names; ok.bin is still extracted.
  EXPECT_EQ(Lines(extract.Err).size(), 2u) << extract.Err;
  EXPECT_EQ(ReadText(out / "ok.bin"), "inside");
  // This is where "../evil.bin" would land when resolved from the output folder.
  EXPECT_FALSE(fs::exists(Dir / "evil.bin"));
  EXPECT_FALSE(fs::exists(out / "sub"));
  TRun verify = Run({"gdp", "verify", archivePath.string()});
  EXPECT_EQ(verify.Status, 1);
  EXPECT_EQ(Lines(verify.Out).size(), 2u) << verify.Out;
}

TEST_F(GdpCommandTest, UsageErrorsExitWith2AndOneLine) {
  const std::vector<std::vector<std::string>> usages = {
      {}, {"nosuch"}, {"gdp"}, {"gdp", "frob"}, {"gdp", "pack", "only-one"}, {"gdp", "list"}, {"gdp", "verify", "a", "b"},
  };
  for (const auto& args : usages) {
    TRun run = Run(args);
    EXPECT_EQ(run.Status, 2) << args.size();
    EXPECT_EQ(Lines(run.Err).size(), 1u) << run.Err;
  }
  // A well-formed command on an archive that does not exist is a failure of the run, not of usage,
  // so it exits with 1 and names the file.
  TRun missing = Run({"gdp", "list", (Dir / "none.gdp").string()});
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("none.gdp"), std::string::npos);
}
}  // namespace

namespace {
// A development installation: the program and its log beside the asset folders, whose files are
// what the game reads.
TEST_F(GdpCommandTest, PackOfAnInstallationTakesTheAssetFoldersAndSaysWhatItLeftOut) {
  const fs::path dev = Dir / "dev";
  // "other" is the decoy: its file has an image extension, yet the folder is not one the game
  // reads.
  for (const char* folder : {"image", "scenario", "bgimage", "sound", "bgm", "other"})
    fs::create_directories(dev / folder);
  fs::create_directories(dev / "scenario" / "old");
  const std::vector<std::pair<std::string, std::string>> assets = {
      {"image/Btn.png", Binary(200, 5)},       {"scenario/First.txt", "\xEF\xBB\xBF*a\r\n"},
      {"scenario/gamedata.txt", "url=x\r\n"},  {"bgimage/BG01.png", Binary(900, 6)},
      {"sound/se_click.ogg", Binary(50, 7)},   {"bgm/bgm001.ogg", Binary(70, 8)},
  };
  for (const auto& [name, bytes] : assets) WriteText(dev / name, bytes);
  WriteText(dev / "luminafort", "program");
  WriteText(dev / "debug.txt", "log");
  WriteText(dev / "other" / "notes.png", "not an asset folder");
  WriteText(dev / "scenario" / "old" / "x.txt", "nested");

  TRun pack = Run({"gdp", "pack", dev.string(), (dev / "dat.gdp").string()});
  ASSERT_EQ(pack.Status, 0) << pack.Err;
  // The whole output is compared, so the order of the lines counts too. A folder that is left out
  // gets a single line, without its files, and the archive being written is not mentioned.
  EXPECT_EQ(pack.Out, "left out: debug.txt (not in an asset folder)\n"
                      "left out: luminafort (not in an asset folder)\n"
                      "left out: other (not in an asset folder)\n"
                      "left out: scenario/old (not a file: the game reads no subfolders)\n"
                      "packed 6 files of the asset folders into " + (dev / "dat.gdp").string() + "\n");
  TggDPFile archive(dev / "dat.gdp", TggDPFile::kModeRead, 0);
  ASSERT_EQ(archive.LoadedCount(), 6);
  TFileCache cache(Dir / "no-folder", 1 << 20, nullptr);
  cache.AddArchive(&archive);
  for (const auto& [name, bytes] : assets) {
    // Entries carry only the lower-case file name without the folder, so image/Btn.png is found as
    // "btn.png".
    const UString stored = AsciiLower(Utf8ToU(fs::path(name).filename().string()));
    EXPECT_GE(archive.FindEntry(stored), 0) << name;
    TMemoryStream* s = cache.GetFile(stored);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(std::string(s->Bytes.begin(), s->Bytes.end()), bytes) << name;
    cache.Release(s);
  }
  // Packing again: the archive from the first run is left out as well, silently.
  pack = Run({"gdp", "pack", dev.string(), (dev / "dat.gdp").string()});
  ASSERT_EQ(pack.Status, 0) << pack.Err;
  // The search includes "(not" because the closing "packed" line also ends in the archive's path;
  // only a "left out" line has that text after the name.
  EXPECT_EQ(pack.Out.find("dat.gdp (not"), std::string::npos) << pack.Out;
  EXPECT_EQ(Run({"gdp", "verify", (dev / "dat.gdp").string()}).Out, "ok: 6 entries\n");
}

// Folders are dropped from the stored names, so both files would become "bg01.png". The message is
// expected to give the paths with their folders and original case, and no archive may be left
// behind.
TEST_F(GdpCommandTest, PackOfAnInstallationRefusesNamesThatClashAcrossFolders) {
  const fs::path dev = Dir / "dev";
  fs::create_directories(dev / "bgimage");
  fs::create_directories(dev / "fgimage");
  WriteText(dev / "bgimage" / "bg01.png", "background");
  WriteText(dev / "fgimage" / "BG01.PNG", "standing");
  WriteText(dev / "fgimage" / "st01.png", "fine");
  TRun pack = Run({"gdp", "pack", dev.string(), (Dir / "out.gdp").string()});
  EXPECT_EQ(pack.Status, 1);
  EXPECT_NE(pack.Err.find("\"bgimage/bg01.png\" and \"fgimage/BG01.PNG\" have the same name in lower case"),
            std::string::npos)
      << pack.Err;
  EXPECT_FALSE(fs::exists(Dir / "out.gdp"));
  EXPECT_FALSE(fs::exists(Dir / "out.gdp.part"));
}

TEST_F(GdpCommandTest, VerifyWarnsOfANameGivenTwiceSinceTheLowerIndexWins) {
  const fs::path archivePath = Dir / "twice.gdp";
  {
    TggDPFile archive(archivePath, TggDPFile::kModeCreate, 3);
    // The two entries named "a.png" have different data and an entry between them, so the repeat
    // is found by name and not by position.
    const std::pair<UString, std::string> items[] = {{u"a.png", "first"}, {u"b.png", "other"}, {u"a.png", "second"}};
    for (int i = 0; i < 3; ++i) {
      const auto& [name, bytes] = items[i];
      const uint32_t at = archive.AppendData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      archive.SetEntry(i, {name, at, uint32_t(bytes.size()), NameHash(name)});
    }
    archive.Close();
  }
  TRun verify = Run({"gdp", "verify", archivePath.string()});
  // A repeated name is only a warning, so the exit status stays 0.
  EXPECT_EQ(verify.Status, 0) << verify.Out;
  EXPECT_EQ(verify.Out, "warning: entry 2 \"a.png\": repeats entry 0, which the game reads\n"
                        "ok: 3 entries, 1 warning\n");
  // A fault still fails the archive, and its warnings are listed after the faults.
  std::string bytes = ReadText(archivePath);
  // The last data written is "second", so cutting 3 bytes leaves half of its 6 and damages entry 2
  // alone. That entry then has both a fault and a warning.
  WriteText(archivePath, bytes.substr(0, bytes.size() - 3));
  verify = Run({"gdp", "verify", archivePath.string()});
  EXPECT_EQ(verify.Status, 1);
  const std::vector<std::string> lines = Lines(verify.Out);
  ASSERT_EQ(lines.size(), 2u) << verify.Out;
  // rfind with position 0 can match only at the start of the line, so a result of 0 means the line
  // begins with this text.
  EXPECT_EQ(lines[0].rfind("fault: entry 2 \"a.png\": its 6 bytes", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("warning: entry 2", 0), 0u) << lines[1];
}
}  // namespace
