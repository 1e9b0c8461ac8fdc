/*
 * Reads and writes the archive through one class. For reading, a file or a memory image has its
 * directory parsed once into Entries, FindEntry turns a name into an index and ReadEntry turns the
 * index into a stream. For creating, the constructor writes a blank directory to reserve its
 * space, AppendData puts bytes behind it and returns their offset, SetEntry records that offset in
 * memory, and Close writes the finished directory over the blank one.
 */
#include "resources/GGDP.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"
#include "core/NameHash.h"

namespace {
// Built byte by byte, so neither the machine's byte order nor the alignment of p matters.
uint32_t GetLE32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

UString PathText(const std::filesystem::path& path) { return Utf8ToU(path.string()); }

// One directory entry from its 112 bytes: the name runs to the first NUL or 48 units.
TggDPEntry ParseEntry(const uint8_t* p) {
  TggDPEntry entry;
  for (int i = 0; i < kGdpNameUnits; ++i) {
    const char16_t unit = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    if (unit == 0) break;
    entry.Name.push_back(unit);
  }
  // The 48 name units take 96 bytes, so the numbers follow at 96, 100 and 104; bytes 108 to 111
  // are not read.
  entry.Offset = GetLE32(p + 96);
  entry.Size = GetLE32(p + 100);
  entry.Hash = GetLE32(p + 104);
  return entry;
}

void FormatEntry(const TggDPEntry& entry, uint8_t* p) {
  // Zeroing first supplies the NUL after a short name and clears the reserved bytes. A name of
  // exactly 48 units gets no NUL, which ParseEntry handles by stopping at 48.
  std::memset(p, 0, kGdpEntrySize);
  const size_t units = std::min<size_t>(entry.Name.size(), kGdpNameUnits);
  for (size_t i = 0; i < units; ++i) {
    p[2 * i] = uint8_t(entry.Name[i]);
    p[2 * i + 1] = uint8_t(entry.Name[i] >> 8);
  }
  PutLE32(p + 96, entry.Offset);
  PutLE32(p + 100, entry.Size);
  PutLE32(p + 104, entry.Hash);
}
}  // namespace

TggDPFile::TggDPFile(const std::filesystem::path& path, uint16_t mode, uint16_t count)
    : FileName(path), FMode(mode == kModeCreate ? 1 : mode) {
  std::error_code ec;
  if (FMode == 1) {
    File.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    if (!File.is_open()) throw EFileError(u"ファイル \"" + PathText(path) + u"\" を作成できません.");
    InitEntries(count);
    return;
  }
  // Some systems let a stream open a directory for reading, so a directory is left unopened and
  // ends in the error below.
  if (!std::filesystem::is_directory(path, ec)) File.open(path, std::ios::in | std::ios::binary);
  if (!File.is_open())
    throw EFileError(u"ファイル \"" + PathText(path) + u"\" を開けません.");
  File.seekg(0, std::ios::end);
  const std::streamoff end = File.tellg();
  // A failed tellg gives -1, which becomes size 0, and the archive then opens with no entries.
  FileSize = end > 0 ? uint64_t(end) : 0;
  ReadDirectory();
}

TggDPFile::TggDPFile(std::vector<uint8_t> image) : Image(std::move(image)), InMemory(true) {
  FileSize = Image.size();
  ReadDirectory();
}

TggDPFile::~TggDPFile() {
  // A destructor cannot report a failed write; writers that must know call Close first.
  if (FMode == 1 && !Closed && File.is_open()) {
    // A failed earlier operation leaves error flags that would turn the seek and the write into
    // no-ops.
    File.clear();
    File.seekp(0);
    WriteDirectory();
  }
}

bool TggDPFile::ReadAt(uint64_t offset, void* dest, size_t size) {
  // Testing offset first keeps the subtraction from wrapping, where offset + size could. With 100
  // bytes, offset 90 and size 20, 20 > 10 refuses the read.
  if (offset > FileSize || size > FileSize - offset) return false;
  if (size == 0) return true;
  if (InMemory) {
    std::memcpy(dest, Image.data() + offset, size);
    return true;
  }
  File.clear();
  File.seekg(std::streamoff(offset));
  File.read(static_cast<char*>(dest), std::streamsize(size));
  return File.gcount() == std::streamsize(size);
}

