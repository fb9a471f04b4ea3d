// The game's implementation of the network layer's interface: device information from the host,
// the busy indicator as the framework's WaitingView, and the network-error dialog for retries.
#pragma once

#include <functional>
#include <memory>

#include "network/AppFace.h"

namespace Brightvale {

class NetworkAppFace final : public Network::IAppFace {
 public:
  // The shared instance, as installed with Network::AppFace::AssembleAppFace at splash start.
  static std::shared_ptr<NetworkAppFace> Instance();

  std::string GetDevicesInfo() override;
  void ShowIndicator(bool display) override;
  // Opens the network-error dialog whose retry button calls feedback(true); cancelable is not
  // used. Until the dialog is installed (SetRetryDialog) the retry is declined: feedback(false).
  void OpenRetryDialog(std::function<void(bool confirm)> feedback, bool cancelable) override;

  using RetryDialog = std::function<void(std::function<void()> onRetry)>;
  void SetRetryDialog(RetryDialog dialog) { retryDialog_ = std::move(dialog); }

 private:
  RetryDialog retryDialog_;
};

}  // namespace Brightvale
