/*
 * Writes a small game to disk, starts the shell on it and lets a test drive it step by step. Start
 * creates Main, and Frames, Command, Condition, Item and Stop all work through Main, so they need
 * Start first. A second rig on the same App and Save folders picks up what the first one left
 * there.
 */
#include "CampaignFixture.h"

#include <stdexcept>

#include "novel/RNovelTokens.h"

namespace {
const std::string kBom = "\xEF\xBB\xBF";
}

std::string CampaignGameData() {
  std::string data = kBom + "url=https://example.org/\n";
  for (int n = 1; n <= 32; ++n) {
    data += "item" + std::to_string(n) + ".name=品" + std::to_string(n) + "\n";
    // The escaped backslash puts a literal \n into the data, so a two-line description stays on
    // one line of the file.
    data += "item" + std::to_string(n) + ".desc=説明" + std::to_string(n) + "の一行目\\n二行目\n";
  }
  const char* areas[] = {"Hill", "Forest", "Mill", "Lake", "Tower", "Valley", "Bridge",
                         "Meadow", "Village", "Gate", "Castle", "Garden", "Pass"};
  for (int n = 1; n <= 13; ++n) data += "areabutton" + std::to_string(n) + "=btn" + areas[n - 1] + ".png\n";
  data += "appear.A=ノエル登場\nappear.B=セラ登場\nappear.C=カナ登場\nappear.D=ユイ登場\n";
  return data;
}

// Right and Bottom are exclusive, so an empty rectangle counts 0; r is not clipped to b here.
int CountOpaque(const TBitmap32& b, const TRect& r) {
  int count = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (AlphaOf(b.Pixel(x, y)) != 0) ++count;
  return count;
}

TCampaignRig::TCampaignRig(const std::string& name) {
  const std::filesystem::path root = FreshTestDir("campaign_" + name);
  App = root / "game/";
  Save = root / "save/";
  std::filesystem::create_directories(App);
  std::filesystem::create_directories(Save);
  File("scenario/gamedata.txt", CampaignGameData());
  Script("first.txt", "[待/100000]\n");
  Host.Documents = root / "documents";
}

TCampaignRig::TCampaignRig(const std::filesystem::path& app, const std::filesystem::path& save)
    : App(app), Save(save) {
  Host.Documents = app.parent_path() / "documents";
}

TCampaignRig::~TCampaignRig() {
  Main.reset();
  Capture.reset();
}

void TCampaignRig::Script(const std::string& name, const std::string& text) {
  WriteFile(App / "scenario" / name, kBom + text);
}

// The bytes go out as given; unlike Script, this adds no byte-order mark.
void TCampaignRig::File(const std::string& relative, const std::string& bytes) { WriteFile(App / relative, bytes); }

void TCampaignRig::Start(TDateTime now) {
  Main = StartTestShell(Host, Clock, Capture, App, Save, 11, [now] { return now; }, 800, 600);
}

void TCampaignRig::Frames(int count) {
  const int64_t target = Main->FrameCount + count;
  // An idle call need not produce a frame, so the loop watches FrameCount. The guard allows 100
  // calls per frame, 500 for 5 frames, so a stalled shell fails the assertion below instead of
  // hanging.
  for (int guard = 0; Main->FrameCount < target && guard < count * 100; ++guard) {
    bool done = true;
    Main->AppEventsIdle(done);
  }
  ASSERT_EQ(Main->FrameCount, target);
}

// Main stays allocated until the rig is destroyed, so its state can still be read afterwards.
void TCampaignRig::Stop() { Main->FormDestroy(); }

void TCampaignRig::Command(const std::string& words) {
  TStringList list;
  SplitCommand(Utf8ToU(words), list);
  Main->NovelCommand(list);
}

bool TCampaignRig::Condition(const std::string& text) {
  bool answer = true;
  Main->NovelCondition(Utf8ToU(text), answer);
  return answer;
}

TMenuItem& TCampaignRig::Item(const std::string& name) {
  TMenuItem* item = Main->Menu().Find(Utf8ToU(name));
  // Throwing on an unknown name keeps the returned reference from ever being null.
  if (!item) throw std::runtime_error("no menu item " + name);
  return *item;
}
