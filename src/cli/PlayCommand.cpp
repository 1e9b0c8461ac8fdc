#include "cli/PlayCommand.h"

#include "cli/PlayInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/DebugLog.h"
#include "app/Host.h"
#include "app/RFPS.h"
#include "cli/ShellState.h"
#include "app/TDMain.h"
#include "core/Clock.h"
#include "layers/RLayerList.h"
#include "resources/GameAssets.h"
#include "resources/RCacheFile.h"
#include "resources/RCacheImg.h"
#include "sound/CaptureWaveDevice.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The host of a headless run

class THeadlessHost final : public IHost {
 public:
  TggTDMain* Main = nullptr;
  std::deque<std::string> QueuedAnswers;
  std::vector<UString> Questions;
  std::vector<UString> OpenedLinks;
  bool Closed = false;  // the window closed (FormDestroy ran)
  int Paints = 0;
  TCursor Cursor = TCursor::crDefault;
  TWindowPlacement Placement;
  std::filesystem::path Documents;

  void Repaint(const TRect&) override { ++Paints; }
  void SetCursor(TCursor cursor) override { Cursor = cursor; }
  TQuestionAnswer Ask(UStringView text, UStringView, TQuestionIcon, TQuestionButtons buttons) override {
    Questions.emplace_back(text);
    const bool yesNo = buttons == TQuestionButtons::YesNo;
    if (QueuedAnswers.empty()) return yesNo ? TQuestionAnswer::Yes : TQuestionAnswer::Ok;
    const std::string a = QueuedAnswers.front();
    QueuedAnswers.pop_front();
    const bool affirmative = a == "ok" || a == "yes";
    if (yesNo) return affirmative ? TQuestionAnswer::Yes : TQuestionAnswer::No;
    if (buttons == TQuestionButtons::Ok) return TQuestionAnswer::Ok;
    return affirmative ? TQuestionAnswer::Ok : TQuestionAnswer::Cancel;
  }
  // The close is carried out by CloseIfAsked, between events and frames.
  void Close() override { CloseAsked = true; }
  void CloseIfAsked() {
    if (!CloseAsked || Closed || !Main) return;
    CloseAsked = false;
    if (Main->FormCloseQuery()) {
      Closed = true;
      Main->FormDestroy();
    }
  }
  bool CloseAsked = false;
  // Fullscreen: the client area becomes the screen (Placement's screen size) and back, carried out
  // by ResizeIfAsked between events, as a window's resize arrives after the request.
  void SetFullscreen(bool on) override {
    Fullscreen = on;
    ResizeAsked = true;
  }
  void ResizeIfAsked() {
    if (!ResizeAsked || Closed || !Main) return;
    ResizeAsked = false;
    if (Fullscreen) Main->FormResize(Placement.ScreenWidth, Placement.ScreenHeight);
    else Main->FormResize(ClientWidth, ClientHeight);
  }
  bool Fullscreen = false;
  bool ResizeAsked = false;
  int ClientWidth = 800, ClientHeight = 600;  // the windowed client area
  void OpenLink(UStringView url) override { OpenedLinks.emplace_back(url); }
  void ShowAbout(const TggTD01About&) override {}
  TWindowPlacement GetPlacement() override { return Placement; }
  void SetWindowPos(int left, int top) override {
    Placement.Left = Placement.NormalLeft = left;
    Placement.Top = Placement.NormalTop = top;
  }
  std::filesystem::path DocumentsFolder() override { return Documents; }
};

struct TPlayOptions {
  std::filesystem::path ProgramDir;
  int64_t Frames = 500;
  uint64_t Seed = 1;
  std::filesystem::path SaveDir;
  bool KeepSaveDir = false;  // a save folder the runner made stays after the run
  int ClientWidth = 800, ClientHeight = 600;
  TDateTime Now;
  std::string InputPath;
  std::set<int64_t> StateAt;
  bool StateEvery = false;
  std::multimap<int64_t, std::string> Screenshots;
  std::filesystem::path AudioPath;
  bool NoShutdown = false;
  bool BattleGrid = false;  // state lines carry the battle's route distances
};

int Usage(const std::string& message) {
  std::fprintf(stderr, "luminafort-cli play: %s\n", message.c_str());
  return 2;
}

