// The cash-reward steps ("cash_reward"; packaged fallback "Data/CashRewardCfg"), in US dollars.
#pragma once

#include <string>

#include "economy/BaseWebConfig.h"

namespace Brightvale {

struct CashRewardData {
  int key = 0;
  double cash_base = 0;   // smallest amount of the step
  double cash_range = 0;  // width of the random addition
  static const char* Describe() { return "cash_reward"; }
  // Both amounts must be finite and not negative (a negative range is an empty random range).
  bool Valid(std::string& why) const;
  bool Usable() const {
    std::string why;
    return Valid(why);
  }
  // The amounts in US cents, truncated.
  int CashBase() const { return static_cast<int>(cash_base * 100 + 1e-6); }
  int CashRange() const { return static_cast<int>(cash_range * 100 + 1e-6); }
};

class CashRewardWebConfig : public RecordWebConfig<CashRewardWebConfig, CashRewardData> {
 protected:
  void Init() override;
};

}  // namespace Brightvale
