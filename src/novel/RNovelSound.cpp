// TNovelGame: sound commands. Music on channel 0, looping effects on 1, one-shot effects on 2,
// voices on 4 to 15 by the voice map, and a pool of channels 16 to 21 for choice and button sounds.
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"

namespace {

constexpr int kMusicChannel = 0;
constexpr int kLoopChannel = 1;
constexpr int kEffectChannel = 2;
constexpr int kFirstVoiceChannel = 4;
constexpr int kLastVoiceChannel = 15;
constexpr int kDefaultVoiceChannel = 14;
constexpr int kFirstPoolChannel = 16;
constexpr int kLastPoolChannel = 21;

bool StartsWith(UStringView text, UStringView prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool TNovelGame::RunSoundCommand(TCommandLine& cmd, const UString& name) {
  if (StartsWith(name, u"bgm")) {
    if (TOggData* music = Channel(kMusicChannel)) {
      // Music stopped earlier starts again from the beginning; the same music still playing goes on.
      if (music->FileName() == name && !music->Playing()) music->Rewind();
      music->Open(name);
      music->Play(true);
    }
  } else if (StartsWith(name, u"cv")) {
    PlayVoice(name);
  } else if (cmd.Word(1) == u"ループ") {
    PlayOnChannel(kLoopChannel, name, true);
  } else {
    PlayOnChannel(kEffectChannel, name, false);
  }
  return true;
}

void TNovelGame::PlayOnChannel(int channel, const UString& name, bool loop) {
  if (name.empty()) return;
  if (channel > 0) {
    if (TOggData* ch = Channel(channel)) {
      ch->Open(name);
      ch->Play(loop);
    }
    return;
  }
  if (loop) return;  // the pool plays short sounds once
  for (int n = kLastPoolChannel; n >= kFirstPoolChannel; --n) {
    TOggData* ch = Channel(n);
    if (ch && ch->FileName() == name) {
      ch->Play(false);
      return;
    }
  }
  // A free pool channel; when all six hold other sounds, the lowest one that has finished playing
  // takes the new sound, so that a game with more than six such sounds keeps hearing them.
  TOggData* target = nullptr;
  for (int n = kFirstPoolChannel; n <= kLastPoolChannel && !target; ++n) {
    TOggData* ch = Channel(n);
    if (ch && ch->FileName().empty()) target = ch;
  }
  for (int n = kFirstPoolChannel; n <= kLastPoolChannel && !target; ++n) {
    TOggData* ch = Channel(n);
    if (ch && !ch->Playing()) target = ch;
  }
  if (!target) return;
  target->Open(name);
  target->Play(false);
}

void TNovelGame::PlayVoice(const UString& name) {
  if (SkipHeld) return;  // skipped text plays no voices
  int channel = kDefaultVoiceChannel;
  for (const auto& [part, mapped] : VoiceMap)
    if (name.find(part) != UString::npos) {
      channel = mapped;
      break;
    }
  TOggData* ch = Channel(channel);
  if (!ch) return;
  ch->Open(name);
  ch->SetFade(ChannelVolume[static_cast<size_t>(channel)], 0);
  ch->Play(false);
}

void TNovelGame::MapVoiceChannel(const UString& namePart, int n) {
  if (namePart.empty() || n < 1 || n > 12) return;
  const UString key = AsciiLower(namePart);
  for (auto& [part, channel] : VoiceMap)
    if (AsciiLower(part) == key) {
      channel = n + 3;
      return;
    }
  VoiceMap.emplace_back(namePart, n + 3);
}

void TNovelGame::StopVoices() {
  for (int n = kFirstVoiceChannel; n <= kLastVoiceChannel; ++n)
    if (TOggData* ch = Channel(n)) ch->Stop();
}
