/*
 * Reads one step of the cash rewards from JSON and accepts it when both amounts stay below 1e6
 * dollars, so that base plus range, under 200 million cents, fits an int.
 */
#include "economy/CashRewardWebConfig.h"

#include <cmath>

#include "economy/WebConfigRecords.h"

namespace Brightvale {

// Stops at the first member that fails, so `error` speaks of that one.
bool ReadRecord(const nlohmann::json& o, CashRewardData& r, std::string& error) {
  return ReadIntMember(o, "key", r.key, error) && ReadNumberMember(o, "cash_base", r.cash_base, error) &&
         ReadNumberMember(o, "cash_range", r.cash_range, error);
}

bool CashRewardData::Valid(std::string& why) const {
  // A step above a million dollars would overflow the cents.
  auto ok = [](double v) { return std::isfinite(v) && v >= 0 && v < 1e6; };
  if (ok(cash_base) && ok(cash_range)) return true;
  why = "cash_base and cash_range must be from 0 to 1000000 (found " + std::to_string(cash_base) + ", " +
        std::to_string(cash_range) + ")";
  return false;
}

void CashRewardWebConfig::Init() {
  configName = std::string(Name(ConfigNames::cash_reward));
  Load("CashRewardCfg");
}

}  // namespace Brightvale
