#include "sound/OggStreamLength.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace {
constexpr size_t kChunk = 64 * 1024;  // bytes handed to the page reader at a time

// The libogg states of one walk, freed however it ends.
struct TWalkState {
  ogg_sync_state Sync;
  ogg_stream_state Stream;
  bool StreamStarted = false;

  TWalkState() { ogg_sync_init(&Sync); }
  ~TWalkState() {
    if (StreamStarted) ogg_stream_clear(&Stream);
    ogg_sync_clear(&Sync);
  }
  TWalkState(const TWalkState&) = delete;
  TWalkState& operator=(const TWalkState&) = delete;
};

// A decoder made ready for one stream's identification and setup headers, kept for the walks of
// files with the same two headers (an encoder writes the same ones for every file of one format):
// building the codebooks' decode tables costs more than walking a short file. Packets are checked
// with vorbis_synthesis_trackonly, the same checks vorbis_synthesis makes before decoding audio.
// Refused is a pair of headers the decoder cannot be made ready for.
struct TDecoderSetup {
  std::vector<uint8_t> Id, Setup;  // the key: the two header packets' bytes
  bool Refused = true;
  vorbis_info Info;
  vorbis_dsp_state Dsp;
  vorbis_block Block;

  TDecoderSetup() { vorbis_info_init(&Info); }
  ~TDecoderSetup() {
    if (!Refused) {
      vorbis_block_clear(&Block);
      vorbis_dsp_clear(&Dsp);
    }
    vorbis_info_clear(&Info);
  }
  TDecoderSetup(const TDecoderSetup&) = delete;
  TDecoderSetup& operator=(const TDecoderSetup&) = delete;
};

// The setups kept, most recently used first. Walks hold the mutex while they use one (they share
// its block).
constexpr size_t kSetupsKept = 8;
std::mutex SetupMutex;
std::list<std::unique_ptr<TDecoderSetup>> Setups;

bool SameBytes(const std::vector<uint8_t>& bytes, const ogg_packet& packet) {
  return bytes.size() == static_cast<size_t>(packet.bytes) &&
         (bytes.empty() || std::memcmp(bytes.data(), packet.packet, bytes.size()) == 0);
}

std::vector<uint8_t> PacketBytes(const ogg_packet& packet) {
  return std::vector<uint8_t>(packet.packet, packet.packet + packet.bytes);
}

// The setup for these three header packets (the comment header only helps to read them), made and
// kept if new. Called with SetupMutex held.
TDecoderSetup& SetupFor(ogg_packet& id, ogg_packet& comment, ogg_packet& setup) {
  for (auto it = Setups.begin(); it != Setups.end(); ++it) {
    if (SameBytes((*it)->Id, id) && SameBytes((*it)->Setup, setup)) {
      Setups.splice(Setups.begin(), Setups, it);
      return *Setups.front();
    }
  }
  auto made = std::make_unique<TDecoderSetup>();
  made->Id = PacketBytes(id);
  made->Setup = PacketBytes(setup);
  vorbis_comment scratch;
  vorbis_comment_init(&scratch);
  const bool read = vorbis_synthesis_headerin(&made->Info, &scratch, &id) == 0 &&
                    vorbis_synthesis_headerin(&made->Info, &scratch, &comment) == 0 &&
                    vorbis_synthesis_headerin(&made->Info, &scratch, &setup) == 0;
  vorbis_comment_clear(&scratch);
  if (read && vorbis_synthesis_init(&made->Dsp, &made->Info) == 0) {
    if (vorbis_block_init(&made->Dsp, &made->Block) == 0) {
      made->Refused = false;
    } else {
      vorbis_dsp_clear(&made->Dsp);
    }
  }
  Setups.push_front(std::move(made));
  if (Setups.size() > kSetupsKept) Setups.pop_back();
  return *Setups.front();
}

// The frames libvorbis gives for the audio packets of one stream decoded in order from its first
// packet: each packet after the first gives a quarter of the previous block and a quarter of its
// own; the granule position of a page's last packet must be the count so far, except that the
// end-of-stream packet may cut its own frames short. False: the stream is not plain.
class TFrameCount {
 public:
  bool Add(long block, int64_t granule, bool endOfStream) {
    const bool first = Packets++ == 0;
    int64_t frames = first ? 0 : LastBlock / 4 + block / 4;
    LastBlock = block;
    Counted += frames;
    if (granule != -1) {
      if (granule < 0) return false;
      if (Counted != granule) {
        // Only the last packet may end early, and by no more than it gives.
        if (!endOfStream || Counted < granule || Counted - granule > frames) return false;
        frames -= Counted - granule;
        Counted = granule;
      }
    }
    Given += frames;
    Ended = endOfStream;
    EndGranule = granule;
    return true;
  }
  // The count, once the end-of-stream packet (with its granule) has come.
  bool Complete() const { return Ended && EndGranule == Given && Packets >= 2; }
  int64_t Frames() const { return Given; }

