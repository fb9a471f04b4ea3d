// Starts a test as a player who has been through the tutorial: every guide script is marked as
// shown in the protected store, so the board takes any swap and no dialog guide rises. Tests that
// are not about the tutorial call it once the profile is open.
#pragma once

#include "economy/PlayerPrefsMgr.h"
#include "guide/GuideControl.h"

namespace TestSupport {

inline void MarkTutorialDone() {
  using Tilecraft::Game::Common::GuideStep;
  using Tilecraft::Game::Common::GuideStepName;
  for (int s = 1; GuideStepName(static_cast<GuideStep>(s)) != "None"; ++s)
    Brightvale::PlayerPrefsMgr::Instance().SetGuideShowed(GuideStepName(static_cast<GuideStep>(s)));
}

}  // namespace TestSupport
