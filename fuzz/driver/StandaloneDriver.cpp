// Replays fuzz inputs without libFuzzer: every file named on the command line (or found in a folder
// named there), then a fixed series of pseudo-random inputs, so that ordinary builds exercise each
// target as a test. Exit status 0 means no input crashed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
void RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path p(argv[i]);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
      for (auto& e : std::filesystem::directory_iterator(p, ec))
        if (e.is_regular_file()) RunFile(e.path());
    } else if (std::filesystem::is_regular_file(p, ec)) {
      RunFile(p);
    }
  }
  // Random inputs of growing size, the same series on every run.
  std::mt19937 rng(12345);
  std::vector<uint8_t> buf;
  for (int round = 0; round < 2000; ++round) {
    buf.resize(rng() % (64 + round * 4));
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
  }
  std::printf("fuzz driver: ok\n");
  return 0;
}
