// The check-in calendar in the real window against the services stand-in, over two runs of the
// game on one profile: the first claims day 1 from the map's daily button through its sign-in box;
// the second, with the stand-in's clock moved 26 hours on (both pinned away from midnight), greets the returning player
// with day 2, whose boxes are paid again for a video. Each run of the game is its own process (a fork), so the second
// starts as a restarted game does. Screenshots land in <build>/screenshots/daily-*.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/BoardTypes.h"
#include "economy/DailyRewardDialog.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/SigninRewardBoxDialog.h"
#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/SdlBackend.h"
#include "engine/Sprite.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "network/ServicesProcess.h"
#include "support/Need.h"
#include "support/Xvfb.h"

using namespace Brightvale;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

namespace {

// A failed check inside a game run: the reason on stderr (the parent shows it), exit status 1.
#define RUN_CHECK(cond, what)                                           \
  do {                                                                  \
    if (!(cond)) {                                                      \
      std::fprintf(stderr, "daily run failed: %s (%s)\n", what, #cond); \
      std::fflush(stderr);                                              \
      std::_Exit(1);                                                    \
    }                                                                   \
  } while (0)

std::filesystem::path ShotDir() { return std::filesystem::path(BV_BINARY_DIR) / "screenshots"; }

// One run of the game in the window, started as a player starts it (splash, loading, map), as
// main() wires it.
class GameRun {
 public:
  GameRun(const std::filesystem::path& profile, const std::string& services, const std::string& ads) {
    setenv("BRIGHTVALE_SERVICES_URL", services.c_str(), 1);
    Engine::Device::SetProfileDirectory(profile);
    Engine::SdlBackendOptions so;
    so.width = 450;
    so.height = 800;
    auto backend = Engine::SdlBackend::Create(so);
    RUN_CHECK(backend != nullptr, "the window opens");
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    rt = std::make_unique<Engine::Runtime>(std::move(ro));
    Engine::Audio::Open(true);
    App::AppOptions options;
    options.ads = ads;
    std::string error;
    RUN_CHECK(App::InstallPlatform(*rt, options, error), error.c_str());
    rt->LoadScene(App::RegisterScenes(*rt, options));
  }
  ~GameRun() {
    App::UninstallPlatform();
    rt.reset();
  }

  UIMgr& Ui() { return *UIMgr::Instance(); }
  bool Open(const std::string& view) { return UIMgr::Existing() && Ui().GetState(view) == EViewState::Open; }
  Engine::Node* Node(const std::string& view, const std::string& path) {
    Common::GameCore::IView* v = Ui().FindView(view);
    return v && v->root() ? v->root()->Find(path) : nullptr;
  }
  // A press and release at the middle of a node, as the mouse gives them.
  void Click(const std::string& view, const std::string& path) {
    Engine::Node* n = Node(view, path);
    RUN_CHECK(n && n->ActiveInHierarchy(), path.c_str());
    Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
    Engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    rt->GetInput().PointerDown(c);
    rt->Frame();
    rt->GetInput().PointerUp(c);
    rt->Frame();
  }
  std::string CardSprite(int day) {
    Engine::Node* bg = Node("DailyRewardDialog", DailyRewardDialog::ItemPath(day) + "/bg");
    auto* image = bg ? bg->GetComponent<Engine::Image>() : nullptr;
    return image && image->sprite ? std::string(image->sprite->Name()) : "";
  }
  bool Done(int day) {
    Engine::Node* done = Node("DailyRewardDialog", DailyRewardDialog::ItemPath(day) + "/done");
    return done && done->ActiveInHierarchy();
  }
  void Shot(const std::string& name) {
    rt->Frame();
    std::filesystem::create_directories(ShotDir());
    RUN_CHECK(rt->Backend().Screenshot((ShotDir() / ("daily-" + name + ".png")).string()), name.c_str());
  }
  // The map with its top bar, once loading has synchronised the game clock with the stand-in.
  void WaitForMap() {
    RUN_CHECK(rt->RunUntil([&] { return rt->ActiveSceneName() == "LevelScene" && Open("GameView"); }, 3000),
              "the map opens");
    rt->RunFor(0.6);
  }
  // The calendar, opened by the map's daily button or by itself for a returning player.
  void WaitForCalendar() {
    RUN_CHECK(rt->RunUntil([&] { return Open("DailyRewardDialog"); }, 3000), "the calendar opens");
    rt->RunFor(0.6);  // the open animation
  }
  int Stock(Tilecraft::Game::Common::BoosterType type) {
    return static_cast<int>(Engine::Store::Shared().GetInt(PlainKeys::NumBoosters(type), 0));
  }
  int StartStock(Tilecraft::Game::Common::StartDashBoosterType type) {
    return PlayerPrefsMgr::Instance().GetOpenBoosterCount(type);
  }
  int AllBoosters() {
    using Tilecraft::Game::Common::BoosterType;
    using Tilecraft::Game::Common::StartDashBoosterType;
    return Stock(BoosterType::Lollipop) + Stock(BoosterType::Switch) + Stock(BoosterType::ColorBomb) +
           StartStock(StartDashBoosterType::ReplaceWithSpecial) +
           StartStock(StartDashBoosterType::ReplaceWithColorBomb) + StartStock(StartDashBoosterType::AddMoves);
  }

  std::unique_ptr<Engine::Runtime> rt;
};

// First run: day 1 is today; its one box pays one tool; continue leaves the calendar claimed.
void ClaimDayOne(const std::filesystem::path& profile, const std::string& services) {
  {
    GameRun game(profile, services, "normal");
    game.WaitForMap();
    RUN_CHECK(!game.Open("DailyRewardDialog"), "a first run does not greet with the calendar");
    game.Click("GameView", "SafeArea/Buttons/btn_daily");
    game.WaitForCalendar();
    auto& prefs = PlayerPrefsMgr::Instance();
    RUN_CHECK(prefs.CheckInDay() == 1 && !prefs.IsTodayCheckIn(), "a new player starts on day 1");
    RUN_CHECK(game.CardSprite(1) == "daily_reward_bg_today", "day 1 is today's card");
    RUN_CHECK(game.CardSprite(2) == "daily_reward_bg_normal", "day 2 is not claimable yet");
    game.Shot("1-calendar");

    int before = game.AllBoosters();
    game.Click("DailyRewardDialog", DailyRewardDialog::ItemPath(2));  // not today: nothing
    RUN_CHECK(!game.Open("SigninRewardBoxDialog"), "another day's card claims nothing");
    game.Click("DailyRewardDialog", DailyRewardDialog::ItemPath(1));
    RUN_CHECK(game.rt->RunUntil([&] { return game.Open("SigninRewardBoxDialog"); }, 60), "the sign-in box opens");
    RUN_CHECK(prefs.IsTodayCheckIn() && prefs.AllCheckInTime() == 1, "the claim is recorded");
    game.rt->RunFor(3.5);  // the replay button after 1 s, continue after 3 s
    RUN_CHECK(game.AllBoosters() == before + 1 || game.AllBoosters() == before + 2, "one tool of amount 1 or 2");
    game.Shot("2-box");
    game.Click("SigninRewardBoxDialog", "Panel/btn_continue");
    game.rt->RunFor(0.5);
    RUN_CHECK(!game.Open("SigninRewardBoxDialog"), "continue closes the boxes");
    RUN_CHECK(game.Done(1) && game.CardSprite(1) == "daily_reward_bg_sel", "day 1 shows claimed");
    Engine::Node* countdown = game.Node("DailyRewardDialog", "Panel/Countdown");
    RUN_CHECK(countdown && countdown->ActiveInHierarchy(), "the countdown to the next day shows");
    game.Shot("3-claimed");
  }
  std::_Exit(0);
}

// Second run, a day later on the stand-in's clock: the midnight task has moved the calendar on.
void OfferDayTwo(const std::filesystem::path& profile, const std::string& services) {
  {
    GameRun game(profile, services, "instant");
    game.WaitForCalendar();
    auto& prefs = PlayerPrefsMgr::Instance();
    RUN_CHECK(prefs.CheckInDay() == 2 && !prefs.IsTodayCheckIn(), "day 2 is offered after midnight");
    RUN_CHECK(game.Done(1) && !game.Done(2), "day 1 stays done, day 2 is open");
    RUN_CHECK(game.CardSprite(2) == "daily_reward_bg_today", "day 2 is today's card");
    game.Shot("4-day2");

    int before = game.AllBoosters();
    game.Click("DailyRewardDialog", DailyRewardDialog::ItemPath(2));
    RUN_CHECK(game.rt->RunUntil([&] { return game.Open("SigninRewardBoxDialog"); }, 60), "the sign-in box opens");
    game.rt->RunFor(1.5);
    int paid = game.AllBoosters() - before;
    RUN_CHECK(paid >= 1, "the box pays a tool");
    game.Click("SigninRewardBoxDialog", "Panel/btn_more");  // the desktop host's instant video
    game.rt->RunFor(1.5);
    RUN_CHECK(game.AllBoosters() > before + paid, "the video pays the box again");
    RUN_CHECK(prefs.AllCheckInTime() == 2, "the replay counts no second claim");
    game.Shot("5-replay");
    game.Click("SigninRewardBoxDialog", "Panel/btn_claim");
    game.rt->RunFor(0.5);
    RUN_CHECK(!game.Open("SigninRewardBoxDialog") && game.Done(2), "claim closes; day 2 shows claimed");
  }
  std::_Exit(0);
}

bool AnalyticsHas(const std::filesystem::path& profile, const std::string& code, const std::string& tab) {
  std::ifstream in(profile / "analytics.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (line.find("\"" + code + "\"") != std::string::npos && line.find("\"" + tab + "\"") != std::string::npos)
      return true;
  return false;
}

}  // namespace

