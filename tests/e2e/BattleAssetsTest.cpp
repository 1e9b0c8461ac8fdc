// Every picture and sound the battle loads by name is in both demo installations (asset folders and
// dat.gdp), found the way the game finds it, and every picture has the size the battle's layers
// take from it: a missing or mis-sized one would only show as a blank or cut-off layer in a battle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "battle/RRizelConst.h"
#include "core/Text.h"
#include "resources/GameAssets.h"
#include "resources/RCacheImg.h"

namespace {

const std::filesystem::path kDemo = LF_DEMO_DIR;  // holds "dev" and "player"

// A name from a printf format with one or two numbers.
UString Named(const char* format, int n, int m = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, n, m);
  return Utf8ToU(buffer);
}

// What a picture must be, in pixels. Buttons hold three images stacked, so their height is a
// multiple of 3 and the image limits apply to one image.
struct TNeed {
  int MinW = 1, MinH = 1;
  int MaxW = 800, MaxH = 600;
  int Stack = 1;  // images stacked vertically (buttons 3)
  int ColumnsOf = 1, RowsOf = 1;  // the picture divides evenly into this grid (enemy sheets 3 x 8)
};

// The game data's value of a key ("key=value" lines; ";" starts a comment).
std::map<std::string, std::string> ReadGameData(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    values.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

std::map<UString, TNeed> BattlePictures(const std::map<std::string, std::string>& data) {
  std::map<UString, TNeed> p;
  p[rizel::kBackgroundPicture] = {800, 600, 800, 600};
  p[rizel::kGroundPicture] = {320, 17};  // outline (0, 0, 32, 17), styles up to (288, 0, 320, 16)
  p[rizel::kCastlePicture] = {48, 46};
  p[rizel::kWallPicture] = {192, 32};
  p[rizel::kObstaclePicture] = {512, 64};  // 16 pictures of 32 x 32 per row, two rows at least
  p[rizel::kShotPicture] = {32, 32};
  for (int kind = 1; kind <= 8; ++kind) p[Named("塔%d.png", kind)] = {16, 16, 64, 96};
  for (int id = 1; id <= 12; ++id) p[Named("敵ユニット%.2d.png", id)] = {48, 128, 800, 600, 1, 3, 8};
  // The start, fast and pause buttons stand 32 apart from (671, 504): at most 129 x 32.
  for (const char16_t* b : {rizel::kStartButtonPicture, rizel::kFastButtonPicture, rizel::kPauseButtonPicture})
    p[b] = {64, 16, 129, 32, 3};
  // The build buttons tile the 192 x 96 corner in 48 x 48 steps.
  for (int kind = 1; kind <= 8; ++kind) p[Named("btn塔%d.png", kind)] = {32, 32, 48, 48, 3};
  // The tower menu's entries are 25 apart and carry texts up to x 140.
  p[rizel::kMenuButtonPicture] = {138, 16, 160, 25, 3};
  p[rizel::kStatusFramePicture] = {200, 130, 800, 484};
  p[rizel::kGaugePicture] = {40, 8, 800 - 364, 16};
  p[rizel::kMenuFramePicture] = {146, 98};  // behind the 142 x 94 menu panel 4 pixels in
  // Banners are cut at (0, 0, 139, 44): area 1's from the game data, the others its area buttons.
  const auto banner = data.find("banner");
  if (banner != data.end()) p[Utf8ToU(banner->second)] = {139, 44};
  for (int area = 2; area <= 14; ++area) {
    const auto name = data.find("area" + std::to_string(area));
    if (name != data.end()) p[u"btn" + Utf8ToU(name->second) + u".png"] = {139, 44};
  }
  for (int area = 1; area <= 14; ++area) p[Named("fi戦場%.2d.png", area)] = {800, 600, 800, 600};
  for (const char16_t* c : {rizel::kClearedPicture, rizel::kWonPicture, rizel::kLostPicture}) p[c] = {200, 16};
  for (int n = 1; n <= 3; ++n) p[Named("ci被撃%d.png", n)] = {200, 16};
  for (int kind = 0; kind <= 5; ++kind) p[Named("ci攻撃%d.png", kind)] = {200, 16};
  // Portraits end at (670, 600), between the information panel (to x 488) and the figures' row (484).
  for (int h : {1, 2, 3, 4, 5, 11}) p[Named("マスター%.2d.png", h)] = {32, 32, 670 - 488, 600 - 484};
  return p;
}

std::vector<UString> BattleSounds() {
  std::vector<UString> s = {rizel::kDefeatedSound, rizel::kBuildSound,  rizel::kLevelUpSound, rizel::kRemoveSound,
                            rizel::kClearedJingle, rizel::kWonMusic,    rizel::kLostMusic,    rizel::kWonVoice,
                            rizel::kLostVoice,     rizel::kBattleMusic};
  for (const char16_t* shot : rizel::kShotSounds)
    if (shot) s.push_back(shot);
  for (int h = 1; h <= 5; ++h) {
    s.push_back(Named("cv00%d-sys-026.ogg", h));
    for (int line = 31; line <= 35; ++line) s.push_back(Named("cv00%d-sys-0%d.ogg", h, line));
  }
  for (int line = 36; line <= 40; ++line) s.push_back(Named("cv001-sys-0%d.ogg", line));
  return s;
}

class BattleAssets : public ::testing::TestWithParam<const char*> {};

TEST_P(BattleAssets, EveryPictureAndSoundIsThereWithTheSizeTheBattleUses) {
  const std::filesystem::path dir = kDemo / GetParam();
  TFileCache files(dir / "image", 0, nullptr);
  std::unique_ptr<TggDPFile> archive;
  AddGameAssetSources(files, dir, archive);
  ASSERT_EQ(archive != nullptr, std::string(GetParam()) == "player");
  const auto data = ReadGameData(kDemo / "dev" / "scenario" / "gamedata.txt");
  ASSERT_TRUE(data.count("banner")) << "gamedata.txt names no banner for area 1";

  const auto pictures = BattlePictures(data);
  EXPECT_EQ(pictures.size(), 6u + 8 + 12 + 3 + 8 + 1 + 3 + 14 + 14 + 3 + 3 + 6 + 6);
  for (const auto& [name, need] : pictures) {
    SCOPED_TRACE(UToUtf8(name));
    TMemoryStream* file = files.GetFile(name);
    ASSERT_NE(file, nullptr) << "missing";
    TBitmap32 b;
    ASSERT_TRUE(DecodePicture(file->Data(), file->Size(), b));
    files.Release(file);
    EXPECT_EQ(b.Height() % need.Stack, 0);
    const int w = b.Width(), h = b.Height() / need.Stack;
    EXPECT_GE(w, need.MinW);
    EXPECT_GE(h, need.MinH);
    EXPECT_LE(w, need.MaxW);
    EXPECT_LE(h, need.MaxH);
    EXPECT_EQ(w % need.ColumnsOf, 0);
    EXPECT_EQ(b.Height() % need.RowsOf, 0);
  }
  for (const UString& name : BattleSounds()) {
    SCOPED_TRACE(UToUtf8(name));
    TMemoryStream* file = files.GetFile(name);
    ASSERT_NE(file, nullptr) << "missing";
    EXPECT_GT(file->Size(), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->Data()), 4), "OggS");
    files.Release(file);
  }
}

INSTANTIATE_TEST_SUITE_P(Installations, BattleAssets, ::testing::Values("dev", "player"));

}  // namespace
