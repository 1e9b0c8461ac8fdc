// The checker's rules for games that would silently misbehave, one small broken game each, and the
// asset lookup it shares with the game (folder names without regard to ASCII case).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestOutput.h"
#include "cli/LintCommand.h"
#include "core/Bitmap32.h"
#include "resources/RCacheImg.h"

namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// A game in a fresh folder laid out as a development installation.
class TLintGame {
 public:
  explicit TLintGame(const std::string& name) : Dir(FreshTestOutputDir("lint_warnings", name)) {
    for (const char* folder : {"scenario", "fgimage", "bgimage", "sound", "bgm", "image"})
      fs::create_directories(Dir / folder);
  }
  // A file of the game, e.g. File("scenario/first.txt", bytes).
  void File(const std::string& relative, const std::string& bytes) const { WriteFile(Dir / relative, bytes); }
  // A script in UTF-8 with a byte-order mark.
  void Script(const std::string& name, const std::string& text) const { File("scenario/" + name, kBom + text); }
  // A one-colour picture of that size.
  void Picture(const std::string& relative, int width, int height) const {
    TBitmap32 b(width, height);
    b.Clear(0xFF406080u);
    ASSERT_TRUE(WritePng(b, (Dir / relative).string()));
  }
  // Every message of the report, formatted as the command prints it.
  std::vector<std::string> Lint() const {
    std::vector<std::string> lines;
    for (const TLintMessage& m : LintGame(Dir).Messages) lines.push_back(FormatLintMessage(m));
    return lines;
  }
  fs::path Dir;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(LintAssets, FolderFilesAreFoundWhateverTheirAsciiCaseAsTheGameFindsThem) {
  TLintGame game("case");
  game.Script("First.TXT", "[BG01]\n[bgm001]\n[ジャンプ/Title.txt/*スタート]\n");
  game.Script("title.txt", "*スタート\n一行。\n\n");
  game.Picture("bgimage/Bg01.PNG", 800, 600);
  game.File("bgm/BGM001.ogg", "OggS");
  game.File("scenario/gamedata.txt", kBom + "; none\n");
  EXPECT_EQ(Joined(game.Lint()), "");
}

}  // namespace
