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

#include "framework/ConfigMgr.h"

namespace Brightvale {

// One step of the cash rewards: amounts in US dollars as configured.
struct CashRewardData : Common::GameCore::AbstractConfig {
  static constexpr std::string_view kTableName = "CashRewardCfg";
  double cash_base = 0;
  double cash_range = 0;
  // In US cents, truncated.
  int CashBase() const { return static_cast<int>(cash_base * 100 + 1e-6); }
  int CashRange() const { return static_cast<int>(cash_range * 100 + 1e-6); }
  bool Usable() const { return cash_base >= 0 && cash_range >= 0; }
};
void JsonFields(Engine::JsonFieldReader& f, CashRewardData& r);
inline std::string_view JsonTypeName(CashRewardData*) { return "CashRewardData"; }

// One star reward: how many stars it needs and whether it pays cash or boxes.
struct StarRewardData : Common::GameCore::AbstractConfig {
  static constexpr std::string_view kTableName = "StarRewardCfg";
  int request_stars = 0;
  int reward_normal = 0;
  int reward_buy = 0;  // 2 = cash while cash can be rewarded
  int cash_index = 0;  // 2, 3, 4 = the first, second, third box opened pays cash
  bool Usable() const { return request_stars > 0; }
};
void JsonFields(Engine::JsonFieldReader& f, StarRewardData& r);
inline std::string_view JsonTypeName(StarRewardData*) { return "StarRewardData"; }

// Where the live records come from. Unset: the packaged tables.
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

// The A/B values the reward rules read, from the host's A/B data as it is today (test 842's
// "switch_norm" for the gift-card switch; test 1041's "balance_max" and "interstitial_level").
// InstallHostABValues points CashRewardControl, GameToPlatform and AdvertisementManager at them;
// the A/B records replace this when they exist.
struct RewardABValues {
  bool giftCardSwitch = false;
  int balanceMax = 9000;  // US cents
  int interstitialLevel = 4;
};
RewardABValues ReadHostABValues();
void InstallHostABValues();
// Installs them again whenever the host's A/B data changes (notice ABData); call once.
void ListenForHostABChanges();

}  // namespace Brightvale
