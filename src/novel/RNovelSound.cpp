// TNovelGame: sound commands. Music on channel 0, looping effects on 1, one-shot effects on 2,
// voices on 4 to 15 by the voice map, and a pool of channels 16 to 21 for choice and button sounds
// (the roles are named in sound/SoundChannels.h).
#include "novel/RNovelGame.h"
#include "sound/RSoundPlayer.h"

namespace {

// "声チャンネル" n (1 to 12) maps to voice channel n + 3 (4 to 15).
constexpr int kVoiceMappingOffset = kFirstVoiceChannel - 1;
constexpr int kMaxVoiceMapping = kLastVoiceChannel - kVoiceMappingOffset;

}  // namespace

bool TNovelGame::RunSoundCommand(TCommandLine& cmd, const UString& name) {
  if (name.starts_with(u"bgm")) {
    if (TOggData* music = Channel(kMusicChannel)) {
      // Music stopped earlier starts again from the beginning; the same music still playing goes on.
      if (music->FileName() == name && !music->Playing()) music->Rewind();
      music->Open(name);
      music->Play(true);
    }
  } else if (name.starts_with(u"cv")) {
    PlayVoice(name);
  } else if (cmd.Word(1) == u"ループ") {
    PlayOnChannel(kLoopEffectChannel, name, true);
  } else {
    PlayOnChannel(kEffectChannel, name, false);
  }
  return true;
}

void TNovelGame::PlayOnChannel(int channel, const UString& name, bool loop) {
  if (name.empty()) return;
  if (TOggData* ch = Channel(channel)) {
    ch->Open(name);
    ch->Play(loop);
  }
}

void TNovelGame::PlayOnPool(const UString& name) {
  if (name.empty()) return;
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
  if (namePart.empty() || n < 1 || n > kMaxVoiceMapping) return;
  const UString key = AsciiLower(namePart);
  for (auto& [part, channel] : VoiceMap)
    if (AsciiLower(part) == key) {
      channel = n + kVoiceMappingOffset;
      return;
    }
  VoiceMap.emplace_back(namePart, n + kVoiceMappingOffset);
}

void TNovelGame::StopVoices() {
  for (int n = kFirstVoiceChannel; n <= kLastVoiceChannel; ++n)
    if (TOggData* ch = Channel(n)) ch->Stop();
}
