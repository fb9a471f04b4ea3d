// The start-up against the real services stand-in: the whole road into the map with the server
// time, the remote configuration (a remote layout that level 15 then plays) and the gift-card
// path; and a stand-in that is down at first, which the loading view waits for without a restart.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/StartupServices.h"
#include "board/Level.h"
#include "board/Utils.h"
#include "economy/LevelWebConfig.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "economy/ViewControl.h"
#include "engine/Http.h"
#include "engine/Log.h"

using StartupTest::Start;

TEST(StartupWithServices, TheMapOpensWithServerTimeRemoteDocumentsAndTheWallet) {
  NetTest::ServicesProcess services;
  auto profile = StartupTest::FreshProfile("services");
  App::AppOptions options;
  options.giftcard = "on";
  Start start(profile, options);
  StartupTest::ServiceClients clients(services.Origin());
  int failuresBefore = Brightvale::ViewControl::Instance().TimeFailures();
  start.afterFrame = [] { Engine::Http::Wait(1); };
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_TRUE(start.stepsAtActivation);
  EXPECT_EQ(Brightvale::ViewControl::Instance().TimeFailures(), failuresBefore);
  EXPECT_FLOAT_EQ(Brightvale::UserModel::Instance().CurrencyRate, 1.0f);

  // The stand-in's full set was adopted, level 15's remote layout among it.
  std::ifstream versionFile(std::filesystem::path(BV_TEST_SOURCE_DIR) / "services" / "data" / "config_version.json");
  const auto version = nlohmann::json::parse(versionFile, nullptr, false);
  ASSERT_TRUE(version.is_object());
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().ConfigVersion(), version.value("Version", int64_t{-1}));
  std::string error;
  auto remote = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(remote) << error;
  EXPECT_EQ(remote->limit, 24);
  EXPECT_EQ(remote->availableColors.size(), 5u);
  EXPECT_EQ(remote->id, 15);

  // Levels 51-96 are the generated ones the stand-in serves: 51 plays a layout of its own, not a
  // replay of level 21.
  auto fiftyOne = Tilecraft::Game::Common::Utils::LoadLevel(51, error);
  ASSERT_TRUE(fiftyOne) << error;
  auto twentyOne = Tilecraft::Game::Common::Utils::LoadLevel(21, error);
  ASSERT_TRUE(twentyOne) << error;
  EXPECT_EQ(fiftyOne->id, 51);
  auto layout = [](const Tilecraft::Game::Common::Level& l) {
    std::string s = std::to_string(l.width) + "x" + std::to_string(l.height) + " " + std::to_string(l.limit);
    for (auto& g : l.goals) s += "; " + g->ToString();
    return s;
  };
  EXPECT_NE(layout(*fiftyOne), layout(*twentyOne));
  EXPECT_TRUE(Brightvale::LevelWebConfig::GetLevel(51)) << "level 51 comes from the remote configuration";

  // A layout that does not decode plays the packaged file, with a log line.
  Brightvale::WebConfigControl::Instance().m_datas["level15"] = R"({"width": 8, "height": 8, "tiles": []})";
  Engine::Log::Capture log;
  auto fallback = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(fallback) << error;
  EXPECT_EQ(fallback->limit, 20);
  EXPECT_TRUE(log.Contains("remote level ignored"));
}

TEST(StartupWithServices, WithTheStandInDownTheLoadingViewWaitsAndEntersTheMapOnceItAnswers) {
  NetTest::ReservedPort reserved;  // refused until the stand-in comes up on it
  const int port = reserved.Port();
  auto profile = StartupTest::FreshProfile("down");
  App::AppOptions options;
  options.giftcard = "off";
  Start start(profile, options);
  StartupTest::ServiceClients clients("http://127.0.0.1:" + std::to_string(port));
  start.afterFrame = [] { Engine::Http::Wait(1); };
  int failuresBefore = Brightvale::ViewControl::Instance().TimeFailures();
  start.RunFor(10);
  EXPECT_EQ(start.rt->ActiveSceneName(), "Splash");
  EXPECT_EQ(start.labels.back(), "99%");
  EXPECT_GE(Brightvale::ViewControl::Instance().TimeFailures() - failuresBefore, 5) << "asked again every second";

  reserved.Release();
  NetTest::ServicesProcess services({}, {}, port);
  ASSERT_TRUE(services.Running());
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_TRUE(start.stepsAtActivation);
  for (auto& l : start.labels) ASSERT_NE(l, "100%");
}
