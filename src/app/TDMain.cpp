#include "app/TDMain.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "app/DebugLog.h"
#include "app/PlayerFeatures.h"
#include "app/RFPS.h"
#include "core/AtomicFile.h"
#include "core/Random.h"
#include "layers/RLayerList.h"
#include "novel/RCacheScr.h"
#include "novel/RNovelGame.h"
#include "resources/GGDP.h"
#include "resources/GameAssets.h"
#include "resources/RCacheFile.h"
#include "resources/RCacheImg.h"
#include "sound/RSoundPlayer.h"

UString FolderText(const std::filesystem::path& folder) {
  UString text = folder.u16string();
  if (!text.empty() && text.back() != u'/') text += u'/';
  return text;
}

TggTDMain::TggTDMain(IHost& host, TShellConfig config) : FHost(host), FConfig(std::move(config)) {
  if (FConfig.Clock) {
    FClock = FConfig.Clock;
  } else {
    FOwnClock = std::make_unique<RealClock>();
    FClock = FOwnClock.get();
  }
  BuildMainMenu();
  Player = std::make_unique<TPlayerFeatures>(*this);
}

TggTDMain::~TggTDMain() {
  if (FCreated && !FDestroyed) FormDestroy();
}

TDateTime TggTDMain::Now() const {
  if (FConfig.Now) return FConfig.Now();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return TDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

void TggTDMain::FormCreate() {
  if (FCreated) return;
  FCreated = true;
  Guarded([&] { DoFormCreate(); });
  // The about box is created right after the main window; its creation reads the version.
  Guarded([&] { VersionText = FAbout.FormCreate(kTitle, FGameData.Url()); });
}

void TggTDMain::DoFormCreate() {
  // 1. The random numbers: from the clock, unless the starter fixed the seed.
  GameRandom().Seed(FConfig.SeedGiven
                        ? FConfig.Seed
                        : static_cast<uint64_t>(
                              std::chrono::steady_clock::now().time_since_epoch().count()));
  // 2, 3. The program's folder and the per-user save folder (both created when missing).
  AppFolder = FConfig.AppFolder;
  if (!FConfig.SaveFolder.empty()) {
    SaveFolder = FConfig.SaveFolder;
  } else {
    SaveFolder = FHost.DocumentsFolder() / std::filesystem::path(std::u16string(kMaker)) /
                 std::filesystem::path(std::u16string(kTitle));
  }
  std::error_code ec;
  std::filesystem::create_directories(SaveFolder, ec);
  RemoveStaleTempFiles(SaveFolder);  // left by writes that a crash or kill interrupted
  // 5. The log starts empty; the read marks too.
  DebugLog().Clear();
  Campaign.ReadMarks.Clear();
  // 6, 7. Asset sources: "image" first, then the archive or the five folders.
  FileCache = std::make_unique<TFileCache>(AppFolder / "image", kFileCacheLimit, &DebugLog());
  LooseAssets = !AddGameAssetSources(*FileCache, AppFolder, Archive);
  // The game's own data (menu captions, the maker's address, campaign names).
  try {
    FGameData.Load(*FileCache);
  } catch (...) {
    AppEventsException(std::current_exception());
  }
  // 8. The picture and script caches.
  ImageCache = std::make_unique<TAImageCache>(FileCache.get(), kImageCacheLimit);
  SetLayerImageCache(ImageCache.get());
  ScriptCache = std::make_unique<TScriptCache>(FileCache.get(), kScriptCacheLimit);
  // 9. Sound (start-up goes on whatever the codecs say).
  if (FConfig.Sound) {
    SoundPlayer = std::make_unique<TSoundPlayer>(FileCache.get(), &FHost);
    if (FConfig.WaveDevice) SoundPlayer->SetDeviceFactory(FConfig.WaveDevice);
    SoundPlayer->SetUnheard(FConfig.SoundUnheard);
    SoundPlayer->LoadCodecs(AppFolder);
  }
  // 10. The frame pacer.
  FPSControl = std::make_unique<TFPSControl>(kFrameRate, *FClock);
  FPSControl->OnFrame = [this] { FrameStep(); };
  // 11. The story engine on "first.txt", with the shell's handlers.
  NovelGame = std::make_unique<TNovelGame>(u"first.txt", ScriptCache.get(), SoundPlayer.get());
  NovelGame->Layers->OnLayerEnter = [this](TLayerItem*) { PointerHand(); };
  NovelGame->Layers->OnLayerLeave = [this](TLayerItem*) { PointerDefault(); };
  NovelGame->OnCommand = [this](TNovelGame&, TStringList& words) { NovelCommand(words); };
  NovelGame->OnScriptLoaded = [this](TNovelGame&) { MarkScriptRead(); };
  NovelGame->OnLabelPassed = [this](TNovelGame&) { MarkLabelRead(); };
  NovelGame->OnCondition = [this](TNovelGame&, const UString& text, bool& answer) {
    NovelCondition(text, answer);
  };
  // 12, 13. The two shell layers.
  CreateShellLayers();
  // 14, 15. The battle (novel mode to begin with) and the campaign variables on its store.
  QTDGame = std::make_unique<TQTDGame>(FileCache.get(), SoundPlayer.get());
  QTDGame->Active = false;
  QTDGame->OnBattleEnd = [this](TQTDGame*) { BattleEnded(); };
  QTDGame->Log = &DebugLog();
  for (int a = 1; a <= TQTDGameDat::kAreas; ++a)
    QTDGame->AreaNames[static_cast<size_t>(a - 1)] = FGameData.AreaName(a);
  for (int h = 1; h <= 9; ++h)
    QTDGame->HeroineNames[static_cast<size_t>(h - 1)] = FGameData.HeroineName(h);
  QTDGame->Area1Banner = FGameData.Banner();
  GameDat = std::make_unique<TQTDGameDat>(*QTDGame->Store);
  QTDGame->GameDat = GameDat.get();
  // 16. Menus and settings.
  BuildSaveMenus();
  LoadSettings();
  BuildVolumeMenus();
  mmCAA->SetChecked(NovelGame->AntiAlias);
  CheckSpeedItem();
  // 17. Sound output.
  if (SoundPlayer) SoundPlayer->StartOutput();
}

void TggTDMain::CreateShellLayers() {
  auto makeLayer = [](int width, int height, int z) {
    auto bitmap = std::make_unique<TBitmap32>(width, height);
    bitmap->DrawMode = TDrawMode::dmBlend;
    auto layer = std::make_unique<TLayerItem>(std::move(bitmap));
    layer->HitAlpha = 256;  // never takes the mouse
    layer->SetAnchor(7);
    layer->SetSize(width, height);
    layer->SetPosition(0, 0, z);
    layer->SourceRect = layer->Bitmap->BoundsRect();
    layer->SetVisible(false);
    return layer;
  };
  // The strip lies in front of everything of the scene; the overlay in front of the pictures and
  // behind the message window, the choices and the buttons. Both stay without a name: the story
  // engine finds scene pictures by their layer names, and a script word that found a shell layer
  // would make it a picture of the scene and free it when that picture leaves.
  TLayerItem* statusStrip = NovelGame->Layers->Add(makeLayer(800, 38, 0));
  TLayerItem* overlay = NovelGame->Layers->Add(makeLayer(800, 600, 160));
  Campaign.AttachLayers(statusStrip, overlay);
}

void TggTDMain::FormDestroy() {
  if (!FCreated || FDestroyed) return;
  FDestroyed = true;
  FTerminating = true;
  Guarded([&] { DoFormDestroy(); });
}

void TggTDMain::DoFormDestroy() {
  // 1, 2. Sound off, then the settings (and the read marks) to disk.
  if (SoundPlayer) Guarded([&] { SoundPlayer->StopOutput(); });
  if (WriteOnDestroy) Guarded([&] { SaveSettings(); });
  // 3. The objects in their fixed order (the shell layers go with the story engine).
  Campaign.DetachLayers();
  if (QTDGame) QTDGame->GameDat = nullptr;
  GameDat.reset();
  QTDGame.reset();
  NovelGame.reset();
  FPSControl.reset();
  SoundPlayer.reset();
  SetLayerImageCache(nullptr);
  ImageCache.reset();
  ScriptCache.reset();
  FileCache.reset();
  Campaign.ReadMarks.Clear();
  Archive.reset();
  // 4. The log, a last time.
  if (WriteOnDestroy) SaveDebugLog();
}

// ---------------------------------------------------------------------------------------------
// The exception boundary

void TggTDMain::AppEventsException(std::exception_ptr error) {
  AppendErrorToLog(DebugLog(), error);
  SaveDebugLog();
}

void TggTDMain::SaveDebugLog() { ::SaveDebugLog(DebugLog(), AppFolder, LooseAssets); }

// ---------------------------------------------------------------------------------------------
// Frame loop

void TggTDMain::AppEventsIdle(bool& done) {
  if (FTerminating || !FPSControl) return;
  Guarded([&] { FPSControl->Tick(); });
  done = false;
}

void TggTDMain::FrameStep() {
  Guarded([&] { DoFrameStep(); });
}

bool TggTDMain::PlayerPlaying() const {
  return SoundPlayer && SoundPlayer->PlayState() == kOutputPlaying;
}
bool TggTDMain::PlayerPaused() const {
  return SoundPlayer && SoundPlayer->PlayState() == kOutputPaused;
}

void TggTDMain::DoFrameStep() {
  ++FrameCount;
  if (!NovelGame) return;
  // 1. In the background the sound pauses and skipping lets go; frames keep running.
  if (!FAppActive) {
    if (PlayerPlaying()) SoundPlayer->PauseToggle();
    NovelGame->SkipHeld = false;
    SkipHeld = false;
  } else if (PlayerPaused()) {
    SoundPlayer->Resume();
  }
  // While the player reads the message history the story stands still.
  if (Player->HoldsStory()) return;
  // 2. The campaign's item hint.
  UpdateItemHint();
  // 3. Skipping advances the story once per frame (with "既読のみスキップ", only through read text).
  Player->BeforeSceneUpdate(FPSControl ? FPSControl->LastInterval() : 20);
  if (SkipHeld && Player->SkipAllowed()) NovelGame->Advance();
  // 4, 5. The active scene, and the picture when it changed.
  const bool changed = ActiveScene()->Update(FPSControl ? FPSControl->LastInterval() : 20);
  if (changed) FHost.Repaint(PictureRect);
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

void TggTDMain::FormShow() {
  Guarded([&] { UpdateLayout(); });
}

void TggTDMain::FormResize(int clientWidth, int clientHeight) {
  Guarded([&] {
    FClientWidth = clientWidth;
    FClientHeight = clientHeight;
    UpdateLayout();
    FHost.Repaint(Rect(0, 0, FClientWidth, FClientHeight));
  });
}

void TggTDMain::UpdateLayout() {
  const int w = FClientWidth, h = FClientHeight;
  if (w >= 1600 && h >= 1200) {
    PictureWidth = 1600;
    PictureHeight = 1200;
  } else if (w < 1200 || h < 900) {
    PictureWidth = 800;
    PictureHeight = 600;
  } else {
    PictureWidth = 1200;
    PictureHeight = 900;
  }
  // Integer division in C++ rounds towards zero, as the layout needs for negative margins.
  PictureRect.Left = (w - PictureWidth) / 2;
  PictureRect.Top = (h - PictureHeight) / 2;
  PictureRect.Right = PictureRect.Left + PictureWidth;
  PictureRect.Bottom = PictureRect.Top + PictureHeight;
}

bool TggTDMain::BattleMode() const { return QTDGame && QTDGame->Active; }

IScene* TggTDMain::ActiveScene() const {
  if (BattleMode()) return QTDGame.get();
  return NovelGame.get();
}

const TBitmap32* TggTDMain::SceneBackBuffer() const {
  IScene* scene = ActiveScene();
  return scene ? &scene->SceneLayers().BackBuffer() : nullptr;
}

void TggTDMain::FormPaint(ICanvas& canvas) {
  Guarded([&] {
    constexpr TColor32 kBlack = 0xFF000000u;
    const int w = FClientWidth, h = FClientHeight;
    const TRect& r = PictureRect;
    if (r.Top > 0) {
      canvas.FillRect(Rect(0, 0, w, r.Top), kBlack);
      canvas.FillRect(Rect(0, r.Bottom, w, h), kBlack);
    }
    if (r.Left > 0) {
      canvas.FillRect(Rect(0, r.Top, r.Left, r.Bottom), kBlack);
      canvas.FillRect(Rect(r.Right, r.Top, w, r.Bottom), kBlack);
    }
    if (const TBitmap32* buffer = ShownPicture())
      canvas.StretchDraw(r, *buffer, Rect(0, 0, kPictureWidth, kPictureHeight));
    else
      canvas.FillRect(r, kBlack);
  });
}

void TggTDMain::PointerHand() { FHost.SetCursor(TCursor::crHandPoint); }
void TggTDMain::PointerDefault() { FHost.SetCursor(TCursor::crDefault); }
void TggTDMain::BattleEnded() { BattleFinished = true; }

// ---------------------------------------------------------------------------------------------
// Focus and closing

void TggTDMain::FormActivate() {
  Guarded([&] {
    FAppActive = true;
    if (PlayerPaused()) SoundPlayer->Resume();
  });
}

void TggTDMain::FormDeactivate() {
  Guarded([&] {
    FAppActive = false;
    SkipHeld = false;
    if (NovelGame) NovelGame->SkipHeld = false;
    if (PlayerPlaying()) SoundPlayer->PauseToggle();
  });
}

bool TggTDMain::FormCloseQuery() {
  bool canClose = false;
  Guarded([&] {
    canClose = FHost.Ask(u"終了しますか", u"確認", TQuestionIcon::Question,
                         TQuestionButtons::OkCancel) == TQuestionAnswer::Ok;
  });
  return canClose;
}
