// The A/B record's daily limits reach the midnight refill: a game started with an --ab file
// spends its video grants, plays through midnight on the virtual clock, and finds them refilled
// to the record's figures, not the built-in ones.
#include <fstream>

#include "app/StartupSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"

using StartupTest::Start;

TEST(RemoteLimits, ItemMaxAndLiveTimesFromTheABFileAreWhatMidnightRefills) {
  auto profile = StartupTest::FreshProfile("ab-limits");
  const auto ab = profile / "ab.json";
  std::ofstream(ab) << R"({"1041": [{"live_times": 2, "live_cd": 300, "live_full": 5, "live_init": 10,
    "item_max": 4, "balance_max": 9000, "interstitial_level": 4, "rate_level_1": 10, "rate_level_2": 20}]})";
  App::AppOptions options;
  options.giftcard = "off";
  options.abFile = ab.string();
  Start start(profile, options);
  bool up = true;
  int requests = 0;
  StartupTest::FakeTimeService(up, requests);
  StartupTest::OfflineConfigService();
  ASSERT_TRUE(start.RunUntilScene("LevelScene", 12));

  // The day's grants are spent.
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  using Tilecraft::Game::Common::BoosterType;
  using Tilecraft::Game::Common::StartDashBoosterType;
  prefs.SetWatchAdsInGameBoosterTimes(BoosterType::Switch, 0);
  prefs.SetWatchAdsOpenBoosterTimes(StartDashBoosterType::AddMoves, 0);
  prefs.SetDoubleLivesTimes(0);

  // To one second before the next midnight in one step, then through it frame by frame.
  const auto now = Common::GameCore::TimeMgr::Instance().NowTime();
  const double toMidnight = 86400.0 - (now.Hour() * 3600 + now.Minute() * 60 + now.Second()) - 1;
  start.rt->Frame(toMidnight);
  start.RunFor(2.5);
  EXPECT_EQ(Common::GameCore::TimeMgr::Instance().NowTime().Hour(), 0);
  EXPECT_EQ(prefs.GetWatchAdsInGameBoosterTimes(BoosterType::Switch), 4);
  EXPECT_EQ(prefs.GetWatchAdsOpenBoosterTimes(StartDashBoosterType::AddMoves), 4);
  EXPECT_EQ(prefs.DoubleLivesTimes(), 2);
}
