// "luminafort-cli gdp": the archive tool.
//   gdp pack DIR OUT.gdp      every regular file of DIR (not its subfolders), names in ASCII lower
//                             case, ".txt" files zlib-compressed; refuses names the game could not
//                             find (over 48 UTF-16 units, not bare, clashing once lower-cased).
//                             When DIR is a development installation (it holds one of the asset
//                             folders "image", "scenario", "fgimage", "bgimage", "sound", "bgm"),
//                             the files of those folders instead, refusing names that clash across
//                             them; what is left out is named on a line "left out: ..." each
//   gdp list ARCHIVE          one line per loaded entry: index, name, offset, size, hash (hex)
//   gdp extract ARCHIVE DIR   every entry into DIR, ".txt" inflated; unsafe names refused
//   gdp verify ARCHIVE        one line per fault, then one per warning (a name given twice: the
//                             lower index wins); exit 0 only for a sound archive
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
#include "resources/GameAssets.h"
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
  std::string Shown;  // as the messages name it: the file name, after its asset folder's name
  UString Name;       // as stored: ASCII lower case
};

// The files to pack and what was left out, gathered from the folder.
struct TPackList {
  std::vector<TPackFile> Files;
  std::vector<std::string> LeftOut;  // "NAME (why)"
  bool Refused = false;
};

// Adds the regular file at path under its name, or refuses a name the game could never find.
void AddPackFile(const fs::path& path, const std::string& shown, TPackList& list) {
  const std::string raw = path.filename().string();
  const UString name = AsciiLower(Utf8ToU(raw));
  if (UToUtf8(Utf8ToU(raw)) != raw) {
    std::fprintf(stderr, "gdp pack: \"%s\": the file name is not UTF-8\n", shown.c_str());
    list.Refused = true;
  } else if (name.size() > size_t(kGdpNameUnits)) {
    std::fprintf(stderr, "gdp pack: \"%s\": the name is %zu UTF-16 units long; an archive name holds at most %d\n",
                 shown.c_str(), name.size(), kGdpNameUnits);
    list.Refused = true;
  } else if (!IsSafeAssetName(name)) {
    std::fprintf(stderr, "gdp pack: \"%s\": not a bare file name, the game could never look it up\n", shown.c_str());
    list.Refused = true;
  } else {
    list.Files.push_back({path, shown, name});
  }
}

// Every regular file of folder (shown after prefix); its subfolders are left out. The archive being
// written (and one from an earlier run) is never packed into the new one. False when the folder
// cannot be read.
bool GatherFolder(const fs::path& folder, const std::string& prefix, const fs::path& out, const fs::path& part,
                  TPackList& list) {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string shown = prefix + e.path().filename().string();
    std::error_code same;
    if (fs::equivalent(e.path(), out, same) || fs::equivalent(e.path(), part, same)) continue;
    std::error_code type;
    if (e.is_regular_file(type)) AddPackFile(e.path(), shown, list);
    else if (!prefix.empty()) list.LeftOut.push_back(shown + " (not a file: the game reads no subfolders)");
  }
  if (ec) {
    std::fprintf(stderr, "gdp pack: cannot read the folder \"%s\": %s\n", folder.string().c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

// The asset folders of a development installation, as the game reads them beside the program.
std::vector<std::string> InstallationFolders() {
  std::vector<std::string> folders = {"image"};
  folders.insert(folders.end(), std::begin(kAssetFolders), std::end(kAssetFolders));
  return folders;
}

// A development installation holds at least one asset folder beside the program.
bool IsInstallation(const fs::path& dir) {
  std::error_code ec;
  for (const std::string& folder : InstallationFolders())
    if (fs::is_directory(dir / folder, ec)) return true;
  return false;
}

// The files of the installation's asset folders; whatever else is in dir is left out.
bool GatherInstallation(const fs::path& dir, const fs::path& out, const fs::path& part, TPackList& list) {
  const std::vector<std::string> folders = InstallationFolders();
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code same;
    if (fs::equivalent(e.path(), out, same) || fs::equivalent(e.path(), part, same)) continue;
    std::error_code type;
    if (std::find(folders.begin(), folders.end(), name) != folders.end() && e.is_directory(type)) continue;
    list.LeftOut.push_back(name + " (not in an asset folder)");
  }
  if (ec) {
    std::fprintf(stderr, "gdp pack: cannot read the folder \"%s\": %s\n", dir.string().c_str(), ec.message().c_str());
    return false;
  }
  for (const std::string& folder : folders)
    if (fs::is_directory(dir / folder, ec) && !GatherFolder(dir / folder, folder + "/", out, part, list)) return false;
  return true;
}

int Pack(const fs::path& dir, const fs::path& out) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "gdp pack: \"%s\" is not a folder\n", dir.string().c_str());
    return 1;
  }
  // Written beside the target and renamed over it when complete, so a failed pack leaves no torn file.
  const fs::path part = fs::path(out.string() + ".part");
  TPackList list;
  const bool installation = IsInstallation(dir);
  if (!(installation ? GatherInstallation(dir, out, part, list) : GatherFolder(dir, "", out, part, list))) return 1;
  std::vector<TPackFile>& files = list.Files;
  bool refused = list.Refused;
  std::sort(files.begin(), files.end(), [](const TPackFile& a, const TPackFile& b) {
    return a.Name != b.Name ? a.Name < b.Name : a.Shown < b.Shown;
  });
  for (size_t i = 1; i < files.size(); ++i) {
    if (files[i].Name == files[i - 1].Name) {
      std::fprintf(stderr, "gdp pack: \"%s\" and \"%s\" have the same name in lower case\n",
                   files[i - 1].Shown.c_str(), files[i].Shown.c_str());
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
  std::sort(list.LeftOut.begin(), list.LeftOut.end());
  for (const std::string& what : list.LeftOut) std::printf("left out: %s\n", what.c_str());
  std::printf("packed %zu files%s into %s\n", files.size(), installation ? " of the asset folders" : "",
              out.string().c_str());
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
  std::vector<std::string> faults, warnings;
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
    // The lower index wins a lookup: a repeated name is dead weight, not damage.
    if (auto [at, fresh] = seen.emplace(e.Name, i); !fresh)
      warnings.push_back(where + "repeats entry " + std::to_string(at->second) + ", which the game reads");
  }
  for (const std::string& f : faults) std::printf("fault: %s\n", f.c_str());
  for (const std::string& w : warnings) std::printf("warning: %s\n", w.c_str());
  if (!faults.empty()) return 1;
  std::printf("ok: %d entries", archive.LoadedCount());
  if (!warnings.empty()) std::printf(", %zu %s", warnings.size(), warnings.size() == 1 ? "warning" : "warnings");
  std::printf("\n");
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
