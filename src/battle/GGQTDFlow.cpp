// The course of a battle from frame to frame: the simulation steps of a running wave, the waits for
// announcements, voices and jingles, the end of a wave with its bonuses, the win and the loss, the
// money and score ledger, the announcement pictures and the effect channels.
#include <algorithm>

#include "battle/BattleText.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "battle/RRizelConst.h"
#include "layers/RLayerButton.h"
#include "layers/RLayerList.h"
#include "layers/RLayerTrans.h"
#include "sound/ROggData.h"

namespace {

void OpenChannel(TOggData* channel, UStringView name) {
  if (channel) channel->Open(name);
}

void OpenAndPlay(TOggData* channel, UStringView name, bool loop) {
  if (!channel) return;
  channel->Open(name);
  channel->Play(loop);
}

bool ChannelPlaying(TOggData* channel) { return channel && channel->Playing(); }

// The first sound of the effect channels (1 to 3, then the battle's 16 to 20) that has only just
// started playing `sound` (fewer than 8192 samples in).
bool JustStarted(TOggData* channel, UStringView sound) {
  return channel && channel->FileName() == sound && channel->Playing() &&
         channel->SamplesPlayed() < 8192;
}

void SetButtonVisible(TLayerButton* button, bool visible) {
  if (button) button->SetVisible(visible);
}

}  // namespace

bool TQTDGame::Update(int elapsedMs) {
  // 1. The countdown of a timed announcement (the stage's opening picture).
  if (CutInCountdown > 0) {
    --CutInCountdown;
    if (CutInCountdown == 0) {
      DismissCutIn();
      CutInCountdown = -1;
      VoiceChannel = -1;
    }
  }
  // 2. A voice or jingle is awaited: the battle stands still until its channel stops.
  bool waiting = false;
  if (VoiceChannel >= 0) {
    if (!ChannelPlaying(Channel(VoiceChannel))) {
      VoiceChannel = -1;
      CutInCountdown = -1;
      if (!SavedMusic.empty()) {
        OpenAndPlay(Channel(0), SavedMusic, true);
        SavedMusic.clear();
      }
      DismissCutIn();
    } else {
      waiting = true;
    }
  }
  // 3. A running wave: Speed steps, then the loss or the end of the wave.
  if (!waiting && CutInCountdown <= 0 && !Preparing) {
    if (!Lost) {
      ListShootingTowers();
      for (int i = 0; i < Speed; ++i) {
        ++Ticks;
        StepListed();
      }
    }
    if (Durability() <= 0) {
      Speed = -Speed;
      Preparing = true;
      Lost = true;
      OpenAndPlay(Channel(4), rizel::kLostVoice, false);
      OpenAndPlay(Channel(0), rizel::kLostMusic, false);
      ShowCutIn(rizel::kLostPicture);
      SetButtonVisible(Button(kSlotStart), false);
      if (OnBattleEnd) OnBattleEnd(this);
    } else if (EnemiesLeft() == 0) {
      ++Wave;
      PrepareWave();
    }
  }
  // 4. Outside the steps of a running wave the shots and debris keep flying on their own.
  if ((Speed <= 0 || CutInCountdown > 0 || Preparing) && ActiveShots > 0) {
    ActiveShots = 0;
    for (int slot = 0; slot < ShotsEnd; ++slot) {  // no slot from ShotsEnd on is in use
      if (!Shots[static_cast<size_t>(slot)].Layer) continue;
      ShotStep(slot);
      ++ActiveShots;
    }
  }
  SyncShotLayers();
  UpdatePanels();
  return Layers->Compose(elapsedMs);
}

