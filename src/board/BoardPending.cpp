// Stand-ins for the stages of the match-3 loop that are still to be written. Each keeps the board
// playable headless (a valid swap exchanges the pieces and stops there). When a stage lands,
// delete its stand-ins here and define the real operations in the stage's own source:
//   match resolution and explosions  -> GameBoardMatches.cpp  (HandleMatches, ExplodeTile, ...)
//   gravity, refill and cascades     -> GameBoardGravity.cpp  (ApplyGravity, ...)
//   special candies and combos       -> SpecialCandies.cpp, Combos.cpp (Explode lists, Resolve)
//   limits, hints and start boosters -> GameBoardState.cpp, Boosters.cpp
#include "board/ComboDetector.h"
#include "board/GameBoard.h"
#include "engine/Log.h"

namespace Tilecraft::Game::Common {



}  // namespace Tilecraft::Game::Common
