/*
 * Forwards the static entry point to the WatchVideoControl instance and returns its answer
 * unchanged.
 */
#include "economy/ViewControl.h"

#include "economy/WatchVideoControl.h"

namespace Brightvale {

bool ViewControl::WatchVideo(std::function<void(bool)> callback, const std::string& entrance) {
  return WatchVideoControl::Instance().WatchVideo(std::move(callback), entrance);
}

}  // namespace Brightvale
