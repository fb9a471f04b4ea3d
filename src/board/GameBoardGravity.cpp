// GameBoard gravity, refill and cascades: the fall paths (straight down, then diagonal slides into
// columns closed by fixed blocks), the refill sweeps, the cascade step, collectables reaching the
// bottom and the chocolate spread.
#include <algorithm>

#include "board/GameBoard.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {
constexpr const char* kGravityTweenId = "BoardGravity";
}  // namespace

bool GameBoard::IsHole(int x, int y) const {
  if (!InGrid(x, y)) return false;
  const int idx = x + y * Width();
  if (holes_.size() == static_cast<size_t>(CellCount())) return holes_[static_cast<size_t>(idx)] != 0;
  const LevelTile* cell = level->GetTile(idx);
  return cell && cell->IsHole();
}

bool GameBoard::SpecialBlocksOut() const { return tiles.CountOf(TileKind::SpecialBlock) > 0; }
bool GameBoard::CollectablesOut() const { return tiles.CountOf(TileKind::Collectable) > 0; }

int GameBoard::StraightFallEnd(int x, int y) const {
  // The lowest free cell is the column mask's highest bit above y.
  if (tiles.ColumnsMasked())
    return y >= 63 ? -1 : TileGrid::HighestBit(tiles.FreeInColumn(x) & (~uint64_t{0} << (y + 1)));
  const int w = Width();
  for (int cy = Height() - 1; cy > y; --cy) {
    const size_t idx = static_cast<size_t>(x + cy * w);
    if (!tiles[idx] && !holes_[idx]) return cy;
  }
  return -1;
}

std::vector<Pos> GameBoard::GenerateGravityPath(int ox, int oy) const {
  std::vector<Pos> path;
  GenerateGravityPath(ox, oy, path);
  return path;
}

void GameBoard::GenerateGravityPath(int ox, int oy, std::vector<Pos>& path) const {
  BV_ASSERT(level);
  path.clear();
  const int h = Height();
  int x = ox, y = oy;
  // Outside the board counts as empty and never as fixed.
  auto empty = [&](int cx, int cy) { return !InGrid(cx, cy) || IsEmptySpace(GetTile(cx, cy)); };
  auto fixed = [&](int cx, int cy) { return InGrid(cx, cy) && IsFixedBlock(GetTile(cx, cy)); };
  // A hole is never a landing cell, neither straight below nor at the end of a slide.
  auto canSlideTo = [&](int sx) {
    return fixed(sx, y - 1) && empty(sx, y) && InGrid(sx, y + 1) && empty(sx, y + 1) && !IsHole(sx, y + 1) &&
           !empty(x, y + 1);
  };
  // The cell right under a fixed block (holes between them count as nothing) can be reached by
  // nothing but a slide from beside it; without this second rule it would stay empty for good.
  auto canSlideUnder = [&](int sx) {
    if (!InGrid(sx, y + 1) || !empty(sx, y + 1) || IsHole(sx, y + 1) || empty(x, y + 1)) return false;
    int cy = y;
    while (InGrid(sx, cy) && IsHole(sx, cy)) --cy;
    return fixed(sx, cy);
  };
  for (;;) {
    int r = -1;
    for (int cy = y; cy < h; ++cy) {
      Tile* t = GetTile(x, cy);
      if (IsFixedBlock(t)) break;
      if (cy > y && IsEmptySpace(t) && !IsHole(x, cy)) r = cy;
    }
    if (r >= 0) {
      path.push_back({x, r});
      y = r;
    }
    // The written slide first (left, then right), then the one into a cell under a block.
    int side = 0;
    if (canSlideTo(x - 1))
      side = -1;
    else if (canSlideTo(x + 1))
      side = 1;
    else if (canSlideUnder(x - 1))
      side = -1;
    else if (canSlideUnder(x + 1))
      side = 1;
    if (side == 0) break;
    x += side;
    y += 1;
    path.push_back({x, y});
  }
}

