// The reward records the cash and star rules read, and where they come from.
//
// Each record set is read through one accessor whose source can be replaced: today the packaged
// tables "Data/CashRewardCfg" and "Data/StarRewardCfg"; the remote configuration installs its
// own source (RewardRecordSources) and the packaged rows stay the fallback. A record that is
// missing or unusable (a star target of 0, a negative cash range) is replaced by the packaged
// row of the same key, so a broken remote document never stops a reward flow.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "economy/CashRewardWebConfig.h"
#include "economy/StarRewardWebConfig.h"

namespace Brightvale {

// Where the live records come from. Unset: the remote configuration, whose packaged rows are
// the fallback; tests install their own.
struct RewardRecordSources {
  std::function<std::optional<CashRewardData>(int step)> cashReward;  // the "cash_reward" configuration
  std::function<std::optional<StarRewardData>(int key)> starReward;   // the "star_reward" configuration
  static RewardRecordSources& Instance();
};

// The record of a step / key: the live source's when usable, else the packaged row; none when
// neither has a usable one.
std::optional<CashRewardData> CashRewardRecord(int step);
std::optional<StarRewardData> StarRewardRecord(int key);
std::optional<CashRewardData> PackagedCashRewardRecord(int step);
std::optional<StarRewardData> PackagedStarRewardRecord(int key);

}  // namespace Brightvale
