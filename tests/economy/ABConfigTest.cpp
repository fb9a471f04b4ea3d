// The A/B records from the host: the global record's all-or-nothing fallback and the gift-card
// switch's text rule.
#include <gtest/gtest.h>

#include "economy/EconomyTestSupport.h"
#include "economy/GiftCardABConfig.h"
#include "economy/GlobalABConfig.h"

using Brightvale::GiftCardABTest;
using Brightvale::GlobalABTest;

namespace {
// The eight values whose fallbacks are asserted below all differ from them, such as 7 against 5
// for live_times, so a field left at its fallback cannot pass for one that was read.
const char* kFull = R"([{"live_times":7,"live_cd":120,"live_full":6,"live_init":12,"item_max":4,
  "balance_max":5000,"interstitial_level":9,"rate_level_1":15,"rate_level_2":30}])";
}

// The instance keeps its fields between reads, so the order matters: the complete record first
// sets rate_level_2 to 30, and only then can the incomplete record be seen to leave it alone.
TEST(GlobalABTest, AllNineFieldsOrEveryFallbackButTheSecondRatingLevel) {
  GlobalABTest& ab = GlobalABTest::Instance();
  ab.ReadJson(kFull);
  EXPECT_EQ(ab.live_times, 7);
  EXPECT_EQ(ab.live_cd, 120);
  EXPECT_EQ(ab.live_full, 6);
  EXPECT_EQ(ab.live_init, 12);
  EXPECT_EQ(ab.item_max, 4);
  EXPECT_EQ(ab.balance_max, 5000);
  EXPECT_EQ(ab.interstitial_level, 9);
  EXPECT_EQ(ab.rate_level_1, 15);
  EXPECT_EQ(ab.rate_level_2, 30);

  // Missing rate_level_2: every other field falls back; rate_level_2 keeps its value.
  ab.ReadJson(R"([{"live_times":7,"live_cd":120,"live_full":6,"live_init":12,"item_max":4,
    "balance_max":5000,"interstitial_level":9,"rate_level_1":15}])");
  EXPECT_EQ(ab.live_times, 5);
  EXPECT_EQ(ab.live_cd, 300);
  EXPECT_EQ(ab.live_full, 5);
  EXPECT_EQ(ab.live_init, 10);
  EXPECT_EQ(ab.item_max, 10);
  EXPECT_EQ(ab.balance_max, 9000);
  EXPECT_EQ(ab.interstitial_level, 4);
  EXPECT_EQ(ab.rate_level_1, 10);
  EXPECT_EQ(ab.rate_level_2, 30);

  // The complete record is read again before each broken one. Without it live_init and balance_max
  // would already be 10 and 9000 from the previous round, and the checks would prove nothing.
  for (const char* broken :
       {"", "not json", "{}", "[]", "[1]", R"([{"live_times":"7"}])", R"([{"live_times":7.5,"live_cd":1}])"}) {
    ab.ReadJson(kFull);
    ab.ReadJson(broken);
    EXPECT_EQ(ab.live_init, 10) << broken;
    EXPECT_EQ(ab.balance_max, 9000) << broken;
    EXPECT_EQ(ab.rate_level_2, 30) << broken;
  }
}

// Only the integer 1 or the text "1", in an object inside an array, switches on. 1.0 and true stay
// off, and so does an object without the array around it.
TEST(GiftCardABTest, SwitchNormOneAsNumberOrTextSwitchesTheCashEconomyOn) {
  const std::pair<const char*, bool> cases[] = {{R"([{"switch_norm":1}])", true},
                                                {R"([{"switch_norm":"1"}])", true},
                                                {R"([{"switch_norm":"0"}])", false},
                                                {R"([{"switch_norm":0}])", false},
                                                {R"([{"switch_norm":1.0}])", false},
                                                {R"([{"switch_norm":true}])", false},
                                                {R"([{"other":1}])", false},
                                                {R"({"switch_norm":1})", false},
                                                {"[", false},
                                                {"", false}};
  for (auto [json, on] : cases) EXPECT_EQ(GiftCardABTest::SwitchOf(json), on) << json;
}

class ABTestHost : public BvTest::ProfileTest {};

TEST_F(ABTestHost, RecordsAreReadFromTheHostByTestIdAndResetReadsAgain) {
  host->answers["GetABDataByIdBridge"] = std::string(R"([{"switch_norm":"1"}])");
  GiftCardABTest& gift = GiftCardABTest::Instance();
  // Reset makes the instance ask the host again, so a value held from an earlier read cannot
  // decide the result.
  gift.Reset();
  EXPECT_TRUE(gift.bSwitch);
  // Must stop the test here, because back() on an empty call list is undefined.
  ASSERT_FALSE(host->calls.empty());
  EXPECT_EQ(std::get<int>(host->calls.back().args[0]), 842);
  host->answers.erase("GetABDataByIdBridge");  // a host without data: off
  gift.Reset();
  EXPECT_FALSE(gift.bSwitch);
  EXPECT_EQ(gift.ABJson(), "");
}
