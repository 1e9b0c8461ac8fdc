#pragma once
// A fresh, empty folder under the build's test-output folder for the running test case. CTest runs
// the cases as separate processes side by side, so the folder is named after the case as well as
// after the caller's name: no two cases ever share (and wipe) one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path FreshTestOutputDir(std::string_view group, std::string_view name) {
  std::string leaf(name);
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
    leaf += std::string("@") + info->test_suite_name() + "." + info->name();
  }
  for (char& c : leaf)
    if (c == '/') c = '_';
  std::filesystem::path dir = std::filesystem::path(LF_TEST_OUTPUT_DIR) / std::string(group) / leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
