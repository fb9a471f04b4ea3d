/*
 * Turns star reward records from JSON into StarRewardData and tells which have a usable star
 * target.
 */
#include "economy/StarRewardWebConfig.h"

#include "economy/WebConfigRecords.h"

namespace Brightvale {

bool ReadRecord(const nlohmann::json& o, StarRewardData& r, std::string& error) {
  // The chain stops at the first member that fails; those after it are not read and keep the
  // values they had.
  return ReadIntMember(o, "key", r.key, error) && ReadIntMember(o, "request_stars", r.request_stars, error) &&
         ReadIntMember(o, "reward_normal", r.reward_normal, error) &&
         ReadIntMember(o, "reward_buy", r.reward_buy, error) && ReadIntMember(o, "cash_index", r.cash_index, error);
}

bool StarRewardData::Valid(std::string& why) const {
  if (request_stars > 0) return true;
  why = "request_stars must be above 0 (found " + std::to_string(request_stars) + ")";
  return false;
}

void StarRewardWebConfig::Init() {
  configName = std::string(Name(ConfigNames::star_reward));
  Load("StarRewardCfg");
}

}  // namespace Brightvale
