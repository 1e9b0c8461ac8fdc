// The course of a battle: the steps of a running wave, the waits for voices and announcements, the
// end of a wave with its time and clear bonuses, the win and the loss, the ledger, and the effect
// channels.
#include <cstdlib>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/RRizelConst.h"
#include "layers/RLayerButton.h"
#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"
#include "sound/RSoundPlayer.h"

namespace {

class Flow : public BattleFixture {
 protected:
  // Area 2 with a battle file of the given lines (its default file, as the first battle of an area
  // reads it): 400 money, 3000 durability.
  void StartBattle(const std::string& battleFile) {
    WriteGameFile("bt02-00.txt", battleFile);
    Setup(2);
  }
  // The opening picture's 10 frames, then the start of the wave.
  void Begin() {
    RunFrames(10);
    Game->StartWave();
  }
  void SetDurability(int32_t d) { Game->Store->Write(TQTDGame::kDurabilityRow, 0, 0, d); }
  bool ButtonShown(int slot) { return Game->Button(slot)->Visible; }
};

// One enemy far from the castle, appearing at 60 units (step 3600): the wave runs on untouched.
const char* kQuietWave = "WC=2\nWEC_00=1\nE_00_00_TM=60\nE_00_00_HP=100\nE_00_00_SP=1\n";

TEST_F(Flow, EnemiesLeftCountsEnemiesStillToAppear) {
  StartBattle("WC=2\nWEC_00=2\nE_00_00_TM=0\nE_00_01_TM=5\nE_00_00_HP=10\nE_00_01_HP=10\n");
  Begin();
  Game->Update(20);  // step 1: the first enemy appears
  ASSERT_EQ(Game->Spawned, 1);
  EXPECT_EQ(Game->EnemiesLeft(), 2);
  KillLiving();
  EXPECT_EQ(Game->EnemiesLeft(), 1);
  while (Game->Ticks < 299) Game->Update(20);  // an empty field, and the wave goes on
  EXPECT_FALSE(Game->Preparing);
  EXPECT_EQ(Game->Wave, 0);
  Game->Update(20);  // step 300: the second one appears
  EXPECT_EQ(Game->Spawned, 2);
  EXPECT_EQ(Game->EnemiesLeft(), 1);
  KillLiving();
  Game->Update(20);
  EXPECT_TRUE(Game->Preparing);
  EXPECT_EQ(Game->Wave, 1);
}

TEST_F(Flow, EnemiesLeftTable) {
  Setup(1);
  struct TCase {
    int32_t Size, Spawned;
    int Living;
    int32_t Left;
  } cases[] = {{10, 0, 0, 10}, {10, 4, 3, 9}, {5, 5, 0, 0}, {3, 5, 2, 2}, {1, 1, 128, 128}};
  for (const TCase& c : cases) {
    Game->WaveSize = c.Size;
    Game->Spawned = c.Spawned;
    for (int s = 0; s < TQTDGame::kEnemySlots; ++s) Game->Enemies[static_cast<size_t>(s)].HP = s < c.Living ? 5 : -1;
    EXPECT_EQ(Game->EnemiesLeft(), c.Left) << c.Size << " " << c.Spawned << " " << c.Living;
  }
}

TEST_F(Flow, FastModeRunsSixteenStepsAFrame) {
  StartBattle(kQuietWave);
  Begin();
  Game->Update(20);  // the wave's opening voice is not there: its wait ends at once
  RunFrames(2);
  EXPECT_EQ(Game->Ticks, 3);
  Game->ButtonClick(Game->Button(TQTDGame::kSlotFast));
  ASSERT_EQ(Game->Speed, 16);
  RunFrames(3);
  EXPECT_EQ(Game->Ticks, 3 + 48);
  Game->ButtonClick(Game->Button(TQTDGame::kSlotFast));  // back to normal speed
  RunFrames(2);
  EXPECT_EQ(Game->Ticks, 53);
}

TEST_F(Flow, LastWaveWritesItsBonusesAtWaveCount) {
  StartBattle("WC=1\nWEC_00=1\nE_00_00_HP=50\n");
  Begin();
  FinishWave();
  ASSERT_TRUE(Game->Preparing);
  EXPECT_EQ(Game->Wave, 1);
  EXPECT_EQ(Game->Wave, Game->WaveCount);
  EXPECT_FALSE(Game->Lost);
  EXPECT_EQ(Game->Ledger(5, 1), 72000 / Game->Ticks);
  EXPECT_EQ(Game->Ledger(4, 1), 100 + 400 / 20);
  EXPECT_EQ(Game->Ledger(0, 1), Game->Ledger(4, 1));
  EXPECT_EQ(Game->Money(), 400 + Game->Ledger(4, 1));
  EXPECT_EQ(Game->Score(), Game->Ledger(4, 1) + Game->Ledger(5, 1));
  EXPECT_EQ(BattleEnds, 1);
  EXPECT_FALSE(ButtonShown(TQTDGame::kSlotStart));
  for (int n = 0; n < 8; ++n) EXPECT_FALSE(ButtonShown(TQTDGame::kSlotBuildFirst + n)) << n;
  ASSERT_NE(Game->CutIn, nullptr);
  EXPECT_EQ(Game->CutIn->Name, AsciiLower(rizel::kWonPicture));
  RunFrames(50);
  EXPECT_EQ(BattleEnds, 1);
}

TEST_F(Flow, TimeAndClearBonuses) {
  struct TCase {
    int32_t Ticks, Durability, Money;
    int32_t TimeBonus, ClearBonus;
  } cases[] = {
      {7200, 3000, 400, 10, 100 + 20},  // untouched castle
      {7200, 1500, 400, 10, 200 + 20},  // half the durability left
      {1, 3000, 1000, 72000, 100 + 50}, {100000, 1000, 400, 0, 300 + 20},
  };
  for (const TCase& c : cases) {
    StartBattle(kQuietWave);
    Game->Store->Write(0, 0, 0, c.Money);
    SetDurability(c.Durability);
    // The state in which a running wave ends: Wave already holds the next number.
    Game->Preparing = false;
    Game->Ticks = c.Ticks;
    Game->Wave = 1;
    Game->PrepareWave();
    EXPECT_TRUE(Game->Preparing);
    EXPECT_EQ(Game->Ledger(5, 1), c.TimeBonus) << c.Ticks;
    EXPECT_EQ(Game->Ledger(4, 1), c.ClearBonus) << c.Durability;
    EXPECT_EQ(Game->Ledger(0, 1), c.ClearBonus);
    EXPECT_EQ(Game->Money(), c.Money + c.ClearBonus);
  }
}

TEST_F(Flow, MoneyAndScoreSumTheLedgerUpToTheCurrentWave) {
  Setup(2);
  // Rows 0 + 1 + 2 - 3 are money, rows 1 + 4 + 5 score.
  const int32_t rows[3][6] = {{400, 30, 5, 100, 7, 9}, {50, 20, 0, 10, 50, 60}, {1000, 1000, 1000, 0, 1000, 1000}};
  for (int w = 0; w < 3; ++w)
    for (int r = 0; r < 6; ++r) Game->Store->Write(r, 0, w, rows[w][r]);
  Game->Wave = 1;  // wave 2's entries are not counted yet
  EXPECT_EQ(Game->Money(), (400 + 30 + 5 - 100) + (50 + 20 + 0 - 10));
  EXPECT_EQ(Game->Score(), (30 + 7 + 9) + (20 + 50 + 60));
  Game->Wave = -1;
  EXPECT_EQ(Game->Money(), 0);
  EXPECT_EQ(Game->Score(), 0);
  Game->AddLedger(3, 1, 25);
  Game->AddLedger(3, 1, -5);
  EXPECT_EQ(Game->Ledger(3, 1), 30);
}

TEST_F(Flow, APausedWaveWithNoEnemyLeftEndsStillPaused) {
  StartBattle("WC=3\nWEC_00=1\nE_00_00_HP=50\n");
  Begin();
  Game->Update(20);
  ASSERT_EQ(Game->Spawned, 1);
  KillLiving();  // the last enemy died in the last step
  Game->ButtonClick(Game->Button(TQTDGame::kSlotPause));
  ASSERT_EQ(Game->Speed, -1);
  const int32_t ticks = Game->Ticks;
  Game->Update(20);
  EXPECT_TRUE(Game->Preparing);
  EXPECT_EQ(Game->Wave, 1);
  EXPECT_EQ(Game->Speed, -1);
  EXPECT_EQ(Game->Ticks, ticks);
  EXPECT_EQ(Game->Ledger(5, 1), 72000 / ticks);
  RunFrames(5);  // the jingle is not there: its wait ends at once
  Game->StartWave();
  EXPECT_EQ(Game->Speed, 1);
  EXPECT_FALSE(Game->Preparing);
  EXPECT_EQ(Game->Ticks, 0);
}

TEST_F(Flow, StartWaveResumesAndSpeedsAsWritten) {
  StartBattle(kQuietWave);
  struct TCase {
    int32_t Before, After;
  } cases[] = {{1, 1}, {-1, 1}, {-16, 16}, {16, 16}, {0, 1}};
  for (const TCase& c : cases) {
    Game->Speed = c.Before;
    Game->StartWave();
    EXPECT_EQ(Game->Speed, c.After) << c.Before;
    EXPECT_FALSE(ButtonShown(TQTDGame::kSlotStart));
    EXPECT_TRUE(ButtonShown(TQTDGame::kSlotFast));
    EXPECT_TRUE(ButtonShown(TQTDGame::kSlotPause));
  }
}

TEST_F(Flow, TheLossHappensOnceAndStopsTheSteps) {
  StartBattle(kQuietWave);
  Begin();
  RunFrames(3);
  Game->ButtonClick(Game->Button(TQTDGame::kSlotFast));
  SetDurability(0);
  const int32_t ticks = Game->Ticks;
  Game->Update(20);
  EXPECT_EQ(Game->Ticks, ticks + 16);  // the frame's steps all run
  EXPECT_TRUE(Game->Lost);
  EXPECT_TRUE(Game->Preparing);
  EXPECT_EQ(Game->Speed, -16);
  EXPECT_FALSE(ButtonShown(TQTDGame::kSlotStart));
  ASSERT_NE(Game->CutIn, nullptr);
  EXPECT_EQ(Game->CutIn->Name, AsciiLower(rizel::kLostPicture));
  EXPECT_EQ(BattleEnds, 1);
  RunFrames(20);
  EXPECT_EQ(BattleEnds, 1);
  EXPECT_EQ(Game->Ticks, ticks + 16);
}

TEST_F(Flow, TheClearBonusIsBookedBeforeTheBuildButtonsAreChosen) {
  // Kind 8 costs 600. 500 before the bonus; 500 + 100 + 500 / 20 = 625 after it.
  StartBattle("WC=3\nWEC_00=1\nE_00_00_HP=50\n");
  const int kind8 = TQTDGame::kSlotBuildFirst + 7;
  ASSERT_EQ(Game->Stat(TQTDGame::kStatPrice, 1, 8), 600);
  EXPECT_FALSE(ButtonShown(kind8));
  Begin();
  Game->AddLedger(1, 0, 100);
  FinishWave();
  ASSERT_EQ(Game->Wave, 1);
  EXPECT_EQ(Game->Money(), 625);
  EXPECT_TRUE(ButtonShown(kind8));
  EXPECT_TRUE(ButtonShown(TQTDGame::kSlotStart));
  EXPECT_FALSE(ButtonShown(TQTDGame::kSlotFast));
  EXPECT_FALSE(ButtonShown(TQTDGame::kSlotPause));
}

TEST_F(Flow, WavesLargerThanTheEnemyTableAreCappedAndReportedOnce) {
  // The log also hears of the missing stage file; the lines of the cap name the wave's key.
  auto capLines = [this] {
    std::vector<UString> lines;
    for (size_t i = 0; i < Log.Count(); ++i)
      if (Log[i].find(u"WEC_") != UString::npos) lines.push_back(Log[i]);
    return lines;
  };
  StartBattle("WC=3\nWEC_00=200\nWEC_01=129\nWEC_02=128\n");
  EXPECT_EQ(Game->WaveSize, 128);
  ASSERT_EQ(capLines().size(), 1u);
  EXPECT_NE(capLines()[0].find(u"WEC_00"), UString::npos);
  EXPECT_NE(capLines()[0].find(u"200"), UString::npos);
  EXPECT_NE(capLines()[0].find(u"128"), UString::npos);
  Begin();
  FinishWave();
  EXPECT_EQ(Game->WaveSize, 128);
  EXPECT_EQ(capLines().size(), 1u);
  Setup(2);  // a new battle reports again
  EXPECT_EQ(capLines().size(), 2u);
}

TEST_F(Flow, TheOpeningPictureCountsDownTenFrames) {
  StartBattle(kQuietWave);
  ASSERT_NE(Game->CutIn, nullptr);
  EXPECT_TRUE(Game->IntroShowing);
  EXPECT_EQ(Game->CutIn->Name, u"fi戦場02.png");
  RunFrames(9);
  EXPECT_EQ(Game->CutInCountdown, 1);
  EXPECT_NE(Game->CutIn, nullptr);
  Game->Update(20);
  EXPECT_EQ(Game->CutInCountdown, -1);
  EXPECT_EQ(Game->CutIn, nullptr);
  EXPECT_FALSE(Game->IntroShowing);
}

TEST_F(Flow, ShotsFlyOnOutsideARunningWave) {
  StartBattle(kQuietWave);
  RunFrames(10);
  Game->Fire(0, 0, -1);  // a debris particle
  ASSERT_EQ(Game->ActiveShots, 1);
  TBattleShot& shot = Game->Shots[0];
  ASSERT_NE(shot.Layer, nullptr);
  const int32_t z = shot.PZ;
  Game->Update(20);
  EXPECT_NE(shot.PZ, z);
  for (int f = 0; f < 60 && shot.Layer; ++f) Game->Update(20);
  EXPECT_EQ(shot.Layer, nullptr);  // its 40 steps of life ran out in preparation
  Game->Update(20);
  EXPECT_EQ(Game->ActiveShots, 0);
}

// --- with assets: a battle rebuilt over a sound player or an image cache ---

class FlowAssets : public Flow {
 protected:
  void TearDown() override {
    Game.reset();  // before the sound player its channels belong to
    Sound.reset();
    Flow::TearDown();
  }
  std::unique_ptr<TSoundPlayer> Sound;
};

// Channels that really open and play (the output is never started, so a sound that was started
// plays until the test stops it).
class FlowSound : public FlowAssets {
 protected:
  void SetUp() override {
    FlowAssets::SetUp();
    const std::vector<int16_t> tone = SineWave(22050, 1, 44100, 440.0, 8000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), tone.size(), 1, 44100, 0.1f, 7);
    const std::string bytes(ogg.begin(), ogg.end());
    for (const char* name :
         {"bgm003.ogg", "bgm012.ogg", "bgm013.ogg", "bgm014.ogg", "cv001-sys-029.ogg",
          "cv001-sys-030.ogg", "cv001-sys-036.ogg", "cv001-sys-037.ogg", "cv001-sys-038.ogg",
          "cv001-sys-039.ogg", "cv001-sys-040.ogg", "se-b-00.ogg", "se-b-01.ogg", "se-b-03.ogg",
          "se-b-04.ogg", "se-b-07.ogg", "se-b-09.ogg", "se-b-10.ogg", "se-t-02.ogg", "other.ogg"})
      WriteGameFile(name, bytes);
    Sound = std::make_unique<TSoundPlayer>(Files.get(), nullptr);
    BuildGame(Sound.get());  // the fixture's battle again, now with a sound player
  }
  TOggData& Ch(int n) { return Sound->Channel(n); }
  // Decodes one block of 4096 frames (8192 samples of a mono sound).
  void MixBlock(int n) {
    std::vector<int16_t> block(4096 * 2);
    Ch(n).Mix(block.data(), static_cast<int32_t>(block.size() * 2));
  }
};

