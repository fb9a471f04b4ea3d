// Piece and effect templates from content. A pool first looks for a template document at
// "Pieces/<Name>" (pieces, layers, backgrounds) or "Effects/<Name>" (effects); when there is none
// it builds the piece in code (Pools.cpp). The board's behaviours are template component types:
//
//   {"name": "RedCandy", "tag": "Tile", "components": [
//     {"type": "SpriteRenderer", "sprite": "Sprites/Game/RedCandy"},
//     {"type": "TouchArea", "size": [1, 1]}, {"type": "ProceduralAnimation"},
//     {"type": "Candy", "color": "Red"}]}
//
// Types and fields: Candy {color, destructable}; StripedCandy {color, direction: "Horizontal" |
// "Vertical"}; WrappedCandy {color}; ColorBomb {allColor: [names]}; Marshmallow {sprites: [3 paths]};
// Chocolate, Unbreakable {destructable}; Collectable {type: "Cherry" | "Watermelon"};
// AutoKillPooled {time}.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Node.h"

namespace Engine {
class TemplateRegistry;
}

namespace Tilecraft::Game::Common {

// Registers the board's component types (done once by TemplateBuilderOr).
void RegisterBoardComponents(Engine::TemplateRegistry& registry);

// A pool builder: the template at path when the file exists (checked once), else fallback.
std::function<std::unique_ptr<Engine::Node>()> TemplateBuilderOr(std::string path,
                                                                  std::function<std::unique_ptr<Engine::Node>()> fallback);

}  // namespace Tilecraft::Game::Common
