/*
 * Gives each test a private asset folder laid over a shared set, the caches that read both, and an
 * engine whose callbacks append to the fixture's vectors. SetUp builds the caches; the test then
 * writes a script and calls Start, or calls Play, which does both, and drives the engine with
 * Frames. The caches, the sound player and the engine are linked by raw pointers, so the order in
 * which they are made and destroyed matters.
 */
#include "NovelFixture.h"

#include <fstream>

#include <unistd.h>

#include "layers/RLayerImg.h"
#include "sound/OggEncoder.h"
#include "sound/RSoundPlayer.h"

std::vector<uint8_t> MakeOgg(int frames) {
  const std::vector<int16_t> tone = SineWave(static_cast<size_t>(frames), 1, 44100, 440.0, 8000);
  return EncodeOggVorbis(tone.data(), tone.size(), 1, 44100, 0.1f, 7);
}

namespace {

TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

}  // namespace

void NovelTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // A parameterised test has slashes in its name, which would otherwise become nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  Dir = std::filesystem::path(LF_TEST_OUTPUT_DIR) / "novel" / name;
  // Scripts left by an earlier run would still be found, which would break tests that start with
  // first.txt missing.
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  Files = std::make_unique<TFileCache>(SharedAssets(), 8 << 20, &Log);
  Files->AddFolder(Dir);  // the test's own files first
  Images = std::make_unique<TAImageCache>(Files.get(), 32 << 20);
  SetLayerImageCache(Images.get());
  Scripts = std::make_unique<TScriptCache>(Files.get(), 0x300000);
}

// The engine goes first because it holds raw pointers to the sound player and the script cache.
// The layer image cache pointer is cleared before the fixture's members, Images among them, are
// destroyed.
void NovelTest::TearDown() {
  Game.reset();
  Sound.reset();
  SetLayerImageCache(nullptr);
}

std::string NovelTest::NewScript(const std::string& text) {
  const std::string name = "s" + std::to_string(++ScriptCount) + ".txt";
  WriteScript(name, text);
  return name;
}

// May be called repeatedly in one test. The old engine is dropped before its sound player, while
// Log, Labels, Loaded, Commands and Conditions keep what earlier runs added.
void NovelTest::Play(const std::string& text, bool withSound) {
  Game.reset();
  Sound.reset();
  const std::string name = NewScript(text);
  Start(name, withSound);
}

void NovelTest::WriteScript(const std::string& name, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // engine reads it.
  std::ofstream(Dir / name, std::ios::binary) << "\xEF\xBB\xBF" << text;
}

std::filesystem::path NovelTest::SharedAssets() {
  // Test processes run side by side: the first one to finish writing its assets renames them into
  // place, the others use those and drop their own. Bump the number when the set changes.
  static const std::filesystem::path dir = [] {
    const std::filesystem::path root = std::filesystem::path(LF_TEST_OUTPUT_DIR) / "novel";
    const std::filesystem::path final = root / "assets-1";
    std::error_code ec;
    if (std::filesystem::exists(final / "done", ec)) return final;
    const std::filesystem::path mine = root / ("assets-tmp-" + std::to_string(::getpid()));
    std::filesystem::remove_all(mine, ec);
    std::filesystem::create_directories(mine);
    WriteStandardAssets(mine);
    std::ofstream(mine / "done") << "ok";
    // Renaming onto a folder that already has files fails and sets ec; this process then deletes
    // its copy and returns the winner's folder.
    std::filesystem::rename(mine, final, ec);
    if (ec) std::filesystem::remove_all(mine, ec);
    return final;
  }();
  return dir;
}

