#pragma once
// The campaign's test bench: a small game (scripts, game data) in a folder of the test, a shell on
// it with a recording host, a virtual frame clock, a fixed local time and sound captured in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/TDMain.h"
#include "core/Clock.h"
#include "sound/CaptureWaveDevice.h"

// The game data every campaign rig has: item names and descriptions, area buttons, appearance keys.
std::string CampaignGameData();

// The pixels of r in b that are not fully transparent.
int CountOpaque(const TBitmap32& b, const TRect& r);

class TCampaignRig {
 public:
  // A rig in a fresh folder named name. Its "first.txt" stops at a long wait.
  explicit TCampaignRig(const std::string& name);
  // A rig on the folders of an earlier one (a later run of the same installation).
  TCampaignRig(const std::filesystem::path& app, const std::filesystem::path& save);
  ~TCampaignRig();

  // A script of the game, written as UTF-8 with a byte-order mark.
  void Script(const std::string& name, const std::string& text);
  void File(const std::string& relative, const std::string& bytes);
  // FormCreate with the local time fixed at now.
  void Start(TDateTime now = TDateTime{2026, 12, 21, 9, 5, 7});
  void Frames(int count);
  void Stop();

  // Runs the command words (UTF-8, "/" between the words) as the story engine hands them over.
  void Command(const std::string& words);
  // The condition's answer (preset true, as the engine presets it).
  bool Condition(const std::string& text);

  TQTDGameDat& Dat() { return *Main->GameDat; }
  TMenuItem& Item(const std::string& name);

  std::filesystem::path App, Save;
  TFakeHost Host;
  VirtualClock Clock;
  std::unique_ptr<TWaveCapture> Capture;
  std::unique_ptr<TggTDMain> Main;
};
