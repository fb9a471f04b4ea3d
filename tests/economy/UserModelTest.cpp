/*
 * Checks which balance changes are reported to analytics as milestones. Each test sets balances on
 * the shared user model and reads the uploads back from the fake host. Coins report each thousand
 * passed since the highest reported balance, while cash reports a rise into a new whole dollar,
 * after conversion at the currency rate. The cash tests depend on the upload flag and the rate
 * being set before the balance.
 */
#include "economy/UserModel.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/PlayerPrefsMgr.h"

using namespace Brightvale;

namespace {

class UserModelTest : public BvTest::ProfileTest {
 protected:
  UserModel& user = UserModel::Instance();
  PlayerPrefsMgr& prefs = PlayerPrefsMgr::Instance();
  // Index 3 of an upload is its tab, which for coins holds the mark that was reached.
  std::vector<std::string> CoinTabs() {
    std::vector<std::string> tabs;
    for (auto& e : host->Uploads("bright_coin_get")) tabs.push_back(e[3]);
    return tabs;
  }
};

}  // namespace

TEST_F(UserModelTest, CoinMilestonesGoUpOnly) {
  user.SetCoinCount(999);
  EXPECT_TRUE(CoinTabs().empty());
  user.SetCoinCount(3500);
  EXPECT_EQ(CoinTabs(), (std::vector<std::string>{"1000", "2000", "3000"}));
  EXPECT_EQ(prefs.LastUpdatedCoinCount(), 3500);
  // Spending does not lower the stored high-water mark, so climbing back through 1000 to 3000
  // stays silent.
  user.SetCoinCount(100);
  EXPECT_EQ(CoinTabs().size(), 3u);
  EXPECT_EQ(prefs.LastUpdatedCoinCount(), 3500);
  // Back above the mark only reports marks not reported yet.
  user.SetCoinCount(4100);
  EXPECT_EQ(CoinTabs().back(), "4000");
  EXPECT_EQ(CoinTabs().size(), 4u);
}

TEST_F(UserModelTest, CoinJumpFrom900To3100AndALargeSync) {
  user.SetCoinCount(900);
  user.SetCoinCount(3100);
  EXPECT_EQ(CoinTabs(), (std::vector<std::string>{"1000", "2000", "3000"}));
  // A synced balance of a million reports every mark once (the peer counts them).
  user.SetCoinCount(1000000);
  auto tabs = CoinTabs();
  // The three marks from before plus the 997 from 4000 to 1000000.
  ASSERT_EQ(tabs.size(), 1000u);
  EXPECT_EQ(tabs.back(), "1000000");
  auto all = host->Uploads("bright_coin_get");
  EXPECT_EQ(all[0][1], "");  // object
  EXPECT_EQ(all[0][2], "");  // entrance
}

TEST_F(UserModelTest, CashMilestoneOnAWholeDollarUpwards) {
  Statistic::canUploadCashTimes = true;
  user.SetCashValue(0.40f);
  user.SetCashValue(0.95f);
  EXPECT_TRUE(host->Uploads("bright_cash_times").empty());
  user.SetCashValue(1.02f);
  auto events = host->Uploads("bright_cash_times");
  ASSERT_EQ(events.size(), 1u);
  // Measured from the previous balance, 1.02 - 0.95, although that balance was not reported
  // itself.
  EXPECT_EQ(events[0][1], "0.07");  // object: the increase, two decimals
  EXPECT_EQ(events[0][2], "1.02");  // entrance: the new balance in dollars
  EXPECT_EQ(events[0][3], "1");     // tab: milestones so far
  EXPECT_FLOAT_EQ(prefs.LastUpdatedCashValue(), 1.02f);
  EXPECT_FLOAT_EQ(user.CashValue(), 1.02f);
  // Still within the same whole dollar, so nothing is sent.
  user.SetCashValue(1.50f);
  EXPECT_EQ(host->Uploads("bright_cash_times").size(), 1u);
}

TEST_F(UserModelTest, CashMilestonesUseDollarsAtTheCurrencyRate) {
  Statistic::canUploadCashTimes = true;
  user.CurrencyRate = 5;    // 5 local units per dollar
  user.SetCashValue(4.5f);  // 0.90 dollars
  EXPECT_TRUE(host->Uploads("bright_cash_times").empty());
  user.SetCashValue(10.0f);  // 2.00 dollars
  auto events = host->Uploads("bright_cash_times");
  // 0.90 to 2.00 passes two whole dollars but sends a single event.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0][1], "1.10");
  // The balance drops trailing zeros, whereas the increase keeps two decimals.
  EXPECT_EQ(events[0][2], "2");
}

TEST_F(UserModelTest, NoCashMilestoneBeforeTheRateOrWithARateOfZero) {
  user.SetCashValue(3.0f);
  EXPECT_TRUE(host->Uploads("bright_cash_times").empty());
  EXPECT_FLOAT_EQ(user.CashValue(), 3.0f);  // the balance is still stored
  // With the flag on, the zero rate is the only thing left to hold the event back; a balance
  // cannot be divided by it.
  Statistic::canUploadCashTimes = true;
  user.CurrencyRate = 0;
  user.SetCashValue(9.0f);
  EXPECT_TRUE(host->Uploads("bright_cash_times").empty());
  EXPECT_FLOAT_EQ(user.CashValue(), 9.0f);
}

TEST(FormatF2, TwoDecimals) {
  EXPECT_EQ(FormatF2(0.07), "0.07");
  EXPECT_EQ(FormatF2(1.005), "1.00");  // binary 1.005 is just below
  // A tiny negative value must not come out as "-0.00".
  EXPECT_EQ(FormatF2(-0.001), "0.00");
  EXPECT_EQ(FormatF2(12.5), "12.50");
}
