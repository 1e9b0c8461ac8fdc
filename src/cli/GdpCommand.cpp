// "luminafort-cli gdp": the archive tool.
//   gdp pack DIR OUT.gdp      every regular file of DIR (not its subfolders), names in ASCII lower
//                             case, ".txt" files zlib-compressed; refuses names the game could not
//                             find (over 48 UTF-16 units, not bare, clashing once lower-cased)
//   gdp list ARCHIVE          one line per loaded entry: index, name, offset, size, hash (hex)
//   gdp extract ARCHIVE DIR   every entry into DIR, ".txt" inflated; unsafe names refused
//   gdp verify ARCHIVE        one line per fault; exit 0 only for a sound archive
#include "cli/GdpCommand.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/NameHash.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"
#include "resources/Zlib.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kUsage =
    "usage: luminafort-cli gdp pack DIR OUT.gdp | list ARCHIVE | extract ARCHIVE DIR | verify ARCHIVE";

std::string Utf8(UStringView text) { return UToUtf8(text); }

bool IsTxtName(UStringView name) {
  const size_t dot = name.rfind(u'.');
  return dot != UStringView::npos && name.substr(dot) == u".txt";
}

std::vector<uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError(u"cannot open \"" + Utf8ToU(path.string()) + u"\"");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFileError(u"cannot read \"" + Utf8ToU(path.string()) + u"\"");
  return bytes;
}

bool WriteFileBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

std::string ErrorText(std::exception_ptr error) {
  std::string text;
  for (const UString& message : ErrorMessages(error)) text += (text.empty() ? "" : ": ") + Utf8(message);
  return text;
}

struct TPackFile {
  fs::path Path;
  UString Name;  // as stored: ASCII lower case
};

int Pack(const fs::path& dir, const fs::path& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "gdp pack: \"%s\" is not a folder\n", dir.string().c_str());
    return 1;
  }
  // Written beside the target and renamed over it when complete, so a failed pack leaves no torn file.
  const fs::path part = fs::path(out.string() + ".part");
  std::vector<TPackFile> files;
  bool refused = false;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::error_code same;
    // The archive itself (from an earlier run) is never packed into the new one.
    if (fs::equivalent(e.path(), out, same) || fs::equivalent(e.path(), part, same)) continue;
    const std::string raw = e.path().filename().string();
    const UString name = AsciiLower(Utf8ToU(raw));
    if (UToUtf8(Utf8ToU(raw)) != raw) {
      std::fprintf(stderr, "gdp pack: \"%s\": the file name is not UTF-8\n", raw.c_str());
      refused = true;
    } else if (name.size() > size_t(kGdpNameUnits)) {
      std::fprintf(stderr, "gdp pack: \"%s\": the name is %zu UTF-16 units long; an archive name holds at most %d\n",
                   raw.c_str(), name.size(), kGdpNameUnits);
      refused = true;
    } else if (!IsSafeAssetName(name)) {
      std::fprintf(stderr, "gdp pack: \"%s\": not a bare file name, the game could never look it up\n", raw.c_str());
      refused = true;
    } else {
      files.push_back({e.path(), name});
    }
  }
  if (ec) {
    std::fprintf(stderr, "gdp pack: cannot read the folder \"%s\": %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end(), [](const TPackFile& a, const TPackFile& b) { return a.Name < b.Name; });
  for (size_t i = 1; i < files.size(); ++i) {
    if (files[i].Name == files[i - 1].Name) {
      std::fprintf(stderr, "gdp pack: \"%s\" and \"%s\" have the same name in lower case\n",
                   files[i - 1].Path.filename().string().c_str(), files[i].Path.filename().string().c_str());
      refused = true;
    }
  }
  if (files.size() > 0xFFFF) {
    std::fprintf(stderr, "gdp pack: %zu files; an archive holds at most 65535\n", files.size());
    refused = true;
  }
  if (refused) return 1;

  try {
    {
      TggDPFile archive(part, TggDPFile::kModeCreate, uint16_t(files.size()));
      for (size_t i = 0; i < files.size(); ++i) {
        std::vector<uint8_t> bytes = ReadFileBytes(files[i].Path);
        if (IsTxtName(files[i].Name)) bytes = DeflateZlib(bytes.data(), bytes.size());
        TggDPEntry entry;
        entry.Name = files[i].Name;
        entry.Offset = archive.AppendData(bytes.data(), bytes.size());
        entry.Size = uint32_t(bytes.size());
        entry.Hash = NameHash(entry.Name);
        archive.SetEntry(int(i), entry);
      }
      archive.Close();
    }
    fs::rename(part, out);
  } catch (...) {
    std::fprintf(stderr, "gdp pack: %s\n", ErrorText(std::current_exception()).c_str());
    fs::remove(part, ec);
    return 1;
  }
  std::printf("packed %zu files into %s\n", files.size(), out.string().c_str());
  return 0;
}

int List(TggDPFile& archive) {
  for (int i = 0; i < archive.LoadedCount(); ++i) {
    const TggDPEntry& e = archive.Entry(i);
    std::printf("%d\t%s\t%" PRIu32 "\t%" PRIu32 "\t%08" PRIX32 "\n", i, Utf8(e.Name).c_str(), e.Offset, e.Size,
                e.Hash);
  }
  if (archive.EntryCount() > uint32_t(archive.LoadedCount()))
    std::fprintf(stderr, "gdp list: the directory claims %" PRIu32 " entries; only %d fit in the file\n",
                 archive.EntryCount(), archive.LoadedCount());
  return 0;
}

// The entry's content as the game sees it (".txt" inflated); false with a reason otherwise.
bool EntryContent(TggDPFile& archive, int index, std::vector<uint8_t>& content, std::string& reason) {
  const TggDPEntry& e = archive.Entry(index);
  std::unique_ptr<TMemoryStream> stream = archive.ReadEntry(index);
  if (!stream) {
    reason = "its " + std::to_string(e.Size) + " bytes at offset " + std::to_string(e.Offset) +
             " reach past the end of the file (" + std::to_string(archive.GetFileSize()) + " bytes)";
    return false;
  }
  if (!IsTxtName(e.Name)) {
    content = std::move(stream->Bytes);
    return true;
  }
  try {
    content = InflateZlib(stream->Data(), stream->Size());
  } catch (...) {
    reason = "does not inflate: " + ErrorText(std::current_exception());
    return false;
  }
  return true;
}

bool IsUnused(const TggDPEntry& e) { return e.Name.empty(); }

int Extract(TggDPFile& archive, const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "gdp extract: cannot make the folder \"%s\"\n", dir.string().c_str());
    return 1;
  }
  int faults = 0, written = 0;
  std::map<UString, int> seen;
  for (int i = 0; i < archive.LoadedCount(); ++i) {
    const TggDPEntry& e = archive.Entry(i);
    if (IsUnused(e)) continue;
    const std::string name = Utf8(e.Name);
    if (!IsSafeAssetName(e.Name)) {
      std::fprintf(stderr, "gdp extract: entry %d \"%s\": not a bare file name, refused\n", i, name.c_str());
      ++faults;
      continue;
    }
    if (auto [at, fresh] = seen.emplace(e.Name, i); !fresh) {
      std::fprintf(stderr, "gdp extract: entry %d \"%s\" repeats entry %d, which the game reads; skipped\n", i,
                   name.c_str(), at->second);
      continue;
    }
    std::vector<uint8_t> content;
    std::string reason;
    if (!EntryContent(archive, i, content, reason)) {
      std::fprintf(stderr, "gdp extract: entry %d \"%s\": %s\n", i, name.c_str(), reason.c_str());
      ++faults;
      continue;
    }
    if (!WriteFileBytes(dir / fs::path(name), content)) {
      std::fprintf(stderr, "gdp extract: cannot write \"%s\"\n", (dir / fs::path(name)).string().c_str());
      ++faults;
      continue;
    }
    ++written;
  }
  std::printf("extracted %d files into %s\n", written, dir.string().c_str());
  return faults ? 1 : 0;
}

