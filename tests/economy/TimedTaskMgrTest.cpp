// The midnight task on the virtual clock: the catch-up at start and on resume, the exact-second
// tick, the daily allowances it refills, and the foreground minutes reported to analytics.
#include "economy/TimedTaskMgr.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "engine/Runtime.h"
#include "framework/TimeMgr.h"

using namespace Brightvale;
using Common::GameCore::DateTime;
using Common::GameCore::TimeMgr;

namespace {

constexpr int64_t kDay = TimedTaskMgr::kDayMs;

// The clock, the video control and the preferences are singletons that outlive a single test, so
// this fixture resets the clock and the hooks itself and leaves the stored profile to its base
// class.
class TimedTaskTest : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    TimeMgr::Instance().Reset();
    // Hooks left over from another test would change the allowances that the midnight task hands
    // out, so each test starts with none.
    WatchVideoControl::Instance().itemMax = nullptr;
    WatchVideoControl::Instance().liveTimes = nullptr;
  }
  void TearDown() override {
    // The runtime goes first, so nothing it owns is still alive when the clock and the profile
    // beneath it are reset.
    rt.reset();
    TimeMgr::Instance().Reset();
    BvTest::ProfileTest::TearDown();
  }
  // The game started (a fresh process) with the game clock at `now`; a recording task (id 9, due
  // at midnight) runs before the midnight task.
  void StartGame(DateTime now) {
    rt.reset();
    Restart();
    rt = std::make_unique<Engine::Runtime>();
    // The clock must be set before the first frame, because the manager does nothing until the
    // game clock is synchronised.
    TimeMgr::Instance().SyncTime(now);
    mgr = TimedTaskMgr::Create(*rt);
    // Added before the frame below, since that frame performs the catch-up. `runs` is not cleared
    // here, so a test that starts the game repeatedly has to clear it.
    mgr->AddTask({9, 0, 0, 0, [this](int times, bool first) { runs.push_back({times, first}); }});
    rt->Frame();
  }
  void Resume() {
    rt->NotifyFocus(false);
    rt->Frame();
    rt->NotifyFocus(true);
    rt->Frame();
  }
  // Reads 0 as long as the midnight task has never run; afterwards it holds the midnight that was
  // served, not the moment of the run.
  int64_t Stored() { return PlayerPrefsMgr::Instance().GetLastExecuteTimestamp(TimedTaskMgr::kMidnightTaskId); }
  size_t OnlineEvents() { return host->Uploads("bright_online_time").size(); }

  static DateTime At(int day, int hour, int minute = 0, int second = 0) {
    return DateTime::FromFields(2026, 3, day, hour, minute, second);
  }

  std::unique_ptr<Engine::Runtime> rt;
  // Not owned here, and stale once `rt` is reset; StartGame takes it again from Create.
  TimedTaskMgr* mgr = nullptr;
  std::vector<std::pair<int, bool>> runs;
};

}  // namespace