bool ParseNow(const std::string& text, TDateTime& t) {
  // YYYY-MM-DD hh:mm:ss
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':')
    return false;
  return ParsePlayInt(text.substr(0, 4), 1, 9999, t.Year) && ParsePlayInt(text.substr(5, 2), 1, 12, t.Month) &&
         ParsePlayInt(text.substr(8, 2), 1, 31, t.Day) && ParsePlayInt(text.substr(11, 2), 0, 23, t.Hour) &&
         ParsePlayInt(text.substr(14, 2), 0, 59, t.Minute) && ParsePlayInt(text.substr(17, 2), 0, 59, t.Second);
}

// 0 when the options are usable; otherwise the exit status (after the message).
int ParseOptions(int argc, char** argv, TPlayOptions& o) {
  if (argc < 2) return Usage("missing PROGRAM_DIR (usage: play PROGRAM_DIR [options])");
  o.ProgramDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (opt == "--frames") {
      if (!value(v) || !ParsePlayInt64(v, 0, int64_t{1} << 40, o.Frames)) return Usage("--frames needs a number >= 0");
    } else if (opt == "--seed") {
      int64_t seed = 0;
      if (!value(v) || !ParsePlayInt64(v, 0, INT64_MAX, seed)) return Usage("--seed needs a number >= 0");
      o.Seed = static_cast<uint64_t>(seed);
    } else if (opt == "--save-dir") {
      if (!value(v) || v.empty()) return Usage("--save-dir needs a folder");
      o.SaveDir = v;
    } else if (opt == "--keep-save-dir") {
      o.KeepSaveDir = true;
    } else if (opt == "--client") {
      const size_t x = value(v) ? v.find('x') : std::string::npos;
      if (x == std::string::npos || !ParsePlayInt(v.substr(0, x), 1, 8192, o.ClientWidth) ||
          !ParsePlayInt(v.substr(x + 1), 1, 8192, o.ClientHeight))
        return Usage("--client needs WxH, e.g. 800x600");
    } else if (opt == "--now") {
      if (!value(v) || !ParseNow(v, o.Now)) return Usage("--now needs \"YYYY-MM-DD hh:mm:ss\"");
    } else if (opt == "--input") {
      if (!value(v) || v.empty()) return Usage("--input needs a file or -");
      o.InputPath = v;
    } else if (opt == "--state-at") {
      if (!value(v)) return Usage("--state-at needs frame numbers");
      std::stringstream list(v);
      std::string f;
      int64_t frame = 0;
      int count = 0;
      while (std::getline(list, f, ',')) {
        if (!ParsePlayInt64(f, 0, int64_t{1} << 40, frame)) return Usage("--state-at: bad frame \"" + f + "\"");
        o.StateAt.insert(frame);
        ++count;
      }
      if (count == 0) return Usage("--state-at needs frame numbers");
    } else if (opt == "--state-every") {
      o.StateEvery = true;
    } else if (opt == "--screenshot") {
      const size_t colon = value(v) ? v.find(':') : std::string::npos;
      int64_t frame = 0;
      if (colon == std::string::npos || colon + 1 >= v.size() ||
          !ParsePlayInt64(v.substr(0, colon), 0, int64_t{1} << 40, frame))
        return Usage("--screenshot needs F:PATH");
      o.Screenshots.emplace(frame, v.substr(colon + 1));
    } else if (opt == "--audio") {
      if (!value(v) || v.empty()) return Usage("--audio needs a file name");
      o.AudioPath = v;
    } else if (opt == "--no-shutdown") {
      o.NoShutdown = true;
    } else if (opt == "--battle-grid") {
      o.BattleGrid = true;
    } else {
      return Usage("unknown option \"" + opt + "\"");
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(o.ProgramDir, ec))
    return Usage("PROGRAM_DIR \"" + o.ProgramDir.string() + "\" is not a folder");
  return 0;
}

