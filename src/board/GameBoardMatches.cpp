// GameBoard match resolution and explosions: which matches count, the special candy a match earns
// and where it goes, the chain reaction, element layers, neighbouring special blocks, score and
// goal counts, and the compliments of long cascades.
#include <algorithm>
#include <memory>

#include "board/GameBoard.h"
#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/ProceduralAnimation.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {

bool Shares(const Match& a, const Match& b) {
  for (Tile* t : a.tiles)
    if (std::find(b.tiles.begin(), b.tiles.end(), t) != b.tiles.end()) return true;
  return false;
}

bool SharesAny(const Match& m, const MatchList& list) {
  return std::any_of(list.begin(), list.end(), [&](const Match& o) { return Shares(m, o); });
}

// The first kind present wins; matches of lower kinds join only where they overlap none of it.
void ChooseMatches(const MatchList& t, const MatchList& l, const MatchList& h, const MatchList& v,
                   std::vector<const Match*>& taken) {
  taken.clear();
  auto addAll = [&](const MatchList& list) {
    for (const Match& m : list) taken.push_back(&m);
  };
  auto addFree = [&](const MatchList& base, const MatchList& extra) {
    for (const Match& m : extra)
      if (!SharesAny(m, base)) taken.push_back(&m);
  };
  if (!t.empty()) {
    addAll(t);
    addFree(t, h);
    addFree(t, v);
  } else if (!l.empty()) {
    addAll(l);
    addFree(l, h);
    addFree(l, v);
  } else if (!h.empty()) {
    addAll(h);
    addFree(h, v);
  } else {
    addAll(v);
  }
}

bool Contains(const std::vector<Tile*>& list, const Tile* t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

}  // namespace

bool GameBoard::HandleMatches(bool isPlayerMatch) {
  BV_ASSERT(level);
  // One colour grid for the four detectors, and the matches, in the board's kept storage (a pass
  // started inside another, which nothing does today, would use its own).
  std::unique_ptr<MatchScratch> local;
  if (matchScratchInUse_) local = std::make_unique<MatchScratch>();
  MatchScratch& kept = local ? *local : matchScratch_;
  const bool outermost = !matchScratchInUse_;
  matchScratchInUse_ = true;
  kept.grid.Build(*this);
  tShapedMatchDetector.DetectMatches(*this, kept.grid, kept.tShaped);
  lShapedMatchDetector.DetectMatches(*this, kept.grid, kept.lShaped);
  horizontalMatchDetector.DetectMatches(*this, kept.grid, kept.horizontal);
  verticalMatchDetector.DetectMatches(*this, kept.grid, kept.vertical);
  std::vector<const Match*>& taken = kept.taken;
  taken.reserve(std::max(static_cast<size_t>(CellCount()),
                         kept.tShaped.size() + kept.lShaped.size() + kept.horizontal.size() + kept.vertical.size()));
  ChooseMatches(kept.tShaped, kept.lShaped, kept.horizontal, kept.vertical, taken);
  if (taken.empty()) {
    if (outermost) matchScratchInUse_ = false;
    return false;
  }

  for (const Match* chosen : taken) {
    const Match& match = *chosen;
    if (match.tiles.empty()) continue;
    Tile* randomPiece = match.tiles[random->Range(0, static_cast<int>(match.tiles.size()))];
    int randomCell = IsOnBoardAt(randomPiece) ? randomPiece->x + randomPiece->y * Width() : -1;
    // One number per match: what all its pieces, their layers and chain reactions scored.
    Engine::Vec3 centre{};
    for (Tile* piece : match.tiles) centre = centre + piece->GetNode()->localPosition;
    centre = centre * (1.0f / static_cast<float>(match.tiles.size()));
    const int color = IsCandy(match.tiles[0]) ? static_cast<int>(static_cast<Candy*>(match.tiles[0])->color) : -1;
    const int scoreBefore = gameState.score;
    ++scoreReportDepth_;
    for (Tile* piece : match.tiles) ExplodeTile(piece, false);
    --scoreReportDepth_;
    ReportScored(gameState.score - scoreBefore, centre, color);

    int cell = -1;
    if (!isPlayerMatch) {
      cell = randomCell;
    } else if (Contains(match.tiles, lastSelectedTile)) {
      cell = lastSelectedTileX + lastSelectedTileY * Width();
    } else if (Contains(match.tiles, lastOtherSelectedTile)) {
      cell = lastOtherSelectedTileX + lastOtherSelectedTileY * Width();
    }
    if (cell >= 0) PlaceEarnedSpecial(match, cell);
  }
  if (outermost) matchScratchInUse_ = false;

  if (isPlayerMatch) {
    consecutiveCascades = 0;
  } else {
    int n = consecutiveCascades++;
    if (n == 1)
      gameScene->ShowComplimentText(ComplimentType::Good);
    else if (n == 3)
      gameScene->ShowComplimentText(ComplimentType::Super);
    else if (n == 5)
      gameScene->ShowComplimentText(ComplimentType::Yummy);
  }
  ApplyGravity();
  return true;
}

