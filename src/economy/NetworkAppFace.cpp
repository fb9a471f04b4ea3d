/*
 * Answers the network layer's needs from the platform and the screen: device text comes from the
 * host, the busy indicator opens or closes WaitingView, and retry questions go to a dialog
 * function installed from outside.
 */
#include "economy/NetworkAppFace.h"

#include "engine/Log.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "host/GameToPlatform.h"

namespace Brightvale {

std::shared_ptr<NetworkAppFace> NetworkAppFace::Instance() {
  static std::shared_ptr<NetworkAppFace> instance = std::make_shared<NetworkAppFace>();
  return instance;
}

std::string NetworkAppFace::GetDevicesInfo() { return GameToPlatform::GetDevicesInfo(); }

void NetworkAppFace::ShowIndicator(bool display) {
  auto* ui = Common::GameCore::UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<WaitingView>();
  if (display)
    view.Open();
  else
    view.Close();
}

void NetworkAppFace::OpenRetryDialog(std::function<void(bool)> feedback, bool cancelable) {
  (void)cancelable;
  if (!retryDialog_) {
    Engine::Log::Warning("NetworkAppFace: no network-error dialog installed; the retry is declined");
    if (feedback) feedback(false);
    return;
  }
  // The dialog's callback takes no argument; pressing retry is what stands for true.
  retryDialog_([feedback] {
    if (feedback) feedback(true);
  });
}

}  // namespace Brightvale
