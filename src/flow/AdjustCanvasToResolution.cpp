/*
 * Runs once when the node wakes: takes the screen size in whole pixels, looks it up in the game
 * configuration and writes the resulting match into the Canvas on the same node.
 */
#include "flow/AdjustCanvasToResolution.h"

#include "board/GameConfiguration.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Canvas.h"
#include "engine/Device.h"

namespace Tilecraft::Game::UI {

float AdjustCanvasToResolution::MatchFor(const Common::GameConfiguration& config, int width, int height) {
  // The first entry with both sides equal wins; a 1920x1080 override does not apply to a 1080x1920
  // screen.
  for (const Common::ResolutionOverride& o : config.resolutionOverrides)
    if (o.width == width && o.height == height) return o.canvasScalingMatch;
  return config.defaultCanvasScalingMatch;
}

void AdjustCanvasToResolution::Awake() {
  auto* canvas = GetNode()->GetComponent<Engine::Canvas>();
  const auto& config = Common::PuzzleMatchManager::Instance().gameConfig;
  if (!canvas || !config) return;
  const Engine::Vec2 screen = Engine::Device::ScreenSize();
  canvas->matchWidthOrHeight = MatchFor(*config, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

}  // namespace Tilecraft::Game::UI