void TQTDGame::StartWave() {
  SetButtonVisible(Button(kSlotStart), false);
  SetButtonVisible(Button(kSlotFast), true);
  SetButtonVisible(Button(kSlotPause), true);
  ShowBuildButtons(false);
  for (int n = 0; n <= 4; ++n) MarkPanel(n);

  // Kinds without a heroine never speak; a heroine speaks only once her area is taken.
  VoiceSpoken.fill(false);
  for (int k : {1, 6, 7, 8}) VoiceSpoken[static_cast<size_t>(k)] = true;
  if (GameDat) {
    VoiceSpoken[2] = GameDat->Garrison(3) != 0;
    VoiceSpoken[3] = GameDat->Garrison(9) != 0;
    VoiceSpoken[4] = GameDat->Garrison(10) != 0;
    VoiceSpoken[5] = GameDat->Garrison(5) != 0;
  }

  if (Speed < 0) Speed = -Speed;
  if (Speed == 0) Speed = 1;

  if (Preparing) {
    Preparing = false;
    const char16_t* effects[] = {u"se-b-01.ogg", u"se-b-03.ogg", u"se-b-04.ogg", u"se-b-07.ogg",
                                 u"se-b-00.ogg"};
    for (int i = 0; i < 5; ++i) OpenChannel(Channel(16 + i), effects[i]);

    // The wave's speaker: the kind with the most tower levels on the field (the castle counts
    // twice), among the kinds whose heroine may still speak.
    DamageTally.fill(0);
    for (int y = -10; y <= 10; ++y) {
      for (int x = -10; x <= 10; ++x) {
        TBattleCell& cell = Cell(x, y);
        if (!cell.Structure || cell.Kind < 0 || cell.Kind > 8) continue;
        cell.StartLevel = cell.Level;
        DamageTally[static_cast<size_t>(cell.Kind)] += cell.Level;
      }
    }
    DamageTally[0] *= 2;
    int speaker = -1;
    for (int k = 0; k < 9; ++k) {
      const size_t i = static_cast<size_t>(k);
      if (VoiceSpoken[i]) continue;
      if (speaker < 0 || DamageTally[i] > DamageTally[static_cast<size_t>(speaker)]) speaker = k;
    }
    if (speaker < 0) speaker = 0;  // kind 0 never has VoiceSpoken set here
    ShowCutIn(Formatted("ci攻撃%d.png", speaker));
    VoiceChannel = speaker == 0 ? 4 : speaker + 3;
    OpenAndPlay(Channel(VoiceChannel), Formatted("cv00%d-sys-026.ogg", VoiceChannel - 3), false);

    ResetWave();
  }
  DamageTally.fill(0);
}

void TQTDGame::PrepareWave() {
  if (Wave == 0) {  // the stage's opening picture, shown for 10 frames
    IntroShowing = true;
    auto intro = PictureLayer(Formatted("fi戦場%.2d.png", Stage));
    intro->SetAnchor(7);
    intro->HitAlpha = 256;
    intro->SetPosition(0, 0, -10);
    CutIn = Layers->Add(std::move(intro));
    CutInCountdown = 10;
  }
  SetButtonVisible(Button(kSlotStart), true);
  SetButtonVisible(Button(kSlotFast), false);
  SetButtonVisible(Button(kSlotPause), false);
  for (int n = 0; n <= 4; ++n) MarkPanel(n);

  WaveDirection = DataValue(Formatted("WED_%.2d", Wave), rizel::kWaveDirectionKey);
  WaveSize = DataValue(Formatted("WEC_%.2d", Wave), rizel::kWaveSizeKey);
  if (WaveSize > kEnemySlots) {  // the enemy table holds 128
    if (!WaveCapLogged && Log && Wave < WaveCount) {
      Log->Add(Formatted("戦闘データ: 戦場%.2d 第%d波(WEC_%.2d)の敵%d体は128体までに制限します", Stage,
                          Wave + 1, Wave, WaveSize));
      WaveCapLogged = true;
    }
    WaveSize = kEnemySlots;
  }
  Spawned = 0;

  OpenChannel(Channel(16), rizel::kBuildSound);
  OpenChannel(Channel(17), rizel::kRemoveSound);
  OpenChannel(Channel(18), rizel::kLevelUpSound);

  const bool waveEnded = !Preparing;  // Wave already holds the number of the next wave
  if (waveEnded) {
    Preparing = true;
    // Wave is at most WaveCount (60) here. The divisors are positive: a wave ends only after a
    // step, and only while the castle stands.
    Store->Write(5, 0, Wave, 72000 / std::max(Ticks, 1));  // time bonus
    const int32_t clearBonus = MaxDurability * 100 / std::max(Durability(), 1) + Money() / 20;
    Store->Write(4, 0, Wave, clearBonus);
    Store->Write(0, 0, Wave, Ledger(4, Wave));
  }
  // Shown once the clear bonus is booked, so that a kind it made affordable is offered.
  ShowBuildButtons(true);
  if (!waveEnded) return;

  if (Wave < WaveCount) {  // the wave is cleared: a jingle, then the battle music again
    ShowCutIn(rizel::kClearedPicture);
    TOggData* music = Channel(0);
    SavedMusic = music ? music->FileName() : UString();
    VoiceChannel = 0;
    OpenAndPlay(music, rizel::kClearedJingle, false);
    return;
  }
  // The last wave is beaten: the battle is won.
  SetButtonVisible(Button(kSlotStart), false);
  ShowBuildButtons(false);
  ShowCutIn(rizel::kWonPicture);
  OpenAndPlay(Channel(4), rizel::kWonVoice, false);
  OpenAndPlay(Channel(0), rizel::kWonMusic, false);
  if (OnBattleEnd) OnBattleEnd(this);
}

