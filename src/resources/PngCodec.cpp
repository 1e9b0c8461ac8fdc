// PNG reading and writing with libpng, straight between the file image and the bitmap's rows.
// libpng reports errors by longjmp: the functions that call setjmp hold no object with a destructor,
// and every libpng call that can fail runs inside one of them.
#include <png.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <tmmintrin.h>
#define LF_PNG_SSSE3_SWAP 1
#endif

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <new>

#include "resources/PictureCodecs.h"
#include "resources/PngCodec.h"
#include "resources/RCacheImg.h"

namespace {
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

struct TPngSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// libpng's own working memory for one decode (its structures, row buffers, zlib's window and the
// buffer of the chunk being read), in bytes. The chunks a decode keeps are small (a palette is at
// most 768 bytes) and the rows of the widest picture take about 260 KiB, so this is far above any
// real file; an allocation past it fails the decode instead of taking the memory.
constexpr size_t kPngWorkLimit = 8u << 20;
// Largest chunk libpng reads into memory, in bytes (image data is streamed and not counted), and
// the most ancillary chunks it keeps. Every ancillary chunk but tRNS is skipped unread anyway.
constexpr png_alloc_size_t kPngChunkLimit = 1u << 20;
constexpr png_uint_32 kPngChunkCacheLimit = 32;
// Deflate never inflates more than 1032 bytes out of one byte: a file of n bytes holds at most
// n * 1032 bytes of pixel data, whatever its header says.
constexpr uint64_t kMaxInflateRatio = 1032;

// libpng's memory, taken with operator new like every other allocation of the program and held to
// kPngWorkLimit. Each block carries its size in front so that the free can give it back.
struct TPngMemory {
  size_t InUse = 0;
  bool Refused = false;  // an allocation went past the limit
};
constexpr size_t kBlockHeader = alignof(std::max_align_t);

png_voidp PngAlloc(png_structp png, png_alloc_size_t size) {
  auto* memory = static_cast<TPngMemory*>(png_get_mem_ptr(png));
  if (size > kPngWorkLimit - memory->InUse) {
    memory->Refused = true;
    return nullptr;  // libpng reports it as out of memory
  }
  auto* block = static_cast<unsigned char*>(::operator new(size + kBlockHeader, std::nothrow));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  memory->InUse += size;
  return block + kBlockHeader;
}

void PngFree(png_structp png, png_voidp pointer) {
  if (!pointer) return;
  auto* memory = static_cast<TPngMemory*>(png_get_mem_ptr(png));
  unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  memory->InUse -= size;
  ::operator delete(block);
}

void PngRead(png_structp png, png_bytep dest, size_t length) {
  auto* src = static_cast<TPngSource*>(png_get_io_ptr(png));
  if (length > src->Size - src->Pos) png_error(png, "unexpected end of file");
  std::memcpy(dest, src->Data + src->Pos, length);
  src->Pos += length;
}

#if defined(LF_PNG_SSSE3_SWAP)
// The swap below as one byte shuffle for 4 pixels, on processors with SSSE3; returns the pixels done
// (a multiple of 4).
__attribute__((target("ssse3"))) int SwapRedBlueSsse3(TColor32* row, int width) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_shuffle_epi8(v, order));
  }
  return x;
}

bool HasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}
#endif

// R, G, B, A bytes in memory (the word AABBGGRR on a little-endian machine) to the word AARRGGBB,
// in place. libpng's own channel swap is a byte loop that costs more than the rest of the row work.
void SwapRedBlue(TColor32* row, int width) {
  int x = 0;
#if defined(LF_PNG_SSSE3_SWAP)
  if (HasSsse3()) x = SwapRedBlueSsse3(row, width);
#endif
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
  for (; x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i red = _mm_and_si128(_mm_srli_epi32(v, 16), low);
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(v, low), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_or_si128(_mm_and_si128(v, keep), _mm_or_si128(red, blue)));
  }
#endif
  for (; x < width; ++x) {
    const TColor32 w = row[x];
    row[x] = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
  }
}

