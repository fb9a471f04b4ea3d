/*
 * Answers score and zoom lookups from the decoded configuration. Each one scans its override list
 * in order, takes the first match and falls back to a default. Tile and element scores share
 * scoreOverrides, so a dynamic_cast picks out the right kind before its type is compared.
 */
#include "board/GameConfiguration.h"

#include "board/Tile.h"
#include "engine/Runtime.h"

namespace Tilecraft::Game::Common {

int GameConfiguration::GetTileScore(TileScoreType type) const {
  for (auto& o : scoreOverrides)
    if (auto* t = dynamic_cast<const TileScore*>(o.get()); t && t->type == type) return t->score;
  return defaultTileScore;
}

int GameConfiguration::GetTileScore(const Tile* tile) const {
  // The first test that passes decides, so a piece that is both a special candy and a candy scores
  // as SpecialCandy.
  if (IsSpecialCandy(tile)) return GetTileScore(TileScoreType::SpecialCandy);
  if (IsSpecialBlock(tile)) return GetTileScore(TileScoreType::SpecialBlock);
  if (IsCollectable(tile)) return GetTileScore(TileScoreType::Collectable);
  if (IsCandy(tile)) return GetTileScore(TileScoreType::NormalCandy);
  return defaultTileScore;
}

int GameConfiguration::GetElementScore(ElementType type) const {
  for (auto& o : scoreOverrides)
    if (auto* e = dynamic_cast<const ElementScore*>(o.get()); e && e->type == type) return e->score;
  return defaultTileScore;
}

float GameConfiguration::GetZoomLevel(int screenWidth, int screenHeight) const {
  for (auto& r : resolutionOverrides)
    if (r.width == screenWidth && r.height == screenHeight) return r.zoomLevel;
  // Both sides must match exactly: an override for 1080 x 1920 does not serve a 1920 x 1080
  // screen.
  return defaultZoomLevel;
}

float GameConfiguration::GetZoomLevel() const {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt) return defaultZoomLevel;
  Engine::Vec2 s = rt->ScreenSize();
  return GetZoomLevel(static_cast<int>(s.x), static_cast<int>(s.y));
}

}  // namespace Tilecraft::Game::Common
