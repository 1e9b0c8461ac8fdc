/*
 * Turns interleaved PCM into an Ogg Vorbis stream in memory; a second function makes sine tones.
 * Samples go through libvorbis's analysis into blocks, the blocks through its bitrate management
 * into packets, and the packets through libogg into pages appended to the result. Each library
 * state builds on earlier ones, so they are cleared in reverse order.
 */
#include "sound/OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// Copies at once, because the page points into libogg's own buffers, which later calls reuse.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const int16_t* samples, size_t frames, int channels, long rate,
                                     float quality, int serial) {
  std::vector<uint8_t> out;
  if (channels < 1 || channels > 8 || rate < 1) return out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing, rather than waiting for full pages, makes the first audio packet start on a new
  // page, as Vorbis in Ogg requires.
  ogg_page page;
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);

  constexpr size_t kChunk = 1024;
  size_t done = 0;
  for (;;) {
    // For 2500 frames n is 1024, 1024, 452 and then 0; the extra empty round is what ends the
    // stream.
    const size_t n = std::min(kChunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      // Splits the channels apart and scales to floats from -1.0 up to just below 1.0.
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
      done += n;
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0: the end of the stream
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) AppendPage(out, page);
      }
    }
    // Leaves only after the drain above, which gives out the final packets.
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page) != 0) AppendPage(out, page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<int16_t> SineWave(size_t frames, int channels, long rate, double frequency, int amplitude) {
  std::vector<int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    // At 441 Hz and a rate of 44100 one period is 100 frames, with the peak at i = 25.
    const double v = amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c)
      out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(std::lround(v));
  }
  return out;
}