// Sets the transforms that turn every colour type and depth into 8-bit words: palette and low-depth
// grey expanded, tRNS made alpha, 16-bit scaled, grey copied to colour, opaque filler where the file
// has no alpha; then the channels are put in the order of the ARGB word. The picture's size is
// checked before the bitmap takes any memory: its sides and area, and that the file is long enough
// to hold that many pixels at all.
TPictureFault ReadPngRows(png_structp png, png_infop info, size_t fileSize, TBitmap32& bitmap, int maxSide) {
  // A size refused by the user limits reaches the error handler, like any damage.
  if (setjmp(png_jmpbuf(png))) return TPictureFault::Damaged;
  png_set_user_limits(png, png_uint_32(maxSide), png_uint_32(maxSide));
  png_set_chunk_malloc_max(png, kPngChunkLimit);
  png_set_chunk_cache_max(png, kPngChunkCacheLimit);
  // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped without being decoded.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (width == 0 || height == 0) return TPictureFault::Damaged;
  if (width > png_uint_32(maxSide) || height > png_uint_32(maxSide) ||
      uint64_t(width) * height > kMaxPictureArea)
    return TPictureFault::TooLarge;
  const uint64_t pixelBits = uint64_t(width) * height * png_get_channels(png, info) * png_get_bit_depth(png, info);
  if (pixelBits / 8 > uint64_t(fileSize) * kMaxInflateRatio) return TPictureFault::Damaged;
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if constexpr (kLittleEndian) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // R, G, B, A; red and blue swapped below
  } else {
    png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    png_set_swap_alpha(png);  // A, R, G, B in memory
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) return TPictureFault::Damaged;
  bitmap.SetSize(int(width), int(height));
  if (passes == 1) {
    for (png_uint_32 y = 0; y < height; ++y) {
      TColor32* row = bitmap.ScanLine(int(y));
      png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
      if constexpr (kLittleEndian) SwapRedBlue(row, int(width));
    }
  } else {
    // Each pass of an interlaced file fills in more of the same rows; the channels are put in
    // order once the rows are whole.
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(bitmap.ScanLine(int(y))), nullptr);
    if constexpr (kLittleEndian)
      for (png_uint_32 y = 0; y < height; ++y) SwapRedBlue(bitmap.ScanLine(int(y)), int(width));
  }
  return TPictureFault::None;
}

struct TPngSink {
  std::vector<uint8_t>* Out;
};

void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->Out->insert(sink->Out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  if (failed) png_error(png, "out of memory");
}

void PngFlush(png_structp) {}

bool WritePngRows(png_structp png, png_infop info, const TBitmap32& bitmap, TPngFilters filters) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Adaptive is libpng's own choice among all five filters.
  if (filters == TPngFilters::None) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  if constexpr (kLittleEndian)
    png_set_bgr(png);
  else
    png_set_swap_alpha(png);
  for (int y = 0; y < bitmap.Height(); ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(bitmap.ScanLine(y)));
  png_write_end(png, nullptr);
  return true;
}
}  // namespace

bool IsPngData(const uint8_t* data, size_t size) { return size >= 8 && png_sig_cmp(data, 0, 8) == 0; }

TPictureFault DecodePng(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide) {
  TPngMemory memory;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, &memory,
                                             PngAlloc, PngFree);
  if (!png) return TPictureFault::TooLarge;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return TPictureFault::TooLarge;
  }
  TPngSource source{data, size, 0};
  png_set_read_fn(png, &source, PngRead);
  TPictureFault fault = TPictureFault::Damaged;
  try {
    fault = ReadPngRows(png, info, size, bitmap, maxSide);
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return fault == TPictureFault::Damaged && memory.Refused ? TPictureFault::TooLarge : fault;
}

std::vector<uint8_t> EncodePng(const TBitmap32& bitmap) { return EncodePng(bitmap, TPngFilters::Adaptive); }

std::vector<uint8_t> EncodePng(const TBitmap32& bitmap, TPngFilters filters) {
  std::vector<uint8_t> out;
  if (bitmap.Empty()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return out;
  }
  TPngSink sink{&out};
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  const bool ok = WritePngRows(png, info, bitmap, filters);
  png_destroy_write_struct(&png, &info);
  if (!ok) out.clear();
  return out;
}

bool WritePng(const TBitmap32& bitmap, const std::string& path) {
  const std::vector<uint8_t> bytes = EncodePng(bitmap);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  file.close();
  return bool(file);
}
