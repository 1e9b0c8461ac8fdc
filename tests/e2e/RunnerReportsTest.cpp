// `luminafort-cli play` tidies up and says what went wrong: the temporary save folder it made is
// removed (unless kept), a game without "first.txt" and a menu item whose handler fails are named
// on stderr, and a question nobody answered takes yes or OK.
#include <gtest/gtest.h>

#include "E2eSupport.h"

using namespace e2e;

namespace {

// The folder named by the runner's line "save folder PATH" on stderr; empty when there is none.
std::filesystem::path NamedSaveFolder(const std::string& err) {
  const std::string mark = "save folder ";
  const size_t at = err.find(mark);
  if (at == std::string::npos) return {};
  const size_t start = at + mark.size();
  const size_t end = err.find_first_of(" \n", start);
  return err.substr(start, end - start);
}

TEST(RunnerReports, TheTemporarySaveFolderIsRemovedUnlessItIsKept) {
  TTestGame game("runner_savedir");
  game.Script("first.txt", "一行です。\n\n");
  TRunResult r = RunCli({"play", game.Dir.string(), "--frames", "5"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::filesystem::path removed = NamedSaveFolder(r.Err);
  ASSERT_FALSE(removed.empty()) << r.Err;
  EXPECT_NE(r.Err.find("--keep-save-dir keeps it"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(removed));

  r = RunCli({"play", game.Dir.string(), "--frames", "5", "--keep-save-dir"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::filesystem::path kept = NamedSaveFolder(r.Err);
  ASSERT_FALSE(kept.empty()) << r.Err;
  EXPECT_TRUE(std::filesystem::exists(kept / "Config.ini"));  // the run's shutdown wrote it there
  std::filesystem::remove_all(kept);

  // A folder given with --save-dir is the caller's and stays.
  const std::filesystem::path given = game.Dir.parent_path() / "save";
  r = RunCli({"play", game.Dir.string(), "--frames", "5", "--save-dir", given.string()});
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(NamedSaveFolder(r.Err).empty()) << r.Err;
  EXPECT_TRUE(std::filesystem::exists(given / "Config.ini"));
}

TEST(RunnerReports, AGameWithoutFirstTxtIsNamedOnStderr) {
  TTestGame game("runner_nofirst");
  game.Script("start.txt", "一行です。\n\n");
  const std::string save = (game.Dir.parent_path() / "save").string();
  TRunResult r = RunCli({"play", game.Dir.string(), "--frames", "3", "--save-dir", save});
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(r.Err.find("has no \"first.txt\""), std::string::npos) << r.Err;

  // Found whatever its ASCII case, as the game finds it.
  game.Script("First.TXT", "一行です。\n\n");
  r = RunCli({"play", game.Dir.string(), "--frames", "3", "--save-dir", save});
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err.find("first.txt"), std::string::npos) << r.Err;
}

TEST(RunnerReports, AFailingMenuHandlerIsToldApartFromAMissingItem) {
  TTestGame game("runner_menufail");
  // The status line enables saving.
  game.Script("first.txt", "[上部情報]\n一行です。\n\n");
  const std::filesystem::path save = game.Dir.parent_path() / "save";
  // Slot 0's file cannot be written: a folder stands in its place.
  std::filesystem::create_directories(save / "save00.dat");
  const TRunResult r = RunCli({"play", game.Dir.string(), "--frames", "6", "--save-dir", save.string(),
                               "--state-at", "6", "--input", "-"},
                              "3 menu mmSF0_0\n4 menu mmSF1_0\n5 menu mmNoSuchItem\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(r.Err.find("frame 3: the handler of menu item \"mmSF0_0\" failed: "), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("save00.dat"), std::string::npos) << r.Err;  // the shell's message, passed on
  // The load item of an empty slot is disabled.
  EXPECT_NE(r.Err.find("frame 4: no enabled menu item \"mmSF1_0\""), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("frame 5: no enabled menu item \"mmNoSuchItem\""), std::string::npos) << r.Err;
}

TEST(RunnerReports, AnUnansweredQuestionIsAnsweredYes) {
  TTestGame game("runner_answers");
  game.Script("first.txt", "[上部情報]\n一行です。\n\n");
  const std::filesystem::path save = game.Dir.parent_path() / "save";
  // Saving twice into one slot asks before overwriting; nobody answers, so it is overwritten, and
  // the close question is answered yes as well: the run ends at frame 4.
  const TRunResult r = RunCli({"play", game.Dir.string(), "--frames", "50", "--save-dir", save.string(),
                               "--state-every", "--input", "-"},
                              "2 menu mmSF0_3\n3 menu mmSF0_3\n4 quit\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  const std::map<int64_t, TJson> states = StatesByFrame(r);
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.rbegin()->first, 3);
  const TJson& questions = states.rbegin()->second["questions"];
  ASSERT_EQ(questions.Size(), 1u);
  EXPECT_EQ(questions[0].String, "上書きしますか");
  EXPECT_TRUE(std::filesystem::exists(save / "save03.dat"));
}

}  // namespace