namespace {
// A falling piece has arrived: data is its cell (x in the low half, y in the high half).
int64_t PackCell(Pos p) { return static_cast<int64_t>(static_cast<uint32_t>(p.x)) | (static_cast<int64_t>(p.y) << 32); }
void Landed(void* piece, int64_t cell) {
  auto* tile = static_cast<Tile*>(piece);
  tile->x = static_cast<int>(static_cast<uint32_t>(cell & 0xffffffff));
  tile->y = static_cast<int>(cell >> 32);
  tile->PlayAnimation("Falling");
}
}  // namespace

void GameBoard::AnimateAlongPath(Tile* tile, Engine::Vec3 start, const std::vector<Pos>& path, float delay) {
  const float total = gameConfig ? gameConfig->gravitySpeed : 0.1f;
  Engine::Node* node = tile->GetNode();
  const Pos last = path.back();
  if (!Engine::Runtime::Current()) {
    node->localPosition = tilePositions[last.x + last.y * Width()];
    return;
  }
  if (!ShowsEffects()) {
    node->localPosition = tilePositions[last.x + last.y * Width()];
    TimeUnwatchedFall(total, delay);
    return;
  }
  node->localPosition = start;
  // One tween for the whole path: each step takes total / steps with its own ease-in, so a fall
  // of four cells takes as long as a fall of one. It lands on the last cell's position exactly.
  auto& tween = Engine::Tweens().Path(node, total, Engine::Ease::InQuad);
  tween.AddPathPoint(start);
  for (Pos p : path) tween.AddPathPoint(tilePositions[p.x + p.y * Width()]);
  tween.SetId(kGravityTweenId).SetDelay(delay);
  tween.OnComplete(&Landed, tile, PackCell(last));
}

void GameBoard::TimeUnwatchedFall(float duration, float delay) {
  // Tweens made in one frame with the same delay and duration end in the same frame: one stands
  // for all of them.
  const int64_t frame = Engine::Runtime::Current()->Time().frameCount;
  FallTiming& f = fallTiming_;
  if (f.frame == frame && f.delay == delay && f.duration == duration && f.tween.IsActive()) return;
  Engine::Tween& t = Engine::Tweens().Path(nullptr, duration, Engine::Ease::Linear);
  t.SetId(kGravityTweenId).SetDelay(delay);
  f = {frame, delay, duration, t.Handle()};
}

