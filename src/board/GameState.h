// The running tally of one attempt at a level; one instance owned by the board.
#pragma once

#include <map>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {

struct GameState {
  int score = 0;
  std::map<CandyColor, int> collectedCandies;
  std::map<ElementType, int> collectedElements;
  std::map<SpecialBlockType, int> collectedSpecialBlocks;
  std::map<CollectableType, int> collectedCollectables;
  bool destroyedAllChocolates = false;

  GameState() { Reset(); }
  // Score 0, every key of each enumeration present with count 0, chocolate flag cleared.
  void Reset();
  void AddCandy(CandyColor color) { ++collectedCandies[color]; }
  void AddElement(ElementType type) { ++collectedElements[type]; }
  void AddSpecialBlock(SpecialBlockType type) { ++collectedSpecialBlocks[type]; }
  void AddCollectable(CollectableType type) { ++collectedCollectables[type]; }
};

}  // namespace Tilecraft::Game::Common
