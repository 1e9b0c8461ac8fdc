/*
 * Checks how log entries become debug.txt and when no file is written. Each test fills its own
 * TStringList, passes it to SaveDebugLog and compares the return value with what is on disk. The
 * tests that write or look for a file each start from a folder of their own.
 */
#include "app/DebugLog.h"

#include "TestOutput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/Errors.h"
#include "core/Text.h"

namespace {

std::filesystem::path FreshDir(const char* name) {
  return FreshTestOutputDir("app", name);
}

// Binary mode keeps CR LF pairs as they are on disk, so line endings can be compared exactly. A
// file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DebugLog, WritesCp932WithCrLfOnlyForLooseAssets) {
  const auto dir = FreshDir("debuglog_write");
  TStringList log;
  log.Add(u"ファイル \"bg01.png\" は存在しません.");
  log.Add(u"second");
  EXPECT_FALSE(SaveDebugLog(log, dir, /*looseAssets=*/false));
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.txt"));

  EXPECT_TRUE(SaveDebugLog(log, dir, true));
  const std::string bytes = ReadAll(dir / "debug.txt");
  EXPECT_EQ(bytes, EncodeCp932(u"ファイル \"bg01.png\" は存在しません.") + "\r\nsecond\r\n");
  EXPECT_NE(static_cast<unsigned char>(bytes[0]), 0xEF);  // no byte-order mark
}

TEST(DebugLog, EmptyLogWritesNothing) {
  const auto dir = FreshDir("debuglog_empty");
  TStringList log;
  EXPECT_FALSE(SaveDebugLog(log, dir, true));
  EXPECT_FALSE(std::filesystem::exists(dir / "debug.txt"));
}

TEST(DebugLog, ErrorChainIsOneEntryWrittenAsSeveralLines) {
  const auto dir = FreshDir("debuglog_chain");
  TStringList log;
  // The inner message holds a bare line feed, which must come out as CR LF like the break between
  // outer and inner.
  std::exception_ptr inner = std::make_exception_ptr(EError(u"inner\nsecond line"));
  AppendErrorToLog(log, std::make_exception_ptr(EError(u"outer", inner)));
  ASSERT_EQ(log.Count(), 1u);
  ASSERT_TRUE(SaveDebugLog(log, dir, true));
  EXPECT_EQ(ReadAll(dir / "debug.txt"), "outer\r\ninner\r\nsecond line\r\n");
}

TEST(DebugLog, UnwritableFolderKeepsTheLogInMemory) {
  TStringList log;
  log.Add(u"x");
  // Failure shows only in the return value; an exception here would fail the test.
  EXPECT_FALSE(SaveDebugLog(log, "/nonexistent-folder-for-test", true));
  EXPECT_EQ(log.Count(), 1u);
}

}  // namespace
