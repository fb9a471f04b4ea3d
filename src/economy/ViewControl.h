// The one entry of every rewarded-video button.
#pragma once

#include <functional>
#include <string>

namespace Brightvale {

class ViewControl {
 public:
  // Reports the request, asks the host for one video (a second tap while one waits shows the
  // toast and never calls back), counts a watched one, reports the outcome, then
  // callback(watched). entrance names the place ("star_reward", "level_reward", ...).
  static bool WatchVideo(std::function<void(bool succeeded)> callback, const std::string& entrance);
};

}  // namespace Brightvale