float GameBoard::ApplyGravityInternal() {
  BV_ASSERT(level);
  const int w = Width(), h = Height();
  const float gravitySpeed = gameConfig ? gameConfig->gravitySpeed : 0.1f;
  std::vector<Pos>& path = gravityPath_;

  // 1. Fall, column by column from the bottom up, so each piece lands on what already fell.
  // Without fixed blocks nothing slides, and a piece moves only when its column has a free cell
  // (not a hole) below it: counting those spares a path search for every piece that stays.
  const bool anyFixed = tiles.CountOf(TileKind::SpecialBlock) > 0;
  // The refill's columns with no free cell left (see 2.); without fixed blocks the fall already
  // counts every column's free cells.
  std::vector<uint8_t>& full = refillDone_;
  full.assign(static_cast<size_t>(w), 0);
  for (int x = 0; x < w; ++x) {
    // Without fixed blocks: the column's lowest free cell, where the next piece to move lands.
    auto freeAtOrAbove = [&](int cy) {
      if (cy < 0) return -1;
      if (tiles.ColumnsMasked())
        return TileGrid::HighestBit(tiles.FreeInColumn(x) & (cy >= 63 ? ~uint64_t{0} : (uint64_t{2} << cy) - 1));
      while (cy >= 0 && (tiles[static_cast<size_t>(x + cy * w)] || holes_[static_cast<size_t>(x + cy * w)])) --cy;
      return cy;
    };
    int y = h - 1;
    int lowestFree = -1;
    if (!anyFixed) {
      // Nothing under the lowest free cell moves.
      y = lowestFree = freeAtOrAbove(h - 1);
      if (y < 0) {
        full[static_cast<size_t>(x)] = 1;
        continue;
      }
    }
    int freeBelow = 0;  // free cells under y in this column (a fall moves one up, never the count)
    for (; y >= 0; --y) {
      Tile* t = tiles[static_cast<size_t>(x + y * w)];
      if (IsEmptySpace(t) || IsFixedBlock(t)) {
        if (IsEmptySpace(t) && !holes_[static_cast<size_t>(x + y * w)]) ++freeBelow;
        continue;
      }
      if (!anyFixed && freeBelow == 0) continue;
      // Slides need a fixed block: without one a fall is straight down.
      if (anyFixed) {
        GenerateGravityPath(x, y, path);
      } else {
        // Every cell under the lowest free one is taken (or a hole), so it is the lowest free
        // cell below y (StraightFallEnd), and after the move the next one up is.
        path.clear();
        path.push_back({x, lowestFree});
      }
      if (path.empty()) continue;
      Pos last = path.back();
      tiles.Move(static_cast<size_t>(x + y * w), static_cast<size_t>(last.x + last.y * w));
      if (!anyFixed) lowestFree = freeAtOrAbove(last.y - 1);
      // The cell is the piece's at once (the animation only shows the way there), so explosions
      // and hit tests during the fall see where it really is.
      t->x = last.x;
      t->y = last.y;
      AnimateAlongPath(t, t->GetNode()->localPosition, path, 0);
    }
    if (!anyFixed && freeBelow == 0) full[static_cast<size_t>(x)] = 1;
  }

  // 2. Refill in sweeps: at most one new piece per column and sweep, sweeps 0.05 s apart, so a
  // column fills top-down rather than all at once.
  // A column with no free cell above its first fixed block gets none later (refills only fill),
  // so later sweeps skip it.
  float d = 0;
  for (;;) {
    bool refilled = false;
    for (int x = 0; x < w; ++x) {
      if (full[static_cast<size_t>(x)]) continue;
      // A free cell above the first fixed block (without fixed blocks: anywhere in the column).
      int target = -1;
      if (!anyFixed && tiles.ColumnsMasked()) {
        target = tiles.FreeInColumn(x) ? 0 : -1;
      } else {
        for (int y = 0; y < h; ++y) {
          const size_t idx = static_cast<size_t>(x + y * w);
          Tile* t = tiles[idx];
          if (IsFixedBlock(t)) break;
          if (!IsEmptySpace(t) || holes_[idx]) continue;
          target = y;
          break;
        }
      }
      if (target < 0) {
        full[static_cast<size_t>(x)] = 1;
        continue;
      }
      if (anyFixed) {
        GenerateGravityPath(x, 0, path);
      } else {
        path.clear();
        if (const int r = StraightFallEnd(x, 0); r >= 0) path.push_back({x, r});
      }
      if (path.empty()) path.push_back({x, 0});
      Pos last = path.back();
      // The fall has run, so the end of a path from the top is free.
      BV_ASSERT(IsEmptySpace(GetTile(last.x, last.y)));
      Tile* piece = CreateTile(x, 0, true);
      if (!piece) continue;
      tiles[last.x + last.y * w] = piece;
      piece->x = last.x;
      piece->y = last.y;
      Engine::Vec3 above = tilePositions[x];
      above.y += tileH;
      // Hidden while it waits for its sweep: above the top row it would stand over the HUD.
      const bool hidden = d > 0 && ShowsEffects();
      if (hidden) {
        if (auto* r = piece->Renderer()) r->color.a = 0;
      }
      AnimateAlongPath(piece, above, path, d);
      if (hidden && Engine::Runtime::Current()) {
        Tile* shown = piece;
        Engine::Tweens()
            .Delay(d,
                   [shown] {
                     if (auto* r = shown->Renderer()) r->color.a = 1;
                   })
            .SetTarget(piece->GetNode())
            .SetId(kGravityTweenId);
      }
      refilled = true;
    }
    if (!refilled) break;
    d += kRefillSweepGap;
  }
  return d + 2 * gravitySpeed;
}

void GameBoard::ApplyGravity() { ApplyGravityAfter(0); }

void GameBoard::ApplyGravityAfter(float delay) {
  if (!Engine::Runtime::Current()) return;
  // Input is locked from the moment a pass is asked for, before the sequence first waits.
  inputLocked = true;
  std::erase_if(cascadeSequences_, [](const Engine::SequenceHandle& h) { return !h.IsRunning(); });
  cascadeSequences_.push_back(Engine::StartSequence(GetNode(), ApplyGravityAsync(delay)));
}