void GameBoard::PlaceEarnedSpecial(const Match& match, int cellIdx) {
  const size_t n = match.tiles.size();
  if (n < 4 || cellIdx < 0 || cellIdx >= CellCount()) return;
  const int x = cellIdx % Width(), y = cellIdx / Width();
  // Two overlapping matches of one kind can both earn a candy for the same cell: the second
  // replaces the first, which must go back to its pool rather than linger off the grid.
  if (Tile* occupant = tiles[cellIdx]) {
    ReturnToPool(occupant);
    tiles[cellIdx] = nullptr;
  }
  // The colour handed on has no effect: each kind has one template with its own colour.
  const CandyColor color = CandyColor::Blue;
  if (n == 4) {
    bool verticalLine = match.tiles[0]->x == match.tiles[1]->x;
    if (verticalLine)
      CreateHorizontalStripedTile(x, y, color);
    else
      CreateVerticalStripedTile(x, y, color);
  } else if (match.type == MatchType::TShaped || match.type == MatchType::LShaped) {
    CreateWrappedTile(x, y, color);
  } else {
    CreateColorBomb(x, y);
  }
}

void GameBoard::GetTileToExplodeRecursive(Tile* tile, std::vector<Tile*>& explodedTiles) {
  // A piece destroyed by an earlier match, or moved, is missing: exploding "its" cell would take
  // whatever stands there now.
  if (!tile || !IsOnBoardAt(tile)) return;
  // Storage kept between explosions; a nested call (the recursion below) finds none and grows its own.
  std::vector<Tile*> list = std::move(spareExplodeList_);
  tile->Explode(list);
  if (!Contains(explodedTiles, tile)) explodedTiles.push_back(tile);
  for (Tile* p : list) {
    if (!p) continue;
    if (IsChocolate(p)) explodedChocolate = true;
    if (!p->destructable || Contains(explodedTiles, p) || !IsOnBoardAt(p)) continue;
    if (IsColorBomb(p)) {
      ExplodeTile(p, true);
      continue;
    }
    explodedTiles.push_back(p);
    GetTileToExplodeRecursive(p, explodedTiles);
  }
  list.clear();
  if (list.capacity() > spareExplodeList_.capacity()) spareExplodeList_ = std::move(list);
}