bool ReadInput(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A menu event: the item's handler runs when the item is there and enabled. Either failure is named
// on stderr: no such enabled item, or a handler that raised an error (logged by the shell).
void ClickMenu(const TPlayEvent& e, TggTDMain& main) {
  const TMenuItem* item = main.Menu().Find(e.Name);
  const std::string name = UToUtf8(e.Name);
  const long long frame = static_cast<long long>(e.Frame);
  if (!item || !item->Enabled() || !item->OnClick) {
    std::fprintf(stderr, "luminafort-cli play: frame %lld: no enabled menu item \"%s\"\n", frame, name.c_str());
    return;
  }
  const TStringList& log = DebugLog();
  if (main.MenuClick(e.Name)) return;
  const std::string why = log.Count() > 0 ? UToUtf8(log[log.Count() - 1]) : std::string("no message");
  std::fprintf(stderr, "luminafort-cli play: frame %lld: the handler of menu item \"%s\" failed: %s\n", frame,
               name.c_str(), why.c_str());
}

// True when the game in programDir holds "first.txt", the script the story starts with, in any of
// the sources the shell reads.
bool HasFirstScript(const std::filesystem::path& programDir) {
  TFileCache files(programDir / "image", 0, nullptr);
  std::unique_ptr<TggDPFile> archive;
  try {
    AddGameAssetSources(files, programDir, archive);
  } catch (const std::exception&) {
    return true;  // an archive that cannot be opened is the shell's to report
  }
  return files.Exists(u"first.txt");
}

void ApplyEvent(const TPlayEvent& e, TggTDMain& main, THeadlessHost& host) {
  using K = TPlayEvent::TKind;
  switch (e.Kind) {
    case K::Move: main.FormMouseMove(e.Shift, e.X, e.Y); break;
    case K::Down: main.FormMouseDown(e.Button, e.Shift, e.X, e.Y); break;
    case K::Up: main.FormMouseUp(e.Button, e.Shift, e.X, e.Y); break;
    case K::Click:
      main.FormMouseMove(e.Shift, e.X, e.Y);
      main.FormMouseDown(e.Button, e.Shift, e.X, e.Y);
      if (!host.Closed) main.FormMouseUp(e.Button, e.Shift, e.X, e.Y);
      break;
    case K::CtrlDown: main.FormKeyDown(TggTDMain::kVkControl, ssCtrl); break;
    case K::CtrlUp: main.FormKeyUp(TggTDMain::kVkControl, 0); break;
    case K::Char: main.FormKeyPress(e.Char); break;
    case K::Menu: ClickMenu(e, main); break;
    case K::Answer: host.QueuedAnswers.push_back(e.Answer); break;
    case K::FocusOff: main.FormDeactivate(); break;
    case K::FocusOn: main.FormActivate(); break;
    case K::Quit: host.Close(); break;
    case K::Key:
      main.FormKeyDown(e.Key, e.Shift);
      main.FormKeyUp(e.Key, e.Shift);
      break;
    case K::Wheel: main.FormMouseWheel(e.Delta, e.Shift); break;
  }
  host.CloseIfAsked();
  host.ResizeIfAsked();
}

}  // namespace

