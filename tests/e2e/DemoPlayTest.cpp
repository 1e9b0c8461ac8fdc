// The demo game played through `luminafort-cli play` with scripted clicks: the company splash, the
// title, the prologue with its choices, the action phase with one action, a save into slot 0 and
// quitting; a second run that loads slot 0 from the title. And the player's installation (dat.gdp)
// playing exactly like the development installation (asset folders).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "E2eSupport.h"
#include "resources/RCacheImg.h"

using namespace e2e;

namespace {

const std::filesystem::path kDemo = LF_DEMO_DIR;  // holds "dev" and "player"
const char* kNow = "2026-12-24 19:30:05";

// The frames come from the state lines of the demo: every click falls while the story waits with
// the whole page shown, at least 20 frames after the wait began.
const char* kRoundInput =
    "# title.txt: the buttons have slid in by frame 333; \"はじめから\" (300, 330, 200 x 48)\n"
    "400 click left 400 354\n"
    "# prologue.txt *はじまり: three pages, then the first choice, \"城壁の見回りをする\"\n"
    "700 click left 400 300\n"
    "800 click left 400 300\n"
    "950 click left 400 300\n"
    "1050 click left 216 275\n"
    "# *城壁へ: four pages\n"
    "1170 click left 400 300\n"
    "1340 click left 400 300\n"
    "1400 click left 400 300\n"
    "1500 click left 400 300\n"
    "# *合流: two pages, then the wide choice frame: \"もう分かっている\"\n"
    "1660 click left 400 300\n"
    "1870 click left 400 300\n"
    "1900 click left 432 285\n"
    "# *会議の続き: two pages, then the action phase of 行動.txt\n"
    "1980 click left 400 300\n"
    "2070 click left 400 300\n"
    "# \"親交\" (650, 104), then \"リゼルと塔で星を見る\", then her line\n"
    "2270 click left 720 124\n"
    "2330 click left 216 301\n"
    "2420 click left 400 300\n"
    "2550 menu mmSF0_0\n"
    "2560 quit\n";
constexpr int kRoundFrames = 2600;

// Frames of the screenshots: the title, a story scene with three standing pictures and a face, a
// choice with a failing condition, the action phase.
const std::vector<std::pair<int, std::string>> kShots = {
    {390, "title"}, {1860, "story"}, {1040, "choice"}, {2260, "action"}};

std::set<std::string> VisibleLayers(const TJson& state) {
  std::set<std::string> names;
  for (const TJson& layer : state["layers"].Items)
    if (layer["visible"].Bool && !layer["name"].String.empty()) names.insert(layer["name"].String);
  return names;
}

std::vector<std::string> Strings(const TJson& array, const char* key = nullptr) {
  std::vector<std::string> out;
  for (const TJson& item : array.Items) out.push_back(key ? item[key].String : item.String);
  return out;
}

std::vector<bool> Flags(const TJson& array, const char* key = nullptr) {
  std::vector<bool> out;
  for (const TJson& item : array.Items) out.push_back(key ? item[key].Bool : item.Bool);
  return out;
}

bool SameJson(const TJson& a, const TJson& b) {
  if (a.Type != b.Type || a.Bool != b.Bool || a.Number != b.Number || a.String != b.String ||
      a.Items.size() != b.Items.size() || a.Members.size() != b.Members.size())
    return false;
  for (size_t i = 0; i < a.Items.size(); ++i)
    if (!SameJson(a.Items[i], b.Items[i])) return false;
  for (size_t i = 0; i < a.Members.size(); ++i)
    if (a.Members[i].first != b.Members[i].first || !SameJson(a.Members[i].second, b.Members[i].second))
      return false;
  return true;
}

const TJson& Menu(const TJson& state, const std::string& name) { return state["menus"].Find("name", name); }

std::vector<std::string> RoundArgs(const std::string& program, const std::filesystem::path& save,
                                   const std::filesystem::path& input, std::vector<std::string> more) {
  std::vector<std::string> args = {"play",    program,      "--save-dir", save.string(), "--now", kNow,
                                   "--input", input.string(), "--frames", std::to_string(kRoundFrames)};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::vector<std::string> ShotArgs(const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::string> args;
  for (const auto& [frame, name] : kShots) {
    args.push_back("--screenshot");
    args.push_back(std::to_string(frame) + ":" + (folder / (prefix + name + ".png")).string());
  }
  return args;
}

// The number of different colours, counted up to a limit: a real scene has thousands.
size_t Colours(const TBitmap32& b, size_t limit) {
  std::set<TColor32> seen;
  for (int y = 0; y < b.Height() && seen.size() < limit; y += 3)
    for (int x = 0; x < b.Width() && seen.size() < limit; x += 3) seen.insert(b.Pixel(x, y) | 0xFF000000u);
  return seen.size();
}

TEST(DemoPlay, SplashTitleStoryChoicesActionPhaseSaveAndLoad) {
  ASSERT_TRUE(std::filesystem::exists(kDemo / "dev" / "scenario" / "first.txt")) << "the content target has not run";
  const std::filesystem::path root = FreshDir("demo_round");
  const std::filesystem::path save = root / "save", input = root / "round.txt";
  WriteFile(input, kRoundInput);
  const std::string at = "100,390,790,1040,1100,1860,1895,2260,2300,2540,2555";
  const std::filesystem::path shots = LF_TEST_OUTPUT_DIR;
  TRunResult r = RunCli(RoundArgs((kDemo / "dev").string(), save, input, [&] {
    std::vector<std::string> more = {"--state-at", at + "," + std::to_string(kRoundFrames)};
    for (const std::string& a : ShotArgs(shots, "demo_")) more.push_back(a);
    return more;
  }()));
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::map<int64_t, TJson> s = StatesByFrame(r);
  // The quit at frame 2560 was answered OK: the run ended there.
  ASSERT_EQ(s.size(), 11u);
  EXPECT_EQ(s.count(kRoundFrames), 0u);
  for (const auto& [frame, state] : s) {
    EXPECT_EQ(state["mode"].String, "novel") << frame;
    EXPECT_EQ(state["debugLog"].Size(), 0u) << frame << ": " << state["debugLog"][0].String;
    EXPECT_EQ(state["questions"].Size(), 0u) << frame;
  }

  // The company splash, which no click can skip.
  const TJson& splash = s[100];
  EXPECT_EQ(splash["script"].String, "first.txt");
  EXPECT_EQ(splash["background"].String, "bglogo.png");
  EXPECT_EQ(VisibleLayers(splash), (std::set<std::string>{"bglogo.png"}));
  EXPECT_EQ(splash["channels"][2]["file"].String, "se_chime.ogg");

  // The title: two of its three buttons (the synopsis waits until the prologue has been read), the
  // title music, the message frame hidden, saving not yet possible.
  const TJson& title = s[390];
  EXPECT_EQ(title["script"].String, "title.txt");
  EXPECT_EQ(title["label"].String, "*スタート");
  EXPECT_EQ(Strings(title["buttons"], "picture"), (std::vector<std::string>{"btnはじめから.png", "btnおわる.png"}));
  EXPECT_EQ(title["buttons"][0]["x"].Number, 300);
  EXPECT_EQ(title["buttons"][0]["y"].Number, 330);
  EXPECT_EQ(VisibleLayers(title), (std::set<std::string>{"bgtitle.png", "btnはじめから.png", "btnおわる.png"}));
  EXPECT_EQ(title["channels"][0]["file"].String, "bgm001.ogg");
  EXPECT_TRUE(title["channels"][0]["playing"].Bool);
  EXPECT_FALSE(Menu(title, "mmSave")["enabled"].Bool);
  EXPECT_FALSE(Menu(title, "mmSF1_0")["enabled"].Bool);
  EXPECT_EQ(title["vars"]["Turn"].Number, 0);

  // The prologue: Rina standing in the centre with her face, the wind looping.
  const TJson& rina = s[790];
  EXPECT_EQ(rina["script"].String, "prologue.txt");
  EXPECT_EQ(rina["label"].String, "*はじまり");
  EXPECT_TRUE(rina["waiting"].Bool);
  EXPECT_EQ(rina["background"].String, "bg01.png");
  EXPECT_EQ(rina["face"].String, "face_rina.png");
  EXPECT_EQ(rina["standing"][0].String, "st_rina.png");
  EXPECT_EQ(rina["layers"].Find("name", "st_rina.png")["x"].Number, 400);
  EXPECT_EQ(VisibleLayers(rina),
            (std::set<std::string>{"bg01.png", "st_rina.png", "face_rina.png", "frame_msg.png"}));
  EXPECT_EQ(rina["channels"][1]["file"].String, "se_wind.ogg");
  EXPECT_TRUE(rina["channels"][1]["loop"].Bool);
  EXPECT_EQ(rina["vars"]["Turn"].Number, 0);  // the first day begins at the end of the prologue

  // The first choice: the third is offered only from turn 3 and shows its other caption.
  const TJson& choice = s[1040];
  EXPECT_EQ(Strings(choice["choices"], "caption"),
            (std::vector<std::string>{"霧の森へ、薬草を探しに行く", "城壁の見回りをする",
                                      "（王都への道は、まだ雪で閉ざされている）"}));
  EXPECT_EQ(Flags(choice["choices"], "enabled"), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(choice["choices"][1]["x"].Number, 196);
  EXPECT_EQ(choice["choices"][1]["y"].Number, 267);
  EXPECT_TRUE(VisibleLayers(choice).count("frame_choice.png"));
  EXPECT_EQ(choice["layers"].Find("name", "st_rina.png")["x"].Number, 200);  // moved to "左"

  // The click went to the second choice: the evening variant of the courtyard fades in.
  const TJson& wall = s[1100];
  EXPECT_EQ(wall["label"].String, "*城壁へ");
  EXPECT_EQ(wall["choices"].Size(), 0u);
  EXPECT_EQ(wall["background"].String, "bg01a.png");
  EXPECT_EQ(wall["channels"][1]["file"].String, "se_evening.ogg");

  // All three together in the war room, with Rina's face; Rizel joined and gave her arrow feather.
  const TJson& meeting = s[1860];
  EXPECT_EQ(meeting["label"].String, "*合流");
  EXPECT_EQ(meeting["background"].String, "bg02.png");
  EXPECT_EQ(meeting["face"].String, "face_rina.png");
  EXPECT_EQ(Strings(meeting["standing"]),
            (std::vector<std::string>{"st_rina.png", "st_mio.png", "st_rizel.png", "", "", "", "", ""}));
  EXPECT_EQ(meeting["layers"].Find("name", "st_rina.png")["x"].Number, 300);
  EXPECT_EQ(meeting["layers"].Find("name", "st_mio.png")["x"].Number, 500);
  EXPECT_EQ(meeting["layers"].Find("name", "st_rizel.png")["x"].Number, 600);
  EXPECT_TRUE(meeting["vars"]["IsMember"][2].Bool);
  EXPECT_FALSE(meeting["vars"]["IsMember"][1].Bool);
  EXPECT_TRUE(meeting["vars"]["HasItem"][6].Bool);

  const TJson& wide = s[1895];
  EXPECT_EQ(Strings(wide["choices"], "caption"), (std::vector<std::string>{"行動の説明を聞く", "もう分かっている"}));
  EXPECT_EQ(wide["choices"][1]["x"].Number, 412);
  EXPECT_EQ(wide["choices"][1]["y"].Number, 277);
  EXPECT_TRUE(VisibleLayers(wide).count("frame_choice_wide.png"));

  // The action phase: status line, map with its 13 area buttons and their gauges, five actions.
  const TJson& phase = s[2260];
  EXPECT_EQ(phase["script"].String, "行動.txt");
  EXPECT_EQ(phase["label"].String, "*行動フェイズ");
  EXPECT_TRUE(phase["waiting"].Bool);
  EXPECT_EQ(phase["background"].String, "bgarea.png");
  EXPECT_EQ(phase["buttons"].Size(), 18u);
  const std::set<std::string> phaseLayers = VisibleLayers(phase);
  for (const char* name : {"statusstrip", "overlay", "btn東の丘.png", "btn竜の峠.png", "btn鍛錬.png", "btn親交.png",
                           "btn次の日へ.png"})
    EXPECT_TRUE(phaseLayers.count(name)) << name;
  EXPECT_TRUE(Menu(phase, "mmSave")["enabled"].Bool);
  EXPECT_EQ(phase["channels"][0]["file"].String, "bgm002.ogg");
  const TJson& vars = phase["vars"];
  EXPECT_EQ(vars["Turn"].Number, 1);
  EXPECT_EQ(vars["Actions"].Number, 2);
  EXPECT_EQ(Flags(vars["IsMember"]),
            (std::vector<bool>{true, false, true, false, false, false, false, false, false, false}));
  std::vector<bool> items(32, false);
  items[6] = true;  // item 7, Rizel's arrow feather
  EXPECT_EQ(Flags(vars["HasItem"]), items);

  // "親交": the talks whose heroine is missing or whose gift is not owned show their other caption.
  const TJson& talk = s[2300];
  EXPECT_EQ(talk["label"].String, "*親交");
  EXPECT_EQ(Strings(talk["choices"], "caption"),
            (std::vector<std::string>{"リーナとお茶を飲む", "（ミオはまだいない）", "リゼルと塔で星を見る",
                                      "（贈れるものがない）"}));
  EXPECT_EQ(Flags(talk["choices"], "enabled"), (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(talk["buttons"].Size(), 0u);

  // Back in the action phase: one action used, Rizel's affection up, and the two actions that
  // need two left are gone.
  const TJson& after = s[2540];
  EXPECT_EQ(after["label"].String, "*行動フェイズ");
  EXPECT_TRUE(after["waiting"].Bool);
  EXPECT_EQ(after["vars"]["Actions"].Number, 1);
  EXPECT_EQ(after["vars"]["Affection"][2].Number, 1);
  EXPECT_EQ(after["vars"]["Affection"][0].Number, 0);
  EXPECT_EQ(after["buttons"].Size(), 16u);
  EXPECT_TRUE(after["buttons"].Find("picture", "btn鍛錬.png").Type == TJson::TType::Null);
  EXPECT_TRUE(after["buttons"].Find("picture", "btn親交.png").Type == TJson::TType::Null);

  // The save into the empty slot 0 asked nothing and named both items of the slot.
  const TJson& saved = s[2555];
  const std::string caption = "2026/12/24 19:30:05 1ターン 制圧0箇所 将軍1名(&Q)";
  EXPECT_EQ(Menu(saved, "mmSF0_0")["caption"].String, caption);
  EXPECT_EQ(Menu(saved, "mmSF1_0")["caption"].String, caption);
  EXPECT_TRUE(Menu(saved, "mmSF1_0")["enabled"].Bool);
  EXPECT_EQ(Menu(saved, "mmSF1_1")["caption"].String, "データなし(&W)");
  EXPECT_TRUE(SameJson(saved["vars"], after["vars"]));
  const TJson savedVars = saved["vars"];  // the states are replaced by the next run's
  EXPECT_TRUE(std::filesystem::exists(save / "save00.dat"));
  EXPECT_TRUE(std::filesystem::exists(save / "save999.dat"));

  // The screenshots are whole, different scenes.
  std::vector<std::string> pictures;
  for (const auto& [frame, name] : kShots) {
    const std::string png = ReadFile(shots / ("demo_" + name + ".png"));
    TBitmap32 shot;
    ASSERT_TRUE(DecodePicture(reinterpret_cast<const uint8_t*>(png.data()), png.size(), shot)) << name;
    EXPECT_EQ(shot.Width(), 800);
    EXPECT_EQ(shot.Height(), 600);
    EXPECT_GE(Colours(shot, 1000), 1000u) << name;
    for (const std::string& earlier : pictures) EXPECT_TRUE(png != earlier) << name;
    pictures.push_back(png);
  }

  // The second run starts at the title, which now offers the synopsis (the prologue is read); the
  // load item has its caption from "Config.ini"; loading goes back to the action phase.
  r = RunCli({"play", (kDemo / "dev").string(), "--save-dir", save.string(), "--frames", "520", "--state-at",
              "340,520", "--input", "-"},
             "350 menu mmSF1_0\n");
  ASSERT_EQ(r.Status, 0) << r.Err;
  s = StatesByFrame(r);
  ASSERT_EQ(s.size(), 2u);
  const TJson& again = s[340];
  EXPECT_EQ(again["script"].String, "title.txt");
  EXPECT_EQ(Strings(again["buttons"], "picture"),
            (std::vector<std::string>{"btnはじめから.png", "btnあらすじ.png", "btnおわる.png"}));
  EXPECT_EQ(Menu(again, "mmSF1_0")["caption"].String, caption);
  EXPECT_TRUE(Menu(again, "mmSF1_0")["enabled"].Bool);
  EXPECT_EQ(again["vars"]["Turn"].Number, 0);
  const TJson& loaded = s[520];
  EXPECT_EQ(loaded["script"].String, "行動.txt");
  EXPECT_EQ(loaded["label"].String, "*行動フェイズ");
  EXPECT_TRUE(loaded["waiting"].Bool);
  EXPECT_EQ(loaded["mode"].String, "novel");
  EXPECT_TRUE(SameJson(loaded["vars"], savedVars));
  EXPECT_EQ(loaded["buttons"].Size(), 16u);
  EXPECT_TRUE(VisibleLayers(loaded).count("statusstrip"));
  EXPECT_TRUE(Menu(loaded, "mmSave")["enabled"].Bool);
  EXPECT_EQ(loaded["channels"][0]["file"].String, "bgm002.ogg");
  EXPECT_EQ(loaded["debugLog"].Size(), 0u);
}

TEST(DemoPlay, PlayersArchiveAndDevelopmentFoldersPlayAlike) {
  ASSERT_TRUE(std::filesystem::exists(kDemo / "player" / "dat.gdp")) << "the content target has not run";
  ASSERT_FALSE(std::filesystem::exists(kDemo / "player" / "scenario"));
  const std::filesystem::path root = FreshDir("demo_alike");
  const std::filesystem::path input = root / "round.txt";
  WriteFile(input, kRoundInput);
  // A state line every 25 frames (each line is some 20 kB; the run's output stays in the build).
  std::string every;
  for (int f = 0; f < kRoundFrames; f += 25) every += (every.empty() ? "" : ",") + std::to_string(f);
  std::string out[2];
  const char* kinds[2] = {"dev", "player"};
  for (int i = 0; i < 2; ++i) {
    const std::string kind = kinds[i];
    std::vector<std::string> more = {"--state-at", every, "--audio", (root / (kind + ".wav")).string()};
    for (const std::string& a : ShotArgs(root, kind + "_")) more.push_back(a);
    const TRunResult r = RunCli(RoundArgs((kDemo / kind).string(), root / ("save_" + kind), input, more));
    ASSERT_EQ(r.Status, 0) << kind << ": " << r.Err;
    out[i] = r.Out;
  }
  // The whole state, line by line (nothing in it depends on where the assets come from).
  EXPECT_EQ(std::count(out[0].begin(), out[0].end(), '\n'), 103);  // frames 0 to 2550; the quit ends the run
  if (out[0] != out[1]) {
    size_t at = 0;
    while (at < out[0].size() && at < out[1].size() && out[0][at] == out[1][at]) ++at;
    const size_t line = out[0].rfind('\n', at) == std::string::npos ? 0 : out[0].rfind('\n', at) + 1;
    ADD_FAILURE() << "the state lines differ from: " << out[0].substr(line, at - line + 80);
  }
  for (const auto& [frame, name] : kShots)
    EXPECT_TRUE(ReadFile(root / ("dev_" + name + ".png")) == ReadFile(root / ("player_" + name + ".png"))) << name;
  const std::string wav = ReadFile(root / "dev.wav");
  EXPECT_GT(wav.size(), 44u + 44100u * 4u * 50u);
  EXPECT_TRUE(wav == ReadFile(root / "player.wav"));
  // The same files in the save folders; "Config.ini" differs only in the program's folder it
  // remembers.
  for (const char* file : {"save00.dat", "save999.dat", "save999.txt"}) {
    const std::string dev = ReadFile(root / "save_dev" / file);
    EXPECT_FALSE(dev.empty()) << file;
    EXPECT_TRUE(dev == ReadFile(root / "save_player" / file)) << file;
  }
  auto withoutFolder = [&](const char* kind) {
    std::string text = ReadFile(root / (std::string("save_") + kind) / "Config.ini");
    const std::string folder = (kDemo / kind).string();
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.erase(at, folder.size());
    return text;
  };
  const std::string devIni = withoutFolder("dev");
  EXPECT_NE(devIni.find("Item00="), std::string::npos);
  EXPECT_EQ(devIni, withoutFolder("player"));
}

}  // namespace
