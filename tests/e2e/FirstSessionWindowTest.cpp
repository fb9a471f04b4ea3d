// A new player's first session end to end, in the real window under a private Xvfb, against the
// services stand-in and the desktop host, from a fresh profile: the splash and the loading view,
// the map, level 1 with its tutorial, the win, the map's walk to level 2 and its start dialog,
// level 2 lost (its tutorial followed, then played badly: small matches at the top of the board)
// and retried through the retry dialog, level 3 with its tutorial, the star rewards with their
// videos, the check-in calendar's first day, lives from the lives shop, then the window is closed.
// A second start of the game on the same profile finds everything the player earned: the next
// level, the stars of each level, coins, cash, boosters, the check-in and the lives with their
// countdown, which went on while the game was closed.
//
// Each run of the game is its own process (a fork), so the second starts as a restarted game
// does. The autopilot plays the levels (it presses what a player would, through the input layer);
// the test steps in where this player chooses otherwise. Everything runs on the virtual clock: the
// device clock follows it too, and the second run starts 90 s of device time after the first quit.
// A screenshot of every screen passed lands in <build>/screenshots/first-session/, with a contact
// sheet of them all (contact-sheet.png).
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Autopilot.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/BoardTypes.h"
#include "board/GameBoard.h"
#include "board/Level.h"
#include "board/Tile.h"
#include "economy/DailyRewardDialog.h"
#include "economy/LivesSystem.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Device.h"
#include "engine/Http.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "flow/BaseScene.h"
#include "flow/GameScene.h"
#include "flow/GameView.h"
#include "flow/LevelAvatar.h"
#include "flow/LevelButton.h"
#include "flow/LevelScene.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "framework/UIMgr.h"
#include "guide/GuideControl.h"
#include "host/desktop/DesktopHost.h"
#include "network/ServicesProcess.h"
#include "support/ContactSheet.h"
#include "support/Look.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Brightvale;
using Common::GameCore::EViewState;
using Common::GameCore::EViewType;
using Common::GameCore::UIMgr;
using Tilecraft::Game::Common::BoosterType;
using Tilecraft::Game::Common::StartDashBoosterType;
using Tilecraft::Game::Scenes::GameScene;
using Tilecraft::Game::Scenes::LevelScene;
namespace fs = std::filesystem;