int RunPlayCommand(int argc, char** argv) {
  TPlayOptions o;
  if (const int status = ParseOptions(argc, argv, o)) return status;

  std::vector<TPlayEvent> events;
  if (!o.InputPath.empty()) {
    std::string text, error;
    if (!ReadInput(o.InputPath, text)) return Usage("cannot read the input file \"" + o.InputPath + "\"");
    if (!ParsePlayEvents(text, events, error)) return Usage(error);
  }

  // Frames are drawn only when a screenshot reads them.
  SetLayerDrawingDeferred(true);

  if (!HasFirstScript(o.ProgramDir))
    std::fprintf(stderr, "luminafort-cli play: the game in \"%s\" has no \"first.txt\"; the story has no script to start\n",
                 o.ProgramDir.string().c_str());

  std::error_code ec;
  std::filesystem::path madeSaveDir;  // the temporary save folder, removed at the end unless kept
  if (o.SaveDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "luminafort-play-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return Usage("cannot make a temporary save folder");
    o.SaveDir = pattern;
    if (!o.KeepSaveDir) madeSaveDir = o.SaveDir;
    std::fprintf(stderr, "luminafort-cli play: save folder %s%s\n", o.SaveDir.string().c_str(),
                 o.KeepSaveDir ? "" : " (removed at the end; --keep-save-dir keeps it)");
  }
  std::filesystem::create_directories(o.SaveDir, ec);

  int status = 0;
  TWaveFormat audioFormat;  // the player's output format, also when the output never opened
  uint64_t audioBytes = 0;  // the frames' time in bytes of sound
  bool audioFailed = false;
  {
    // The sound is mixed on virtual time that follows the frame clock. It is streamed to the audio
    // file, if there is one, and kept nowhere else; the file is cut to the frames' time at the end,
    // since the output mixes ahead.
    TWaveCapture capture(o.AudioPath, TCaptureTiming::Virtual, TKeepNoSamples{});
    VirtualClock clock(0);
    THeadlessHost host;
    host.Documents = o.SaveDir;
    host.Placement.Width = o.ClientWidth;
    host.Placement.Height = o.ClientHeight;
    host.ClientWidth = o.ClientWidth;
    host.ClientHeight = o.ClientHeight;

    TShellConfig config;
    config.AppFolder = std::filesystem::absolute(o.ProgramDir, ec);
    config.SaveFolder = o.SaveDir;
    config.Clock = &clock;
    config.SeedGiven = true;
    config.Seed = o.Seed;
    config.WaveDevice = capture.Factory();
    config.SoundUnheard = o.AudioPath.empty();  // the mix goes nowhere: no need to decode it
    const TDateTime now = o.Now;
    config.Now = [now] { return now; };

    TggTDMain main(host, std::move(config));
    host.Main = &main;
    main.FormCreate();
    main.FormResize(o.ClientWidth, o.ClientHeight);
    main.FormShow();
    host.ResizeIfAsked();  // fullscreen from the settings

    auto report = [&](int64_t frame) {
      if (o.StateEvery || o.StateAt.count(frame)) {
        const std::string line = ShellStateJson(main, frame, host.Questions, o.BattleGrid);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
      }
      auto [first, last] = o.Screenshots.equal_range(frame);
      for (auto it = first; it != last; ++it) {
        const TBitmap32* buffer = main.ShownPicture();
        if (!buffer || !WritePng(*buffer, it->second)) {
          std::fprintf(stderr, "luminafort-cli play: cannot write the screenshot \"%s\"\n", it->second.c_str());
          status = 1;
        }
      }
    };

    report(0);
    size_t next = 0;
    uint32_t audioClock = clock.NowMs();
    uint64_t audioMs = 0;  // the frames' scheduled time, ms
    for (int64_t frame = 1; frame <= o.Frames && !host.Closed; ++frame) {
      while (next < events.size() && events[next].Frame <= frame && !host.Closed)
        ApplyEvent(events[next++], main, host);
      if (host.Closed) break;
      // One frame: the pacer sleeps (virtually) until the frame is due and runs it.
      const int64_t before = main.FrameCount;
      for (int guard = 0; guard < 100000 && main.FrameCount == before && !host.Closed && main.FPSControl; ++guard) {
        bool done = true;
        main.AppEventsIdle(done);
      }
      capture.Advance(clock.NowMs() - audioClock);
      audioClock = clock.NowMs();
      if (main.FrameCount != before && main.FPSControl) audioMs += static_cast<uint64_t>(main.FPSControl->LastInterval());
      // "終了(&X)" or a script's shutdown during the frame: the run ends with the shutdown.
      host.CloseIfAsked();
      if (host.Closed) break;
      report(frame);
    }
    // Events of frames after the last one run are not applied.
    if (!host.Closed) {
      main.WriteOnDestroy = !o.NoShutdown;
      main.FormDestroy();
    }
    if (!o.AudioPath.empty()) {
      if (capture.Format()) audioFormat = *capture.Format();
      else audioFailed = !WriteWavFile(o.AudioPath, audioFormat, nullptr, 0);  // nothing was written
      audioBytes = audioMs * audioFormat.SamplesPerSec / 1000 * audioFormat.BlockAlign();
      audioFailed |= capture.FileFailed();
    }
  }
  // The capture has closed its file. Silence stands in for any part the output had not mixed yet.
  if (!o.AudioPath.empty() && (audioFailed || !FinishWavFile(o.AudioPath, audioFormat, audioBytes))) {
    std::fprintf(stderr, "luminafort-cli play: cannot write the audio file \"%s\"\n", o.AudioPath.string().c_str());
    status = 1;
  }
  if (!madeSaveDir.empty()) std::filesystem::remove_all(madeSaveDir, ec);
  std::fflush(stdout);
  return status;
}
