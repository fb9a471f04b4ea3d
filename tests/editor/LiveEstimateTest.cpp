// The live estimate: the level checker plays the level in worker processes and the results come
// in while the caller keeps polling; a restart drops the running workers.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "editor/LiveEstimate.h"

using namespace Editor;

namespace {

// Reads the workers as they report (no timer: each wait ends on their output) until the estimate
// is settled; false after `seconds`, a hung worker.
bool PollUntilSettled(LiveEstimate& e, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    e.Poll();
    if (e.GetState() != LiveEstimate::State::Running) return true;
    e.WaitForReport(std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
  }
  e.Poll();
  return e.GetState() != LiveEstimate::State::Running;
}

}  // namespace

TEST(LiveEstimate, PlaysTheLevelInWorkersAndRestartsOnEdit) {
  LiveEstimate e(LiveEstimate::DefaultTool(), 12, 3);
  LevelData level;
  level.goals = {{"ReachScore", "", 100000000}};  // never won
  e.Restart(level);
  ASSERT_EQ(e.GetState(), LiveEstimate::State::Running) << e.Error();
  // An edit while the bot plays: the old workers go, the new ones play the new level, which is
  // won in a few moves of its ten.
  level.goals = {{"ReachScore", "", 500}};
  level.limit = 10;
  e.Restart(level);
  ASSERT_TRUE(PollUntilSettled(e, 60));
  ASSERT_EQ(e.GetState(), LiveEstimate::State::Done) << e.Error();
  EXPECT_EQ(e.Result().games, 12);
  EXPECT_EQ(e.Result().scores.size(), 12u);
  EXPECT_GT(e.Result().wins, 0) << "the result is the edited level's: the first could not be won";
  EXPECT_LE(e.Result().medianLeft, 10) << "the edited level's ten moves";
  EXPECT_GT(e.Result().medianScore, 0);
}

TEST(LiveEstimate, ReportsAMissingCheckerOrABrokenLevel) {
  LiveEstimate missing("/no/such/brightvale-levels", 4, 1);
  missing.Restart(LevelData{});
  EXPECT_EQ(missing.GetState(), LiveEstimate::State::Failed);
  EXPECT_NE(missing.Error().find("not built"), std::string::npos) << missing.Error();

  LiveEstimate e(LiveEstimate::DefaultTool(), 4, 2);
  LevelData broken;
  broken.colors.clear();  // the game refuses a level without colours
  e.Restart(broken);
  ASSERT_TRUE(PollUntilSettled(e, 60));
  EXPECT_EQ(e.GetState(), LiveEstimate::State::Failed);
  EXPECT_FALSE(e.Error().empty());
}
