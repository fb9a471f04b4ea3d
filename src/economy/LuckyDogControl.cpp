#include "economy/LuckyDogControl.h"

#include <cmath>
#include <cstdlib>

#include "economy/CashRewardControl.h"
#include "economy/UserModel.h"
#include "engine/Log.h"
#include "network/LotteryV1HttpClient.h"

namespace Brightvale {

using Network::Lottery::ActivityResult;
using Network::Lottery::LotteryV1HttpClient;

Network::Lottery::LotteryV1HttpClient& LuckyDogControl::Client() {
  return client_ ? *client_ : LotteryV1HttpClient::Instance();
}

void LuckyDogControl::SetClient(Network::Lottery::LotteryV1HttpClient* client) {
  client_ = client;
  syncing_ = false;
  syncDeferred_ = false;
  syncWaiting_.clear();
  CashRewardControl::Instance().ForgetInFlight();
}

// The whole text must be consumed: "3.5" gives 3.5, while "3.5 USD" stops at the space and gives
// none. strtod also accepts "inf" and "nan", hence the finite check.
std::optional<float> LuckyDogControl::ParseCash(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return static_cast<float>(v);
}

void LuckyDogControl::GetUserInfo(std::function<void()> handle) {
  if (!CashRewardControl::Instance().CanUseGiftCard()) return;
  if (handle) syncWaiting_.push_back(std::move(handle));
  if (syncing_ || syncDeferred_) return;
  // The service's figures replace the wallet's: not while a reward is on its way, or its credit
  // would come on top of figures that already hold it.
  // A settling that fails leaves the sync to the next ask (the next return to the map), which
  // tries the settling again; the handles wait for that sync.
  syncDeferred_ = true;
  CashRewardControl::Instance().WhenSettled(
      [this] {
        syncDeferred_ = false;
        if (syncing_) return;
        syncing_ = true;
        SyncUserInfo();
      },
      [this] { syncDeferred_ = false; });
}

void LuckyDogControl::SyncUserInfo() {
  Client().GetUserInfo([this](std::optional<Network::Lottery::UserInfoV1Response> info) {
    std::optional<float> cash = info ? ParseCash(info->cash) : std::nullopt;
    if (!cash) {
      if (info) Engine::Log::Warning("user information: the cash text is not a number; asking again");
      WaitForSeconds(kUserInfoRetrySeconds, [this] { SyncUserInfo(); });
      return;
    }
    auto& user = UserModel::Instance();
    user.SetServiceCoins(info->point);
    user.SetCashValue(*cash);
    ++syncs_;
    Engine::Log::Info("the wallet follows the service (sync " + std::to_string(syncs_) + ")");
    syncing_ = false;
    auto waiting = std::move(syncWaiting_);
    syncWaiting_.clear();
    for (auto& handle : waiting) handle();
    CashRewardControl::Instance().Resume();
  });
}

void LuckyDogControl::StartLotteryById(int id, LotteryHandle handle) { StartLotteryByIds({id}, {}, std::move(handle)); }

void LuckyDogControl::StartLotteryByIds(const std::vector<int>& ids, LotteryHandle handle) {
  StartLotteryByIds(ids, {}, std::move(handle));
}

void LuckyDogControl::StartLotteryByIds(const std::vector<int>& ids, const std::string& requestId,
                                        LotteryHandle handle) {
  constexpr auto kPrompt = Network::HttpClient::RetryPrompt::Dialog;
  Client().StartLotteryById(
      ids,
      [this, ids, requestId, handle](int code, std::optional<ActivityResult> result) {
        if (code != Network::Lottery::LotteryCode::NotRegistered) {
          if (handle) handle(code, std::move(result));
          return;
        }
        // A user the service does not know yet (a first run that has not synced): register, then
        // run the draw once more, with the same identity. Nothing ran the first time.
        Client().UserSync([this, ids, requestId, handle](std::optional<Network::Lottery::UserInfoV1Response> info) {
          if (!info) {
            if (handle) handle(Network::Lottery::LotteryCode::NotRegistered, std::nullopt);
            return;
          }
          Client().StartLotteryById(
              ids,
              [handle](int again, std::optional<ActivityResult> r) {
                if (handle) handle(again, std::move(r));
              },
              kPrompt, requestId);
        });
      },
      kPrompt, requestId);
}

void LuckyDogControl::GetCurrency(std::function<void(std::string, double)> handle) {
  Client().GetCurrency([handle](std::string currency, double rate) {
    if (handle) handle(std::move(currency), rate);
  });
}

}  // namespace Brightvale