void GameBoard::StopCascades() {
  for (const Engine::SequenceHandle& h : cascadeSequences_) h.Stop();
  cascadeSequences_.clear();
  generatedWaits_ = 0;
  if (Engine::Runtime::Current()) Engine::Tweens().KillById(kGravityTweenId);
}

Engine::Sequence GameBoard::ApplyGravityAsync(float) {
  ClearSuggestedMatch();
  suggestedMatchTimer.Stop();
  inputLocked = true;
  // One frame for the explosions that asked for this pass to be seen before anything falls.
  co_await Engine::NextFrame();
  co_await Engine::WaitWhile([this] { return isInGravity; });

  isInGravity = true;
  float t = ApplyGravityInternal();
  DetectPossibleSwaps(possibleSwaps);
  co_await Engine::WaitSeconds(t + 0.05);

  if (currentlyAwarding) {
    co_await Engine::WaitSeconds(0.05);
    isInGravity = false;
    gameScene->CheckEndGame();
  } else {
    bool found = HandleMatches(false);
    co_await Engine::WaitSeconds(0.05);
    isInGravity = false;
    if (!found) {
      suggestedMatchTimer.Stop();
      ExpandChocolate();
      inputLocked = false;
      explodedChocolate = false;
      StartHintTimer();
    }
  }
  if (CheckCollectables()) ApplyGravity();
  gameScene->CheckEndGame();
}

bool GameBoard::CheckCollectables() {
  BV_ASSERT(level);
  if (!CollectablesOut()) return false;
  const int w = Width(), h = Height();
  std::vector<Collectable*> collected;
  for (int x = 0; x < w; ++x) {
    for (int y = h - 1; y >= 0; --y) {
      Tile* t = GetTile(x, y);
      if (IsEmptySpace(t) || IsUnbreakable(t)) continue;
      if (IsCollectable(t)) {
        auto* c = static_cast<Collectable*>(t);
        tiles[x + y * w] = nullptr;
        collected.push_back(c);
      }
      break;
    }
  }
  for (Collectable* c : collected) {
    gameState.AddCollectable(c->type);
    ReportCollected(CollectedPiece::Kind::Collectable, static_cast<int>(c->type), c->GetNode()->localPosition);
    UpdateScore(gameConfig->GetTileScore(c));
    if (fxPool) fxPool->Spawn(fxPool->collectableExplosionPool, c->GetNode()->localPosition);
    soundManager->PlaySound("Collectable");
    std::vector<Tile*> none;  // a collectable takes nothing with it
    c->Explode(none);
    ReturnToPool(c);
  }
  if (collected.empty()) return false;
  gameUi->UpdateGoals(gameState);
  return true;
}

void GameBoard::ExpandChocolate() {
  // A move's cascade can end more than once (a collected fruit starts another pass): the
  // chocolate has one turn per move, taken at the first end.
  BV_ASSERT(level);
  if (chocolateTurnTaken_) return;
  chocolateTurnTaken_ = true;
  if (explodedChocolate) return;
  std::vector<Tile*> chocolates;
  for (Tile* t : tiles)
    if (IsChocolate(t)) chocolates.push_back(t);
  if (chocolates.empty()) return;
  if (!chocolateRandomSeeded_) {
    chocolateRandom.Seed(random->Next());
    chocolateRandomSeeded_ = true;
  }
  for (int i = static_cast<int>(chocolates.size()) - 1; i > 0; --i)
    std::swap(chocolates[i], chocolates[chocolateRandom.Range(0, i + 1)]);

  const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};  // left, right, below, above
  for (Tile* chocolate : chocolates) {
    for (auto& d : neighbours) {
      const int nx = chocolate->x + d[0], ny = chocolate->y + d[1];
      Tile* victim = GetTile(nx, ny);
      if (IsEmptySpace(victim) || IsSpecialBlock(victim)) continue;
      CreateChocolate(nx, ny);
      ++chocolateSpreads;
      ReturnToPool(victim);
      soundManager->PlaySound("ChocolateExpand");
      DetectPossibleSwaps(possibleSwaps);
      return;
    }
  }
}

}  // namespace Tilecraft::Game::Common
