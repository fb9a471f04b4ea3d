/*
 * Builds the pools that a board takes its pieces, layers and effects from, and starts the effects.
 * The two Build methods create one child node per pool and give it a builder; no instance exists
 * until InitializeAll fills the pools or GetObject finds one empty. The lookup methods then turn a
 * colour, block, collectable or element into its pool by table index or by case. Effects go
 * through Spawn or SpawnBeam, which take an instance and pass it to Launch to place and play it,
 * and AutoKillPooled returns it when its time is up.
 */
#include "board/Pools.h"

#include <cmath>

#include "board/Tile.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/ParticleEmitter.h"
#include "engine/Physics2D.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Sprite.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {

using Core::ObjectPool;
using Engine::Node;

// Indexed by the number of a CandyColor, so the order must follow the enumeration; names of pools,
// nodes and sprite files are built from it.
constexpr const char* kColorNames[6] = {"Blue", "Green", "Orange", "Purple", "Red", "Yellow"};
// Sparks of a striped beam per cell it crosses.
constexpr int kBeamSparksPerCell = 6;

Engine::Color Tint(CandyColor c) {
  switch (c) {
    case CandyColor::Blue:
      return {0.30f, 0.58f, 1.00f, 1};
    case CandyColor::Green:
      return {0.36f, 0.86f, 0.36f, 1};
    case CandyColor::Orange:
      return {1.00f, 0.62f, 0.20f, 1};
    case CandyColor::Purple:
      return {0.72f, 0.42f, 0.96f, 1};
    case CandyColor::Red:
      return {1.00f, 0.30f, 0.36f, 1};
    case CandyColor::Yellow:
      return {1.00f, 0.90f, 0.30f, 1};
  }
  return Engine::Color::White();
}

// A pool whose instances the builder makes.
ObjectPool* MakePool(Node& parent, const std::string& name, int size, ObjectPool::Builder builder) {
  // The pool gets a node of its own under the parent: instances become its children, and its name
  // is what TilePool::GetPool searches for.
  Node* n = parent.CreateChild(name);
  auto* pool = n->AddComponent<ObjectPool>();
  pool->initialSize = size;
  pool->builder = std::move(builder);
  return pool;
}

// A board piece: image, touch area, named animations and its behaviour T.
template <class T>
std::unique_ptr<Node> MakePiece(const std::string& name, const std::string& sprite, T** out = nullptr) {
  auto n = std::make_unique<Node>(name);
  n->SetTag("Tile");
  auto* r = n->AddComponent<Engine::SpriteRenderer>(Engine::LoadSprite("Sprites/Game/" + sprite));
  r->sortingOrder = 0;
  n->AddComponent<Engine::TouchArea>(Engine::Vec2{1.0f, 1.0f});
  n->AddComponent<Engine::ProceduralAnimation>();
  T* t = n->AddComponent<T>();
  // ObjectPool::Create finds this PooledObject and keeps it, so part survives; without it the pool
  // would add one whose part is null.
  n->AddComponent<Core::PooledObject>()->part = t;
  if (out) *out = t;
  return n;
}

// An element layer or background square: an image with a sorting order, nothing else.
std::unique_ptr<Node> MakeLayer(const std::string& name, const std::string& sprite, int order) {
  auto n = std::make_unique<Node>(name);
  auto* r = n->AddComponent<Engine::SpriteRenderer>(Engine::LoadSprite("Sprites/Game/" + sprite));
  r->sortingOrder = order;
  return n;
}