int32_t TQTDGame::Money() {
  int32_t sum = 0;
  for (int w = 0; w <= std::min(Wave, kMaxWaves); ++w)
    sum += Ledger(0, w) + Ledger(1, w) + Ledger(2, w) - Ledger(3, w);
  return sum;
}

int32_t TQTDGame::Score() {
  int32_t sum = 0;
  for (int w = 0; w <= std::min(Wave, kMaxWaves); ++w) sum += Ledger(1, w) + Ledger(4, w) + Ledger(5, w);
  return sum;
}

int32_t TQTDGame::EnemiesLeft() const {
  int32_t left = std::max(WaveSize - Spawned, 0);
  for (const TBattleEnemy& enemy : Enemies)
    if (enemy.HP > 0) ++left;
  return left;
}

void TQTDGame::ShowCutIn(UStringView picture) {
  if (CutIn) {
    Layers->Transitions().Cancel(CutIn);
    Layers->Remove(CutIn);
    CutIn = nullptr;
  }
  auto layer = PictureLayer(picture);
  layer->SetAnchor(7);
  layer->HitAlpha = 256;
  const int32_t y = (600 - layer->Height) * 3 / 8;
  layer->SetPosition(800, y, -10);
  CutIn = Layers->Add(std::move(layer));
  Layers->Transitions().StartMove(CutIn, 180, 0, y, false);  // slides in from the right
}

void TQTDGame::DismissCutIn() {
  if (!CutIn) return;
  if (IntroShowing) {  // the opening picture fades out
    Layers->Transitions().StartFadeDepth(CutIn, 600, 20, 0, true);
    IntroShowing = false;
  } else {  // an announcement slides out to the left
    Layers->Transitions().StartMove(CutIn, 180, -800, CutIn->Position->Y, true);
  }
  CutIn = nullptr;  // the layer list frees it when its transition ends
}

void TQTDGame::PlayEffect(UStringView sound) {
  constexpr int kFirst[] = {16, 17, 18, 19, 20, 1, 2, 3};  // the battle's channels, then 1 to 3
  for (int n : kFirst)
    if (JustStarted(Channel(n), sound)) return;  // it has only just begun: not again
  for (int n : kFirst) {
    TOggData* channel = Channel(n);
    if (!channel || channel->FileName() != sound) continue;
    if (channel->Playing()) {
      channel->Stop();
      channel->Rewind();
    }
    channel->Play(false);
    return;
  }
  // A new sound goes to the first idle channel of 1 to 3, else to the one furthest into its sound
  // (the lowest-numbered of equals).
  TOggData* chosen = nullptr;
  for (int n = 1; n <= 3 && !chosen; ++n) {
    TOggData* channel = Channel(n);
    if (!channel) return;  // no sound player
    if (!channel->Playing()) chosen = channel;
  }
  if (!chosen) {
    for (int n = 1; n <= 3; ++n) {
      TOggData* channel = Channel(n);
      if (!chosen || channel->SamplesPlayed() > chosen->SamplesPlayed()) chosen = channel;
    }
  }
  OpenAndPlay(chosen, sound, false);
}

void TQTDGame::AddLedger(int row, int wave, int32_t amount) {
  if (row < 0 || row > 5 || wave < 0 || wave > kMaxWaves) return;
  Store->Write(row, 0, wave, Store->Read(row, 0, wave) + amount);
}
