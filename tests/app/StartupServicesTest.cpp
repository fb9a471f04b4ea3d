// The start-up against the real services stand-in: the whole road into the map with the server
// time, the remote configuration (a remote layout that level 15 then plays) and the gift-card
// path; and a stand-in that is down at first, which the loading view waits for without a restart.
#include "app/StartupServices.h"
#include "board/Level.h"
#include "board/Utils.h"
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

  // The full set of version 1 was adopted, level 15's remote layout among it.
  EXPECT_EQ(Brightvale::PlayerPrefsMgr::Instance().ConfigVersion(), 1);
  std::string error;
  auto remote = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(remote) << error;
  EXPECT_EQ(remote->limit, 24);
  EXPECT_EQ(remote->availableColors.size(), 5u);
  EXPECT_EQ(remote->id, 15);

  // A layout that does not decode plays the packaged file, with a log line.
  Brightvale::WebConfigControl::Instance().m_datas["level15"] = R"({"width": 8, "height": 8, "tiles": []})";
  Engine::Log::Capture log;
  auto fallback = Tilecraft::Game::Common::Utils::LoadLevel(15, error);
  ASSERT_TRUE(fallback) << error;
  EXPECT_EQ(fallback->limit, 20);
  EXPECT_TRUE(log.Contains("remote level ignored"));
}

TEST(StartupWithServices, WithTheStandInDownTheLoadingViewWaitsAndEntersTheMapOnceItAnswers) {
  int port = NetTest::ClosedPort();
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

  NetTest::ServicesProcess services({}, {}, port);
  ASSERT_TRUE(services.Running());
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 60)) << services.LogText();
  EXPECT_TRUE(start.stepsAtActivation);
  for (auto& l : start.labels) ASSERT_NE(l, "100%");
}