namespace {

// A failed check inside a game run: the reason on stderr (the parent shows it), exit status 1.
#define SESSION_CHECK(cond, what)                                                                \
  do {                                                                                           \
    if (!(cond)) {                                                                               \
      std::fprintf(stderr, "first session failed: %s (%s)\n", std::string(what).c_str(), #cond); \
      std::fflush(stderr);                                                                       \
      std::_Exit(1);                                                                             \
    }                                                                                            \
  } while (0)

// The player was away this long between the two runs (device clock).
constexpr int64_t kAwaySeconds = 90;
constexpr double kFrame = 1.0 / 30;

// BV_LOOK_SIZE / BV_LOOK_LANG (support/Look.h) replay the session at another size or in another language.
fs::path ShotDir() { return fs::path(BV_BINARY_DIR) / "screenshots" / ("first-session" + TestSupport::LookSuffix()); }

// What the parent hands to both runs.
struct SessionSetup {
  fs::path profile;  // the player's data
  fs::path work;     // the runs' notes to each other
  std::string services;
  int64_t deviceStartMs = 0;  // the device clock when the first run starts
};

// One run of the game in the window, started as main() starts it (the first scene, the splash, the
// loading view, the map), with the frame loop in the test's hands.
class GameRun {
 public:
  GameRun(const SessionSetup& setup, int64_t deviceStartMs) : setup_(setup), deviceStartMs_(deviceStartMs) {
    setenv("BRIGHTVALE_SERVICES_URL", setup.services.c_str(), 1);
    Engine::Device::SetProfileDirectory(setup.profile);
    // The device clock follows the game's virtual clock, so the lives countdown is the same on
    // every machine.
    Engine::DeviceClock::Set([this] {
      const double t = rt ? rt->Time().unscaledTime : 0;
      return deviceStartMs_ + static_cast<int64_t>(std::llround(t * 1000));
    });
    Engine::Random::SeedShared(7);
    Engine::SdlBackendOptions so;
    so.width = 450;
    so.height = 800;
    TestSupport::ApplyLook(so.width, so.height);
    so.softwareRenderer = true;  // the quicker of the two for many frames
    auto backend = Engine::SdlBackend::Create(so);
    SESSION_CHECK(backend != nullptr, "the window opens");
    sdl = backend.get();
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    rt->SetTargetFrameRate(60);
    Engine::Audio::Open(false);
    App::AppOptions options;
    options.seed = 7;
    options.ads = "normal";  // videos play the host's 5 s page
    options.abFile = (setup.work / "ab.json").string();
    std::string error;
    SESSION_CHECK(App::InstallPlatform(*rt, options, error), error);
    rt->AddSceneLoadedListener([this](const std::string& name) { scenes.push_back(name); });
    rt->LoadScene(App::RegisterScenes(*rt, options));
    std::ifstream in(setup.work / "shots.txt");
    for (std::string line; std::getline(in, line);) ++shotCount_;
  }
  ~GameRun() {
    App::UninstallPlatform();
    rt.reset();
    Engine::DeviceClock::Reset();
  }

  // ---- the frame loop ----

  void Frame() {
    if (steer) steer();
    rt->Frame(kFrame);
    Engine::Http::Wait(1);
    Watch();
  }
  bool Until(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void Run(double seconds) {
    Until([] { return false; }, seconds);
  }
  // The window is closed as a player closes it: the window system's quit, then main()'s way out.
  void Close() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    SESSION_CHECK(Until([&] { return rt->QuitRequested(); }, 1), "the window closes");
  }

  // ---- what the player sees ----

  UIMgr& Ui() { return *UIMgr::Instance(); }
  bool Open(const std::string& view) { return UIMgr::Existing() && Ui().GetState(view) == EViewState::Open; }
  Engine::Node* Node(const std::string& view, const std::string& path) {
    Common::GameCore::IView* v = UIMgr::Existing() ? Ui().FindView(view) : nullptr;
    return v && v->root() ? v->root()->Find(path) : nullptr;
  }
  std::string Label(const std::string& view, const std::string& path) {
    Engine::Node* n = Node(view, path);
    auto* t = n ? n->GetComponent<Engine::Text>() : nullptr;
    return t ? t->text : "";
  }
  bool Shown(const std::string& view, const std::string& path) {
    Engine::Node* n = Node(view, path);
    return n && n->ActiveInHierarchy();
  }
  bool OnMap() { return rt->ActiveSceneName() == "LevelScene" && Open("GameView") && !Open("LoadingView"); }
  GameScene* Game() { return GameScene::Instance; }
  int LevelPlaying() { return Game() && Game()->level ? Game()->level->id : 0; }
  // The screen a player faces: the host's page, then the top view of the upper layers, the open
  // scene popup, the lower layers' views (but the map's top bar), the scene.
  std::string TopScreen() {
    if (auto* host = Desktop::DesktopHost::Current(); host && host->Page() != Desktop::HostPage::None)
      return host->Page() == Desktop::HostPage::Video ? "HostVideo" : "HostPage";
    UIMgr* ui = UIMgr::Existing();
    auto top = [&](EViewType from, EViewType to) -> std::string {
      for (int t = static_cast<int>(from); ui && t >= static_cast<int>(to); --t) {
        auto type = static_cast<EViewType>(t);
        if (type == EViewType::Transition) continue;
        auto* v = ui->GetLast(type);
        if (v && v->root() && v->root()->ActiveInHierarchy() && v->ClassName() != "GameView") return v->ClassName();
      }
      return "";
    };
    if (std::string v = top(EViewType::Other, EViewType::SubDialog); !v.empty()) return v;
    if (auto* scene = Tilecraft::Core::BaseScene::Current())
      if (auto* popup = scene->TopPopup(); popup && !popup->Closing()) return popup->GetNode()->Name();
    if (std::string v = top(EViewType::Main, EViewType::Ground); !v.empty()) return v;
    return rt->ActiveSceneName();
  }

  // ---- the player's hands ----

  void Press(Engine::Node* n, const std::string& what) {
    SESSION_CHECK(n && n->ActiveInHierarchy(), what + " is there to press");
    Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
    Engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    rt->GetInput().PointerDown(c);
    Frame();
    rt->GetInput().PointerUp(c);
    Frame();
  }
  void Press(const std::string& view, const std::string& path) { Press(Node(view, path), view + "/" + path); }
  // Waits until a view is open and its opening has played, then presses one of its buttons.
  void PressWhenOpen(const std::string& view, const std::string& path) {
    SESSION_CHECK(Until([&] { return Open(view) && Shown(view, path); }, 20), view + " opens with " + path);
    Run(0.7);
    Press(view, path);
  }
  void Drag(Engine::Vec2 a, Engine::Vec2 b) {
    rt->GetInput().PointerDown(a);
    Frame();
    rt->GetInput().PointerMove(b);
    Frame();
    rt->GetInput().PointerUp(b);
    Frame();
  }

  // ---- the autopilot ----

  void StartPilot() {
    App::StartAutopilot(*rt, 7);
    pilot_ = rt->PersistentRoot().Find("Autopilot");
    SESSION_CHECK(pilot_ != nullptr, "the autopilot starts");
  }
  void Pilot(bool on) {
    if (pilot_ && pilot_->ActiveSelf() != on) pilot_->SetActive(on);
  }

  // ---- screenshots ----

  // Saves the frame on the screen as the next numbered shot.
  void Shot(const std::string& name, const std::string& caption) {
    fs::create_directories(ShotDir());
    char file[160];
    std::snprintf(file, sizeof file, "%02d-%s.png", ++shotCount_, name.c_str());
    SESSION_CHECK(sdl->Screenshot((ShotDir() / file).string()), std::string("screenshot ") + file);
    std::ofstream(setup_.work / "shots.txt", std::ios::app) << file << '\t' << caption << '\n';
  }
  // Every screen that stays on top for half a second is shot once, named after it; callers give
  // a caption for the next shot of a screen (the level it is about, say).
  void Watch() {
    if (!watching) return;
    const std::string screen = TopScreen();
    const double now = rt->Time().unscaledTime;
    if (screen != screen_) {
      screen_ = screen;
      since_ = now;
      shotThis_ = false;
    }
    if (shotThis_ || now - since_ < 0.5) return;
    shotThis_ = true;
    if (screen == "WaitingView" || screen == "Splash") return;  // busy overlays and the bare splash
    std::string caption = captionPrefix + screen;
    if (LevelPlaying() > 0 && (screen == "Game" || screen.find("Popup") != std::string::npos))
      caption += " L" + std::to_string(LevelPlaying());
    if (auto* ready = dynamic_cast<Brightvale::Game::ReadyDialog*>(UIMgr::Existing()->FindView(screen)))
      caption += " L" + std::to_string(ready->numLevel);
    std::string name = screen;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Shot(name, caption);
  }

  // ---- the player's belongings ----

  nlohmann::json Belongings() {
    auto& store = Engine::Store::Shared();
    auto& prefs = PlayerPrefsMgr::Instance();
    nlohmann::json j;
    j["next_level"] = store.GetInt("next_level", 1);
    for (int level = 1; level <= 3; ++level)
      j["stars"][std::to_string(level)] = store.GetInt(PlainKeys::LevelStars(level), 0);
    j["coins"] = UserModel::Instance().CoinCount();
    j["cash"] = UserModel::Instance().CashValue();
    for (BoosterType t : {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch, BoosterType::ColorBomb})
      j["boosters"][std::string(Tilecraft::Game::Common::ToString(t))] = store.GetInt(PlainKeys::NumBoosters(t), 0);
    for (StartDashBoosterType t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                                   StartDashBoosterType::AddMoves})
      j["start_boosters"][std::string(Tilecraft::Game::Common::ToString(t))] = prefs.GetOpenBoosterCount(t);
    j["lives"] = LivesSystem::Instance().Lives();
    j["countdown"] = LivesSystem::Instance().RunningCountdown() ? LivesSystem::Instance().TimeSpan() : -1;
    j["check_in_days"] = prefs.AllCheckInTime();
    return j;
  }
  int64_t DeviceNowMs() const { return Engine::DeviceClock::UtcMs(); }

  std::unique_ptr<Engine::Runtime> rt;
  Engine::SdlBackend* sdl = nullptr;
  std::vector<std::string> scenes;
  std::function<void()> steer;  // the player's own choices, looked at before every frame
  bool watching = true;
  std::string captionPrefix;  // before every caption of the watcher's shots

 private:
  SessionSetup setup_;
  int64_t deviceStartMs_;
  Engine::Node* pilot_ = nullptr;
  int shotCount_ = 0;
  std::string screen_;
  double since_ = 0;
  bool shotThis_ = true;
};

// The stars a map button shows in yellow.
int StarsShown(int level) {
  auto* b = LevelScene::Instance ? LevelScene::Instance->ButtonFor(level) : nullptr;
  if (!b || b->numLevel != level) return -1;
  int n = 0;
  for (Engine::Image* s : b->stars)
    if (s && s->sprite && b->yellowStarSprite.find(std::string(s->sprite->Name())) != std::string::npos) ++n;
  return n;
}

// A move a poor player makes: two plain candies, as high on the board as there are any, so little
// falls and cascades rarely help.
bool PoorMove(Tilecraft::Game::Common::GameBoard& board, Engine::Vec2& from, Engine::Vec2& to) {
  using Tilecraft::Game::Common::TileKind;
  const Tilecraft::Game::Common::Swap* best = nullptr;
  auto plain = [](Tilecraft::Game::Common::Tile* t) {
    return t && t->Is(TileKind::Candy) && !t->Is(TileKind::StripedCandy) && !t->Is(TileKind::WrappedCandy) &&
           !t->Is(TileKind::ColorBomb);
  };
  for (const auto& s : board.possibleSwaps)
    if (plain(s.tileA) && plain(s.tileB) &&
        (!best || std::min(s.tileA->y, s.tileB->y) < std::min(best->tileA->y, best->tileB->y)))
      best = &s;
  if (!best) return false;
  Engine::Camera* cam = Engine::Camera::Main();
  from = cam->WorldToScreen(best->tileA->GetNode()->WorldPosition());
  to = cam->WorldToScreen(best->tileB->GetNode()->WorldPosition());
  return true;
}

// ---- the first run ----

void FirstRun(const SessionSetup& setup) {
  {
    GameRun game(setup, setup.deviceStartMs);
    auto& prefs = PlayerPrefsMgr::Instance();

    // Start-up: the splash, the loading view's bar, then the map with its top bar.
    game.watching = false;
    SESSION_CHECK(game.Until([&] { return game.rt->ActiveSceneName() == "Splash" && game.Open("LoadingView"); }, 5),
                  "the splash opens the loading view");
    game.Run(0.3);
    game.Shot("splash", "Splash / loading starts");
    SESSION_CHECK(game.Until([&] { return std::atoi(game.Label("LoadingView", "Panel/Text").c_str()) >= 50; }, 10),
                  "the loading bar fills");
    game.Shot("loading", "Loading " + game.Label("LoadingView", "Panel/Text"));
    SESSION_CHECK(game.Until([&] { return game.OnMap(); }, 30), "the map opens after loading");
    SESSION_CHECK(game.scenes == (std::vector<std::string>{"Init", "Splash", "LevelScene"}),
                  "the scenes of a start in order");
    game.watching = true;
    game.Run(0.7);
    SESSION_CHECK(StarsShown(1) == 0 && LevelScene::Instance->ButtonFor(1)->GetState() ==
                                            Tilecraft::Game::Scenes::LevelButton::State::Current,
                  "a new player's map leads to level 1");
    SESSION_CHECK(prefs.CanShowGuide("Match1"), "the tutorial is still to come");

    // The autopilot plays on from the map: level 1 with its tutorial.
    std::map<int, int> starts;  // attempts per level
    int lastSeen = 0;
    bool tutorialShot = false, pastLevel3 = false;
    game.StartPilot();
    game.steer = [&] {
      const int playing = game.LevelPlaying();
      if (playing != lastSeen && playing > 0) ++starts[playing];
      lastSeen = playing;
      auto& ready = game.Ui().GetView<Brightvale::Game::ReadyDialog>();
      pastLevel3 = pastLevel3 || (game.Open("ReadyDialog") && ready.numLevel >= 4);
      // The first try of level 2 is this player's own (badly, once its tutorial is followed), as is
      // the choice when its moves run out, and everything after level 3.
      GameScene* scene = game.Game();
      const bool ownTry = playing == 2 && starts[2] == 1 &&
                          !(scene->gameStarted && scene->guideControl && scene->guideControl->IsInGuide());
      const bool ownChoice = game.Open("NoMoveDialog") && starts[2] == 1;
      game.Pilot(!ownTry && !ownChoice && !pastLevel3);
      if (!tutorialShot && playing == 1 && scene->guideControl && scene->guideControl->HandVisible()) {
        tutorialShot = true;
        game.Run(0.3);  // the hand has moved a little along its path
        game.Shot("tutorial", "Level 1 tutorial hand");
      }
    };
    SESSION_CHECK(game.Until([&] { return game.LevelPlaying() == 1 && game.Game()->gameStarted; }, 20),
                  "level 1 starts from the map");
    SESSION_CHECK(game.Game()->guideControl && game.Game()->guideControl->IsInGuide(), "level 1 teaches");
    SESSION_CHECK(game.Until([&] { return game.Game()->gameFinished; }, 120), "level 1 ends");
    SESSION_CHECK(game.Until([] { return App::GetAutopilotFigures().wins == 1; }, 1), "level 1 won");
    SESSION_CHECK(!prefs.CanShowGuide("Match1"), "the tutorial is done for good");
    SESSION_CHECK(Engine::Store::Shared().GetInt("next_level", 1) == 2, "the win opened level 2");

    // The win dialog, the star reward, then the map walks the avatar on to level 2 and offers it.
    SESSION_CHECK(game.Until([&] { return game.Open("WinDialog"); }, 20), "the win dialog opens");
    SESSION_CHECK(game.Until([&] { return game.OnMap() && LevelScene::Instance && LevelScene::Instance->avatar; }, 60),
                  "back on the map after level 1");
    Engine::Node* avatar = LevelScene::Instance->avatar->GetNode();
    const Engine::Vec2 startAt = avatar->GetComponent<Engine::RectTransform>()->anchoredPosition;
    SESSION_CHECK(game.Until([&] { return game.Open("ReadyDialog"); }, 10), "the map offers the next level");
    const Engine::Vec2 endAt = avatar->GetComponent<Engine::RectTransform>()->anchoredPosition;
    SESSION_CHECK(std::hypot(endAt.x - startAt.x, endAt.y - startAt.y) > 20, "the avatar walked on");
    SESSION_CHECK(game.Ui().GetView<Brightvale::Game::ReadyDialog>().numLevel == 2, "level 2's start dialog");
    SESSION_CHECK(StarsShown(1) == Engine::Store::Shared().GetInt(PlainKeys::LevelStars(1), 0) && StarsShown(1) > 0,
                  "level 1's stars on its button");

    // Level 2, first try: its tutorial, then small matches at the top of the board until the
    // moves run out short of the score.
    SESSION_CHECK(game.Until([&] { return game.LevelPlaying() == 2 && game.Game()->gameStarted; }, 20),
                  "level 2 starts");
    int poorMoves = 0;
    SESSION_CHECK(game.Until(
                      [&] {
                        GameScene* scene = game.Game();
                        if (scene->gameFinished) return true;
                        auto* board = scene->gameBoard;
                        Engine::Vec2 a, b;
                        const bool taught = scene->guideControl && scene->guideControl->IsInGuide();
                        if (!taught && scene->AcceptsBoardInput() && board->IsSettled() && !board->IsRegenerating() &&
                            PoorMove(*board, a, b)) {
                          game.Drag(a, b);
                          ++poorMoves;
                        }
                        return false;
                      },
                      120),
                  "level 2's moves run out");
    SESSION_CHECK(game.Game()->gameBoard->currentLimit == 0 && poorMoves > 0,
                  "level 2 lost: " + std::to_string(poorMoves) + " poor moves, " +
                      std::to_string(game.Game()->gameBoard->gameState.score) + " points");
    SESSION_CHECK(!prefs.CanShowGuide("Tool1"), "level 2's tutorial was followed to its end");
    // Out of moves: the banner, then the offer of more moves, declined.
    game.PressWhenOpen("NoMoveDialog", "Panel/btn_close");
    SESSION_CHECK(game.Until([&] { return game.OnMap() && game.Open("RetryDialog"); }, 20),
                  "the map offers the retry dialog");
    SESSION_CHECK(game.Ui().GetView<Brightvale::Game::RetryDialog>().numLevel == 2, "the retry is level 2");
    SESSION_CHECK(Engine::Store::Shared().GetInt("next_level", 1) == 2, "the loss opened nothing");

    // The autopilot retries and wins, walks on to level 3 and wins it through its tutorial; the
    // star rewards follow; the map offers level 4.
    SESSION_CHECK(game.Until([] { return App::GetAutopilotFigures().wins == 2; }, 150), "level 2 won on the retry");
    SESSION_CHECK(starts[2] == 2, "level 2 was played twice");
    SESSION_CHECK(game.Until([] { return App::GetAutopilotFigures().wins == 3; }, 150), "level 3 won");
    SESSION_CHECK(game.Until(
                      [&] {
                        return game.OnMap() && game.Open("ReadyDialog") &&
                               game.Ui().GetView<Brightvale::Game::ReadyDialog>().numLevel == 4;
                      },
                      90),
                  "the map offers level 4");
    const auto& figures = App::GetAutopilotFigures();
    SESSION_CHECK(figures.pressesByScreen.count("StarRewardDialog") > 0, "a star reward was opened and claimed");
    SESSION_CHECK(figures.stuckBacks == 0, "no screen left the autopilot stuck");
    game.PressWhenOpen("ReadyDialog", "Panel/btn_close");

    // The check-in calendar: the autopilot opened it from the map's daily button (a first day's
    // calendar never offers itself) and claimed day 1 through its box; the map's button shows it
    // claimed, once.
    SESSION_CHECK(figures.pressesByScreen.count("SigninRewardBoxDialog") > 0, "day 1's box was opened");
    SESSION_CHECK(prefs.CheckInDay() == 1 && prefs.IsTodayCheckIn() && prefs.AllCheckInTime() == 1,
                  "day 1 is claimed, once");
    game.Run(0.5);
    game.Press("GameView", "SafeArea/Buttons/btn_daily");
    SESSION_CHECK(game.Until([&] { return game.Open("DailyRewardDialog"); }, 5), "the calendar opens");
    game.Run(0.8);
    game.PressWhenOpen("DailyRewardDialog", "Panel/btn_close");

    // The lives shop from the top bar's "+": a life for a video (the shop's offer while the cash
    // economy is on).
    SESSION_CHECK(game.Until([&] { return !game.Open("DailyRewardDialog"); }, 5), "the calendar closed");
    const int livesBefore = LivesSystem::Instance().Lives();
    SESSION_CHECK(livesBefore < LivesSystem::Instance().GetLimits().maxLives, "a life is missing");
    game.Run(0.5);
    game.Press("GameView", "SafeArea/Bar/Lives/btn_add");
    game.PressWhenOpen("BuyLivesDialog", "Panel/btn_video");
    SESSION_CHECK(game.Until([&] { return game.TopScreen() == "HostVideo"; }, 5), "the video plays");
    SESSION_CHECK(game.Until([&] { return game.TopScreen() != "HostVideo"; }, 10), "the video ends");
    SESSION_CHECK(game.Until([&] { return game.Open("CommonRewardDialog"); }, 5), "the shop confirms the lives");
    SESSION_CHECK(LivesSystem::Instance().Lives() > livesBefore, "the shop gave a life");
    SESSION_CHECK(game.Label("GameView", "SafeArea/Bar/Lives/num") == std::to_string(LivesSystem::Instance().Lives()),
                  "the top bar shows the new lives at once: " + game.Label("GameView", "SafeArea/Bar/Lives/num"));
    game.PressWhenOpen("CommonRewardDialog", "Panel/btn_claim");
    SESSION_CHECK(game.Until([&] { return game.TopScreen() == "LevelScene"; }, 5), "back on the map");
    game.Run(1.0);

    // What the player leaves with, as the map shows it; then the window is closed.
    nlohmann::json earned = game.Belongings();
    SESSION_CHECK(earned["next_level"] == 4, "three levels won");
    SESSION_CHECK(earned["countdown"].get<int64_t>() > 0, "a life is on its way");
    earned["quit_device_ms"] = game.DeviceNowMs();
    earned["lives_label"] = game.Label("GameView", "SafeArea/Bar/Lives/num");
    earned["coins_label"] = game.Label("GameView", "SafeArea/Bar/Coins/num");
    earned["cash_label"] = game.Label("GameView", "SafeArea/Bar/Cash/lb_cash");
    game.Shot("map-at-quit", "Map at quit: " + earned["coins_label"].get<std::string>() + " coins");
    std::ofstream(setup.work / "earned.json") << earned.dump(1);
    game.Close();
  }
  std::exit(0);  // as main() returns
}

// ---- the second run ----

void SecondRun(const SessionSetup& setup) {
  std::ifstream in(setup.work / "earned.json");
  nlohmann::json earned = nlohmann::json::parse(in, nullptr, false);
  SESSION_CHECK(earned.is_object(), "the first run's notes");
  {
    GameRun game(setup, earned["quit_device_ms"].get<int64_t>() + kAwaySeconds * 1000);
    game.captionPrefix = "Restart: ";
    SESSION_CHECK(game.Until([&] { return game.OnMap(); }, 30), "the map opens after loading");
    const double mapAt = game.rt->Time().unscaledTime;
    const nlohmann::json found = game.Belongings();
    // The top bar as the map opened it: the countdown goes on from where it was, less the time
    // the game was closed and the start-up.
    const auto& lives = LivesSystem::Instance();
    const int64_t expected = earned["countdown"].get<int64_t>() - kAwaySeconds - static_cast<int64_t>(mapAt);
    SESSION_CHECK(expected > 0, "the test's timing leaves the life on its way");
    SESSION_CHECK(lives.RunningCountdown() && std::llabs(lives.TimeSpan() - expected) <= 1,
                  "the countdown went on: " + std::to_string(lives.TimeSpan()) + " s left, " +
                      std::to_string(expected) + " expected");
    SESSION_CHECK(game.Label("GameView", "SafeArea/Bar/Lives/time") ==
                      Tilecraft::Game::UI::GameView::CountdownText(lives.TimeSpan()),
                  "the top bar shows the countdown: " + game.Label("GameView", "SafeArea/Bar/Lives/time"));
    game.Run(0.7);
    SESSION_CHECK(found["next_level"] == earned["next_level"], "the next level");
    SESSION_CHECK(found["stars"] == earned["stars"], "the stars of each level: " + found["stars"].dump());
    for (int level = 1; level <= 3; ++level)
      SESSION_CHECK(StarsShown(level) == earned["stars"][std::to_string(level)], "the map shows level stars");
    SESSION_CHECK(found["coins"] == earned["coins"],
                  "the coins: " + found["coins"].dump() + " of " + earned["coins"].dump());
    SESSION_CHECK(std::abs(found["cash"].get<double>() - earned["cash"].get<double>()) < 0.005,
                  "the cash: " + found["cash"].dump() + " of " + earned["cash"].dump());
    SESSION_CHECK(found["boosters"] == earned["boosters"], "the boosters: " + found["boosters"].dump());
    SESSION_CHECK(found["start_boosters"] == earned["start_boosters"], "the start boosters");
    SESSION_CHECK(found["lives"] == earned["lives"], "the lives: " + found["lives"].dump());
    SESSION_CHECK(found["check_in_days"] == earned["check_in_days"], "the check-in");
    SESSION_CHECK(game.Label("GameView", "SafeArea/Bar/Coins/num") == earned["coins_label"], "the coins shown");
    SESSION_CHECK(game.Label("GameView", "SafeArea/Bar/Cash/lb_cash") == earned["cash_label"], "the cash shown");
    SESSION_CHECK(game.Label("GameView", "SafeArea/Bar/Lives/num") == earned["lives_label"], "the lives shown");
    SESSION_CHECK(!game.Open("DailyRewardDialog"), "today's check-in is done: no calendar");
    game.Shot("restart-map", "Restart: map, " + game.Label("GameView", "SafeArea/Bar/Lives/time") + " to a life");

    // The map's current level is the next one: its button opens level 4's start dialog.
    auto* button = LevelScene::Instance->ButtonFor(4);
    SESSION_CHECK(button && button->GetState() == Tilecraft::Game::Scenes::LevelButton::State::Current,
                  "level 4 is the current level");
    game.Press(button->GetNode(), "level 4's button");
    SESSION_CHECK(game.Until([&] { return game.Open("ReadyDialog"); }, 5), "level 4's start dialog");
    SESSION_CHECK(game.Ui().GetView<Brightvale::Game::ReadyDialog>().numLevel == 4, "it is level 4");
    game.Run(0.7);
    game.Close();
  }
  std::exit(0);
}

std::vector<TestSupport::SheetShot> ShotList(const fs::path& work) {
  std::vector<TestSupport::SheetShot> shots;
  std::ifstream in(work / "shots.txt");
  for (std::string line; std::getline(in, line);) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string file = line.substr(0, tab);
    shots.push_back({(ShotDir() / file).string(), file.substr(0, 2) + " " + line.substr(tab + 1)});
  }
  return shots;
}

}  // namespace

