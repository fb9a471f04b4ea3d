/*
 * Drives the ad features against a fake host: rewarded videos with their daily allowances,
 * interstitials and the banner. A video request goes out through the control, and the host's
 * answer comes back as a text message that settles the waiting callback. The tests then compare
 * callbacks, stored counters, toasts and analytics with the calls the host recorded.
 */
#include "economy/WatchVideoControl.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "engine/Runtime.h"
#include "host/AdvertisementManager.h"
#include "host/AppFaceMgr.h"
#include "host/BannerMgr.h"

using namespace Brightvale;

namespace {

class AdsTest : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    PlatformToGame::Instance().Install();
    // Only the toast hook matters here; it collects the text keys shown to the player.
    GameToPlatform::SetHooks({[](bool) {}, [this](const std::string& t) { toasts.push_back(t); }, nullptr});
    AdvertisementManager::ResetForTests();
    BannerMgr::Instance().ResetForTests();
    Common::AppFace::AssembleAppFace(AppFaceMgr::Instance());
  }
  void TearDown() override {
    Common::AppFace::AssembleAppFace(nullptr);
    AdvertisementManager::ResetForTests();
    BvTest::ProfileTest::TearDown();
  }
  // Plays the host's answer and runs a frame, so the callback has fired by the time the caller
  // checks its results.
  void Reply(const std::string& text) {
    Engine::HostBridge::SendMessage(kReceiverName, "Response", text);
    rt.Frame();
  }
  // Joins object, entrance and tab: here the level, the place that offered the video and the
  // status, which is 1 for a request, 2 for success and 3 for failure.
  std::vector<std::string> Tabs() {
    std::vector<std::string> tabs;
    for (auto& e : host->Uploads("bright_video_status")) tabs.push_back(e[1] + "/" + e[2] + "/" + e[3]);
    return tabs;
  }

  Engine::Runtime rt;
  std::vector<std::string> toasts;
};

}  // namespace

TEST_F(AdsTest, RewardedVideoReportsRequestAndOutcome) {
  Engine::Store::Shared().SetInt("next_level", 7);
  auto& control = WatchVideoControl::Instance();
  std::vector<bool> results;
  EXPECT_TRUE(control.WatchVideo([&](bool ok) { results.push_back(ok); }, "get_life"));
  // A second tap before the host answers: one host request, one callback.
  EXPECT_FALSE(control.WatchVideo([&](bool ok) { results.push_back(ok); }, "get_life"));
  EXPECT_EQ(toasts, std::vector<std::string>{"wait_moment"});
  EXPECT_EQ(host->Count("WatchVideoBridge"), 1);
  // The part after the colon is the outcome: 1 grants the reward, 0 does not.
  Reply("103:1");
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(PlayerPrefsMgr::Instance().WatchVideoSucceedTimes(), 1);
  control.WatchVideo([&](bool ok) { results.push_back(ok); }, "double_coins");
  Reply("103:0");
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(PlayerPrefsMgr::Instance().WatchVideoSucceedTimes(), 1);
  // The refused second tap still reports its request, which is why get_life/1 appears twice before
  // a single outcome.
  EXPECT_EQ(Tabs(), (std::vector<std::string>{"7/get_life/1", "7/get_life/1", "7/get_life/2", "7/double_coins/1",
                                              "7/double_coins/3"}));
}

TEST_F(AdsTest, AllowancesNeverGoBelowZero) {
  auto& control = WatchVideoControl::Instance();
  // A new profile has no allowance, so this decrease starts from 0 and must stay there.
  control.DecreaseWatchAdsOpenBoosterTimes(StartDashBoosterType::AddMoves);
  EXPECT_EQ(control.GetWatchAdsOpenBoosterTimes(StartDashBoosterType::AddMoves), 0);
  control.SetWatchAdsInGameBoosterTimes(BoosterType::Switch, 2);
  control.DecreaseWatchAdsInGameBoosterTimes(BoosterType::Switch);
  EXPECT_EQ(control.GetWatchAdsInGameBoosterTimes(BoosterType::Switch), 1);
  control.SetNoAdsPresentTimes(3);
  control.SetDoubleLivesTimes(5);
  EXPECT_EQ(control.GetNoAdsPresentTimes(), 3);
  EXPECT_EQ(control.GetDoubleLivesTimes(), 5);
}

TEST_F(AdsTest, InterstitialFromTheSecondLevelStartOnwards) {
  AdvertisementManager::interstitialLevel = [] { return 10; };
  Engine::Store::Shared().SetInt("next_level", 12);
  // Level 12 is past the threshold of 10, but the first level start is let through without an ad.
  AdvertisementManager::ShowFullAdvertisement("");
  EXPECT_EQ(host->Count("PlayAdsBridge"), 0);
  AdvertisementManager::ShowFullAdvertisement("");
  ASSERT_EQ(host->Count("PlayAdsBridge"), 1);
  EXPECT_EQ(std::get<int>(host->calls.back().args[0]), 12);
  // Below the threshold nothing is shown, even though the first start is already behind.
  Engine::Store::Shared().SetInt("next_level", 9);
  AdvertisementManager::ShowFullAdvertisement("");
  EXPECT_EQ(host->Count("PlayAdsBridge"), 1);
}

TEST_F(AdsTest, BannerSendsChangesOnly) {
  // The banner counts as hidden at the start, so hiding it is no change and the host hears
  // nothing.
  BannerMgr::Instance().ShowBanner(false);
  EXPECT_EQ(host->Count("SetBannerActiveBridge"), 0);
  BannerMgr::Instance().ShowBanner(true);
  BannerMgr::Instance().ShowBanner(true);
  EXPECT_EQ(host->Count("SetBannerActiveBridge"), 1);
}
