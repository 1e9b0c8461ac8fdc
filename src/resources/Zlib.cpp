/*
 * Inflates and deflates whole buffers through zlib. InflateZlib feeds input in pieces and doubles
 * its output buffer until the stream ends or the limit is passed, while DeflateZlib needs one call
 * on a buffer of worst-case size. Both cut the result to its real length and report failure by
 * throwing EError.
 */
#include "resources/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "core/Errors.h"

namespace {

// Frees zlib's state on every way out, exceptions included. Open is set only after inflateInit
// succeeds, so a failed start is not ended.
struct TInflateStream {
  z_stream Z{};
  bool Open = false;
  ~TInflateStream() {
    if (Open) inflateEnd(&Z);
  }
};

}  // namespace

std::vector<uint8_t> InflateZlib(const uint8_t* data, size_t size, size_t maxSize) {
  TInflateStream stream;
  z_stream& z = stream.Z;
  if (inflateInit(&z) != Z_OK) throw EError(u"zlib を初期化できません.");
  stream.Open = true;
  // One byte more than allowed is room to notice a stream that inflates past the limit.
  const size_t cap = maxSize + 1;
  // The first guess is four times the input, within 4096 and cap: 100 bytes of input start with
  // 4096, 10000 with 40000.
  std::vector<uint8_t> out(std::min(cap, std::max<size_t>(size * 4, 4096)));
  size_t produced = 0, consumed = 0;
  for (;;) {
    if (z.avail_in == 0 && consumed < size) {
      // zlib counts in 32 bits, so larger input goes in by pieces.
      const size_t chunk = std::min<size_t>(size - consumed, UINT_MAX);
      z.next_in = const_cast<Bytef*>(data + consumed);
      z.avail_in = static_cast<uInt>(chunk);
      consumed += chunk;
    }
    if (produced == out.size()) {
      if (out.size() >= cap)
        throw EError(u"展開したデータが " + IntToU(static_cast<long long>(maxSize)) + u" バイトを超えます.");
      out.resize(std::min(cap, out.size() * 2));
    }
    const size_t room = std::min<size_t>(out.size() - produced, UINT_MAX);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
    const int ret = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    // Bytes after the stream's end are ignored.
    if (ret == Z_STREAM_END) break;
    if (ret == Z_OK) continue;
    if (ret == Z_BUF_ERROR && z.avail_out == 0) continue;                  // needs more room
    if (ret == Z_BUF_ERROR && z.avail_in == 0 && consumed < size) continue;  // needs more input
    // All input is used and there is still room, yet no end was seen; empty input ends here too.
    if (ret == Z_BUF_ERROR) throw EError(u"圧縮データが途中で切れています.");
    UString detail = z.msg ? Utf8ToU(z.msg) : IntToU(ret);
    throw EError(u"圧縮データが壊れています (" + detail + u").");
  }
  // The end can arrive just as the spare byte is filled: with a limit of 100, a stream of 101
  // bytes gets here.
  if (produced > maxSize)
    throw EError(u"展開したデータが " + IntToU(static_cast<long long>(maxSize)) + u" バイトを超えます.");
  out.resize(produced);
  return out;
}

std::vector<uint8_t> DeflateZlib(const uint8_t* data, size_t size, int level) {
  // bound goes in as the buffer's capacity and comes back as the compressed size.
  uLongf bound = compressBound(static_cast<uLong>(size));
  std::vector<uint8_t> out(bound);
  const int ret = compress2(out.data(), &bound, data, static_cast<uLong>(size), level);
  if (ret != Z_OK) throw EError(u"データを圧縮できません (zlib " + IntToU(ret) + u").");
  out.resize(bound);
  return out;
}