// An effect: a particle burst (and optionally an image that plays "Kill"), back to its pool
// after `life` seconds.
std::unique_ptr<Node> MakeEffect(const std::string& name, const std::string& particle, Engine::Color color, int burst,
                                 float life, const std::string& image = "", float rotation = 0) {
  auto n = std::make_unique<Node>(name);
  auto* e = n->AddComponent<Engine::ParticleEmitter>();
  e->sprite = Engine::LoadSprite("Sprites/Fx/" + particle);
  e->sortingOrder = 5;
  e->burstCount = burst;
  e->rate = 0;
  e->duration = 0;
  // Launch plays the emitter at each spawn; an instance waiting in its pool must not start by
  // itself.
  e->playOnStart = false;
  e->lifetime = {0.3f, 0.6f};
  e->speed = {1.5f, 3.5f};
  e->gravity = {0, -4};
  e->startScale = 0.35f;
  e->endScale = 0.05f;
  e->startColor = color;
  e->endColor = color.WithAlpha(0);
  if (!image.empty()) {
    // The image sits on a child so that it can turn and scale without touching the emitter's node.
    // MakeBeam and SpawnBeam find it by the name Image, so the name must not change.
    Node* img = n->CreateChild("Image");
    img->localRotation = rotation;
    auto* r = img->AddComponent<Engine::SpriteRenderer>(Engine::LoadSprite("Sprites/Fx/" + image));
    r->sortingOrder = 4;
    r->color = color;
    img->AddComponent<Engine::ProceduralAnimation>();
  }
  // The node is deactivated when life runs out, so life should not be below 0.6, the longest
  // particle lifetime set above; the values passed here run from 0.6 to 1.0.
  n->AddComponent<Core::AutoKillPooled>()->time = life;
  return n;
}

// A striped beam: one image that FxPool::SpawnBeam stretches over the whole line. Its "Kill" keeps
// the pop and the fade of every effect's image, in thickness only, so the beam stays as long as
// its line (as the line of short beams it replaces did) while it thins away.
std::unique_ptr<Node> MakeBeam(std::unique_ptr<Node> fx) {
  constexpr float kThickness = 1.6f;  // the line's glow as bright as where short beams overlapped
  if (Node* image = fx->Find("Image")) {
    if (auto* anim = image->GetComponent<Engine::ProceduralAnimation>()) {
      anim->Register(
          "Kill", {0.35f, false, [](Engine::ProceduralAnimation& a, float t) {
                     if (t < 0.08f) {
                       // In the first 0.08 seconds the thickness eases from 1.6 to 1.6 * 1.2 =
                       // 1.92. The length factor stays 1, so the stretch that SpawnBeam put in
                       // baseScale stands.
                       a.SetScale(
                           1, kThickness * Engine::Lerp(1.f, 1.2f, Engine::Evaluate(Engine::Ease::OutQuad, t / 0.08f)));
                       a.SetAlpha(1);
                     } else {
                       // The other 0.27 seconds thin and fade the beam: at t = 0.215 u is 0.5,
                       // alpha 0.5 and thickness 1.92 * (1 - 0.25) = 1.44. From 0.35 on u is set
                       // to exactly 1, so rounding can't leave a faint beam behind.
                       float u = t >= 0.35f ? 1.f : Engine::Clamp01((t - 0.08f) / 0.27f);
                       a.SetScale(1, kThickness * 1.2f * (1 - Engine::Evaluate(Engine::Ease::InQuad, u)));
                       a.SetAlpha(1 - u);
                     }
                   }});
    }
  }
  return fx;
}

}  // namespace

