// The per-day video allowances in the player state, and the one entry for rewarded videos.
#pragma once

#include <functional>
#include <string>

#include "economy/PlayerPrefsMgr.h"
#include "framework/BaseModel.h"

namespace Brightvale {

class WatchVideoControl : public BaseControl<WatchVideoControl> {
 public:
  int GetWatchAdsInGameBoosterTimes(BoosterType type);
  void SetWatchAdsInGameBoosterTimes(BoosterType type, int count);
  // count - 1 when the count is above 0; at 0 nothing is written.
  void DecreaseWatchAdsInGameBoosterTimes(BoosterType type);
  int GetWatchAdsOpenBoosterTimes(StartDashBoosterType type);
  void SetWatchAdsOpenBoosterTimes(StartDashBoosterType type, int count);
  void DecreaseWatchAdsOpenBoosterTimes(StartDashBoosterType type);
  int GetNoAdsPresentTimes();
  void SetNoAdsPresentTimes(int count);
  int GetDoubleLivesTimes();
  void SetDoubleLivesTimes(int count);

  // The day's grants, set again by the midnight task: every booster's video grants to item_max,
  // NoAdsPresentTimes to NoAdsPropTimesInDay and DoubleLivesTimes to live_times. The in-game
  // Bomb has no video offer, so it is left alone.
  void RefillDailyAllowances();
  static constexpr int NoAdsPropTimesInDay = 3;
  // Sources of GlobalABTest.item_max and live_times (the A/B records install theirs); defaults 10, 5.
  std::function<int()> itemMax;
  std::function<int()> liveTimes;

  // The rewarded video of every video button: reports the request ("bright_video_status" tab
  // "1", object = the plain "next_level"), asks the host, counts a watched video, reports the
  // outcome (tab "2" watched, "3" failed) and then calls callback(watched). While a request
  // waits, a new one shows the toast and its callback is never called; false then.
  bool WatchVideo(std::function<void(bool succeeded)> callback, const std::string& entrance);

 private:
  friend class BaseControl<WatchVideoControl>;
  WatchVideoControl() = default;
};

}  // namespace Brightvale
