/*
 * Checks how lives are counted, refilled over time and announced to listeners, and how coin
 * listeners are told of balance changes. Most tests write a life count and refill time into the
 * shared store, as a previous run would have left them, then let CheckLives or a life change work
 * from them. The fixture holds the device clock still and records each notification. Tests that
 * need a running countdown attach the lives system to a runtime of their own, and detach it before
 * that runtime is destroyed.
 */
#include "economy/LivesSystem.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

using namespace Brightvale;

namespace {

// The expected numbers rest on limits of 5 lives, 300 s per life and 1000 coins per refill.
class LivesSystemTest : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    // The device clock answers in milliseconds while deviceNow is in seconds.
    Engine::DeviceClock::Set([this] { return deviceNow * 1000; });
    token = lives.Subscribe(
        [this](int64_t left, int n) {
          updates.push_back({left, n});
        },
        [this](int n) { finishes.push_back(n); });
    // Subscribe reports the current state at once, so both lists are emptied to leave only what
    // the test causes.
    updates.clear();
    finishes.clear();
  }
  // The state as the previous run left it.
  void Stored(int n, std::optional<int64_t> nextLifeTime) {
    // With no time given the key is deleted, so that one stored by an earlier step does not
    // linger.
    store().SetInt("num_lives", n);
    if (nextLifeTime)
      store().SetString("next_life_time", std::to_string(*nextLifeTime));
    else
      store().DeleteKey("next_life_time");
  }
  Engine::Store& store() { return Engine::Store::Shared(); }
  int64_t StoredNext() { return std::stoll(store().GetString("next_life_time")); }

  LivesSystem& lives = LivesSystem::Instance();
  int64_t deviceNow = 1'700'000'000;
  int token = 0;
  std::vector<std::pair<int64_t, int>> updates;
  std::vector<int> finishes;
};

}  // namespace

