// Battle pictures through the image cache: a picture found missing is asked for once a run, however
// many tiles, sprites, shots and announcements would show it; one that exists is shown every time.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "battle/GGQTDLayer.h"
#include "battle/RRizelConst.h"

namespace {

class Pictures : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    UseImageCache();
  }
  // Lines of the file cache's log that report the file missing.
  int Misses(const UString& name) {
    int n = 0;
    for (size_t i = 0; i < Log.Count(); ++i)
      if (Log[i].find(u"\"" + name + u"\"") != UString::npos) ++n;
    return n;
  }
};

TEST_F(Pictures, AMissingPictureIsAskedForOnce) {
  // A small castle picture exists; every other picture is missing.
  WritePicture("城.png", 48, 46, 0xFF808080);
  WriteGameFile("bt02-00.txt", "WC=2\nWEC_00=6\nE_00_00_TM=0\nE_00_00_ID=5\nE_00_01_ID=5\nE_00_02_ID=5\n"
                               "E_00_03_ID=5\nE_00_04_ID=5\nE_00_05_ID=5\n");
  Setup(2);
  EXPECT_EQ(Misses(u"地面.png"), 1);  // 729 ground tiles, 729 markers and the outline
  RunFrames(10);
  Game->StartWave();
  RunFrames(3);
  ASSERT_EQ(Game->Spawned, 6);
  EXPECT_EQ(Misses(u"敵ユニット05.png"), 1);
  for (int i = 0; i < 5; ++i) Game->Fire(0, 0, 0);  // the castle's shots
  EXPECT_EQ(Misses(rizel::kShotPicture), 1);
  for (const TBattleShot& shot : Game->Shots) {
    if (shot.Layer && shot.Kind == 0) {
      EXPECT_EQ(shot.Layer->Bitmap, nullptr);
    }
  }
  Game->ShowCutIn(rizel::kClearedPicture);
  Game->ShowCutIn(rizel::kClearedPicture);
  EXPECT_EQ(Misses(rizel::kClearedPicture), 1);
  Game->AddLedger(0, 0, 1000);
  Game->Preparing = true;
  Game->SelectBuildKind(1);
  Game->SelectBuildKind(1);
  EXPECT_EQ(Misses(u"塔1.png"), 1);
  // The picture that exists is there for every layer that shows it, and never reported.
  EXPECT_NE(Game->Cell(0, 0).Structure->Bitmap, nullptr);
  EXPECT_EQ(Misses(u"城.png"), 0);
  // A second battle asks for nothing again.
  const size_t lines = Log.Count();
  Setup(2);
  RunFrames(10);
  std::vector<UString> added(Log.Lines.begin() + static_cast<std::ptrdiff_t>(lines), Log.Lines.end());
  EXPECT_TRUE(std::none_of(added.begin(), added.end(),
                           [](const UString& line) { return line.find(u".png") != UString::npos; }));
}

}  // namespace
