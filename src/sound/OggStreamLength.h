#pragma once
// The length of an Ogg Vorbis file as a channel reads it (libvorbisfile from its first sample to
// its end), found without decoding any audio, for files that are plainly well formed.
//
// A channel that nobody hears (the headless runner without an audio file) needs only where each
// sound ends, not its samples; decoding costs about 2 ms a second of stereo. For a plain file the
// count of frames the decoder gives is fixed by the stream's structure: every packet's block size
// and the last page's granule position (which cuts the last block). This walks the pages and
// packets, checks the headers as the decoder does and counts frames the way libvorbis does.
//
// Anything that makes the decoder's count depend on more than that gives no answer, and the
// channel decodes the file to know: a page that fails its checksum, bytes between or after pages,
// a gap in the pages, a second stream, a packet the decoder would skip, granule positions that
// disagree with the blocks (or a stream that starts later than 0), no end-of-stream page, headers
// the decoder refuses, more than two channels.
#include <cstddef>
#include <cstdint>
#include <optional>

struct TOggStreamLength {
  int Channels = 0;    // 1 or 2
  int64_t Frames = 0;  // samples a channel, from the first to the last
};

std::optional<TOggStreamLength> PlainStreamLength(const uint8_t* data, size_t size);