int Verify(TggDPFile& archive) {
  std::vector<std::string> faults;
  const TggDPHeader& h = archive.GetHeader();
  if (archive.GetFileSize() < uint64_t(kGdpHeaderSize)) {
    faults.push_back("the file is " + std::to_string(archive.GetFileSize()) + " bytes, shorter than the 64-byte header");
  } else if (std::string(h.Magic, 4) != "ggDP" || std::string(h.Version, 4) != "200A") {
    faults.push_back("the header does not begin with \"ggDP\" \"200A\"");
  }
  if (archive.EntryCount() > uint32_t(archive.LoadedCount()))
    faults.push_back("the directory claims " + std::to_string(archive.EntryCount()) + " entries; only " +
                     std::to_string(archive.LoadedCount()) + " fit in the file");
  std::map<UString, int> seen;
  for (int i = 0; i < archive.LoadedCount(); ++i) {
    const TggDPEntry& e = archive.Entry(i);
    if (IsUnused(e)) continue;
    const std::string where = "entry " + std::to_string(i) + " \"" + Utf8(e.Name) + "\": ";
    std::vector<uint8_t> content;
    std::string reason;
    if (!EntryContent(archive, i, content, reason)) faults.push_back(where + reason);
    // Entries the game can never find are faults as well.
    if (e.Name != AsciiLower(e.Name)) faults.push_back(where + "the name is not in lower case");
    else if (e.Hash != NameHash(e.Name))
      faults.push_back(where + "the stored hash does not match the name");
    if (!IsSafeAssetName(e.Name)) faults.push_back(where + "not a bare file name");
    if (auto [at, fresh] = seen.emplace(e.Name, i); !fresh)
      faults.push_back(where + "repeats entry " + std::to_string(at->second));
  }
  for (const std::string& f : faults) std::printf("fault: %s\n", f.c_str());
  if (!faults.empty()) return 1;
  std::printf("ok: %d entries\n", archive.LoadedCount());
  return 0;
}

int UsageError(const char* detail) {
  std::fprintf(stderr, "gdp: %s; %s\n", detail, kUsage);
  return 2;
}
}  // namespace

int RunGdpCommand(int argc, char** argv) {
  if (argc < 2) return UsageError("no action given");
  const std::string action = argv[1];
  const int want = action == "pack" || action == "extract" ? 4 : action == "list" || action == "verify" ? 3 : 0;
  if (want == 0) return UsageError(("unknown action \"" + action + "\"").c_str());
  if (argc != want) return UsageError(("wrong number of arguments for " + action).c_str());
  if (action == "pack") return Pack(argv[2], argv[3]);
  try {
    TggDPFile archive(argv[2], TggDPFile::kModeRead, 0);
    if (action == "list") return List(archive);
    if (action == "extract") return Extract(archive, argv[3]);
    return Verify(archive);
  } catch (...) {
    std::fprintf(stderr, "gdp %s: %s\n", action.c_str(), ErrorText(std::current_exception()).c_str());
    return 1;
  }
}
