/*
 * Checks the defaults, key names and durability of the saved player state. Most values go through
 * PlayerPrefsMgr, whose keys are looked up in CommonPrefsMgr, while others are plain keys written
 * straight to the store. Key names are pinned as literals because saved profiles are found by
 * them: a renamed key would read as a fresh default. The last test writes through both routes in a
 * child process and reads back in the parent.
 */
#include "economy/PlayerPrefsMgr.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EconomyTestSupport.h"
#include "economy/GameModel.h"
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"

using namespace Brightvale;

namespace {

class PlayerPrefsMgrTest : public BvTest::ProfileTest {
 protected:
  PlayerPrefsMgr& prefs = PlayerPrefsMgr::Instance();
};

}  // namespace

TEST_F(PlayerPrefsMgrTest, FreshInstallDefaults) {
  EXPECT_EQ(prefs.CheckInDay(), 1);
  // The check-in day and the reward counters start at 1, not 0, unlike the coin and cash balances.
  EXPECT_EQ(prefs.CashRewardCount(), 1);
  EXPECT_EQ(prefs.StarsRewardCount(), 1);
  EXPECT_EQ(prefs.LevelBoxRewardCount(), 1);
  EXPECT_EQ(prefs.CoinCount(), 0);
  EXPECT_FLOAT_EQ(prefs.CashValue(), 0);
  for (auto t : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                 StartDashBoosterType::AddMoves}) {
    EXPECT_EQ(prefs.GetOpenBoosterCount(t), 3);
    EXPECT_FALSE(prefs.IsOpenBoosterUnLock(t));
  }
  // A guide may be shown until it is marked as shown, so an unknown name gives true.
  EXPECT_TRUE(prefs.CanShowGuide("Level1Step1"));
  EXPECT_FALSE(prefs.IsTodayCheckIn());
  EXPECT_EQ(prefs.ConfigVersion(), 0);
}

TEST_F(PlayerPrefsMgrTest, KeysCarryMemberNamesAndNumbers) {
  auto& raw = Common::CommonPrefsMgr::Instance();
  prefs.SetOpenBoosterCount(StartDashBoosterType::AddMoves, 7);
  // These keys end in the enum member's name, so renaming a member would lose the saved value.
  EXPECT_TRUE(raw.HasKey("_start_booster_count_AddMoves"));
  prefs.SetWatchAdsInGameBoosterTimes(BoosterType::ColorBomb, 2);
  EXPECT_TRUE(raw.HasKey("_watchad_booster_times_ColorBomb"));
  prefs.SetWatchAdsOpenBoosterTimes(StartDashBoosterType::ReplaceWithSpecial, 1);
  EXPECT_TRUE(raw.HasKey("_watchad_open_booster_times_ReplaceWithSpecial"));
  prefs.SetGuideShowed("Level2Step1");
  EXPECT_TRUE(raw.HasKey("_can_show_guide_Level2Step1"));
  EXPECT_FALSE(prefs.CanShowGuide("Level2Step1"));
  prefs.SetHasGetChest(20);
  EXPECT_TRUE(raw.HasKey("_has_get_chest_20"));
  prefs.AddPlayCount(3);
  prefs.AddPlayCount(3);
  // Two calls for the same level add up to 2.
  EXPECT_EQ(prefs.GetPlayCount(3), 2);
  // This value does not fit in 32 bits, so it also shows that the long type is kept on the way.
  prefs.SetLastExecuteTimestamp(2, 1700000000000LL);
  EXPECT_EQ(raw.GetLong("_last_execute_timestamp_2"), 1700000000000LL);

  // Plain keys end in the enum's number instead, so reordering BoosterType would mix up saved
  // stocks.
  EXPECT_EQ(PlainKeys::NumBoosters(BoosterType::Switch), "num_boosters_2");
  EXPECT_EQ(PlainKeys::LevelStars(12), "level_stars_12");
}

TEST_F(PlayerPrefsMgrTest, CheckInTotalIsReported) {
  prefs.SetAllCheckInTime(4);
  auto events = host->Uploads("bright_daily_reward");
  ASSERT_EQ(events.size(), 1u);
  // Index 0 is the event code, and the total travels as text at index 3.
  EXPECT_EQ(events[0][3], "4");
}

// The player's state must survive the process dying right after a change: a child process
// writes and kills itself with SIGKILL, and this process reads everything back.
TEST_F(PlayerPrefsMgrTest, StateSurvivesAKillRightAfterTheWrite) {
  // The child inherits the profile directory chosen in SetUp, so both processes work on the same
  // files.
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto& store = Engine::Store::Shared();
    UserModel::Instance().SetCoinCount(4321);
    store.SetInt("num_lives", 2);
    store.SetInt(PlainKeys::NumBoosters(BoosterType::Lollipop), 6);
    GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::ReplaceWithColorBomb, 9);
    store.SetInt(PlainKeys::LevelStars(7), 3);
    PlayerPrefsMgr::Instance().SetCurrentStars(17);
    PlayerPrefsMgr::Instance().SetGuideShowed("Level1Step1");
    // SIGKILL cannot be caught, so no destructor, exit handler or buffer flush runs. Only what
    // each setter had already handed over can survive.
    raise(SIGKILL);
    _exit(0);  // not reached
  }
  int status = 0;
  // The parent waits for the child to be gone before it reads.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure the child got as far as the kill, rather than ending earlier through an exception
  // or another signal.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // Without this the parent could answer from a store or cache that dates from before the child's
  // writes.
  Restart();
  auto& store = Engine::Store::Shared();
  EXPECT_EQ(UserModel::Instance().CoinCount(), 4321);
  EXPECT_EQ(store.GetInt("num_lives"), 2);
  // The literal key pins Lollipop to number 0, where the child used the enum.
  EXPECT_EQ(store.GetInt("num_boosters_0"), 6);
  EXPECT_EQ(prefs.GetOpenBoosterCount(StartDashBoosterType::ReplaceWithColorBomb), 9);
  EXPECT_EQ(store.GetInt("level_stars_7"), 3);
  EXPECT_EQ(prefs.CurrentStars(), 17);
  EXPECT_FALSE(prefs.CanShowGuide("Level1Step1"));
  // Step 2 was never marked, which shows the flag is kept per guide.
  EXPECT_TRUE(prefs.CanShowGuide("Level1Step2"));
}
