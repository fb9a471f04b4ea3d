// The game's side of the user-asset service: keeps the wallet in step with the service's figures,
// runs the reward activities and asks for the local currency. The service holds the authoritative
// coins and cash; the wallet on the device mirrors them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/BaseModel.h"
#include "network/LotteryRecords.h"

namespace Network::Lottery {
class LotteryV1HttpClient;
}

namespace Brightvale {

class LuckyDogControl : public BaseControl<LuckyDogControl> {
 public:
  // Only while the gift-card switch is on (otherwise nothing happens and handle never runs): once
  // no reward is being paid (CashRewardControl::WhenSettled), asks the service for the user's
  // figures, sets the wallet's coins, then cash, and runs handle. An
  // answer that does not come, or whose "cash" is not a decimal number, is asked again a second
  // later, without limit; the wallet keeps its stored values meanwhile.
  void GetUserInfo(std::function<void()> handle = {});
  // One request running every listed activity; handle(code, result) with the service's code and,
  // for the draw codes, the awards. A failure is retried three times, then the network-error
  // dialog asks; a declined dialog hands the transport code to handle. requestId names the claim
  // (the service pays one identity once); the reward road (CashRewardControl) always gives one.
  using LotteryHandle = std::function<void(int code, std::optional<Network::Lottery::ActivityResult>)>;
  void StartLotteryById(int id, LotteryHandle handle);
  void StartLotteryByIds(const std::vector<int>& ids, LotteryHandle handle);
  void StartLotteryByIds(const std::vector<int>& ids, const std::string& requestId, LotteryHandle handle);
  // A wallet sync is out (draws wait for it; it waits for the reward journal to empty).
  bool IsSyncing() const { return syncing_; }
  // How often this run set the wallet to the service's figures: any other wallet figures asked
  // for in the same run (the host's) are no newer than the wallet once it has happened.
  int Syncs() const { return syncs_; }
  // A new run: no sync of its own yet.
  void ResetSyncs() { syncs_ = 0; }
  // handle(symbol, scale x dollar rate); ("", -1) on any failure.
  void GetCurrency(std::function<void(std::string currency, double rate)> handle);

  // Parses a service cash text ("3.5", "0.00"); none for anything else.
  static std::optional<float> ParseCash(const std::string& text);

  // The client used (default: the user-asset singleton); tests point it at their own.
  // Another client (tests, teardown) starts the sync afresh.
  void SetClient(Network::Lottery::LotteryV1HttpClient* client);
  Network::Lottery::LotteryV1HttpClient& Client();
  static constexpr double kUserInfoRetrySeconds = 1.0;

 private:
  friend class BaseControl<LuckyDogControl>;
  LuckyDogControl() = default;
  Network::Lottery::LotteryV1HttpClient* client_ = nullptr;
  // One sync at a time: a call while one runs (or retries) waits for its answer.
  bool syncing_ = false;
  int syncs_ = 0;
  bool syncDeferred_ = false;  // waiting for the reward journal to empty
  std::vector<std::function<void()>> syncWaiting_;
  void SyncUserInfo();
};

}  // namespace Brightvale
