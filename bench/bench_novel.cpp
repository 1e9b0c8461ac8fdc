// The story engine: loading and preprocessing scripts, and stepping a page of text.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchCommon.h"
#include "core/StringList.h"
#include "core/Text.h"
#include "layers/RLayerImg.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelGame.h"
#include "resources/RCacheFile.h"

namespace {

// A script of about `lines` lines as authors write them: text, commands (some side by side, some
// with comments), labels, comments and page breaks, in code page 932 as the game ships them.
std::string MakeScript(int lines) {
  static const char* const kPattern[] = {
      "*scene",
      "// a comment line",
      "[bg01][chara/左]",
      "「こんにちは、今日はいい天気ですね。」\t彼女はそう言って微笑んだ。",
      "[[注]]の付いた行と [括弧] の混じった文章も、そのまま読み進める。",
      "[se01] // effect",
      "",
      "[選択/*a]はい",
      "[選択/*b]いいえ",
      "",
  };
  constexpr int kCount = static_cast<int>(sizeof(kPattern) / sizeof(kPattern[0]));
  std::string utf8;
  for (int i = 0; i < lines; ++i) {
    utf8 += kPattern[i % kCount];
    utf8 += "\r\n";
  }
  return EncodeCp932(Utf8ToU(utf8));
}

void BM_PreprocessScript(benchmark::State& state) {
  const std::string bytes = MakeScript(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TScriptLines lines =
        PreprocessScript(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PreprocessScript)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A cache miss from the file on disk: the file cache reads the file, the script cache
// preprocesses it.
void BM_LoadScript(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lf_bench_novel";
  std::filesystem::create_directories(dir);
  const std::string bytes = MakeScript(static_cast<int>(state.range(0)));
  std::ofstream(dir / "long.txt", std::ios::binary) << bytes;
  for (auto _ : state) {
    TFileCache files(dir, 0, nullptr);
    TScriptCache scripts(&files, 0x300000);
    TScriptLines* lines = scripts.Get(u"long.txt");
    benchmark::DoNotOptimize(lines);
    scripts.Release(lines);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScript)->Arg(10000)->Unit(benchmark::kMillisecond);

// One page of 400 characters at text speed 0: every Step from the page's label to its click wait.
// range(0): 1 anti-aliased text (the default), 0 plain text (as while skipping).
void BM_StepPage400(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "lf_bench_novel_page";
  std::filesystem::create_directories(dir);
  std::string page = "*p\r\n";
  const std::string line = "「物語の一ページを、一文字ずつ窓に書いていく。」句読点、括弧。";  // 31
  int chars = 0;
  while (chars + 31 <= 400) {
    page += line + "\r\n";
    chars += 31;
  }
  page += std::string(static_cast<size_t>(400 - chars), 'a') + "\r\n\r\n";
  std::ofstream(dir / "page.txt", std::ios::binary) << "\xEF\xBB\xBF" << page;
  TFileCache files(dir, 1 << 20, nullptr);
  TScriptCache scripts(&files, 0x300000);
  TNovelGame game(u"page.txt", &scripts, nullptr);
  game.TextSpeed = 0;
  game.SetAntiAlias(state.range(0) != 0);
  int64_t drawn = 0;
  for (auto _ : state) {
    game.JumpTo(u"", u"*p");
    game.Waiting = false;
    game.Message->ClearText();
    while (game.Step()) {
    }
    while (game.Step()) {
    }
    drawn += game.Message->CursorY;
  }
  benchmark::DoNotOptimize(drawn);
  state.SetItemsProcessed(state.iterations() * 400);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StepPage400)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

LF_RATIO("novel_preprocess_100k_vs_10k_lines", "BM_PreprocessScript/100000", "BM_PreprocessScript/10000");
LF_RATIO("novel_load_vs_preprocess_10k_lines", "BM_LoadScript/10000", "BM_PreprocessScript/10000");
LF_RATIO("novel_page400_antialiased_vs_plain", "BM_StepPage400/1", "BM_StepPage400/0");
