#pragma once
// A battle on a file cache over a fresh folder that the test writes its stage and battle files into,
// with the campaign variables on the battle's store and a log of its own. No pictures (layers are
// bitmap-less) unless a test writes them and calls UseImageCache, and no sound unless it brings a
// sound player (BuildGame).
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
#include "resources/RCacheImg.h"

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
  // A picture of the game (PNG), before the battle asks for it.
  void WritePicture(const std::string& name, const TBitmap32& picture) {
    const std::vector<uint8_t> png = EncodePng(picture);
    WriteGameFile(name, std::string(png.begin(), png.end()));
  }
  void WritePicture(const std::string& name, int width, int height, TColor32 colour) {
    TBitmap32 picture(width, height);
    picture.Clear(colour);
    WritePicture(name, picture);
  }
  // Pictures from now on come from the fixture's folder through an image cache of its own; set it
  // before the first battle, which loads the scene's pictures.
  void UseImageCache() {
    Images = std::make_unique<TAImageCache>(Files.get(), 8 << 20);
    SetLayerImageCache(Images.get());
  }
  void TearDown() override {
    Game.reset();  // its layers give their pictures back to the cache
    SetLayerImageCache(nullptr);
    Images.reset();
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
  std::unique_ptr<TAImageCache> Images;  // with UseImageCache
  int BattleEnds = 0;
};
