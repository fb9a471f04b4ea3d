// The piece classes. Every piece on the grid is a pooled node carrying exactly one of these
// behaviours (plus its SpriteRenderer, TouchArea tagged "Tile" and ProceduralAnimation). The
// board keeps x and y up to date after every move.
#pragma once

#include <array>
#include <cstdint>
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
class TileGrid;
struct GameState;

// The piece classes as bits. A piece carries the bit of its own class and of every piece class it
// is built on (a StripedCandy is also a Candy), so `Is` gives the answer a dynamic_cast gives, at
// the cost of a load: the match scans ask it for every cell many times per move.
enum class TileKind : uint16_t {
  Candy = 1 << 0,
  StripedCandy = 1 << 1,
  WrappedCandy = 1 << 2,
  ColorBomb = 1 << 3,
  SpecialBlock = 1 << 4,
  Marshmallow = 1 << 5,
  Chocolate = 1 << 6,
  Unbreakable = 1 << 7,
  Collectable = 1 << 8,
};

class Tile : public Engine::Behaviour, public Core::IPoolable {
 public:
  // True when the piece is of that class or derives from it.
  bool Is(TileKind kind) const { return (kinds_ & static_cast<uint16_t>(kind)) != 0; }
  // Every TileKind bit the piece carries.
  uint16_t Kinds() const { return kinds_; }
  GameBoard* board = nullptr;
  int x = 0;
  int y = 0;
  bool destructable = true;  // set by the template; false only for unbreakable blocks

  virtual bool isAffectedByGravity() const { return true; }
  virtual bool canSwap() const { return true; }
  virtual int life() const { return 1; }
  // The pieces this piece's explosion takes with it, into out (cleared first; may hold nulls for
  // empty cells). The caller keeps out's storage from explosion to explosion.
  virtual void Explode(std::vector<Tile*>& out) = 0;
  virtual void ShowExplosionFx(FxPool& fxPool) = 0;
  // Counts itself towards the goals.
  virtual void UpdateGameState(GameState& state) = 0;
  void OnActivated() override;
  void OnDeactivated() override;
  // Double tap: only striped and wrapped candies react (they fire and call onFinish(true)).
  virtual void OnDoubleClick(TileGrid& tiles, FxPool& fxPool, std::function<void(bool)> onFinish);
  virtual void OnLifeCountChange() {}

  // Rendering helpers (null when the piece was built without them).
  Engine::SpriteRenderer* Renderer() const;
  Engine::ProceduralAnimation* Animation() const;
  // Plays a named animation when the piece is visible and animated.
  void PlayAnimation(const char* name, float speed = 1);
  bool IsVisibleAndAnimated() const;
  void SetSortingOrder(int order);
  // The piece's pool record, set when it is taken (pieces come and go every move).
  Core::PooledObject* pooled = nullptr;

 protected:
  // Every piece class's constructor adds its own bit.
  void AddKind(TileKind kind) { kinds_ |= static_cast<uint16_t>(kind); }

 private:
  uint16_t kinds_ = 0;
  // A pooled piece keeps its components for life, so each is looked up once.
  mutable bool partsFound_ = false;
  mutable Engine::SpriteRenderer* renderer_ = nullptr;
  mutable Engine::ProceduralAnimation* animation_ = nullptr;
  void FindParts() const;
};

class Candy : public Tile {
 public:
  Candy() { AddKind(TileKind::Candy); }
  CandyColor color = CandyColor::Blue;
  bool isAffectedByGravity() const override { return true; }
  void Explode(std::vector<Tile*>& out) override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState& state) override;
};

class StripedCandy : public Candy {
 public:
  StripedCandy() { AddKind(TileKind::StripedCandy); }
  StripeDirection direction = StripeDirection::Horizontal;
  // The line the last Explode reached, for its beam: the board cells of its ends and the pieces
  // on it. Cells, not pieces: by the time the beam shows, the pieces may have gone back to their
  // pools. Cleared once shown and whenever the candy is taken from or returned to its pool, so a
  // stripe that goes without firing (a combo's pair) draws no beam.
  struct FiredLine {
    int fromCell = -1, toCell = -1, pieces = 0;
  } firedLine;
  void Explode(std::vector<Tile*>& out) override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void OnDoubleClick(TileGrid& tiles, FxPool& fxPool, std::function<void(bool)> onFinish) override;
  void OnActivated() override;
};

