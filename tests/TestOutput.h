#pragma once
// Files of the tests. FreshTestOutputDir gives a fresh, empty folder under the build's test-output
// folder for the running test case. CTest runs the cases as separate processes side by side, so the
// folder is named after the case as well as after the caller's name: no two cases ever share (and
// wipe) one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

// Writes bytes as the whole file, making its folders.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole file ("" when it cannot be read).
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