TEST(DailyRewardWindow, ClaimsDayOneAndOffersDayTwoAfterTheClockMovesPastMidnight) {
  TestSupport::Xvfb xvfb;
  BV_NEED(xvfb.Start(), "no Xvfb: " << xvfb.Error());
  NetTest::TempDir profile;
  // The services' day is at its next noon on the first run and 26 hours on for the second, so neither
  // run has a midnight inside it, whatever time the test runs at.
  const int64_t nowS = Engine::DeviceClock::UtcMs() / 1000;
  const int64_t toNoon = (12 * 3600 - nowS % 86400 + 86400) % 86400;  // the next noon: always forward
  {
    NetTest::ServicesProcess services({"--time-offset", std::to_string(toNoon) + "s"});
    ASSERT_TRUE(services.Running());
    EXPECT_EXIT(ClaimDayOne(profile.Path(), services.Origin()), ::testing::ExitedWithCode(0), "");
  }
  EXPECT_TRUE(AnalyticsHas(profile.Path(), "bright_daily_reward", "1"));
  {
    NetTest::ServicesProcess services({"--time-offset", std::to_string(toNoon + 26 * 3600) + "s"});
    ASSERT_TRUE(services.Running());
    EXPECT_EXIT(OfferDayTwo(profile.Path(), services.Origin()), ::testing::ExitedWithCode(0), "");
  }
  EXPECT_TRUE(AnalyticsHas(profile.Path(), "bright_daily_reward", "2"));
  EXPECT_TRUE(AnalyticsHas(profile.Path(), "bright_video_status", "signin_double"));
}