TEST_F(FlowSound, AnAlarmInTheThirdFastStepLetsTheFrameRunThenWaits) {
  // One enemy appears at step 60 beside the castle and wears it down from that step on.
  StartBattle("WC=2\nWEC_00=1\nE_00_00_TM=1\nE_00_00_PX=2\nE_00_00_PY=0\nE_00_00_HP=100000\n");
  Begin();
  while (Game->Ticks < 57) Game->Update(20);
  ASSERT_EQ(Game->Ticks, 57);
  ASSERT_EQ(Game->VoiceChannel, -1);
  Game->ButtonClick(Game->Button(TQTDGame::kSlotFast));
  Game->Update(20);  // steps 58 to 73; the first-hit alarm is raised at step 60
  EXPECT_EQ(Game->Ticks, 73);
  EXPECT_EQ(Game->VoiceChannel, 4);
  EXPECT_TRUE(Ch(4).Playing());
  EXPECT_EQ(Game->Durability(), 3000 - 14);
  ASSERT_NE(Game->CutIn, nullptr);
  EXPECT_EQ(Game->CutIn->Name, u"ci被撃1.png");
  RunFrames(3);  // the battle waits for the voice
  EXPECT_EQ(Game->Ticks, 73);
  EXPECT_EQ(Game->Durability(), 3000 - 14);
  // A click: the voice plays on, the battle goes on.
  Game->MouseDown(TMouseButton::mbLeft, 0, 5, 5);
  Game->MouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_EQ(Game->VoiceChannel, -1);
  EXPECT_EQ(Game->CutIn, nullptr);
  EXPECT_TRUE(Ch(4).Playing());
  Game->Update(20);
  EXPECT_EQ(Game->Ticks, 89);
}

