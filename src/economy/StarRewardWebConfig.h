// The star-reward records ("star_reward"; packaged fallback "Data/StarRewardCfg").
#pragma once

#include <string>

#include "economy/BaseWebConfig.h"

namespace Brightvale {

struct StarRewardData {
  int key = 0;
  int request_stars = 0;  // stars needed for this reward (> 0)
  int reward_normal = 0;  // present in the record, unused
  int reward_buy = 0;     // 2 = paid in cash while cash can be rewarded
  int cash_index = 0;     // which box pays cash: 2, 3, 4 = first, second, third opened
  static const char* Describe() { return "star_reward"; }
  // request_stars must be positive: it divides the star count.
  bool Valid(std::string& why) const;
  bool Usable() const {
    std::string why;
    return Valid(why);
  }
};

class StarRewardWebConfig : public RecordWebConfig<StarRewardWebConfig, StarRewardData> {
 protected:
  void Init() override;
};

}  // namespace Brightvale
