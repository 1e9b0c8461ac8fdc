// Damaged Ogg Vorbis data through a sound channel: opening, mixing with a fade and volumes above
// 100 percent, looping past the end, rewinding. Nothing may crash, hang or read outside the data.
#include <cstdint>
#include <vector>

#include "sound/ROggData.h"

// libvorbisfile 1.3.7 loses a few bytes (its list of stream serial numbers) when ov_open_callbacks
// fails on some damaged headers; nothing is left to free by the caller. That leak is the library's
// and is ignored here. The sound tests run leak-checked without this, so a decoder the channel
// fails to clear still shows there.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;  // the stream is copied and decoded whole: keep inputs quick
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