 private:
  int64_t Packets = 0;
  long LastBlock = 0;
  int64_t Counted = 0;  // frames through this packet before any cut: what the granules state
  int64_t Given = 0;    // frames the decoder gives
  bool Ended = false;
  int64_t EndGranule = -1;
};
}  // namespace

std::optional<TOggStreamLength> PlainStreamLength(const uint8_t* data, size_t size) {
  if (!data || size == 0) return std::nullopt;
  TWalkState s;
  TFrameCount count;
  size_t fed = 0;
  int serial = 0;
  long nextPage = 0;
  bool lastEndedInPacket = false;  // the previous page's last segment continues on the next page
  bool ended = false;              // the end-of-stream page has been read
  std::vector<uint8_t> headerBytes[3];
  ogg_packet headers[3];
  int headerCount = 0;
  std::unique_lock<std::mutex> setupLock(SetupMutex, std::defer_lock);
  TDecoderSetup* setup = nullptr;
  for (;;) {
    ogg_page page;
    const long seek = ogg_sync_pageseek(&s.Sync, &page);
    if (seek < 0) return std::nullopt;  // bytes that are not a page, or a page that fails its checksum
    if (seek == 0) {
      if (fed == size) break;
      const size_t n = std::min(kChunk, size - fed);
      char* buffer = ogg_sync_buffer(&s.Sync, static_cast<long>(n));
      if (!buffer) return std::nullopt;
      std::memcpy(buffer, data + fed, n);
      if (ogg_sync_wrote(&s.Sync, static_cast<long>(n)) != 0) return std::nullopt;
      fed += n;
      continue;
    }
    if (ended) return std::nullopt;  // anything after the last page
    if (!s.StreamStarted) {
      if (!ogg_page_bos(&page)) return std::nullopt;
      serial = ogg_page_serialno(&page);
      if (ogg_stream_init(&s.Stream, serial) != 0) return std::nullopt;
      s.StreamStarted = true;
    } else if (ogg_page_bos(&page) || ogg_page_serialno(&page) != serial) {
      return std::nullopt;  // a second stream: chained or multiplexed
    }
    if (ogg_page_pageno(&page) != nextPage++) return std::nullopt;
    if ((ogg_page_continued(&page) != 0) != lastEndedInPacket) return std::nullopt;
    const int segments = page.header_len > 26 ? page.header[26] : 0;
    lastEndedInPacket = segments > 0 && page.header[27 + segments - 1] == 255;
    const int64_t pageGranule = ogg_page_granulepos(&page);
    if (ogg_stream_pagein(&s.Stream, &page) != 0) return std::nullopt;
    ended = ogg_page_eos(&page) != 0;

    ogg_packet packet;
    int got;
    while ((got = ogg_stream_packetout(&s.Stream, &packet)) != 0) {
      if (got < 0) return std::nullopt;  // lost data
      if (headerCount < 3) {
        // Kept (the packet's bytes live only until the next page) to be read once all three came.
        headerBytes[headerCount] = PacketBytes(packet);
        headers[headerCount] = packet;
        headers[headerCount].packet = headerBytes[headerCount].data();
        if (++headerCount < 3) continue;
        // The comment header is read on its own (a setup found kept was read with another's).
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_info info;
        vorbis_info_init(&info);
        const bool read = vorbis_synthesis_headerin(&info, &comment, &headers[0]) == 0 &&
                          vorbis_synthesis_headerin(&info, &comment, &headers[1]) == 0;
        vorbis_info_clear(&info);
        vorbis_comment_clear(&comment);
        if (!read) return std::nullopt;
        setupLock.lock();
        setup = &SetupFor(headers[0], headers[1], headers[2]);
        if (setup->Refused || setup->Info.channels < 1 || setup->Info.channels > 2) return std::nullopt;
        // The headers end their page, and their pages stand at granule 0.
        if (pageGranule != 0 || ogg_stream_packetpeek(&s.Stream, nullptr) != 0) return std::nullopt;
        continue;
      }
      // A packet the decoder would refuse (and skip) is no audio packet of a plain stream.
      if (vorbis_synthesis_trackonly(&setup->Block, &packet) != 0) return std::nullopt;
      const long block = vorbis_info_blocksize(&setup->Info, setup->Block.W);
      if (block <= 0 || !count.Add(block, packet.granulepos, packet.e_o_s != 0)) return std::nullopt;
    }
    if (headerCount < 3 && ended) return std::nullopt;
  }
  if (!ended || !setup || s.Sync.fill != s.Sync.returned || !count.Complete()) return std::nullopt;
  return TOggStreamLength{setup->Info.channels, count.Frames()};
}
