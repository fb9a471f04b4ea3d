#include "economy/RewardConfigs.h"

#include <nlohmann/json.hpp>

#include "economy/CashRewardControl.h"
#include "engine/Log.h"
#include "framework/Notice.h"
#include "host/AdvertisementManager.h"
#include "host/GameToPlatform.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;

void JsonFields(Engine::JsonFieldReader& f, CashRewardData& r) {
  f("key", r.key)("cash_base", r.cash_base)("cash_range", r.cash_range);
}
void JsonFields(Engine::JsonFieldReader& f, StarRewardData& r) {
  f("key", r.key)("request_stars", r.request_stars)("reward_normal", r.reward_normal)("reward_buy", r.reward_buy)(
      "cash_index", r.cash_index);
}

RewardRecordSources& RewardRecordSources::Instance() {
  static RewardRecordSources sources;
  return sources;
}

namespace {

template <class T>
std::optional<T> Packaged(int key) {
  const T* row = ConfigMgr::Instance().GetConfig<T>(key);
  if (!row || !row->Usable()) return std::nullopt;
  return *row;
}

template <class T>
std::optional<T> LiveOrPackaged(const std::function<std::optional<T>(int)>& source, int key, const char* what) {
  if (source) {
    std::optional<T> live = source(key);
    if (live && live->Usable()) return live;
    Engine::Log::Warning(std::string(what) + " record " + std::to_string(key) +
                         " is missing or unusable; the packaged row is used");
  }
  return Packaged<T>(key);
}

// The first object of a test's JSON (an array of one object, or the object itself).
nlohmann::json ABObject(int id) {
  std::string text = GameToPlatform::GetABDataById(id);
  if (text.empty()) return nlohmann::json::object();
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_array() && !j.empty()) j = j[0];
  if (!j.is_object()) {
    Engine::Log::Warning("A/B data of test " + std::to_string(id) + " is not an object; defaults are used");
    return nlohmann::json::object();
  }
  return j;
}

// A whole number given as a number or as a text holding one.
std::optional<int> IntMember(const nlohmann::json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<int>();
  if (it->is_string()) {
    try {
      size_t used = 0;
      int v = std::stoi(it->get<std::string>(), &used);
      if (used == it->get<std::string>().size()) return v;
    } catch (...) {
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<CashRewardData> CashRewardRecord(int step) {
  return LiveOrPackaged<CashRewardData>(RewardRecordSources::Instance().cashReward, step, "cash_reward");
}
std::optional<StarRewardData> StarRewardRecord(int key) {
  return LiveOrPackaged<StarRewardData>(RewardRecordSources::Instance().starReward, key, "star_reward");
}
std::optional<CashRewardData> PackagedCashRewardRecord(int step) { return Packaged<CashRewardData>(step); }
std::optional<StarRewardData> PackagedStarRewardRecord(int key) { return Packaged<StarRewardData>(key); }

RewardABValues ReadHostABValues() {
  RewardABValues v;
  nlohmann::json gift = ABObject(842);
  if (auto s = IntMember(gift, "switch_norm")) v.giftCardSwitch = *s == 1;
  nlohmann::json global = ABObject(1041);
  if (auto b = IntMember(global, "balance_max")) v.balanceMax = *b;
  if (auto l = IntMember(global, "interstitial_level")) v.interstitialLevel = *l;
  return v;
}

namespace {
void ReinstallOnABChange(int, const std::any&) { InstallHostABValues(); }
}  // namespace

void ListenForHostABChanges() {
  NoticeCenter::Instance().Register(ENotice::ABData, NoticeHandler::Of(&ReinstallOnABChange));
}

void InstallHostABValues() {
  // Read once now and again whenever the host says its A/B data changed (the caller re-installs).
  auto values = std::make_shared<RewardABValues>(ReadHostABValues());
  auto& cash = CashRewardControl::Instance();
  cash.giftCardSwitch = [values] { return values->giftCardSwitch; };
  cash.balanceMax = [values] { return values->balanceMax; };
  AdvertisementManager::interstitialLevel = [values] { return values->interstitialLevel; };
  GameToPlatform::Hooks hooks;
  hooks.giftCardSwitch = [values] { return values->giftCardSwitch; };
  GameToPlatform::SetHooks(std::move(hooks));
}

}  // namespace Brightvale