void TggDPFile::ReadDirectory() {
  uint8_t head[kGdpHeaderSize];
  if (!ReadAt(0, head, sizeof head)) {
    // Too short to be an archive: nothing in it.
    std::memset(Header.Magic, 0, sizeof Header.Magic);
    std::memset(Header.Version, 0, sizeof Header.Version);
    Header.EntryCount = 0;
    return;
  }
  std::memcpy(Header.Magic, head, 4);
  std::memcpy(Header.Version, head + 4, 4);
  Header.EntryCount = GetLE32(head + 8);
  // Only the entries that lie wholly inside the file are loaded.
  const uint64_t fit = (FileSize - kGdpHeaderSize) / kGdpEntrySize;
  // A 400-byte file has room for (400 - 64) / 112 = 3 entries, so a stored count of 10 loads 3.
  const size_t count = size_t(std::min<uint64_t>(Header.EntryCount, fit));
  std::vector<uint8_t> dir(count * kGdpEntrySize);
  if (count == 0 || !ReadAt(kGdpHeaderSize, dir.data(), dir.size())) return;
  Entries.reserve(count);
  for (size_t i = 0; i < count; ++i) Entries.push_back(ParseEntry(dir.data() + i * kGdpEntrySize));
}

int TggDPFile::FindEntry(UStringView name) const {
  const UString key = AsciiLower(name);
  // The hash is that of the request as spelled, not of its lower-case copy.
  const uint32_t hash = NameHash(name);
  const int loaded = LoadedCount();
  for (int i = 0; i < loaded; ++i) {
    const TggDPEntry& entry = Entries[size_t(i)];
    // The cheap integer test comes first, so names are compared only where the hash already
    // matches.
    if (entry.Hash == hash && entry.Name == key) return i;
  }
  return -1;
}

std::unique_ptr<TMemoryStream> TggDPFile::ReadEntry(int index) {
  if (index < 0 || uint32_t(index) >= Header.EntryCount || index >= LoadedCount() || FMode == 1)
    return nullptr;
  const TggDPEntry& entry = Entries[size_t(index)];
  // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
  if (uint64_t(entry.Offset) + entry.Size > FileSize) return nullptr;
  auto stream = std::make_unique<TMemoryStream>(std::vector<uint8_t>(entry.Size));
  if (!ReadAt(entry.Offset, stream->Data(), entry.Size)) return nullptr;
  return stream;
}

void TggDPFile::InitEntries(uint16_t count) {
  if (FMode != 1) return;
  Entries.assign(count, TggDPEntry{});
  Header = TggDPHeader{};
  Header.EntryCount = count;
  WriteDirectory();
  // With count 2 this is 64 + 224 = 288, which is also the offset the first AppendData returns.
  FileSize = uint64_t(kGdpHeaderSize) + uint64_t(kGdpEntrySize) * count;
}

// Writes at the current position, so callers rewriting the directory seek to 0 first. Header bytes
// 12 to 63 stay zero.
void TggDPFile::WriteDirectory() {
  std::vector<uint8_t> bytes(kGdpHeaderSize + kGdpEntrySize * Entries.size(), 0);
  std::memcpy(bytes.data(), Header.Magic, 4);
  std::memcpy(bytes.data() + 4, Header.Version, 4);
  PutLE32(bytes.data() + 8, Header.EntryCount);
  for (size_t i = 0; i < Entries.size(); ++i)
    FormatEntry(Entries[i], bytes.data() + kGdpHeaderSize + i * kGdpEntrySize);
  File.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void TggDPFile::SetEntry(int index, const TggDPEntry& entry) {
  if (FMode != 1 || index < 0 || size_t(index) >= Entries.size())
    throw EError(u"アーカイブの項目番号 " + IntToU(index) + u" は範囲外です.");
  if (entry.Name.size() > size_t(kGdpNameUnits))
    throw EError(u"名前 \"" + entry.Name + u"\" は 48 文字を超えています.");
  // Name and Hash are kept as given. FindEntry can match the entry only if Name is in ASCII lower
  // case and Hash is the NameHash of the spelling requested.
  Entries[size_t(index)] = entry;
}

uint32_t TggDPFile::AppendData(const uint8_t* data, size_t size) {
  if (FMode != 1 || Closed) throw EError(u"アーカイブは書き込み用に開かれていません.");
  File.clear();
  File.seekp(0, std::ios::end);
  const std::streamoff at = File.tellp();
  if (at < 0) throw EFileError(u"ファイル \"" + PathText(FileName) + u"\" に書き込めません.");
  // Entries store offset and size in 32 bits, so neither may be larger.
  if (uint64_t(at) > 0xFFFFFFFFu || size > 0xFFFFFFFFu)
    throw EError(u"アーカイブ \"" + PathText(FileName) + u"\" は 4 GiB を超えます.");
  if (size) File.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (!File) throw EFileError(u"ファイル \"" + PathText(FileName) + u"\" に書き込めません.");
  FileSize = std::max<uint64_t>(FileSize, uint64_t(at) + size);
  return uint32_t(at);
}

void TggDPFile::Close() {
  if (FMode != 1 || Closed) return;
  // Set before writing, so that the destructor does not write the directory again if this throws.
  Closed = true;
  File.clear();
  File.seekp(0);
  WriteDirectory();
  File.flush();
  const bool ok = bool(File);
  File.close();
  if (!ok || File.fail()) throw EFileError(u"ファイル \"" + PathText(FileName) + u"\" に書き込めません.");
}
