// The board's piece pools (TilePool) and effect pools (FxPool). Both are components on a node;
// each pool is a child node with a Core::ObjectPool. Pieces and effects are built in code (Pools.cpp):
// each piece's behaviour, tag and touch area are wired where the compiler checks them; the art is
// content (content/Sprites/Game, content/Sprites/Fx), so it changes without a rebuild.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardTypes.h"
#include "board/ObjectPool.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {
class Sprite;
}

namespace Tilecraft::Game::Common {

// Sorting order of the board's background squares: below every piece and element layer.
constexpr int kBoardSquaresOrder = -2;

// Content choices of the piece templates.
struct PieceTemplateSettings {
  // Colour carried by the single horizontal-striped, vertical-striped and wrapped templates.
  // Purple keeps special candies out of every match and draws the colour-neutral art; a real
  // colour makes them match like candies of that colour and draws that colour's art.
  CandyColor stripedColor = CandyColor::Purple;
  CandyColor wrappedColor = CandyColor::Purple;
  int candyPoolSize = 20;
  int specialPoolSize = 4;
  int elementPoolSize = 16;  // the tutorial lifts syrup-1 children up to index 15
  int blockPoolSize = 10;
  int collectablePoolSize = 4;
  int backgroundPoolSize = 45;
  int effectPoolSize = 4;
  // The compliment picture of a name ("Good", "Super", "Yummy"): the game hands in the one of the
  // device language. Unset: the default-language picture.
  std::function<std::shared_ptr<Engine::Sprite>(const std::string&)> complimentSprite;
};

class TilePool : public Engine::Component {
 public:
  std::array<Core::ObjectPool*, 6> candyPools{};  // by CandyColor
  Core::ObjectPool* horizontalStripedPool = nullptr;
  Core::ObjectPool* verticalStripedPool = nullptr;
  Core::ObjectPool* wrappedPool = nullptr;
  Core::ObjectPool* colorBombPool = nullptr;
  Core::ObjectPool* honeyPool = nullptr;
  Core::ObjectPool* icePool = nullptr;
  Core::ObjectPool* syrup1Pool = nullptr;
  Core::ObjectPool* syrup2Pool = nullptr;
  std::array<Core::ObjectPool*, 3> specialBlockPools{};  // by SpecialBlockType
  std::array<Core::ObjectPool*, 2> collectablePools{};   // by CollectableType
  Core::ObjectPool* lightBgPool = nullptr;
  Core::ObjectPool* darkBgPool = nullptr;
  Core::ObjectPool* chocolatePool() const { return specialBlockPools[1]; }

  // Makes the pool nodes and their templates under this component's node.
  void Build(const PieceTemplateSettings& settings);
  // Initializes (pre-creates) every pool.
  void InitializeAll();
  // Returns every handed-out instance of every pool.
  void ResetAll();
  std::vector<Core::ObjectPool*> All() const;

  Core::ObjectPool* GetCandyPool(CandyColor color) const;
  // The colour is accepted and not used: one template per direction.
  Core::ObjectPool* GetStripedCandyPool(StripeDirection direction, CandyColor color) const;
  Core::ObjectPool* GetWrappedCandyPool(CandyColor color) const;
  Core::ObjectPool* GetSpecialBlockPool(SpecialBlockType type) const;
  Core::ObjectPool* GetCollectablePool(CollectableType type) const;
  // Pools by the names of their templates ("Red", "horizontalStriped", "wrapped", ...).
  Core::ObjectPool* GetPool(const std::string& name) const;
};

class FxPool : public Engine::Component {
 public:
  Core::ObjectPool* spawnParticlesPool = nullptr;
  std::array<Core::ObjectPool*, 6> candyExplosionPools{};
  Core::ObjectPool* horizontalStripedExplosionPool = nullptr;
  Core::ObjectPool* verticalStripedExplosionPool = nullptr;
  Core::ObjectPool* wrappedExplosionPool = nullptr;
  Core::ObjectPool* colorBombExplosionPool = nullptr;
  Core::ObjectPool* honeyExplosionPool = nullptr;
  Core::ObjectPool* iceExplosionPool = nullptr;
  Core::ObjectPool* syrupExplosionPool = nullptr;
  Core::ObjectPool* marshmallowExplosionPool = nullptr;
  Core::ObjectPool* chocolateExplosionPool = nullptr;
  Core::ObjectPool* collectableExplosionPool = nullptr;
  std::array<Core::ObjectPool*, 3> complimentPools{};  // Good, Super, Yummy
  // Off: Spawn makes nothing and InitializeAll pre-creates nothing (nobody watches the board).
  bool showEffects = true;

  void Build(const PieceTemplateSettings& settings);
  void InitializeAll();
  void ResetAll();
  std::vector<Core::ObjectPool*> All() const;

  Core::ObjectPool* GetCandyExplosionPool(CandyColor color) const;
  Core::ObjectPool* GetStripedCandyExplosionPool(StripeDirection direction) const;
  // Null for ElementType::None.
  Core::ObjectPool* GetElementExplosion(ElementType type) const;
  // Unbreakable blocks share the chocolate's effect.
  Core::ObjectPool* GetSpecialBlockExplosion(SpecialBlockType type) const;

  // Takes an effect from the pool, puts it at the world position and starts its emitters and
  // animation; it returns to the pool by itself after its lifetime. Null pool or effects off:
  // nothing (null).
  Engine::Node* Spawn(Core::ObjectPool* pool, Engine::Vec3 position);
  // A striped beam as one effect: its image stretched over the line from `from` to `to` (the
  // centres of the first and last cells it crosses) and its sparks spread along it, `cells` times
  // a single cell's burst. Null as Spawn, and for no cells.
  Engine::Node* SpawnBeam(Core::ObjectPool* pool, Engine::Vec3 from, Engine::Vec3 to, int cells);

 private:
  // Puts a taken effect at the position and starts its emitters and animation.
  Engine::Node* Launch(Engine::Node* fx, Engine::Vec3 position);
};

}  // namespace Tilecraft::Game::Common
