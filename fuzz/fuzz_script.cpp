// Story scripts: any bytes through the preprocessing and, for part of the inputs, a script played by
// the story engine for a bounded number of frames with clicks, right clicks, the space key and the
// skip key mixed in. Half of the played inputs are read as raw script bytes, the other half build
// command lines from a vocabulary of the engine's commands, pictures and sounds, so that random
// inputs reach the commands too.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/Text.h"
#include "layers/RLayerImg.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelGame.h"
#include "resources/RCacheFile.h"
#include "resources/RCacheImg.h"
#include "sound/OggEncoder.h"
#include "sound/RSoundPlayer.h"

namespace {

constexpr int kFrames = 10;
constexpr int kStepsPerFrame = 64;

// Scripts from memory: "fuzz.txt" is the input, "other.txt" a small second script.
class TMemoryScripts : public TScriptCache {
 public:
  explicit TMemoryScripts(TScriptLines input) : TScriptCache(nullptr, 0x300000), Input(std::move(input)) {}

 protected:
  std::unique_ptr<TScriptLines> LoadItem(UStringView name) override {
    if (name == u"fuzz.txt" && !Input.empty()) return std::make_unique<TScriptLines>(Input);
    if (name == u"other.txt")
      return std::make_unique<TScriptLines>(TScriptLines{u"*x", u"other", u"", u"■ジャンプ/fuzz.txt/*a■"});
    return nullptr;
  }

 private:
  TScriptLines Input;
};

// A few small pictures of every kind and a few sounds, written once into a folder of their own,
// and a sound player whose output is never started (the fuzzer mixes blocks by hand).
struct TAssets {
  std::filesystem::path Dir;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TAImageCache> Images;
  std::unique_ptr<TSoundPlayer> Sound;
  TAssets() {
    Dir = std::filesystem::temp_directory_path() / ("lf_fuzz_script_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    auto write = [this](const char* name, int w, int h, TColor32 c) {
      TBitmap32 b(w, h);
      b.Clear(c);
      const std::vector<uint8_t> png = EncodePng(b);
      std::ofstream(Dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    };
    write("bg.png", 800, 600, 0xFF102030);
    write("td01a.png", 800, 600, 0xFF203040);
    write("td01x1.png", 800, 600, 0xFF304050);
    write("td01x2.png", 800, 600, 0xFF405060);
    write("ch.png", 30, 50, 0xFF806040);
    write("ch2.png", 30, 50, 0xFF604080);
    write("face.png", 20, 20, 0xFFA0A0A0);
    write("face2.png", 20, 20, 0xFFB0B0B0);
    write("btn.png", 30, 30, 0xFFFF0000);
    const std::vector<int16_t> tone = SineWave(2000, 1, 44100, 440.0, 4000);
    const std::vector<uint8_t> ogg = EncodeOggVorbis(tone.data(), 2000, 1, 44100, 0.1f, 3);
    for (const char* name : {"bgm01.ogg", "se01.ogg", "cv01.ogg"})
      std::ofstream(Dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    Files = std::make_unique<TFileCache>(Dir, 1 << 20, nullptr);
    Images = std::make_unique<TAImageCache>(Files.get(), 16 << 20);
    SetLayerImageCache(Images.get());
    Sound = std::make_unique<TSoundPlayer>(Files.get(), nullptr);
  }
  ~TAssets() {
    Sound.reset();
    SetLayerImageCache(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
  }
};

const char* const kWords[] = {
    "暗転", "白転", "明転", "差分A", "差分x", "差分", "クリック待", "待", "立消", "顔消", "BGM消", "消音",
    "ジャンプ", "ボタン", "ボタン消", "選択", "選択肢", "終了", "戻", "右クリック", "文章枠", "選択枠",
    "フォント", "初期値", "背景フェード", "文章枠", "選択枠", "音量", "声チャンネル", "差分効果音", "選択音",
    "bg", "ch", "ch2", "face", "face2", "btn.png", "td01", "bgm01", "se01", "cv01", "x.txt", "消", "左",
    "右端", "中左", "上", "下", "禁スキップ", "ループ", "*a", "*b", "other.txt", "fuzz.txt", ".", "0",
    "1", "10", "300", "-5", "800", "2", "12", "",
};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Lines built from the input: each byte picks a word, a separator or a line ending.
std::string BuildCommands(const uint8_t* data, size_t size) {
  std::string script = "*a\n";
  bool open = false;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b < 0xC0) {
      script += open ? "/" : "[";
      script += kWords[b % kWordCount];
      open = true;
    } else if (b < 0xD8) {
      script += open ? "]\n" : "\n";
      open = false;
    } else if (b < 0xE8) {
      script += open ? "]テキスト\n" : "あいう\n";
      open = false;
    } else if (b < 0xF4) {
      script += open ? "]" : "*b\n";
      open = false;
    } else {
      script += open ? "]\n\n" : "\n";
      open = false;
    }
  }
  return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScriptLines lines = PreprocessScript(data, size);
  if (size < 2 || (data[0] & 3) != 0 || size > 4096) return 0;

  static TAssets assets;
  const uint8_t mode = data[1];
  if (mode & 1) {
    const std::string text = BuildCommands(data + 2, size - 2);
    lines = PreprocessScript(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  } else {
    lines = PreprocessScript(data + 2, size - 2);
  }
  TMemoryScripts scripts(std::move(lines));
  TNovelGame game(u"fuzz.txt", &scripts, assets.Sound.get());
  game.MaxStepsPerUpdate = kStepsPerFrame;
  game.TextSpeed = (mode & 2) ? 0 : 30;
  game.OnCondition = [](TNovelGame&, const UString& condition, bool& result) {
    result = condition.size() % 2 == 0;
  };
  for (int frame = 0; frame < kFrames; ++frame) {
    const uint8_t input = data[(frame * 7 + 3) % size];
    switch (input % 8) {
      case 0: game.MouseUp(TMouseButton::mbLeft, 0, input * 3, input * 2); break;
      case 1: game.MouseUp(TMouseButton::mbRight, 0, 400, 300); break;
      case 2: game.ToggleWindow(); break;
      case 3: game.SkipHeld = !game.SkipHeld; game.Advance(); break;
      case 4:
        game.Layers->MouseMove(216 + input, 280);
        game.MouseDown(TMouseButton::mbLeft, 0, 216 + input, 280);
        game.MouseUp(TMouseButton::mbLeft, 0, 216 + input, 280);
        break;
      default: break;
    }
    game.Update(input % 5 == 0 ? 500 : 20);
    int16_t block[256];
    for (int n = 0; n < TSoundPlayer::kChannelCount; ++n)
      assets.Sound->Channel(n).MixIfPlaying(block, sizeof(block));
  }
  game.ResetScene();
  game.Update(20);
  for (int n = 0; n < TSoundPlayer::kChannelCount; ++n) assets.Sound->Channel(n).Close();
  return 0;
}
