#pragma once
// A small game made by the test (scripts, game data, optionally "Config.ini") and a shell running
// on it with a recording host, a virtual frame clock and sound captured in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Host.h"
#include "app/TDMain.h"
#include "core/Clock.h"
#include "sound/CaptureWaveDevice.h"
#include "TestOutput.h"

class TFakeHost;

// A shell on a test game: the folders app and save, the virtual clock, the random numbers seeded
// with seed, sound captured in memory (into capture), the local time from now when given; created,
// sized to the client area and shown.
std::unique_ptr<TggTDMain> StartTestShell(TFakeHost& host, VirtualClock& clock,
                                          std::unique_ptr<TWaveCapture>& capture,
                                          const std::filesystem::path& app,
                                          const std::filesystem::path& save, uint64_t seed,
                                          std::function<TDateTime()> now, int clientWidth,
                                          int clientHeight);

class TFakeHost : public IHost {
 public:
  void Repaint(const TRect& rect) override {
    ++Repaints;
    LastRepaint = rect;
    if (OnRepaint) OnRepaint();
  }
  void SetCursor(TCursor cursor) override { Cursor = cursor; }
  TQuestionAnswer Ask(UStringView text, UStringView caption, TQuestionIcon, TQuestionButtons) override {
    Questions.emplace_back(text);
    Captions.emplace_back(caption);
    return Answer;
  }
  void Close() override { ++CloseCalls; }
  void OpenLink(UStringView url) override { Links.emplace_back(url); }
  void ShowAbout(const TggTD01About& about) override { AboutShown = &about; }
  TWindowPlacement GetPlacement() override { return Placement; }
  void SetWindowPos(int left, int top) override {
    Placement.Left = Placement.NormalLeft = left;
    Placement.Top = Placement.NormalTop = top;
    ++Moves;
  }
  std::filesystem::path DocumentsFolder() override { return Documents; }

  int Repaints = 0;
  TRect LastRepaint;
  std::function<void()> OnRepaint;
  TCursor Cursor = TCursor::crDefault;
  std::vector<UString> Questions, Captions, Links;
  TQuestionAnswer Answer = TQuestionAnswer::Ok;
  int CloseCalls = 0;
  const TggTD01About* AboutShown = nullptr;
  TWindowPlacement Placement;
  int Moves = 0;
  std::filesystem::path Documents;
};

// A canvas that records what FormPaint drew.
class TRecordingCanvas : public ICanvas {
 public:
  void FillRect(const TRect& rect, TColor32 color) override { Fills.push_back({rect, color}); }
  void StretchDraw(const TRect& dst, const TBitmap32& bitmap, const TRect& src) override {
    Draws.push_back({dst, src, &bitmap});
  }
  struct TFill {
    TRect Rect;
    TColor32 Color;
  };
  struct TDraw {
    TRect Dst, Src;
    const TBitmap32* Bitmap;
  };
  std::vector<TFill> Fills;
  std::vector<TDraw> Draws;
};

std::filesystem::path FreshTestDir(const std::string& name);

// The default scripts: "first.txt" shows a line and waits for a click; "title.txt" has "*スタート".
class TShellRig {
 public:
  explicit TShellRig(const std::string& name);
  ~TShellRig();

  // Writes a file of the game (relative to the program folder), e.g. "scenario/first.txt".
  void GameFile(const std::string& relative, const std::string& bytes) { WriteFile(App / relative, bytes); }
  void ConfigIni(const std::string& text) { WriteFile(Save / "Config.ini", text); }
  // FormCreate, then the first layout at the client size.
  void Start(int clientWidth = 800, int clientHeight = 600);
  // Runs frames through the idle loop, as the window would.
  void Frames(int count);
  // FormDestroy.
  void Stop();
  TMenuItem& Item(const char16_t* name);

  std::filesystem::path App, Save;
  TFakeHost Host;
  VirtualClock Clock;
  std::unique_ptr<TWaveCapture> Capture;
  std::unique_ptr<TggTDMain> Main;
};