TEST_F(FlowSound, AWaitEndsWhenItsChannelStops) {
  StartBattle(kQuietWave);
  Begin();
  Game->Update(20);
  // A voice raised by hand on channel 6, with music to resume.
  Ch(6).Open(u"other.ogg");
  Ch(6).Play(false);
  Game->VoiceChannel = 6;
  Game->SavedMusic = u"bgm003.ogg";
  const int32_t ticks = Game->Ticks;
  RunFrames(2);
  EXPECT_EQ(Game->Ticks, ticks);
  Ch(6).Stop();
  Game->Update(20);
  EXPECT_EQ(Game->VoiceChannel, -1);
  EXPECT_EQ(Game->Ticks, ticks + 1);  // the wait ended in this frame, and the step ran
  EXPECT_TRUE(Game->SavedMusic.empty());
  EXPECT_EQ(Ch(0).FileName(), u"bgm003.ogg");
  EXPECT_TRUE(Ch(0).Playing());
  EXPECT_TRUE(Ch(0).Loop());
}

TEST_F(FlowSound, TheClearedJingleHoldsTheNextPreparationAndResumesTheMusic) {
  StartBattle("WC=3\nWEC_00=1\nE_00_00_HP=50\n");
  Ch(0).Open(u"bgm003.ogg");
  Ch(0).Play(true);
  Begin();
  FinishWave();
  ASSERT_EQ(Game->Wave, 1);
  EXPECT_EQ(Game->VoiceChannel, 0);
  EXPECT_EQ(Game->SavedMusic, u"bgm003.ogg");
  EXPECT_EQ(Ch(0).FileName(), u"bgm012.ogg");
  EXPECT_FALSE(Ch(0).Loop());
  // A click takes the picture away; the battle still waits for the jingle.
  Game->MouseDown(TMouseButton::mbLeft, 0, 5, 5);
  Game->MouseUp(TMouseButton::mbLeft, 0, 5, 5);
  EXPECT_EQ(Game->CutIn, nullptr);
  EXPECT_EQ(Game->VoiceChannel, 0);
  Ch(0).Stop();
  Game->Update(20);
  EXPECT_EQ(Game->VoiceChannel, -1);
  EXPECT_EQ(Ch(0).FileName(), u"bgm003.ogg");
  EXPECT_TRUE(Ch(0).Loop());
  EXPECT_EQ(BattleEnds, 0);
}

