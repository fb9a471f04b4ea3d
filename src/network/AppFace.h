// What the network layer asks of the game: device information, the busy indicator and the retry
// dialog. The game installs its implementation at start (host bridge / UI); until then a
// default answers the sample device information, logs indicator changes and declines retries.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Network {

class IAppFace {
 public:
  virtual ~IAppFace() = default;
  // Device-information JSON object text (app_version_number, channel, country, did, ...).
  virtual std::string GetDevicesInfo() = 0;
  virtual void ShowIndicator(bool display) = 0;
  // Asks whether to repeat a failed request; feedback(true) repeats it. feedback may run at once
  // or on a later frame, but exactly once.
  virtual void OpenRetryDialog(std::function<void(bool confirm)> feedback, bool cancelable) = 0;
};

// The built-in face used until the game installs its own.
class DefaultAppFace final : public IAppFace {
 public:
  // A fixed sample: version 10086, channel "200", country "CN", user type 1, language "zh",
  // network "WIFI", phone model "MI 5", system "6.0.1" and a fixed 32-character device id.
  static const std::string& SampleDevicesInfo();
  std::string GetDevicesInfo() override { return SampleDevicesInfo(); }
  void ShowIndicator(bool display) override;
  void OpenRetryDialog(std::function<void(bool confirm)> feedback, bool cancelable) override;
};

class AppFace {
 public:
  // The installed face (the default until AssembleAppFace).
  static IAppFace& Instance();
  // Replaces the face; null restores the default.
  static void AssembleAppFace(std::shared_ptr<IAppFace> face);
};

}  // namespace Network