void GameBoard::ExplodeTile(Tile* originTile, bool didAnySpecialCandyExplode) {
  BV_ASSERT(level);
  // A piece some earlier explosion took (a combo's second cell, say) is simply gone.
  if (!originTile) return;
  if (IsColorBomb(originTile)) {
    didAnySpecialCandyExplode = false;
    if (Contains(explodingBombs_, originTile)) return;
    explodingBombs_.push_back(originTile);
  }
  // Both lists keep their storage for the next explosion (a nested one grows its own).
  std::vector<Tile*> explodedTiles = std::move(spareExploded_);
  explodedTiles.clear();
  GetTileToExplodeRecursive(originTile, explodedTiles);

  // Kill list in cell order, each cell once: the pieces standing where the exploded ones stood.
  // Collectables and indestructible pieces never go.
  std::vector<std::pair<Tile*, int>> kill = std::move(spareKill_);
  kill.clear();
  for (Tile* e : explodedTiles) {
    if (!InGrid(e->x, e->y)) continue;
    const int idx = e->x + e->y * Width();
    Tile* t = tiles[idx];
    if (!t || IsCollectable(t) || !t->destructable || t->x != e->x || t->y != e->y) continue;
    kill.push_back({t, idx});
  }
  std::sort(kill.begin(), kill.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  kill.erase(std::unique(kill.begin(), kill.end(), [](const auto& a, const auto& b) { return a.second == b.second; }),
             kill.end());

  int runningScore = 0;
  const int scoreBefore = gameState.score;
  ++scoreReportDepth_;
  Engine::Vec3 centre{};
  for (auto [piece, idx] : kill) {
    piece->ShowExplosionFx(*fxPool);
    centre = centre + piece->GetNode()->localPosition;
    Marshmallow* marshmallow = AsMarshmallow(piece);
    if (marshmallow && marshmallow->Step() > 0) {
      marshmallow->Consume();
      continue;
    }
    piece->UpdateGameState(gameState);
    ReportTallied(piece);
    runningScore += gameConfig->GetTileScore(piece);
    DestroyElements(piece);
    DestroyTile(piece, idx);
    soundManager->PlaySound("CandyMatch");
  }
  for (auto [piece, idx] : kill) DestroySpecialBlocks(piece, didAnySpecialCandyExplode);

  UpdateScore(runningScore);
  // The outermost explosion shows the number (a colour bomb set off inside it adds to it).
  if (--scoreReportDepth_ == 0 && !kill.empty())
    ReportScored(gameState.score - scoreBefore, centre * (1.0f / static_cast<float>(kill.size())),
                 IsCandy(originTile) ? static_cast<int>(static_cast<Candy*>(originTile)->color) : -1);
  gameUi->UpdateGoals(gameState);
  if (IsColorBomb(originTile)) std::erase(explodingBombs_, originTile);
  if (explodedTiles.capacity() > spareExploded_.capacity()) spareExploded_ = std::move(explodedTiles);
  if (kill.capacity() > spareKill_.capacity()) spareKill_ = std::move(kill);
}

void GameBoard::ExplodeTileNonRecursive(Tile* tile) {
  if (!tile || IsCollectable(tile) || !tile->destructable) return;
  // Missing (already destroyed or moved): nothing to destroy.
  if (!IsOnBoardAt(tile)) return;
  if (Marshmallow* m = AsMarshmallow(tile); m && m->Step() > 0) {
    m->Consume();
    return;
  }
  if (IsChocolate(tile)) explodedChocolate = true;
  tile->ShowExplosionFx(*fxPool);
  tile->UpdateGameState(gameState);
  ReportTallied(tile);
  UpdateScore(gameConfig->GetTileScore(tile));
  DestroyElements(tile);
  DestroyTile(tile, -1);
  if (NoChocolateLeft()) gameState.destroyedAllChocolates = true;
  gameUi->UpdateGoals(gameState);
  soundManager->PlaySound("CandyMatch");
}

void GameBoard::ExplodeTileViaBooster(Tile* tile) {
  BV_ASSERT(level && tile);
  std::vector<Tile*> explodedTiles;
  GetTileToExplodeRecursive(tile, explodedTiles);
  if (!Contains(explodedTiles, tile)) explodedTiles.insert(explodedTiles.begin(), tile);
  int runningScore = 0;
  const Engine::Vec3 centre = tile->GetNode()->localPosition;
  for (Tile* p : explodedTiles) {
    soundManager->PlaySound("CandyMatch");
    // Collectables only ever leave at the bottom: destroying one here would lose it for its goal.
    if (!IsOnBoardAt(p) || IsCollectable(p)) continue;
    p->ShowExplosionFx(*fxPool);
    runningScore += gameConfig->GetTileScore(p);
    DestroyElements(p);
    DestroySpecialBlocks(p, true);
    DestroyTile(p, -1);
  }
  // A chocolate in the blast saw itself still on the board in its own neighbour check.
  if (NoChocolateLeft()) gameState.destroyedAllChocolates = true;
  UpdateScore(runningScore);
  ReportScored(runningScore, centre, -1);
  gameUi->UpdateGoals(gameState);
}

void GameBoard::ReportTallied(const Tile* piece) {
  if (!ShowsEffects()) return;
  const Engine::Vec3 at = piece->GetNode()->localPosition;
  if (IsCandy(piece))
    ReportCollected(CollectedPiece::Kind::Candy, static_cast<int>(static_cast<const Candy*>(piece)->color), at);
  else if (IsSpecialBlock(piece))
    ReportCollected(CollectedPiece::Kind::SpecialBlock, static_cast<int>(static_cast<const SpecialBlock*>(piece)->type),
                    at);
}

void GameBoard::DestroyTile(Tile* tile, int idx) {
  if (!tile) return;
  if (idx == -1) idx = IndexOf(tile);
  ReturnToPool(tile);
  if (idx < 0 || idx >= static_cast<int>(tiles.size())) {
    Engine::Log::Warning("Can't find tile " + tile->GetNode()->Name());
    return;
  }
  if (IsChocolate(tile)) {
    explodedChocolate = true;
    soundManager->PlaySound("Chocolate");
  }
  tiles[idx] = nullptr;
}

void GameBoard::DestroyElements(Tile* tile) {
  BV_ASSERT(tile && InGrid(tile->x, tile->y));
  const int idx = tile->x + tile->y * Width();
  LevelTile* cell = level->GetTile(idx);
  if (!cell) return;
  const ElementType type = cell->elementType;
  auto take = [idx](std::vector<Engine::Node*>& list) {
    if (idx < static_cast<int>(list.size()) && list[idx]) {
      Core::ObjectPool::Return(list[idx]);
      list[idx] = nullptr;
    }
  };
  switch (type) {
    case ElementType::Honey:
      take(honeys);
      cell->elementType = ElementType::None;
      soundManager->PlaySound("Honey");
      break;
    case ElementType::Syrup1:
      take(syrups1);
      cell->elementType = ElementType::None;
      soundManager->PlaySound("Syrup");
      break;
    case ElementType::Syrup2: {
      // The second grade turns into the first: one more hit clears the cell.
      Engine::Node* lower = tilePool->syrup1Pool->GetObject();
      Engine::Node* upper = idx < static_cast<int>(syrups2.size()) ? syrups2[idx] : nullptr;
      lower->localPosition = upper ? upper->localPosition : tilePositions[idx];
      if (auto* r = lower->GetComponent<Engine::SpriteRenderer>()) r->sortingOrder = -1;
      take(syrups2);
      if (idx < static_cast<int>(syrups1.size())) {
        if (syrups1[idx]) Core::ObjectPool::Return(syrups1[idx]);
        syrups1[idx] = lower;
      }
      cell->elementType = ElementType::Syrup1;
      soundManager->PlaySound("Syrup");
      break;
    }
    case ElementType::Ice:
      take(ices);
      cell->elementType = ElementType::None;
      soundManager->PlaySound("Ice");
      break;
    case ElementType::None:
      return;
  }
  gameState.AddElement(type);
  ReportCollected(CollectedPiece::Kind::Element, static_cast<int>(type), tilePositions[idx]);
  UpdateScore(gameConfig->GetElementScore(type));
  fxPool->Spawn(fxPool->GetElementExplosion(type), tilePositions[idx]);
}

void GameBoard::DestroySpecialBlocks(Tile* tile, bool didAnySpecialCandyExplode) {
  BV_ASSERT(tile);
  const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};  // left, right, below, above
  for (auto& d : neighbours) {
    if (!SpecialBlocksOut()) break;
    const int nx = tile->x + d[0], ny = tile->y + d[1];
    Tile* n = GetTile(nx, ny);
    SpecialBlock* block = AsSpecialBlock(n);
    if (!block || !block->destructable) continue;
    Marshmallow* marshmallow = AsMarshmallow(block);
    if (marshmallow && didAnySpecialCandyExplode) continue;
    fxPool->Spawn(fxPool->GetSpecialBlockExplosion(block->type), block->GetNode()->localPosition);
    if (marshmallow && marshmallow->Step() > 0) {
      marshmallow->Consume();
    } else {
      gameState.AddSpecialBlock(block->type);
      ReportTallied(block);
      UpdateScore(gameConfig->GetTileScore(block));
      ReturnToPool(block);
      tiles[nx + ny * Width()] = nullptr;
    }
    if (block->type == SpecialBlockType::Chocolate) {
      explodedChocolate = true;
      soundManager->PlaySound("Chocolate");
    } else if (marshmallow) {
      soundManager->PlaySound("Marshmallow");
    }
  }
  if (NoChocolateLeft()) gameState.destroyedAllChocolates = true;
}

