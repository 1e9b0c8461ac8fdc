// Damaged Ogg Vorbis data through a sound channel: opening, mixing with a fade and volumes above
// 100 percent, looping past the end, rewinding. Nothing may crash, hang or read outside the data.
#include <cstdint>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include "sound/DecodedSoundCache.h"
#include "sound/OggStreamLength.h"
#include "sound/ROggData.h"

namespace {
// A plain file's length found without decoding must be what a heard, streaming channel plays of
// it; a channel nobody hears relies on that.
void CheckPlainLength(const uint8_t* data, size_t size) {
  const std::optional<TOggStreamLength> length = PlainStreamLength(data, size);
  if (!length) return;
  TDecodedSoundCache::Instance().SetFrameLimit(0);  // stream, as long files do
  TOggData channel(nullptr);
  channel.OpenData(u"plain.ogg", data, size);
  if (!channel.Opened() || channel.Channels() != length->Channels) std::abort();
  channel.Play(false);
  std::vector<int16_t> out(4096 * 2);
  int64_t added = 0;
  for (int i = 0; i < (1 << 20) && channel.Playing(); ++i) added += channel.Mix(out.data(), 4096 * 4);
  const int64_t c = length->Channels;
  if (added != length->Frames * 2 * c * c) {
    std::fprintf(stderr, "plain length %lld frames, played %lld bytes\n", static_cast<long long>(length->Frames),
                 static_cast<long long>(added));
    std::abort();
  }
}
}  // namespace

// libvorbisfile 1.3.7 loses a few bytes (its list of stream serial numbers) when ov_open_callbacks
// fails on some damaged headers; nothing is left to free by the caller. That leak is the library's
// and is ignored here. The sound tests run leak-checked without this, so a decoder the channel
// fails to clear still shows there.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;  // the stream is copied and decoded whole: keep inputs quick
  CheckPlainLength(data, size);
  TDecodedSoundCache::Instance().SetFrameLimit(TDecodedSoundCache::kDefaultFrameLimit);
  TOggData channel(nullptr);
  channel.OpenData(u"fuzz.ogg", data, size);
  if (!channel.Opened()) return 0;
  channel.SetMasterVolume(200);
  channel.SetVolume(size % 201);
  channel.Play(size % 2 == 0);
  std::vector<int16_t> out(4096 * 2, 0);
  constexpr int32_t kBlockBytes = 4096 * 4;
  for (int block = 0; block < 6; ++block) {
    if (block == 2) channel.SetFade(0, 100);
    if (block == 4) {
      channel.Rewind();
      channel.SetFade(100, 0);
    }
    channel.MixIfPlaying(out.data(), kBlockBytes);
  }
  channel.Mix(out.data(), 6);  // a size that is not whole frames
  channel.Close();
  return 0;
}
