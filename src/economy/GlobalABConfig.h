// The global A/B record (test 1041): economy and pacing figures, read once per run. The JSON is
// an array whose first element is an object with the nine whole-number fields below; when any of
// them is missing or of another type, every field but rate_level_2 takes its fallback.
#pragma once

#include <array>

#include "economy/BaseABConfig.h"

namespace Brightvale {

class GlobalABTest : public BaseABTest<GlobalABTest> {
 public:
  static constexpr int kTestId = 1041;

  int balance_max = 9000;      // cash cap in US cents
  int item_max = 10;           // daily video grants per booster type
  int interstitial_level = 4;  // interstitials once the next level is at least this
  int live_init = 10;          // lives at the first run
  int live_full = 5;           // lives at which refilling stops
  int live_cd = 300;           // seconds per life refill
  int live_times = 5;          // daily video-for-lives rewards that give 2 lives
  int rate_level_1 = 10;       // first rating prompt level
  int rate_level_2 = 0;        // second rating prompt level; keeps its value when unreadable

  // Fixed figures (not read from the JSON): the levels at which the start boosters
  // ReplaceWithSpecial, ReplaceWithColorBomb and AddMoves unlock, and their first stock.
  static constexpr std::array<int, 3> OpenBoosterUnlockLevel{6, 7, 8};
  static constexpr std::array<int, 3> OpenBoosterInitCount{3, 3, 3};
  static constexpr int NoAdsPropTimesInDay = 3;

  // The fields from a test JSON text, as Init reads them (tests).
  void ReadJson(const std::string& json);

 protected:
  friend class BaseABTest<GlobalABTest>;
  GlobalABTest() { ID = kTestId; }
  void Init() override;
  void SetFallbacks();
};

}  // namespace Brightvale
