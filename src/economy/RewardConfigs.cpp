/*
 * Looks up a reward record by key, from an installed source or the configuration class, and
 * returns a copy only if the record calls itself usable. One template serves both record kinds, so
 * cash and star rewards follow the same fallback rules.
 */
#include "economy/RewardConfigs.h"

#include <type_traits>

#include "engine/Log.h"

namespace Brightvale {

RewardRecordSources& RewardRecordSources::Instance() {
  static RewardRecordSources sources;
  return sources;
}

namespace {

// The return type is taken from the row GetPackaged points to, without const or reference, so the
// caller gets a copy and not a pointer into the table.
template <class Config>
auto Packaged(int key) -> std::optional<std::remove_cvref_t<decltype(*Config::Instance().GetPackaged(key))>> {
  auto* row = Config::Instance().GetPackaged(key);
  if (!row || !row->Usable()) return std::nullopt;
  return *row;
}

template <class Config, class T>
std::optional<T> LiveOrPackaged(const std::function<std::optional<T>(int)>& source, int key, const char* what) {
  if (!source) {
    // The remote configuration's record when it is usable, else the packaged row.
    auto* row = Config::Instance().GetData(key);
    // The choice between live and packaged was made inside GetData, so an unusable row here means
    // none.
    if (row && row->Usable()) return *row;
    return std::nullopt;
  }
  {
    // An installed source is asked first; none or an unusable record is logged and falls through
    // to the packaged row.
    std::optional<T> live = source(key);
    if (live && live->Usable()) return live;
    Engine::Log::Warning(std::string(what) + " record " + std::to_string(key) +
                         " is missing or unusable; the packaged row is used");
  }
  return Packaged<Config>(key);
}

}  // namespace

std::optional<CashRewardData> CashRewardRecord(int step) {
  return LiveOrPackaged<CashRewardWebConfig, CashRewardData>(RewardRecordSources::Instance().cashReward, step,
                                                             "cash_reward");
}
std::optional<StarRewardData> StarRewardRecord(int key) {
  return LiveOrPackaged<StarRewardWebConfig, StarRewardData>(RewardRecordSources::Instance().starReward, key,
                                                             "star_reward");
}
std::optional<CashRewardData> PackagedCashRewardRecord(int step) { return Packaged<CashRewardWebConfig>(step); }
std::optional<StarRewardData> PackagedStarRewardRecord(int key) { return Packaged<StarRewardWebConfig>(key); }

}  // namespace Brightvale
