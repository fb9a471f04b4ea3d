// What a reward box pays when it opens, and the picture it shows: boosters into their stocks
// (with the stock's notice), start boosters through GameModel; coins and cash are credited by the
// flow that asked for them, so opening such a box only shows the amount.
#pragma once

#include <string>

#include "economy/RewardTypes.h"

namespace Brightvale {

// Credits `amount` of a booster kind: Lollipop, Switch and ColorBomb to the plain-store stock
// "num_boosters_<type>" and the notice of that booster with the new count; ReplaceWithSpecial,
// ReplaceWithColorBomb and AddMoves to the start-booster stock. Coin and Cash credit nothing.
void CreditBoxReward(const StarReward& reward);

// The item's sprite in the atlas "UI/Atlas/StarReward" ("" for Bomb); its glow is the name + "G".
std::string BoxItemSprite(BoxType type);

}  // namespace Brightvale
