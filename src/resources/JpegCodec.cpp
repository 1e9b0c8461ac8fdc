// JPEG reading with libjpeg-turbo, decoded straight into the bitmap's rows as opaque ARGB words.
// libjpeg reports errors by longjmp: the function that calls setjmp holds no object with a
// destructor, and every libjpeg call that can fail runs inside it.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <bit>
#include <csetjmp>

#include "resources/PictureCodecs.h"

namespace {
constexpr bool kLittleEndian = std::endian::native == std::endian::little;
// A progressive file may hold any number of scans; more than this is refused so that a small
// hostile file cannot keep the decoder busy for long.
constexpr int kMaxScans = 500;
constexpr int kRowsPerRead = 16;

struct TJpegErrors {
  jpeg_error_mgr Mgr;  // first, so that cinfo->err points at the whole record
  jpeg_progress_mgr Progress;
  std::jmp_buf Jump;
};

TJpegErrors& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<TJpegErrors*>(cinfo->err); }

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(ErrorsOf(cinfo).Jump, 1); }
void JpegOutputMessage(j_common_ptr) {}

// A file cut short counts as damaged, as a short PNG does; other warnings are counted and ignored.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) std::longjmp(ErrorsOf(cinfo).Jump, 1);
  ++cinfo->err->num_warnings;
}

void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    std::longjmp(ErrorsOf(cinfo).Jump, 1);
}

// CMYK rows (Adobe files store the inks inverted) to opaque ARGB words, in place.
void CmykRowToArgb(TColor32* row, int width, bool inverted) {
  for (int x = 0; x < width; ++x) {
    const auto* p = reinterpret_cast<const uint8_t*>(row + x);
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    row[x] = Color32(uint8_t((c * k + 127) / 255), uint8_t((m * k + 127) / 255), uint8_t((y * k + 127) / 255));
  }
}

TPictureFault ReadJpegRows(jpeg_decompress_struct* cinfo, TJpegErrors* errors, const uint8_t* data, size_t size,
                           TBitmap32& bitmap, int maxSide) {
  if (setjmp(errors->Jump)) return TPictureFault::Damaged;
  jpeg_create_decompress(cinfo);
  cinfo->progress = &errors->Progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return TPictureFault::Damaged;
  if (cinfo->image_width == 0 || cinfo->image_height == 0) return TPictureFault::Damaged;
  if (cinfo->image_width > JDIMENSION(maxSide) || cinfo->image_height > JDIMENSION(maxSide) ||
      uint64_t(cinfo->image_width) * cinfo->image_height > kMaxPictureArea)
    return TPictureFault::TooLarge;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 4 || cinfo->output_width != cinfo->image_width ||
      cinfo->output_height != cinfo->image_height)
    return TPictureFault::Damaged;
  const int width = int(cinfo->output_width);
  bitmap.SetSize(width, int(cinfo->output_height));
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW rows[kRowsPerRead];
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, cinfo->output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = reinterpret_cast<JSAMPROW>(bitmap.ScanLine(int(first + i)));
    const JDIMENSION got = jpeg_read_scanlines(cinfo, rows, count);
    if (got == 0) return TPictureFault::Damaged;
    if (cmyk)
      for (JDIMENSION i = 0; i < got; ++i)
        CmykRowToArgb(bitmap.ScanLine(int(first + i)), width, cinfo->saw_Adobe_marker);
  }
  return TPictureFault::None;
}
}  // namespace

bool IsJpegData(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

TPictureFault DecodeJpeg(const uint8_t* data, size_t size, TBitmap32& bitmap, int maxSide) {
  jpeg_decompress_struct cinfo{};
  TJpegErrors errors{};
  cinfo.err = jpeg_std_error(&errors.Mgr);
  errors.Mgr.error_exit = JpegErrorExit;
  errors.Mgr.output_message = JpegOutputMessage;
  errors.Mgr.emit_message = JpegEmitMessage;
  errors.Progress.progress_monitor = JpegProgress;
  TPictureFault fault = TPictureFault::Damaged;
  try {
    fault = ReadJpegRows(&cinfo, &errors, data, size, bitmap, maxSide);
  } catch (...) {
    jpeg_destroy_decompress(&cinfo);
    throw;
  }
  // Whatever follows the last row is not needed; destroying a never-created record is harmless.
  jpeg_destroy_decompress(&cinfo);
  return fault;
}