// An overdue time gives one life for the due one plus one for each further 300 s, up to 5. At 1199
// s that is 1 + 3 = 4 lives, and the remaining 299 s leave 1 s to the next.
TEST_F(LivesSystemTest, TimePassedWhileClosed) {
  struct Case {
    const char* what;
    int lives;
    int64_t nextOffset;  // next_life_time relative to now
    int expectLives;
    bool countdown;
    int64_t span;
    bool finished;
  } cases[] = {
      {"700 s overdue at 3 of 5: capped", 3, -700, 5, false, 0, true},
      {"100 s overdue at 1 of 5", 1, -100, 2, true, 200, true},
      {"exactly due at 4 of 5: full", 4, 0, 5, false, 0, true},
      {"due in 120 s: resumes", 2, 120, 2, true, 120, false},
      {"1500 s overdue at 0 of 5: full", 0, -1500, 5, false, 0, true},
      {"1199 s overdue at 0 of 5", 0, -1199, 4, true, 1, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stored(c.lives, deviceNow + c.nextOffset);
    updates.clear();
    finishes.clear();
    lives.CheckLives();
    EXPECT_EQ(lives.Lives(), c.expectLives);
    EXPECT_EQ(lives.RunningCountdown(), c.countdown);
    if (c.countdown) {
      EXPECT_EQ(lives.TimeSpan(), c.span);
      // The stored time moves to the next life's due time, so another start does not grant the
      // same lives twice.
      EXPECT_EQ(StoredNext(), deviceNow + c.span);
    }
    // Resuming a countdown that is not yet due reports no finish.
    EXPECT_EQ(!finishes.empty(), c.finished);
    if (c.finished) {
      EXPECT_EQ(finishes.back(), c.expectLives);
    }
  }
}

TEST_F(LivesSystemTest, NothingToRebuild) {
  Stored(7, deviceNow - 10000);  // above the maximum (first run gives 10)
  lives.CheckLives();
  EXPECT_EQ(lives.Lives(), 7);
  EXPECT_FALSE(lives.RunningCountdown());
  Stored(2, std::nullopt);  // no refill time stored
  lives.CheckLives();
  EXPECT_EQ(lives.Lives(), 2);
  EXPECT_FALSE(lives.RunningCountdown());
  // A damaged refill time counts as due now: one life back.
  store().SetString("next_life_time", "soon");
  lives.CheckLives();
  EXPECT_EQ(lives.Lives(), 3);
}

TEST_F(LivesSystemTest, FirstRunStartsAboveTheMaximum) {
  lives.EnsureInitialLives(10);
  lives.EnsureInitialLives(4);  // only once
  EXPECT_EQ(lives.Lives(), 10);
  lives.CheckLives();
  // From 10 to 9 the count is still above 5, so no countdown starts.
  lives.RemoveLife();
  EXPECT_EQ(lives.Lives(), 9);
  EXPECT_FALSE(lives.RunningCountdown());
}

TEST_F(LivesSystemTest, AddRemoveRefill) {
  Stored(4, std::nullopt);
  // Falling below the maximum with no countdown running starts one at the full 300 s.
  lives.RemoveLife();
  EXPECT_EQ(lives.Lives(), 3);
  EXPECT_TRUE(lives.RunningCountdown());
  EXPECT_EQ(lives.TimeSpan(), 300);
  lives.AddLife();  // 4 of 5: countdown continues
  EXPECT_TRUE(lives.RunningCountdown());
  lives.AddLife();  // bought at 4 of 5: full, countdown stops
  EXPECT_EQ(lives.Lives(), 5);
  EXPECT_FALSE(lives.RunningCountdown());
  EXPECT_EQ(finishes.back(), 5);

  Stored(4, std::nullopt);
  lives.AddLife(2);  // double-lives video at 4 of 5: no cap
  EXPECT_EQ(lives.Lives(), 6);

  Stored(0, std::nullopt);
  lives.RemoveLife();
  EXPECT_EQ(lives.Lives(), 0);

  // The refill costs 1000 coins: 1500 become 500.
  UserModel::Instance().SetCoinCount(1500);
  lives.RefillLives();
  EXPECT_EQ(lives.Lives(), 5);
  EXPECT_EQ(UserModel::Instance().CoinCount(), 500);
  EXPECT_FALSE(lives.RunningCountdown());
}

// The countdown on the virtual clock: each whole second moves the stored refill time, and the
// life arrives when the span reaches zero.
TEST_F(LivesSystemTest, CountdownOnTheVirtualClock) {
  Engine::Runtime rt;
  lives.Attach(rt);
  // The device clock moves with the virtual one.
  Engine::DeviceClock::Set([this, &rt] { return (deviceNow + static_cast<int64_t>(rt.Time().unscaledTime)) * 1000; });
  Stored(3, std::nullopt);
  lives.RemoveLife();  // 2 of 5, 300 s
  rt.RunFor(10.0);
  EXPECT_NEAR(static_cast<double>(lives.TimeSpan()), 290, 1);
  // After 10 s the clock has gained 10 and the span has lost 10, so the stored due time stays at
  // the start plus 300 s.
  EXPECT_NEAR(static_cast<double>(StoredNext()), static_cast<double>(deviceNow + 300), 1);
  EXPECT_FALSE(updates.empty());
  // 301 s in all brings exactly one life; at 3 of 5 the countdown begins again.
  rt.RunFor(291.0);
  EXPECT_EQ(lives.Lives(), 3);
  EXPECT_TRUE(lives.RunningCountdown());  // the next life's countdown
  EXPECT_NEAR(static_cast<double>(lives.TimeSpan()), 300, 1);
  lives.Detach();
}

TEST_F(LivesSystemTest, NonPositiveSecondsPerLifeUsesTheFallback) {
  lives.SetLimits({5, 0, 1000});
  EXPECT_EQ(lives.TimeToNextLife(), 300);
  // The remainder of 650 s is 50 s, so 250 s are left to the next life. The divisor must be the
  // fallback of 300, never the configured 0.
  Stored(1, deviceNow - 650);
  lives.CheckLives();  // 650 / 300 = 2 lives, +1 for the due one
  EXPECT_EQ(lives.Lives(), 4);
  EXPECT_EQ(lives.TimeSpan(), 250);

  // A countdown started at 0 still ends.
  Engine::Runtime rt;
  lives.Attach(rt);
  lives.StartCountdown(0);
  rt.RunFor(1.1);
  EXPECT_EQ(lives.Lives(), 5);
  EXPECT_FALSE(lives.RunningCountdown());
  lives.Detach();
}

TEST_F(LivesSystemTest, SubscribeTellsTheStateAtOnce) {
  Stored(5, std::nullopt);
  std::vector<int> got;
  int t = lives.Subscribe(nullptr, [&](int n) { got.push_back(n); });
  // At the maximum the state is told through the finish callback; below it, through the update
  // callback. Either callback may be null.
  EXPECT_EQ(got, std::vector<int>{5});
  lives.Unsubscribe(t);
  Stored(2, std::nullopt);
  std::vector<int64_t> spans;
  t = lives.Subscribe([&](int64_t s, int) { spans.push_back(s); }, nullptr);
  EXPECT_EQ(spans.size(), 1u);
  lives.Unsubscribe(t);
  lives.Unsubscribe(token);
  lives.RemoveLife();
  EXPECT_EQ(spans.size(), 1u);
}

TEST_F(LivesSystemTest, AListenerEndsWithItsOwner) {
  Stored(2, std::nullopt);
  int calls = 0;
  // The object serves only as a lifetime; its value is not used.
  auto owner = std::make_shared<char>(0);
  lives.Subscribe([&](int64_t, int) { ++calls; }, [&](int) { ++calls; }, owner);
  EXPECT_EQ(calls, 1) << "told the state at once";
  const size_t withOwner = lives.ListenerCount();
  owner.reset();
  // The count drops as soon as the owner is gone, without waiting for a notification.
  EXPECT_EQ(lives.ListenerCount(), withOwner - 1);
  lives.RemoveLife();
  lives.AddLife(3);
  EXPECT_EQ(calls, 1) << "never called once its owner is gone";
  // An owner gone before it subscribes is not called at all.
  std::weak_ptr<void> gone = std::make_shared<char>(0);
  lives.Subscribe([&](int64_t, int) { ++calls; }, [&](int) { ++calls; }, gone);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lives.ListenerCount(), withOwner - 1);
}

