/*
 * Keeps the process-wide IAppFace in one function-local static that Instance reads and
 * AssembleAppFace overwrites, so the network layer has a face to call before the game installs
 * one.
 */
#include "network/AppFace.h"

#include "engine/Log.h"

namespace Network {

namespace {
std::shared_ptr<IAppFace>& Installed() {
  static std::shared_ptr<IAppFace> face = std::make_shared<DefaultAppFace>();
  return face;
}
}  // namespace

const std::string& DefaultAppFace::SampleDevicesInfo() {
  static const std::string sample =
      R"({"app_version_number":10086,"channel":"200","country":"CN","did":"9f2c4a7e1b6d48c0a35e7f19d2b84c6a",)"
      R"("user_type":1,"lang":"zh","net_type":"WIFI","phone_model":"MI 5","system_version_name":"6.0.1"})";
  return sample;
}

void DefaultAppFace::ShowIndicator(bool display) {
  Engine::Log::Info(std::string("ShowIndicator ") + (display ? "true" : "false"));
}

void DefaultAppFace::OpenRetryDialog(std::function<void(bool)> feedback, bool) {
  if (feedback) feedback(false);
}

IAppFace& AppFace::Instance() { return *Installed(); }

void AppFace::AssembleAppFace(std::shared_ptr<IAppFace> face) {
  // Dropping the old pointer may destroy that face, so callers fetch Instance anew instead of
  // keeping its reference.
  Installed() = face ? std::move(face) : std::make_shared<DefaultAppFace>();
}

}  // namespace Network
