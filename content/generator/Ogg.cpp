#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Audio.h"

void Normalise(std::vector<float>& samples, float peak) {
  float max = 0;
  for (float s : samples) max = std::max(max, std::abs(s));
  if (max <= 0) return;
  const float k = peak / max;
  for (float& s : samples) s *= k;
}

bool WriteOgg(const std::string& path, const TSound& sound) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // A fixed serial number and quality keep the output the same from build to build.
  if (vorbis_encode_init_vbr(&vi, sound.Channels, kRate, sound.Channels == 2 ? 0.35f : 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "luminafort-content");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4C554D49);
  bool ok = true;
  auto writePage = [&](const ogg_page& og) {
    ok = ok && std::fwrite(og.header, 1, size_t(og.header_len), file.get()) == size_t(og.header_len);
    ok = ok && std::fwrite(og.body, 1, size_t(og.body_len), file.get()) == size_t(og.body_len);
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  const size_t frames = sound.Samples.size() / size_t(sound.Channels);
  const size_t chunk = 4096;
  bool eos = false;
  for (size_t pos = 0; !eos;) {
    const size_t n = std::min(chunk, frames - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < sound.Channels; ++c) buffer[c][i] = sound.Samples[(pos + i) * size_t(sound.Channels) + size_t(c)];
      vorbis_analysis_wrote(&vd, int(n));
      pos += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return ok;
}
