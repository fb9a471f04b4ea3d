/*
 * Checks the weighted choice behind level rewards and the rules for which chest a level gives.
 * WeightedPick is tested with fixed inputs, then through LevelModel with a seeded generator. The
 * chest tests change the gift card switch, the cash balance and the claimed chests step by step,
 * so their order matters.
 */
#include "economy/LevelModel.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/CashRewardControl.h"

using namespace Brightvale;

TEST(WeightedPick, WalksTheRunningSum) {
  const int weights[] = {50, 45, 5};
  struct Case {
    // u is a share of the total weight, 100 here. 0.49 gives 49, below 50, so index 0; 0.5 gives
    // 50 and moves on to index 1; 0.951 gives 95.1, past 50 + 45, so index 2. 1.0 passes the whole
    // sum and falls back to index 0.
    float u;
    int index;
  } cases[] = {{0.0f, 0}, {0.49f, 0}, {0.5f, 1}, {0.94f, 1}, {0.951f, 2}, {0.999f, 2}, {1.0f, 0}};
  for (auto& c : cases) EXPECT_EQ(WeightedPick(weights, c.u), c.index) << c.u;
  const int none[] = {0, 0};
  EXPECT_EQ(WeightedPick(none, 0.5f), 0);
}

TEST(WeightedPick, SeededDrawsFollowTheWeights) {
  // The fixed seed makes the 20000 draws the same on each run.
  Engine::Random random(7);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 20000; ++i) {
    int coins = LevelModel::Instance().GetCoinReward(random);
    // Any amount other than 1000 or 1500 lands in the third bucket.
    counts[coins == 1000 ? 0 : coins == 1500 ? 1 : 2]++;
  }
  EXPECT_NEAR(counts[0] / 20000.0, 0.50, 0.02);
  EXPECT_NEAR(counts[1] / 20000.0, 0.45, 0.02);
  EXPECT_NEAR(counts[2] / 20000.0, 0.05, 0.01);
  auto reward = LevelModel::Instance().GetLevelReward(random);
  EXPECT_GE(reward.amount, 1);
}

namespace {
class ChestTest : public BvTest::ProfileTest {
 protected:
  void TearDown() override {
    // The switch sits on a singleton, so it would carry over into later tests.
    CashRewardControl::Instance().giftCardSwitch = nullptr;
    BvTest::ProfileTest::TearDown();
  }
};
}  // namespace

TEST_F(ChestTest, ChestTypesByLevel) {
  auto& model = LevelModel::Instance();
  auto& cash = CashRewardControl::Instance();
  cash.giftCardSwitch = [] { return true; };
  EXPECT_EQ(model.GetChestType(20), 2);
  EXPECT_EQ(model.GetChestType(15), 1);
  EXPECT_EQ(model.GetChestType(7), 0);
  EXPECT_EQ(model.GetChestType(0), 0) << "a level file without a number is no chest level";
  cash.giftCardSwitch = [] { return false; };
  // With gift cards off, level 20 drops to type 1 instead of losing its chest.
  EXPECT_EQ(model.GetChestType(20), 1);
  cash.giftCardSwitch = [] { return true; };
  // Cash capped: balance at the cap (9000 cents = 90 dollars at rate 1).
  UserModel::Instance().SetCashValue(90.0f);
  EXPECT_EQ(model.GetChestType(20), 1);
  UserModel::Instance().SetCashValue(89.99f);
  EXPECT_EQ(model.GetChestType(20), 2);
  model.GetChest(20);
  // A claimed chest gives 0 even though the cash conditions for type 2 still hold.
  EXPECT_EQ(model.GetChestType(20), 0);
  model.GetChest(15);
  EXPECT_EQ(model.GetChestType(15), 0);
}