void NovelTest::WriteStandardAssets(const std::filesystem::path& dir) {
  auto write = [&dir](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream f(dir / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  struct TPic {
    const char* Name;
    int W, H;
    TColor32 Color;
  };
  const TPic pics[] = {
      {"bg01.png", 800, 600, 0xFF204060}, {"bg02.png", 800, 600, 0xFF602040},
      {"bg03.png", 800, 600, 0xFF406020}, {"td01a.png", 800, 600, 0xFF101010},
      {"td01x1.png", 800, 600, 0xFF303030}, {"td01x2.png", 800, 600, 0xFF505050},
      {"chara.png", 300, 500, 0xFFC08080}, {"charb.png", 300, 500, 0xFF80C080},
      {"charc.png", 300, 500, 0xFF8080C0}, {"chard.png", 300, 500, 0xFF8080C0},
      {"chare.png", 300, 500, 0xFF8080C0}, {"charf.png", 300, 500, 0xFF8080C0},
      {"charg.png", 300, 500, 0xFF8080C0}, {"charh.png", 300, 500, 0xFF8080C0},
      {"chari.png", 300, 500, 0xFF8080C0}, {"face.png", 200, 200, 0xFFE0E0A0},
      {"faceb.png", 200, 200, 0xFFA0E0E0}, {"frame.png", 600, 150, 0xCC000040},
      {"cframe.png", 400, 200, 0xCC400000},
  };
  for (const auto& p : pics) write(p.Name, EncodePng(Solid(p.W, p.H, p.Color)));
  // Three stacked 96 x 32 images: red is the normal one, green the hover one.
  TBitmap32 btn(96, 96);
  btn.FillRect(Rect(0, 0, 96, 32), 0xFFFF0000);
  btn.FillRect(Rect(0, 32, 96, 64), 0xFF00FF00);
  btn.FillRect(Rect(0, 64, 96, 96), 0xFF0000FF);
  write("btn.png", EncodePng(btn));
  const std::vector<uint8_t> ogg = MakeOgg(4410);
  for (const char* s : {"bgm01.ogg", "bgm02.ogg", "se01.ogg", "se02.ogg", "cvaya01.ogg", "cvrin01.ogg",
                        "cvayarin.ogg", "cvother.ogg", "loop.ogg", "s1.ogg", "s2.ogg", "s3.ogg",
                        "s4.ogg", "s5.ogg", "s6.ogg", "s7.ogg", "flash.ogg", "click.ogg", "hover.ogg"})
    write(s, ogg);
}

// Handlers are attached after construction, so the first script's load is not recorded in Loaded.
// Without sound the engine gets a null player.
void NovelTest::Start(const std::string& script, bool withSound) {
  if (withSound) Sound = std::make_unique<TSoundPlayer>(Files.get(), nullptr);
  Game = std::make_unique<TNovelGame>(Utf8ToU(script), Scripts.get(), Sound.get());
  Game->OnCommand = [this](TNovelGame&, TStringList& words) {
    std::vector<std::string> w;
    for (const auto& x : words.Lines) w.push_back(UToUtf8(x));
    Commands.push_back(w);
  };
  Game->OnCondition = [this](TNovelGame&, const UString& condition, bool& result) {
    Conditions.push_back(UToUtf8(condition));
    result = ConditionAnswer;
  };
  Game->OnLabelPassed = [this](TNovelGame& g) { Labels.push_back(UToUtf8(g.LabelName)); };
  Game->OnScriptLoaded = [this](TNovelGame& g) { Loaded.push_back(UToUtf8(g.ScriptName)); };
}

void NovelTest::Frames(int n, int ms) {
  for (int i = 0; i < n; ++i) Game->Update(ms);
}

std::string NovelTest::Line() const {
  // At the end of a script LineIndex equals the line count, which must not be used as an index.
  if (!Game || !Game->Script || Game->LineIndex < 0 ||
      Game->LineIndex >= static_cast<int32_t>(Game->Script->size()))
    return "<none>";
  return UToUtf8((*Game->Script)[static_cast<size_t>(Game->LineIndex)]);
}

// Needs a Start or Play with sound, since Sound is null otherwise.
TOggData& NovelTest::Ch(int n) { return Sound->Channel(n); }
