/*
 * Counts level starts and passes an interstitial request to the host when both the start count and
 * the stored next level allow it.
 */
#include "host/AdvertisementManager.h"

#include "board/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "host/GameToPlatform.h"

namespace Brightvale {

int AdvertisementManager::playedLevelCount = 0;
std::function<int()> AdvertisementManager::interstitialLevel;

namespace {
int NextLevel() { return Tilecraft::Game::Common::PuzzleMatchManager::StoredNextLevel(); }
}  // namespace

void AdvertisementManager::ShowFullAdvertisement(const std::string& entrance) {
  // Counted before the level check, so starts below the threshold count too: with threshold 4, a
  // second start at next level 4 already asks.
  ++playedLevelCount;
  int threshold = interstitialLevel ? interstitialLevel() : 4;
  if (NextLevel() < threshold) return;
  Engine::Log::Info("广告调用情况");
  if (playedLevelCount > 1) PlayFullAd(entrance);
}

void AdvertisementManager::PlayFullAd(const std::string& entrance) {
  GameToPlatform::PlayFullAd(NextLevel(), entrance);
}

void AdvertisementManager::ResetForTests() {
  playedLevelCount = 0;
  interstitialLevel = nullptr;
}

}  // namespace Brightvale