TEST(FirstSessionWindow, ANewPlayersFirstSessionAndEverythingEarnedIsThereAfterARestart) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  NetTest::TempDir profile, work;
  std::error_code ec;
  fs::remove_all(ShotDir(), ec);
  // A new player starts with five lives (the A/B record the host answers), so the first level
  // already starts a refill countdown.
  std::ofstream(work.Path() / "ab.json") << R"({"1041": [{"live_times": 5, "live_cd": 300, "live_full": 5,
    "live_init": 5, "item_max": 10, "balance_max": 9000, "interstitial_level": 4, "rate_level_1": 10,
    "rate_level_2": 20}]})";
  // The services' day is at its noon, so no midnight falls inside the session.
  const int64_t nowS = Engine::DeviceClock::UtcMs() / 1000;
  const int64_t offset = 12 * 3600 - nowS % 86400;
  NetTest::ServicesProcess services({"--time-offset", std::to_string(offset) + "s"});
  ASSERT_TRUE(services.Running());
  SessionSetup setup{profile.Path(), work.Path(), services.Origin(), (nowS + offset) * 1000};

  EXPECT_EXIT(FirstRun(setup), ::testing::ExitedWithCode(0), "") << "the first run";
  ASSERT_TRUE(fs::exists(work.Path() / "earned.json")) << "the first run ended early";
  EXPECT_EXIT(SecondRun(setup), ::testing::ExitedWithCode(0), "") << "the restart";

  const auto shots = ShotList(work.Path());
  EXPECT_GE(shots.size(), 20u) << "a shot of every screen";
  std::string error;
  EXPECT_TRUE(TestSupport::MakeContactSheet(shots, (ShotDir() / "contact-sheet.png").string(), error)) << error;
}
