#pragma once
// The story engine's test bench: a folder of assets made in the test (scripts, pictures, Ogg
// sounds), the caches over it, a silent sound player and the engine, with helpers to run frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelGame.h"
#include "resources/RCacheFile.h"
#include "resources/RCacheImg.h"
#include "sound/RSoundPlayer.h"

// A short Ogg Vorbis tone (mono, 44100 Hz).
std::vector<uint8_t> MakeOgg(int frames);

class NovelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a script (UTF-8 with a byte-order mark) into the asset folder.
  void WriteScript(const std::string& name, const std::string& text);
  // Writes text as a script of a name not used before in this test ("s1.txt", "s2.txt" ...), so
  // that no cache holds an older version of it; returns the name.
  std::string NewScript(const std::string& text);
  // A fresh engine on a new script of text.
  void Play(const std::string& text, bool withSound = false);
  // The assets every test can use, made once per run: bg01/bg02/bg03 (800 x 600), td01a, td01x1,
  // td01x2 (800 x 600), chara to chari (300 x 500), face/faceb (200 x 200), btn (96 x 96: three
  // 96 x 32 images), frame (600 x 150), cframe (400 x 200); and short Ogg sounds bgm01, bgm02,
  // se01, se02, cvaya01, cvrin01, cvayarin, cvother, loop, s1 to s7, flash, click, hover.
  static std::filesystem::path SharedAssets();
  static void WriteStandardAssets(const std::filesystem::path& dir);
  // Creates the engine on script name (the assets must be written first).
  void Start(const std::string& script = "first.txt", bool withSound = true);
  // Runs n frames of ms each.
  void Frames(int n, int ms = 20);
  // The current line's text, for failure messages.
  std::string Line() const;
  TOggData& Ch(int n);

  std::filesystem::path Dir;
  TStringList Log;
  std::unique_ptr<TFileCache> Files;
  std::unique_ptr<TAImageCache> Images;
  std::unique_ptr<TScriptCache> Scripts;
  std::unique_ptr<TSoundPlayer> Sound;
  std::unique_ptr<TNovelGame> Game;
  std::vector<std::vector<std::string>> Commands;  // OnCommand word lists (UTF-8)
  std::vector<std::string> Conditions;             // OnCondition texts
  std::vector<std::string> Labels;                 // OnLabelPassed: LabelName
  std::vector<std::string> Loaded;                 // OnScriptLoaded: ScriptName
  bool ConditionAnswer = true;
  int ScriptCount = 0;
};

inline std::string U8(UStringView s) { return UToUtf8(s); }