void TilePool::Build(const PieceTemplateSettings& s) {
  Node& root = *GetNode();
  for (int c = 0; c < 6; ++c) {
    auto color = static_cast<CandyColor>(c);
    std::string name = kColorNames[c];
    candyPools[c] = MakePool(root, name, s.candyPoolSize, [name, color] {
      Candy* t = nullptr;
      auto n = MakePiece<Candy>(name + "Candy", name + "Candy", &t);
      t->color = color;
      return n;
    });
  }
  // Red with "CandyStripedH" gives RedCandyStripedH, while Purple gives the neutral StripedH,
  // since a special piece set to Purple matches no colour.
  auto specialArt = [](CandyColor c, const char* own, const char* neutral) {
    return c == CandyColor::Purple ? std::string(neutral) : std::string(kColorNames[static_cast<int>(c)]) + own;
  };
  std::string hArt = specialArt(s.stripedColor, "CandyStripedH", "StripedH");
  std::string vArt = specialArt(s.stripedColor, "CandyStripedV", "StripedV");
  std::string wArt = specialArt(s.wrappedColor, "CandyWrapped", "Wrapped");
  // Copied because the builders run after Build has returned, when s may be gone; for the same
  // reason the lambdas capture by value.
  CandyColor sc = s.stripedColor, wc = s.wrappedColor;
  horizontalStripedPool = MakePool(root, "horizontalStriped", s.specialPoolSize, [hArt, sc] {
    StripedCandy* t = nullptr;
    auto n = MakePiece<StripedCandy>("StripedH", hArt, &t);
    t->color = sc;
    t->direction = StripeDirection::Horizontal;
    return n;
  });
  verticalStripedPool = MakePool(root, "verticalStriped", s.specialPoolSize, [vArt, sc] {
    StripedCandy* t = nullptr;
    auto n = MakePiece<StripedCandy>("StripedV", vArt, &t);
    t->color = sc;
    t->direction = StripeDirection::Vertical;
    return n;
  });
  wrappedPool = MakePool(root, "wrapped", s.specialPoolSize, [wArt, wc] {
    WrappedCandy* t = nullptr;
    auto n = MakePiece<WrappedCandy>("Wrapped", wArt, &t);
    t->color = wc;
    return n;
  });
  colorBombPool = MakePool(root, "colorBomb", s.specialPoolSize, [] {
    ColorBomb* t = nullptr;
    auto n = MakePiece<ColorBomb>("ColorBomb", "ColorBomb", &t);
    t->allColor = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange, CandyColor::Red, CandyColor::Yellow};
    return n;
  });
  // Honey and syrup lie behind the piece, ice in front of it.
  honeyPool = MakePool(root, "honey", s.elementPoolSize, [] { return MakeLayer("Honey", "Honey", -1); });
  icePool = MakePool(root, "ice", s.elementPoolSize, [] { return MakeLayer("Ice", "Ice", 1); });
  syrup1Pool = MakePool(root, "syrup1", s.elementPoolSize, [] { return MakeLayer("Syrup1", "Syrup1", -1); });
  syrup2Pool = MakePool(root, "syrup2", s.elementPoolSize, [] { return MakeLayer("Syrup2", "Syrup2", -1); });
  // The indices must equal the numbers of SpecialBlockType, since GetSpecialBlockPool uses the
  // value itself as the index.
  specialBlockPools[0] = MakePool(root, "marshmallow", s.blockPoolSize, [] {
    Marshmallow* t = nullptr;
    auto n = MakePiece<Marshmallow>("Marshmallow", "Marshmallow0", &t);
    for (int i = 0; i < 3; ++i) t->sprites[i] = Engine::LoadSprite("Sprites/Game/Marshmallow" + std::to_string(i));
    t->type = SpecialBlockType::Marshmallow;
    return n;
  });
  specialBlockPools[1] = MakePool(root, "chocolate", s.blockPoolSize, [] {
    Chocolate* t = nullptr;
    auto n = MakePiece<Chocolate>("Chocolate", "Chocolate", &t);
    t->type = SpecialBlockType::Chocolate;
    return n;
  });
  specialBlockPools[2] = MakePool(root, "unbreakable", s.blockPoolSize, [] {
    Unbreakable* t = nullptr;
    auto n = MakePiece<Unbreakable>("Unbreakable", "Unbreakable", &t);
    t->type = SpecialBlockType::Unbreakable;
    t->destructable = false;
    return n;
  });
  // Same rule as for the blocks: 0 and 1 must be the numbers of Cherry and Watermelon.
  collectablePools[0] = MakePool(root, "cherry", s.collectablePoolSize, [] {
    Collectable* t = nullptr;
    auto n = MakePiece<Collectable>("Cherry", "Cherry", &t);
    t->type = CollectableType::Cherry;
    return n;
  });
  collectablePools[1] = MakePool(root, "watermelon", s.collectablePoolSize, [] {
    Collectable* t = nullptr;
    auto n = MakePiece<Collectable>("Watermelon", "Watermelon", &t);
    t->type = CollectableType::Watermelon;
    return n;
  });
  lightBgPool = MakePool(root, "lightBg", s.backgroundPoolSize,
                         [] { return MakeLayer("BgLight", "BgLight", kBoardSquaresOrder); });
  darkBgPool =
      MakePool(root, "darkBg", s.backgroundPoolSize, [] { return MakeLayer("BgDark", "BgDark", kBoardSquaresOrder); });
}

