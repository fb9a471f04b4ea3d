// The roads' own defaults: the gift-card switch read from the host's A/B data, and the scene
// clearing itself.
#include "DialogFixture.h"
#include "economy/GiftCardABConfig.h"

using namespace Brightvale::Game;
using FlowRoadsTest = FlowTest::DialogTest;

TEST_F(FlowRoadsTest, TheGiftCardSwitchIsOnOnlyForSwitchNormOne) {
  ResetRoads();  // the A/B record read from the host's data, not the fixture's switch
  struct Case {
    const char* json;
    bool on;
  };
  for (Case c : {Case{R"([{"switch_norm":"1"}])", true}, Case{R"([{"switch_norm":1}])", true},
                 Case{R"([{"switch_norm":"0"}])", false}, Case{R"([{}])", false}, Case{"not json", false},
                 Case{"", false}, Case{R"({"switch_norm":"1"})", false}}) {
    host->answers["GetABDataByIdBridge"] = std::string(c.json);
    Brightvale::GiftCardABTest::Instance().Reset();  // reads the host's data again
    EXPECT_EQ(GiftCardSwitchOn(), c.on) << c.json;
  }
}