// With no stored time there is no interval to count, so the task runs once with `first` true. The
// stored time becomes 00:00 of the 10th although the game opened at 08:00.
TEST_F(TimedTaskTest, AFreshInstallRunsTheMidnightTaskOnceAndSetsEveryAllowance) {
  // Set before StartGame, because the allowances are filled during its first frame.
  WatchVideoControl::Instance().itemMax = [] { return 7; };
  StartGame(At(10, 8));
  EXPECT_EQ(runs, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_EQ(Stored(), At(10, 0).ms);
  auto& video = WatchVideoControl::Instance();
  using Tilecraft::Game::Common::BoosterType;
  using Tilecraft::Game::Common::StartDashBoosterType;
  for (auto type : {BoosterType::Lollipop, BoosterType::Switch, BoosterType::ColorBomb})
    EXPECT_EQ(video.GetWatchAdsInGameBoosterTimes(type), 7);
  EXPECT_EQ(video.GetWatchAdsInGameBoosterTimes(BoosterType::Bomb), 0) << "the Bomb has no video offer";
  for (auto type : {StartDashBoosterType::ReplaceWithSpecial, StartDashBoosterType::ReplaceWithColorBomb,
                    StartDashBoosterType::AddMoves})
    EXPECT_EQ(video.GetWatchAdsOpenBoosterTimes(type), 7);
  // These two allowances do not follow the itemMax hook, which would have made them 7.
  EXPECT_EQ(video.GetNoAdsPresentTimes(), 3);
  EXPECT_EQ(video.GetDoubleLivesTimes(), 5);
}

// Days are counted between midnights: a record of the 7th opened on the 10th at 08:00 gives 10 - 7
// = 3, passed as one call with times 3 rather than three calls. A record ahead of the clock runs
// nothing and is kept as it is.
TEST_F(TimedTaskTest, CatchUpCountsTheWholeDaysAndAdvancesTheCalendarOnce) {
  struct Case {
    const char* name;
    DateTime last, now;
    std::vector<std::pair<int, bool>> runs;
    int64_t stored;
  };
  const Case cases[] = {
      {"yesterday's midnight, opened at 08:00", At(9, 0), At(10, 8), {{1, false}}, At(10, 0).ms},
      {"closed for three days", At(7, 0), At(10, 8), {{3, false}}, At(10, 0).ms},
      {"opened again at 23:00 the same day", At(10, 0), At(10, 23), {}, At(10, 0).ms},
      {"a record in the future (the clock went back)", At(12, 0), At(10, 8), {}, At(12, 0).ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runs.clear();
    auto& prefs = PlayerPrefsMgr::Instance();
    prefs.SetLastExecuteTimestamp(TimedTaskMgr::kMidnightTaskId, c.last.ms);
    // The recording task needs its own record; without one it would report a first run, as on a
    // fresh install.
    prefs.SetLastExecuteTimestamp(9, c.last.ms);
    // Both values start away from their outcome: a run clears the flag and moves day 4 to 5, even
    // after three missed days, while no run leaves both alone.
    prefs.SetIsTodayCheckIn(true);
    prefs.SetCheckInDay(4);
    StartGame(c.now);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(prefs.CheckInDay(), c.runs.empty() ? 4 : 5) << "the calendar moves one day at most";
    EXPECT_EQ(prefs.IsTodayCheckIn(), c.runs.empty());
  }
}

TEST_F(TimedTaskTest, MidnightInTheForegroundRunsOnceAndTheNextResumeDoesNothing) {
  // Both tasks are recorded as done for the 10th, so the start has nothing to catch up and any run
  // must come from the tick.
  PlayerPrefsMgr::Instance().SetLastExecuteTimestamp(9, At(10, 0).ms);
  PlayerPrefsMgr::Instance().SetLastExecuteTimestamp(TimedTaskMgr::kMidnightTaskId, At(10, 0).ms);
  StartGame(At(10, 23, 59, 58));
  EXPECT_TRUE(runs.empty());
  // Three seconds from 23:59:58 lead to 00:00:01, so the frames pass over the due second.
  rt->RunFor(3);
  EXPECT_EQ(runs, (std::vector<std::pair<int, bool>>{{1, false}}));
  EXPECT_EQ(Stored(), At(11, 0).ms);
  rt->RunFor(5);
  // Resuming triggers a catch-up as well; it finds the new midnight already recorded and must not
  // run the task again.
  Resume();
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(TimedTaskTest, AMidnightMissedInTheBackgroundIsCaughtUpOnResume) {
  PlayerPrefsMgr::Instance().SetLastExecuteTimestamp(9, At(10, 0).ms);
  StartGame(At(10, 23, 59, 50));
  rt->NotifyFocus(false);
  rt->RunFor(20);  // midnight passes while paused: the tick does not run
  EXPECT_TRUE(runs.empty());
  rt->NotifyFocus(true);
  rt->Frame();
  // The catch-up sees one whole day between the record of the 10th and 00:00:10 on the 11th, hence
  // times 1 and not a first run.
  EXPECT_EQ(runs, (std::vector<std::pair<int, bool>>{{1, false}}));
}

TEST_F(TimedTaskTest, OnlineTimeReportsEachForegroundMinuteAndSurvivesARestart) {
  StartGame(At(10, 8));
  // Only whole seconds are counted, so 59.5 gives 59, one short of the first report.
  rt->RunFor(59.5);
  EXPECT_EQ(PlayerPrefsMgr::Instance().OnlineTotalSeconds(), 59);
  EXPECT_EQ(OnlineEvents(), 0u);
  rt->RunFor(1);
  EXPECT_EQ(OnlineEvents(), 1u);
  rt->NotifyFocus(false);
  rt->RunFor(120);
  EXPECT_EQ(PlayerPrefsMgr::Instance().OnlineTotalSeconds(), 60) << "background time is not online time";
  StartGame(At(10, 9));
  rt->RunFor(59.5);
  // The stored 60 seconds plus 59 new ones. The half second left over before the restart is not
  // carried along, or the total would be 120 and the second report already sent.
  EXPECT_EQ(PlayerPrefsMgr::Instance().OnlineTotalSeconds(), 119);
  EXPECT_EQ(OnlineEvents(), 1u);
  rt->RunFor(1);
  EXPECT_EQ(OnlineEvents(), 2u);
  EXPECT_EQ(PlayerPrefsMgr::Instance().UploadOnlineMinutes(), 2);
}

TEST_F(TimedTaskTest, NothingRunsBeforeTheGameClockIsSynchronised) {
  // Built by hand, because StartGame would synchronise the clock.
  rt = std::make_unique<Engine::Runtime>();
  mgr = TimedTaskMgr::Create(*rt);
  rt->RunFor(5);
  EXPECT_FALSE(mgr->Running());
  EXPECT_EQ(Stored(), 0);
  EXPECT_EQ(PlayerPrefsMgr::Instance().OnlineTotalSeconds(), 0);
  TimeMgr::Instance().SyncTime(At(10, 8));
  rt->Frame();
  EXPECT_TRUE(mgr->Running());
  EXPECT_EQ(Stored(), At(10, 0).ms);
}

TEST_F(TimedTaskTest, ASecondManagerRemovesItself) {
  StartGame(At(10, 8));
  Engine::Node* extra = rt->CreateNode("Extra");
  extra->AddComponent<TimedTaskMgr>();
  // The extra manager is gone after a frame, and its whole node goes with it, not just the
  // component.
  rt->Frame();
  EXPECT_EQ(TimedTaskMgr::Instance(), mgr);
  EXPECT_EQ(rt->FindNode("Extra"), nullptr);
  EXPECT_EQ(TimedTaskMgr::Create(*rt), mgr);
  // The recording task and the midnight task; the extra manager must not have registered its own
  // tasks on the first one.
  EXPECT_EQ(mgr->Tasks().size(), 2u);
}
