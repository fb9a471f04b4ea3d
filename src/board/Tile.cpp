/*
 * Implements the behaviour that pooled pieces share: cached component lookup, animation, explosion
 * effects and goal counting. Explode reports the pieces taken, ShowExplosionFx spawns the visuals
 * and UpdateGameState counts the piece, as separate calls. OnActivated restores the neutral look,
 * so a reused node shows no trace of its last explosion.
 */
#include "board/Tile.h"

#include <algorithm>

#include "board/GameBoard.h"
#include "board/GameState.h"
#include "board/Pools.h"
#include "engine/ProceduralAnimation.h"
#include "engine/SpriteRenderer.h"

namespace Tilecraft::Game::Common {

// The flag is set even when a component is missing, so a null result is also cached and not
// searched for again.
void Tile::FindParts() const {
  renderer_ = GetNode()->GetComponent<Engine::SpriteRenderer>();
  animation_ = GetNode()->GetComponent<Engine::ProceduralAnimation>();
  partsFound_ = true;
}
Engine::SpriteRenderer* Tile::Renderer() const {
  if (!partsFound_) FindParts();
  return renderer_;
}
Engine::ProceduralAnimation* Tile::Animation() const {
  if (!partsFound_) FindParts();
  return animation_;
}

bool Tile::IsVisibleAndAnimated() const { return GetNode()->ActiveInHierarchy() && Animation() != nullptr; }

void Tile::PlayAnimation(const char* name, float speed) {
  // Only a watched board's pieces move: the bot's and the checker's boards skip the looks.
  if (board && !board->ShowsEffects()) return;
  // A piece without a board gets this far too.
  if (IsVisibleAndAnimated()) Animation()->Play(name, speed);
}

void Tile::SetSortingOrder(int order) {
  if (auto* r = Renderer()) r->sortingOrder = order;
}

void Tile::OnActivated() {
  if (auto* a = Animation()) a->Stop();
  if (auto* r = Renderer()) r->color.a = 1;
  GetNode()->localScale = {1, 1, 1};
  GetNode()->localRotation = 0;
}

// The call is virtual, so subclass resets such as StripedCandy's run on return to the pool too.
void Tile::OnDeactivated() { OnActivated(); }

void Tile::OnDoubleClick(TileGrid&, FxPool&, std::function<void(bool)>) {}

void Candy::Explode(std::vector<Tile*>& out) {
  PlayAnimation("Kill", 1.5f);
  out.assign(1, this);
}

void Candy::ShowExplosionFx(FxPool& fxPool) {
  fxPool.Spawn(fxPool.GetCandyExplosionPool(color), GetNode()->localPosition);
}

void Candy::UpdateGameState(GameState& state) { state.AddCandy(color); }

void SpecialBlock::ShowExplosionFx(FxPool& fxPool) {
  fxPool.Spawn(fxPool.GetSpecialBlockExplosion(type), GetNode()->localPosition);
}

void SpecialBlock::UpdateGameState(GameState& state) { state.AddSpecialBlock(type); }

// The clamp keeps _step a valid index into the three sprites: 5 is stored as 2, and Consume at 0
// stays at 0.
void Marshmallow::SetStep(int value) {
  _step = std::clamp(value, 0, 2);
  ShowStep();
}

void Marshmallow::Consume() { SetStep(_step - 1); }

void Marshmallow::OnActivated() {
  SpecialBlock::OnActivated();
  ShowStep();
}

void Marshmallow::ShowStep() {
  // A missing sprite leaves the previous image showing.
  if (auto* r = Renderer(); r && sprites[_step]) r->sprite = sprites[_step];
}

}  // namespace Tilecraft::Game::Common
