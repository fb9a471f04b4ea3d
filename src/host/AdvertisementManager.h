// Whether a level start asks the host for an interstitial: never on the first level start of a
// run, and only once the player's next level ("next_level") has reached the A/B setting
// interstitial_level. How often one is really shown is the host's decision.
#pragma once

#include <functional>
#include <string>

namespace Brightvale {

class AdvertisementManager {
 public:
  // Level starts seen this run.
  static int playedLevelCount;
  // GlobalABTest.interstitial_level (the A/B record installs it); default 4.
  static std::function<int()> interstitialLevel;

  // Called with entrance "" on each level start.
  static void ShowFullAdvertisement(const std::string& entrance);
  // Asks the host for an interstitial with the plain "next_level" as its level.
  static void PlayFullAd(const std::string& entrance);
  static void ResetForTests();
};

}  // namespace Brightvale
