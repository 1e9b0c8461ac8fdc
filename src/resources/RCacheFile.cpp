/*
 * Finds raw file bytes for the cache: Get calls LoadItem on a miss and stores what it returns.
 * AddFolder and AddArchive append to one source list, which LoadItem walks backwards twice, for
 * folders and then for archives. With folder A, archive B and folder C added in that order, a name
 * is tried in C, A and B. An exception from a load passes through Get before anything is stored.
 */
#include "resources/RCacheFile.h"

#include "core/Errors.h"

namespace {
UString PathText(const std::filesystem::path& path) { return Utf8ToU(path.string()); }

// The whole file, or EFileError when it cannot be opened or read to its end.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFileError(u"ファイル \"" + PathText(path) + u"\" を開けません.");
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  // tellg gives -1 on failure, which must be caught before it is cast to an unsigned size.
  if (end < 0) throw EFileError(u"ファイル \"" + PathText(path) + u"\" を読めません.");
  std::vector<uint8_t> bytes(static_cast<size_t>(end));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (in.gcount() != std::streamsize(bytes.size()))
    throw EFileError(u"ファイル \"" + PathText(path) + u"\" を読めません.");
  return bytes;
}

}  // namespace

bool IsSafeAssetName(UStringView name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name)
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  return true;
}

TFileCache::TFileCache(const std::filesystem::path& folder, int32_t limit, TStringList* log) : Log(log) {
  AddFolder(folder);
  SetLimit(limit);
}

void TFileCache::AddFolder(const std::filesystem::path& folder) {
  // An empty path gets no index, so the source stays in the list but lookups pass over it.
  Sources.push_back(TfcDataPos{folder, nullptr, folder.empty() ? nullptr : std::make_unique<TFolderIndex>(folder)});
}

void TFileCache::AddArchive(TggDPFile* archive) {
  if (archive) Sources.push_back(TfcDataPos{{}, archive, nullptr});
}

bool TFileCache::Exists(UStringView name) {
  if (!IsSafeAssetName(name)) return false;
  for (TfcDataPos& source : Sources) {
    if (source.Index && source.Index->Find(name)) return true;
    if (source.Archive && source.Archive->FindEntry(name) >= 0) return true;
  }
  return false;
}

TMemoryStream* TFileCache::GetFile(UStringView name) {
  TMemoryStream* stream = Get(name);
  // The cached stream is shared, so this also moves the position for anyone who already holds it.
  if (stream) stream->Position = 0;
  return stream;
}

std::unique_ptr<TMemoryStream> TFileCache::LoadItem(UStringView name) {
  std::unique_ptr<TMemoryStream> result;
  // A name that could leave its folder is never looked up: it is reported like a missing file.
  if (IsSafeAssetName(name)) {
    for (size_t i = Sources.size(); i-- > 0;) {
      if (!Sources[i].Index) continue;
      if (const std::optional<std::filesystem::path> path = Sources[i].Index->Find(name))
        return std::make_unique<TMemoryStream>(ReadWholeFile(*path));
    }
    for (size_t i = Sources.size(); i-- > 0;) {
      TggDPFile* archive = Sources[i].Archive;
      if (!archive) continue;
      const int index = archive->FindEntry(name);
      if (index < 0) continue;
      result = archive->ReadEntry(index);
      // Only archive entries are inflated; a ".txt" file from a folder has been returned above as
      // it is.
      if (result && FileExtension(name) == u".txt") {
        try {
          result = std::make_unique<TMemoryStream>(InflateZlib(result->Data(), result->Size(), InflateLimit));
        } catch (const EError&) {
          throw EError(u"ファイル \"" + UString(name) + u"\" を展開できません.", std::current_exception());
        }
      }
      // The newest archive listing the name decides, even if its entry could not be read; older
      // archives are not tried.
      break;
    }
  }
  // An entry that reaches past the end of its archive is as missing as one that is not there.
  if (!result && Log) Log->Add(u"ファイル \"" + UString(name) + u"\" は存在しません.");
  // Get stores nothing for a null result, so a missing name is searched and logged again at the
  // next request.
  return result;
}