std::vector<Core::ObjectPool*> TilePool::All() const {
  // Null entries are removed at the end, so callers can use each entry without a test. A new pool
  // has to be added here, or InitializeAll, ResetAll and GetPool will miss it.
  std::vector<ObjectPool*> all(candyPools.begin(), candyPools.end());
  for (ObjectPool* p : {horizontalStripedPool, verticalStripedPool, wrappedPool, colorBombPool, honeyPool, icePool,
                        syrup1Pool, syrup2Pool, lightBgPool, darkBgPool})
    all.push_back(p);
  all.insert(all.end(), specialBlockPools.begin(), specialBlockPools.end());
  all.insert(all.end(), collectablePools.begin(), collectablePools.end());
  std::erase(all, nullptr);
  return all;
}
void TilePool::InitializeAll() {
  // Needs Build first, as it works on the pools Build stored. A repeated call takes back what is
  // handed out and makes just the instances still lacking.
  for (auto* p : All()) p->Initialize();
}
void TilePool::ResetAll() {
  for (auto* p : All()) p->Reset();
}

namespace {
// The pool of an enumeration value in a table indexed by that enumeration. Decoded values are
// checked on the way in, so one outside the table is a fault of the code.
template <class Pools, class Enum>
Core::ObjectPool* PoolFor(const Pools& pools, Enum value) {
  // A negative value turns into a huge size_t, so the one comparison below catches both ends.
  const auto i = static_cast<size_t>(value);
  BV_ASSERT(i < pools.size());
  // Tested again so that, where the assertion does not stop the program, the caller gets null and
  // not a read past the table.
  return i < pools.size() ? pools[i] : nullptr;
}
}  // namespace

Core::ObjectPool* TilePool::GetCandyPool(CandyColor color) const { return PoolFor(candyPools, color); }
// The colour is ignored: striped pieces share the one colour their template settings give them.
Core::ObjectPool* TilePool::GetStripedCandyPool(StripeDirection direction, CandyColor) const {
  return direction == StripeDirection::Horizontal ? horizontalStripedPool : verticalStripedPool;
}
Core::ObjectPool* TilePool::GetWrappedCandyPool(CandyColor) const { return wrappedPool; }
Core::ObjectPool* TilePool::GetSpecialBlockPool(SpecialBlockType type) const {
  return PoolFor(specialBlockPools, type);
}
Core::ObjectPool* TilePool::GetCollectablePool(CollectableType type) const { return PoolFor(collectablePools, type); }
Core::ObjectPool* TilePool::GetPool(const std::string& name) const {
  // A linear search over names as given to MakePool, such as syrup1 or Blue; case counts, and an
  // unknown name gives null.
  for (auto* p : All())
    if (p->GetNode()->Name() == name) return p;
  return nullptr;
}