bool GameBoard::NoChocolateLeft() const {
  // The grid counts its cells' kinds on every write.
  return tiles.CountOf(TileKind::Chocolate) == 0;
}

void GameBoard::ShowCompliment(ComplimentType type) {
  if (!fxPool) return;
  int i = static_cast<int>(type);
  if (i < 0 || i >= static_cast<int>(fxPool->complimentPools.size())) return;
  float centerY = boardCenter ? boardCenter->WorldPosition().y : 0.f;
  if (Engine::Node* fx = fxPool->Spawn(fxPool->complimentPools[i], {0, centerY, 0})) {
    if (auto* a = fx->GetComponent<Engine::ProceduralAnimation>()) {
      if (!a->Has("Compliment")) {
        // Pops in with an overshoot, holds, then rises a little and fades before the pool takes it.
        Engine::AnimationClip clip;
        clip.duration = 1.4f;
        clip.apply = [](Engine::ProceduralAnimation& anim, float t) {
          float s = t < 0.18f ? Engine::Evaluate(Engine::Ease::OutBack, t / 0.18f) : 1.f;
          anim.SetScale(s, s);
          anim.SetRotation(t < 0.18f ? (1 - t / 0.18f) * -8.f : 0.f);
          anim.SetAlpha(t < 1.0f ? 1.f : std::max(0.f, 1 - (t - 1.0f) / 0.4f));
        };
        a->Register("Compliment", std::move(clip));
      }
      a->Play("Compliment");
    }
  }
  soundManager->PlaySound("ComplimentText");
}

}  // namespace Tilecraft::Game::Common