TEST_F(FlowSound, WinAndLossPlayTheirVoiceAndMusic) {
  StartBattle("WC=1\nWEC_00=1\nE_00_00_HP=50\n");
  Begin();
  FinishWave();
  EXPECT_EQ(Ch(4).FileName(), u"cv001-sys-029.ogg");
  EXPECT_EQ(Ch(0).FileName(), u"bgm013.ogg");
  EXPECT_TRUE(Ch(0).Playing());
  EXPECT_FALSE(Ch(0).Loop());
  EXPECT_EQ(BattleEnds, 1);

  StartBattle(kQuietWave);
  Begin();
  Game->Update(20);
  SetDurability(0);
  Game->Update(20);
  EXPECT_EQ(Ch(4).FileName(), u"cv001-sys-030.ogg");
  EXPECT_TRUE(Ch(4).Playing());
  EXPECT_EQ(Ch(0).FileName(), u"bgm014.ogg");
  EXPECT_FALSE(Ch(0).Loop());
  EXPECT_EQ(BattleEnds, 2);
}

TEST_F(FlowSound, PlayEffectChoosesItsChannel) {
  StartBattle(kQuietWave);  // channels 16 to 18 hold the build, sell and level-up sounds
  ASSERT_EQ(Ch(16).FileName(), u"se-b-09.ogg");
  // A sound held by a battle channel restarts there.
  Game->PlayEffect(u"se-b-09.ogg");
  EXPECT_TRUE(Ch(16).Playing());
  EXPECT_FALSE(Ch(1).Playing());
  MixBlock(16);
  MixBlock(16);
  Game->PlayEffect(u"se-b-09.ogg");  // well under way: from the start again
  EXPECT_TRUE(Ch(16).Playing());
  EXPECT_EQ(Ch(16).SamplesPlayed(), 0);
  // A new sound takes the first idle effect channel; while it has only just begun it is not
  // started a second time.
  Game->PlayEffect(u"se-b-00.ogg");
  EXPECT_EQ(Ch(1).FileName(), u"se-b-00.ogg");
  EXPECT_TRUE(Ch(1).Playing());
  Game->PlayEffect(u"se-b-00.ogg");
  EXPECT_TRUE(Ch(2).FileName().empty());
  Game->PlayEffect(u"se-b-01.ogg");
  Game->PlayEffect(u"se-b-03.ogg");
  EXPECT_EQ(Ch(2).FileName(), u"se-b-01.ogg");
  EXPECT_EQ(Ch(3).FileName(), u"se-b-03.ogg");
  // All three play: the one furthest into its sound gives way (the lowest of equals).
  MixBlock(1);
  MixBlock(2);
  MixBlock(2);
  MixBlock(3);
  Game->PlayEffect(u"se-b-04.ogg");
  EXPECT_EQ(Ch(2).FileName(), u"se-b-04.ogg");
  MixBlock(1);
  MixBlock(3);
  Game->PlayEffect(u"other.ogg");
  EXPECT_EQ(Ch(1).FileName(), u"other.ogg");
}