void FxPool::Build(const PieceTemplateSettings& s) {
  Node& root = *GetNode();
  // The size is a starting stock, not a limit: GetObject makes another instance when the stack is
  // empty. Candy explosions start with twice as many.
  int n = s.effectPoolSize;
  spawnParticlesPool = MakePool(root, "spawnParticles", n, [] {
    return MakeEffect("SpawnParticles", "Spark", {1, 1, 0.85f, 1}, 8, 0.8f);
  });
  for (int c = 0; c < 6; ++c) {
    auto color = static_cast<CandyColor>(c);
    candyExplosionPools[c] = MakePool(root, std::string(kColorNames[c]) + "Explosion", n * 2,
                                      [color] { return MakeEffect("CandyExplosion", "Shard", Tint(color), 10, 0.8f); });
  }
  horizontalStripedExplosionPool = MakePool(root, "horizontalStripedExplosion", n, [] {
    return MakeBeam(
        MakeEffect("StripedExplosionH", "Spark", Engine::Color::White(), kBeamSparksPerCell, 0.6f, "Beam", 0));
  });
  verticalStripedExplosionPool = MakePool(root, "verticalStripedExplosion", n, [] {
    // The image is turned by 90, so its own x axis runs along the column and SpawnBeam can stretch
    // x for both directions.
    return MakeBeam(
        MakeEffect("StripedExplosionV", "Spark", Engine::Color::White(), kBeamSparksPerCell, 0.6f, "Beam", 90));
  });
  wrappedExplosionPool = MakePool(root, "wrappedExplosion", n, [] {
    return MakeEffect("WrappedExplosion", "Star", {1, 0.9f, 0.5f, 1}, 16, 0.8f, "Ring");
  });
  colorBombExplosionPool = MakePool(root, "colorBombExplosion", n, [] {
    return MakeEffect("ColorBombExplosion", "Star", {1, 1, 1, 1}, 24, 1.0f, "Glow");
  });
  honeyExplosionPool = MakePool(root, "honeyExplosion", n, [] {
    return MakeEffect("HoneyExplosion", "Bubble", {1, 0.8f, 0.3f, 1}, 8, 0.8f);
  });
  iceExplosionPool = MakePool(root, "iceExplosion", n, [] {
    return MakeEffect("IceExplosion", "Shard", {0.8f, 0.95f, 1, 1}, 10, 0.8f);
  });
  syrupExplosionPool = MakePool(root, "syrupExplosion", n, [] {
    return MakeEffect("SyrupExplosion", "Bubble", {1, 0.55f, 0.75f, 1}, 8, 0.8f);
  });
  marshmallowExplosionPool = MakePool(root, "marshmallowExplosion", n, [] {
    return MakeEffect("MarshmallowExplosion", "Bubble", {1, 0.95f, 0.97f, 1}, 8, 0.8f);
  });
  chocolateExplosionPool = MakePool(root, "chocolateExplosion", n, [] {
    return MakeEffect("ChocolateExplosion", "Shard", {0.45f, 0.27f, 0.15f, 1}, 10, 0.8f);
  });
  collectableExplosionPool = MakePool(root, "collectableExplosion", n, [] {
    return MakeEffect("CollectableExplosion", "Star", {1, 0.85f, 0.3f, 1}, 14, 1.0f, "Glow");
  });
  const char* words[3] = {"Good", "Super", "Yummy"};
  for (int i = 0; i < 3; ++i) {
    std::string w = words[i];
    // Looked up once here and shared by the instances; what complimentSprite would return later
    // does not reach a pool already built.
    std::shared_ptr<Engine::Sprite> sprite =
        s.complimentSprite ? s.complimentSprite(w) : Engine::LoadSprite("UI/Atlas/LangCompliments/" + w);
    complimentPools[i] = MakePool(root, w, 1, [w, sprite] {
      auto node = std::make_unique<Node>(w);
      auto* r = node->AddComponent<Engine::SpriteRenderer>(sprite);
      r->sortingOrder = 10;
      node->AddComponent<Engine::ProceduralAnimation>();
      node->AddComponent<Core::AutoKillPooled>()->time = 1.5f;
      return node;
    });
  }
}

std::vector<Core::ObjectPool*> FxPool::All() const {
  std::vector<ObjectPool*> all(candyExplosionPools.begin(), candyExplosionPools.end());
  for (ObjectPool* p : {spawnParticlesPool, horizontalStripedExplosionPool, verticalStripedExplosionPool,
                        wrappedExplosionPool, colorBombExplosionPool, honeyExplosionPool, iceExplosionPool,
                        syrupExplosionPool, marshmallowExplosionPool, chocolateExplosionPool, collectableExplosionPool})
    all.push_back(p);
  all.insert(all.end(), complimentPools.begin(), complimentPools.end());
  std::erase(all, nullptr);
  return all;
}
void FxPool::InitializeAll() {
  for (auto* p : All()) {
    // With effects off, no instance is made ahead. The size stays 0 after that, so if effects are
    // turned on later, instances are made one by one as GetObject needs them.
    if (!showEffects) p->initialSize = 0;
    p->Initialize();
  }
}
void FxPool::ResetAll() {
  for (auto* p : All()) p->Reset();
}