class WrappedCandy : public Candy {
 public:
  WrappedCandy() { AddKind(TileKind::WrappedCandy); }
  void Explode(std::vector<Tile*>& out) override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void OnDoubleClick(TileGrid& tiles, FxPool& fxPool, std::function<void(bool)> onFinish) override;
};

class ColorBomb : public Tile {
 public:
  ColorBomb() { AddKind(TileKind::ColorBomb); }
  std::vector<CandyColor> allColor;
  void Explode(std::vector<Tile*>& out) override;
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState&) override {}
};

class SpecialBlock : public Tile {
 public:
  SpecialBlock() { AddKind(TileKind::SpecialBlock); }
  SpecialBlockType type = SpecialBlockType::Marshmallow;
  bool isAffectedByGravity() const override { return false; }
  void Explode(std::vector<Tile*>& out) override { out.clear(); }
  void ShowExplosionFx(FxPool& fxPool) override;
  void UpdateGameState(GameState& state) override;
};

class Marshmallow : public SpecialBlock {
 public:
  Marshmallow() { AddKind(TileKind::Marshmallow); }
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

class Chocolate : public SpecialBlock {
 public:
  Chocolate() { AddKind(TileKind::Chocolate); }
};
class Unbreakable : public SpecialBlock {
 public:
  Unbreakable() { AddKind(TileKind::Unbreakable); }
};

class Collectable : public Tile {
 public:
  Collectable() { AddKind(TileKind::Collectable); }
  CollectableType type = CollectableType::Cherry;
  bool isAffectedByGravity() const override { return true; }
  void Explode(std::vector<Tile*>& out) override { out.clear(); }
  void ShowExplosionFx(FxPool&) override {}
  void UpdateGameState(GameState&) override {}
};

// Kind tests on a possibly-null piece.
inline bool IsCandy(const Tile* t) { return t && t->Is(TileKind::Candy); }
inline bool IsStriped(const Tile* t) { return t && t->Is(TileKind::StripedCandy); }
inline bool IsWrapped(const Tile* t) { return t && t->Is(TileKind::WrappedCandy); }
inline bool IsColorBomb(const Tile* t) { return t && t->Is(TileKind::ColorBomb); }
inline bool IsSpecialBlock(const Tile* t) { return t && t->Is(TileKind::SpecialBlock); }
inline bool IsCollectable(const Tile* t) { return t && t->Is(TileKind::Collectable); }
inline bool IsChocolate(const Tile* t) { return t && t->Is(TileKind::Chocolate); }
inline bool IsUnbreakable(const Tile* t) { return t && t->Is(TileKind::Unbreakable); }
// The piece as that class (striped and wrapped candies are candies), or null when it is not one.
inline const Candy* AsCandy(const Tile* t) { return IsCandy(t) ? static_cast<const Candy*>(t) : nullptr; }
inline Candy* AsCandy(Tile* t) { return IsCandy(t) ? static_cast<Candy*>(t) : nullptr; }
inline Marshmallow* AsMarshmallow(Tile* t) {
  return t && t->Is(TileKind::Marshmallow) ? static_cast<Marshmallow*>(t) : nullptr;
}
inline SpecialBlock* AsSpecialBlock(Tile* t) { return IsSpecialBlock(t) ? static_cast<SpecialBlock*>(t) : nullptr; }
// A candy that is neither striped nor wrapped.
inline bool IsNormalCandy(const Tile* t) { return IsCandy(t) && !IsStriped(t) && !IsWrapped(t); }
// A striped candy, wrapped candy or colour bomb.
inline bool IsSpecialCandy(const Tile* t) { return IsStriped(t) || IsWrapped(t) || IsColorBomb(t); }

}  // namespace Tilecraft::Game::Common