TEST_F(FlowSound, ALevelFiveUpgradeOnlyPlaysItsSound) {
  StartBattle(kQuietWave);
  RunFrames(10);
  Game->AddLedger(0, 0, 100000);
  for (int level = 2; level <= 5; ++level) Game->UpgradeTower(0, 0);
  ASSERT_EQ(Game->Cell(0, 0).Level, 5);
  const int32_t money = Game->Money();
  ASSERT_EQ(Ch(18).FileName(), u"se-t-02.ogg");
  Ch(18).Stop();
  Game->UpgradeTower(0, 0);
  EXPECT_TRUE(Ch(18).Playing());
  EXPECT_EQ(Game->Cell(0, 0).Level, 5);
  EXPECT_EQ(Game->Money(), money);
}

// The mouse routed by the layer list over real tiles: a ground sheet whose every tile is an opaque
// diamond, so that a point at a tile's centre hits that tile alone.
TEST_F(FlowAssets, ReleasesRoutedToGroundTilesAndMarkers) {
  TBitmap32 sheet(320, 17);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 320; ++x)
      if (std::abs(2 * (x % 32) - 31) * 8 + std::abs(2 * y - 15) * 16 <= 256)
        sheet.SetPixel(x, y, 0xFF808080);
  WritePicture("地面.png", sheet);
  UseImageCache();
  StartBattle(kQuietWave);  // the scene's pictures load with the first battle
  RunFrames(10);
  auto release = [this](TMouseButton button, int x, int y) {
    int32_t sx, sy, z;
    TQTDGame::Project(0, 1024 * x, 1024 * y, sx, sy, z);
    Game->Layers->MouseMove(sx, sy - 8);
    Game->MouseDown(button, 0, sx, sy - 8);
    Game->MouseUp(button, 0, sx, sy - 8);
    Game->Update(20);
  };
  Game->SelectBuildKind(1);
  Game->Update(20);
  ASSERT_TRUE(Game->Cell(10, 0).Marker->Visible);
  release(TMouseButton::mbLeft, 10, 0);  // the marker takes it: nothing is built
  EXPECT_TRUE(Game->BuildMode);
  EXPECT_EQ(Game->Cell(10, 0).Structure, nullptr);
  ASSERT_FALSE(Game->Cell(3, 2).Marker->Visible);
  release(TMouseButton::mbLeft, 3, 2);  // a free cell: built, and build mode ends
  EXPECT_EQ(Game->Cell(3, 2).Kind, 1);
  EXPECT_FALSE(Game->BuildMode);
  EXPECT_EQ(Game->SelectedCellX, TQTDGame::kNoCell);  // the click after the release selected nothing
  // A right release on a marker, which has no handler, still leaves build mode.
  Game->SelectBuildKind(1);
  Game->Update(20);
  release(TMouseButton::mbRight, 10, 0);
  EXPECT_FALSE(Game->BuildMode);
  EXPECT_EQ(Game->PlacementLayer, nullptr);
  EXPECT_EQ(Game->BuildKind, -1);
}

}  // namespace
