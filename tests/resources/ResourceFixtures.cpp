/*
 * Builds the input files for the resource tests: folders, raw bytes, archives, PNGs and JPEGs.
 * Archives come in two ways, through the real archive class for valid ones and byte by byte for
 * ones whose fields may contradict each other. The picture encoders drive libpng and libjpeg into
 * memory and return the finished file, which a test either decodes directly or writes to its
 * folder. Only the PNG encoder reports failure, by returning an empty vector.
 */
#include "ResourceFixtures.h"
#include "TestOutput.h"

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/NameHash.h"
#include "resources/GGDP.h"
#include "resources/RCacheFile.h"

namespace fs = std::filesystem;

fs::path FreshDir(std::string_view name) {
  return FreshTestOutputDir("resources", name);
}

// Replaces an existing file. The folder must exist already; a failed open or write is not
// reported.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as empty.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Fetch(TFileCache& cache, UStringView name) {
  TMemoryStream* s = cache.GetFile(name);
  if (!s) return "<none>";
  std::string text(s->Bytes.begin(), s->Bytes.end());
  cache.Release(s);
  return text;
}

void WriteArchive(const fs::path& path, const std::vector<TArchiveItem>& items) {
  // The number of entries is fixed at creation and is 16 bits wide, so at most 65535 items fit.
  TggDPFile archive(path, TggDPFile::kModeCreate, uint16_t(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    TggDPEntry entry;
    entry.Name = items[i].Name;
    // The data is stored exactly as given, and the size below is that of the stored bytes.
    entry.Offset = archive.AppendData(items[i].Stored.data(), items[i].Stored.size());
    entry.Size = uint32_t(items[i].Stored.size());
    // A test may supply its own hash, even one that does not match the name.
    entry.Hash = items[i].Hash ? *items[i].Hash : NameHash(items[i].Name);
    archive.SetEntry(int(i), entry);
  }
  archive.Close();
}

namespace {
// Low byte first: 0x01020304 is stored as 04 03 02 01. The four bytes must already exist in the
// vector.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
}  // namespace

// The count, offsets, sizes and hashes are written as given and not checked against the entries or
// data, so a test can make them disagree. The header takes 64 bytes and each entry 112: entry 1
// starts at 176 and its offset field is at 272. The data follows the last entry.
std::vector<uint8_t> RawArchive(uint32_t count, const std::vector<TRawEntry>& entries, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(64 + 112 * entries.size(), 0);
  std::memcpy(out.data(), "ggDP200A", 8);
  Put32(out, 8, count);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = 64 + 112 * i;
    // The name field holds 48 UTF-16 units in 96 bytes; a longer name is cut, and one of 48 units
    // has no terminating zero.
    for (size_t k = 0; k < entries[i].Name.size() && k < 48; ++k) {
      out[at + 2 * k] = uint8_t(entries[i].Name[k]);
      out[at + 2 * k + 1] = uint8_t(entries[i].Name[k] >> 8);
    }
    Put32(out, at + 96, entries[i].Offset);
    Put32(out, at + 100, entries[i].Size);
    Put32(out, at + 104, entries[i].Hash);
  }
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

namespace {
// libpng requires that an error handler does not return; this one jumps back to the setjmp in
// WritePngFile.
void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngQuiet(png_structp, png_const_charp) {}
void PngAppend(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Needed although there is nothing to flush: given null, libpng would use its default flush, which
// treats the io pointer as a FILE.
void PngNoFlush(png_structp) {}

// setjmp frame without objects that have destructors.
bool WritePngFile(png_structp png, png_infop info, const TPngLayout* layout, png_bytep* rows) {
  // Returns 0 when first called and 1 after an error in any call below, which then ends as false.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(layout->Width), png_uint_32(layout->Height), layout->BitDepth, layout->ColorType,
               layout->Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout->Palette.empty()) png_set_PLTE(png, info, layout->Palette.data(), int(layout->Palette.size()));
  if (!layout->TransAlpha.empty())
    png_set_tRNS(png, info, layout->TransAlpha.data(), int(layout->TransAlpha.size()), nullptr);
  if (layout->TransColour) {
    // libpng takes a non-const pointer, and the layout is const.
    png_color_16 colour = *layout->TransColour;
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}
}  // namespace

// Returns an empty vector if the pixel data has the wrong size or libpng reports an error while
// writing.
std::vector<uint8_t> EncodeTestPng(const TPngLayout& layout) {
  std::vector<uint8_t> out;
  int channels = 1;
  if (layout.ColorType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (layout.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (layout.ColorType == PNG_COLOR_TYPE_RGBA) channels = 4;
  // Rows are padded to whole bytes: four 1-bit grey pixels give (4 + 7) / 8 = 1 byte, one 16-bit
  // RGBA pixel gives 8.
  const size_t rowBytes = (size_t(layout.Width) * channels * layout.BitDepth + 7) / 8;
  if (layout.Pixels.size() != rowBytes * size_t(layout.Height)) return out;
  std::vector<uint8_t> pixels = layout.Pixels;
  std::vector<png_bytep> rows(size_t(layout.Height));
  for (int y = 0; y < layout.Height; ++y) rows[size_t(y)] = pixels.data() + rowBytes * size_t(y);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngAppend, PngNoFlush);
  // Drops whatever was written before the error, so a caller never gets half a file.
  if (!WritePngFile(png, info, &layout, rows.data())) out.clear();
  png_destroy_write_struct(&png, &info);
  return out;
}

// The pixels must hold width * height * components bytes; this is not checked. libjpeg's standard
// error handler ends the process on a fatal error.
std::vector<uint8_t> EncodeTestJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                    int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // Must be set before jpeg_create_compress, which already reports errors through it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // Starting from null makes the library allocate the buffer and enlarge it as needed; the caller
  // frees it.
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  // The defaults set below depend on this colour space. For CMYK they include the Adobe marker.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  // Comes after the defaults, which would otherwise reset the quality.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> copy = pixels;
  // jpeg_write_scanlines advances next_scanline, which ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = copy.data() + size_t(cinfo.next_scanline) * size_t(width) * size_t(components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The pointer and size are final only after jpeg_finish_compress, so the copy is made here,
  // before the buffer is freed.
  std::vector<uint8_t> out(mem, mem + memSize);
  std::free(mem);
  return out;
}