Core::ObjectPool* FxPool::GetCandyExplosionPool(CandyColor color) const { return PoolFor(candyExplosionPools, color); }
Core::ObjectPool* FxPool::GetStripedCandyExplosionPool(StripeDirection direction) const {
  return direction == StripeDirection::Horizontal ? horizontalStripedExplosionPool : verticalStripedExplosionPool;
}
Core::ObjectPool* FxPool::GetElementExplosion(ElementType type) const {
  switch (type) {
    case ElementType::Honey:
      return honeyExplosionPool;
    case ElementType::Ice:
      return iceExplosionPool;
    case ElementType::Syrup1:
    case ElementType::Syrup2:
      return syrupExplosionPool;
    case ElementType::None:
      break;
  }
  return nullptr;
}
Core::ObjectPool* FxPool::GetSpecialBlockExplosion(SpecialBlockType type) const {
  return type == SpecialBlockType::Marshmallow ? marshmallowExplosionPool : chocolateExplosionPool;
}

Engine::Node* FxPool::SpawnBeam(Core::ObjectPool* pool, Engine::Vec3 from, Engine::Vec3 to, int cells) {
  // Null tells the caller that nothing was spawned; the test comes before GetObject, so no
  // instance is taken and lost.
  if (!pool || !showEffects || cells <= 0) return nullptr;
  Node* fx = pool->GetObject();
  // Half the way from one end cell to the other serves three times: as the spread of the sparks,
  // for the length and for the midpoint. For cells at x = 0 and x = 2, half is 1 and span 2.
  const Engine::Vec3 half = (to - from) * 0.5f;
  const float span = 2 * std::sqrt(half.x * half.x + half.y * half.y);
  // The sparks fly from the whole line, as many per cell as a single cell's effect makes.
  if (auto* e = fx->GetComponent<Engine::ParticleEmitter>()) {
    // Written at each spawn, before Launch starts the emitter, because the instance still holds
    // the values of its last beam.
    e->burstCount = kBeamSparksPerCell * cells;
    e->spread = half.xy();
  }
  // The image keeps its length past the end cells and stretches over the cells between; its
  // "Kill" pop and shrink scale from this stretched size.
  if (Node* image = fx->Find("Image")) {
    auto* r = image->GetComponent<Engine::SpriteRenderer>();
    auto* anim = image->GetComponent<Engine::ProceduralAnimation>();
    const float length = r && r->sprite ? r->sprite->WorldSize().x : 0;
    // A sprite 1 unit long over a span of 2 gets (2 + 1) / 1 = 3, covering three cells; a single
    // cell has span 0 and scale 1. Without a sprite length is 0, and the test avoids dividing by
    // it.
    if (anim && length > 0) anim->baseScale = {(span + length) / length, 1, 1};
  }
  return Launch(fx, from + half);
}

Engine::Node* FxPool::Spawn(Core::ObjectPool* pool, Engine::Vec3 position) {
  // Lookups such as GetElementExplosion may give null, so callers can pass their result straight
  // on.
  if (!pool || !showEffects) return nullptr;
  return Launch(pool->GetObject(), position);
}

Engine::Node* FxPool::Launch(Engine::Node* fx, Engine::Vec3 position) {
  // Relative to the pool's node, the parent of its instances. Set before anything plays, so no
  // effect starts where the instance was last used.
  fx->localPosition = position;
  // The lists' storage is kept for the next effect (one per exploded piece); a nested call finds
  // none kept and uses its own.
  thread_local std::vector<Engine::ParticleEmitter*> spareEmitters;
  thread_local std::vector<Engine::ProceduralAnimation*> spareAnims;
  std::vector<Engine::ParticleEmitter*> emitters = std::move(spareEmitters);
  emitters.clear();
  fx->GetComponentsInChildren(emitters);
  for (auto* e : emitters) e->Play();
  // Emptied before it is kept, so no pointer to a node that may be destroyed stays in the spare;
  // clear keeps the capacity.
  emitters.clear();
  spareEmitters = std::move(emitters);
  std::vector<Engine::ProceduralAnimation*> anims = std::move(spareAnims);
  anims.clear();
  fx->GetComponentsInChildren(anims);
  for (auto* a : anims) a->Play("Kill", 0.8f);
  anims.clear();
  spareAnims = std::move(anims);
  return fx;
}

}  // namespace Tilecraft::Game::Common
