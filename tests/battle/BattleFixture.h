#pragma once
// A battle on a file cache over a fresh folder that the test writes its stage and battle files into,
// with the campaign variables on the battle's store and a log of its own. No pictures (layers are
// bitmap-less) and no sound unless a test brings them (BuildGame with a sound player).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "TestOutput.h"
#include "battle/GGQTD.h"
#include "battle/GGQTDGameDat.h"
#include "core/Random.h"
#include "core/StringList.h"
#include "layers/RLayerImg.h"
#include "layers/RLayerList.h"
#include "resources/RCacheFile.h"

class BattleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLayerImageCache(nullptr);
    GameRandom().Seed(1);
    Folder = FreshTestOutputDir("battle", "files");
    Files = std::make_unique<TFileCache>(Folder, 0x1000000, &Log);
    BuildGame(nullptr);
  }

  // A new battle object on the fixture's files and sound player (nullptr: silence), with fresh
  // campaign variables on its store, the log, area names and the end counter.
  void BuildGame(TSoundPlayer* sound) {
    Dat.reset();
    Game = std::make_unique<TQTDGame>(Files.get(), sound);
    Dat = std::make_unique<TQTDGameDat>(*Game->Store);
    Game->GameDat = Dat.get();
    Game->Log = &Log;
    for (int a = 1; a <= 14; ++a) Game->AreaNames[static_cast<size_t>(a - 1)] = u"area" + IntToU(a);
    Game->OnBattleEnd = [this](TQTDGame*) { ++BattleEnds; };
  }

  // A stage or battle file of the game (UTF-8 text; written before the battle reads it).
  void WriteGameFile(const std::string& name, const std::string& text) {
    WriteFile(Folder / name, text);
  }

  // "戦闘開始" as the shell runs it: the starting defence level, then the set-up.
  void Setup(int area, int startGarrison = 1) {
    Game->StartGarrison = startGarrison;
    Game->SetupBattle(area);
  }

  // Runs frames of 20 ms.
  void RunFrames(int frames) {
    for (int f = 0; f < frames; ++f) Game->Update(20);
  }
  void KillLiving() {
    for (TBattleEnemy& enemy : Game->Enemies)
      if (enemy.HP > 0) enemy.HP = 0;
  }
  // Plays the running wave to its end, killing every enemy the moment it appears.
  void FinishWave() {
    for (int f = 0; f < 100000 && !Game->Preparing; ++f) {
      Game->Update(20);
      KillLiving();
    }
  }

  std::filesystem::path Folder;
  TStringList Log;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TQTDGame> Game;
  std::unique_ptr<TQTDGameDat> Dat;
  int BattleEnds = 0;
};