TEST_F(LivesSystemTest, AListenerRemovedByAnotherMidNotificationIsNotCalled) {
  Stored(2, std::nullopt);
  int second = 0;
  int secondToken = 0;
  // The immediate call made by this Subscribe still sees token 0, as the second listener does not
  // exist yet.
  int first = lives.Subscribe([&](int64_t, int) { lives.Unsubscribe(secondToken); }, nullptr);
  secondToken = lives.Subscribe([&](int64_t, int) { ++second; }, nullptr);
  // Clears the call the second listener got on subscribing, so only the notification under test
  // counts.
  second = 0;
  lives.RemoveLife();
  EXPECT_EQ(second, 0);
  lives.Unsubscribe(first);
}

TEST_F(LivesSystemTest, ACoinListenerEndsWithItsOwner) {
  int calls = 0;
  auto owner = std::make_shared<char>(0);
  int removed = 0;
  int first = CoinsSystem::Instance().Subscribe([&](int) { CoinsSystem::Instance().Unsubscribe(removed); });
  removed = CoinsSystem::Instance().Subscribe([&](int) { ++calls; });
  CoinsSystem::Instance().Subscribe([&](int) { ++calls; }, owner);
  // Spending 0 notifies the listeners without changing the balance. Unlike the lives system,
  // subscribing here makes no immediate call, so the count of 1 comes from the owned listener.
  CoinsSystem::Instance().SpendCoins(0);
  EXPECT_EQ(calls, 1) << "the one removed by the first listener is skipped";
  owner.reset();
  CoinsSystem::Instance().SpendCoins(0);
  EXPECT_EQ(calls, 1);
  CoinsSystem::Instance().Unsubscribe(first);
}

TEST_F(LivesSystemTest, CoinsSystemCreditsAndSpends) {
  std::vector<int> balances;
  int t = CoinsSystem::Instance().Subscribe([&](int c) { balances.push_back(c); });
  CoinsSystem::Instance().BuyCoins(1200);
  CoinsSystem::Instance().SpendCoins(500);
  // Each entry is the balance after the change: 0 + 1200, then 1200 - 500.
  EXPECT_EQ(balances, (std::vector<int>{1200, 700}));
  EXPECT_EQ(host->Uploads("bright_coin_get").size(), 1u);
  CoinsSystem::Instance().Unsubscribe(t);
}
