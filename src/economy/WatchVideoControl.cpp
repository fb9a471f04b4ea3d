/*
 * Manages the daily video allowances and wraps the host's rewarded video with reporting. The
 * allowance methods keep no state here: they read and write the player state, and
 * RefillDailyAllowances overwrites those counts with the day's grants. WatchVideo reports the
 * request, passes it to the host and finishes in the host's answer, where counting and the outcome
 * report come before the caller's callback. It does not lower an allowance itself; the Decrease
 * methods do that separately.
 */
#include "economy/WatchVideoControl.h"

#include "board/PuzzleMatchManager.h"
#include "engine/Store.h"
#include "host/GameToPlatform.h"
#include "host/Statistic.h"

namespace Brightvale {

int WatchVideoControl::GetWatchAdsInGameBoosterTimes(BoosterType type) {
  return PlayerPrefsMgr::Instance().GetWatchAdsInGameBoosterTimes(type);
}
void WatchVideoControl::SetWatchAdsInGameBoosterTimes(BoosterType type, int count) {
  PlayerPrefsMgr::Instance().SetWatchAdsInGameBoosterTimes(type, count);
}
void WatchVideoControl::DecreaseWatchAdsInGameBoosterTimes(BoosterType type) {
  int count = GetWatchAdsInGameBoosterTimes(type);
  if (count > 0) SetWatchAdsInGameBoosterTimes(type, count - 1);
}
int WatchVideoControl::GetWatchAdsOpenBoosterTimes(StartDashBoosterType type) {
  return PlayerPrefsMgr::Instance().GetWatchAdsOpenBoosterTimes(type);
}
void WatchVideoControl::SetWatchAdsOpenBoosterTimes(StartDashBoosterType type, int count) {
  PlayerPrefsMgr::Instance().SetWatchAdsOpenBoosterTimes(type, count);
}
void WatchVideoControl::DecreaseWatchAdsOpenBoosterTimes(StartDashBoosterType type) {
  int count = GetWatchAdsOpenBoosterTimes(type);
  if (count > 0) SetWatchAdsOpenBoosterTimes(type, count - 1);
}
int WatchVideoControl::GetNoAdsPresentTimes() { return PlayerPrefsMgr::Instance().NoAdsPresentTimes(); }
void WatchVideoControl::SetNoAdsPresentTimes(int count) { PlayerPrefsMgr::Instance().SetNoAdsPresentTimes(count); }
int WatchVideoControl::GetDoubleLivesTimes() { return PlayerPrefsMgr::Instance().DoubleLivesTimes(); }
void WatchVideoControl::SetDoubleLivesTimes(int count) { PlayerPrefsMgr::Instance().SetDoubleLivesTimes(count); }

void WatchVideoControl::RefillDailyAllowances() {
  // The source is asked once, so both booster groups get the same grant; an unset source means 10.
  // Counts are set, not added to, so unused grants do not pile up: 4 left over with a grant of 10
  // gives 10, not 14.
  int grants = itemMax ? itemMax() : 10;
  for (BoosterType type : {BoosterType::Lollipop, BoosterType::ColorBomb, BoosterType::Switch})
    SetWatchAdsInGameBoosterTimes(type, grants);
  for (StartDashBoosterType type : {StartDashBoosterType::ReplaceWithSpecial,
                                    StartDashBoosterType::ReplaceWithColorBomb, StartDashBoosterType::AddMoves})
    SetWatchAdsOpenBoosterTimes(type, grants);
  SetNoAdsPresentTimes(NoAdsPropTimesInDay);
  SetDoubleLivesTimes(liveTimes ? liveTimes() : 5);
}

bool WatchVideoControl::WatchVideo(std::function<void(bool)> callback, const std::string& entrance) {
  // The level is read before the video and captured, so the request and its outcome are reported
  // under the same level even if the stored one changes meanwhile.
  std::string level = std::to_string(Tilecraft::Game::Common::PuzzleMatchManager::StoredNextLevel());
  Statistic::Upload(Statistic::VideoStatus(), entrance, "1", level);
  return GameToPlatform::WatchVideo([callback, entrance, level](bool succeeded) {
    if (succeeded) {
      auto& prefs = PlayerPrefsMgr::Instance();
      // The count is raised before the callback runs, so the callback already sees the new total.
      prefs.SetWatchVideoSucceedTimes(prefs.WatchVideoSucceedTimes() + 1);
    }
    Statistic::Upload(Statistic::VideoStatus(), entrance, succeeded ? "2" : "3", level);
    if (callback) callback(succeeded);
  });
}

}  // namespace Brightvale
