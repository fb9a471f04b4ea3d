// The piece classes. Every piece on the grid is a pooled node carrying exactly one of these
// behaviours (plus its SpriteRenderer, TouchArea tagged "Tile" and ProceduralAnimation). The
// board keeps x and y up to date after every move.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "board/BoardTypes.h"
#include "board/ObjectPool.h"
#include "engine/Node.h"

namespace Engine {
class SpriteRenderer;
class ProceduralAnimation;
class Sprite;
}  // namespace Engine

namespace Tilecraft::Game::Common {

class GameBoard;
class FxPool;
struct GameState;

class Tile : public Engine::Behaviour, public Core::IPoolable {
 public:
  GameBoard* board = nullptr;
  int x = 0;
  int y = 0;
  bool destructable = true;  // set by the template; false only for unbreakable blocks

  virtual bool isAffectedByGravity() const { return true; }
  virtual bool canSwap() const { return true; }
  virtual int life() const { return 1; }
  // The pieces this piece's explosion takes with it (may hold nulls for empty cells).
  virtual std::vector<Tile*> Explode() = 0;
  virtual void ShowExplosionFx(FxPool& fxPool) = 0;
  // Counts itself towards the goals.
  virtual void UpdateGameState(GameState& state) = 0;
  void OnActivated() override;
  void OnDeactivated() override;
  // Double tap: only striped and wrapped candies react (they fire and call onFinish(true)).
  virtual void OnDoubleClick(std::vector<Tile*>& tiles, FxPool& fxPool, std::function<void(bool)> onFinish);
  virtual void OnLifeCountChange() {}

  // Rendering helpers (null when the piece was built without them).
  Engine::SpriteRenderer* Renderer() const;
  Engine::ProceduralAnimation* Animation() const;
  // Plays a named animation when the piece is visible and animated.
  void PlayAnimation(const char* name, float speed = 1);
  bool IsVisibleAndAnimated() const;
  void SetSortingOrder(int order);
};

class Candy : public Tile {
 public:
  CandyColor color = CandyColor::Blue;
  bool isAffectedByGravity() const override { return true; }
  std::vector<Tile*> Explode() override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState& state) override;
};

class StripedCandy : public Candy {
 public:
  StripeDirection direction = StripeDirection::Horizontal;
  std::vector<Tile*> cachedTiles;
  std::vector<Tile*> Explode() override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void OnDoubleClick(std::vector<Tile*>& tiles, FxPool& fxPool, std::function<void(bool)> onFinish) override;
};

class WrappedCandy : public Candy {
 public:
  std::vector<Tile*> Explode() override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void OnDoubleClick(std::vector<Tile*>& tiles, FxPool& fxPool, std::function<void(bool)> onFinish) override;
};

class ColorBomb : public Tile {
 public:
  std::vector<CandyColor> allColor;
  std::vector<Tile*> Explode() override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState&) override {}
};

class SpecialBlock : public Tile {
 public:
  SpecialBlockType type = SpecialBlockType::Marshmallow;
  bool isAffectedByGravity() const override { return false; }
  std::vector<Tile*> Explode() override { return {}; }
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState& state) override;
};

class Marshmallow : public SpecialBlock {
 public:
  std::array<std::shared_ptr<Engine::Sprite>, 3> sprites;  // one image per layer count
  // Extra layers (0..2): setting stores the value clamped to 0..2 and shows its image.
  int Step() const { return _step; }
  void SetStep(int value);
  // Removes one layer.
  void Consume();
  void OnActivated() override;

 private:
  void ShowStep();
  int _step = 0;
};

class Chocolate : public SpecialBlock {};
class Unbreakable : public SpecialBlock {};

class Collectable : public Tile {
 public:
  CollectableType type = CollectableType::Cherry;
  bool isAffectedByGravity() const override { return true; }
  std::vector<Tile*> Explode() override { return {}; }
  void ShowExplosionFx(FxPool&) override {}
  void UpdateGameState(GameState&) override {}
};

// Kind tests on a possibly-null piece.
inline bool IsCandy(const Tile* t) { return dynamic_cast<const Candy*>(t) != nullptr; }
inline bool IsStriped(const Tile* t) { return dynamic_cast<const StripedCandy*>(t) != nullptr; }
inline bool IsWrapped(const Tile* t) { return dynamic_cast<const WrappedCandy*>(t) != nullptr; }
inline bool IsColorBomb(const Tile* t) { return dynamic_cast<const ColorBomb*>(t) != nullptr; }
inline bool IsSpecialBlock(const Tile* t) { return dynamic_cast<const SpecialBlock*>(t) != nullptr; }
inline bool IsCollectable(const Tile* t) { return dynamic_cast<const Collectable*>(t) != nullptr; }
// A candy that is neither striped nor wrapped.
inline bool IsNormalCandy(const Tile* t) { return IsCandy(t) && !IsStriped(t) && !IsWrapped(t); }
// A striped candy, wrapped candy or colour bomb.
inline bool IsSpecialCandy(const Tile* t) { return IsStriped(t) || IsWrapped(t) || IsColorBomb(t); }

}  // namespace Tilecraft::Game::Common
