// GameBoard set-up: pools, level layout, the creation operations, score and limit reports.
#include "board/GameBoard.h"

#include "engine/ProceduralAnimation.h"

#include <algorithm>
#include <cstdio>

#include "board/PuzzleMatchManager.h"
#include "board/Utils.h"
#include "engine/Assert.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"

namespace Tilecraft::Game::Common {
namespace {
// The background square art is 110 px at 100 px per unit; used when the art cannot be measured.
constexpr float kFallbackCellSize = 1.1f;

// A null node, or one without a SpriteRenderer, is left alone, so SetChildrenOrder can hand over
// whatever Child gives it.
void SetOrder(Engine::Node* node, int order) {
  if (!node) return;
  if (auto* r = node->GetComponent<Engine::SpriteRenderer>()) r->sortingOrder = order;
}
}  // namespace

GameBoard::GameBoard() = default;
GameBoard::~GameBoard() = default;

void GameBoard::OnDestroy() {
  suggestedMatchTimer.Stop();
  countdownTimer.Stop();
}

void GameBoard::CreatePools(const PieceTemplateSettings& settings) {
  // Once both pools exist a further call does nothing, so the settings of the first call stay in
  // force. ResetLevelData relies on this: it calls in again on each reset, and still gets pools on
  // a board that InitializeObjectPools was not run for.
  if (tilePool && fxPool) return;
  Engine::Node* tp = GetNode()->CreateChild("TilePool");
  tilePool = tp->AddComponent<TilePool>();
  tilePool->Build(settings);
  Engine::Node* fp = GetNode()->CreateChild("FxPool");
  fxPool = fp->AddComponent<FxPool>();
  fxPool->Build(settings);
}

void GameBoard::InitializeObjectPools() {
  CreatePools();
  tilePool->InitializeAll();
  fxPool->InitializeAll();
}

bool GameBoard::LoadLevel(std::string* error) {
  std::string why;
  // The old configuration is replaced even when loading fails, which leaves gameConfig null; a
  // later ResetLevelData with a decoded level then tries to load it again.
  gameConfig = PuzzleMatchManager::LoadGameConfiguration(why);
  if (!gameConfig) {
    Engine::Log::Error("level not started: " + why);
    if (error) *error = why;
    return false;
  }
  return ResetLevelData(error);
}

bool GameBoard::ResetLevelData(std::string* error) {
  std::string why;
  auto loaded = Utils::LoadLevel(PuzzleMatchManager::Instance().lastSelectedLevel, why);
  if (!loaded) {
    Engine::Log::Error("level not started: " + why);
    if (error) *error = why;
    return false;
  }
  return ResetLevelData(std::move(loaded), error);
}

// Takes ownership of the level. The checks come before anything on the board is changed, so a
// refused level leaves the one being played as it was; the refused one is destroyed on return.
bool GameBoard::ResetLevelData(std::unique_ptr<Level> newLevel, std::string* error) {
  std::string why;
  if (!newLevel)
    why = "no level";
  else if (!ValidateLevel(*newLevel, why))
    why = "level " + std::to_string(newLevel->id) + ": " + why;
  // The configuration is read only for a level that passed its check. A failure shows through the
  // text in why, which the test below looks at.
  if (why.empty() && !gameConfig) {
    gameConfig = PuzzleMatchManager::LoadGameConfiguration(why);
  }
  if (!why.empty()) {
    Engine::Log::Error("level not started: " + why);
    if (error) *error = why;
    return false;
  }
  CreatePools();

  // 1. The level, and who shows it.
  level = std::move(newLevel);
  giftButton->SetLevel(level->id);
  boosterBar->SetLevel(*level);

  // 2. No hint survives a reset.
  suggestedMatchTimer.Stop();
  // Has to run before the pools take their pieces back, because it still looks at the hinted
  // pieces and plays an animation on the active ones.
  ClearSuggestedMatch();

  // Swaps in flight refer to pieces that are about to go back to their pools.
  if (Engine::Runtime::Current()) Engine::Tweens().KillById("BoardSwap");
  // Running passes and timed sequences end before the flags are cleared and the pieces returned;
  // otherwise one could resume on the new layout and move a piece that is already back in its
  // pool.
  StopCascades();
  StopLevelSequences();
  ResetLevelState();

  // 3. Per-cell lists and the collectables still owed.
  size_t cells = static_cast<size_t>(CellCount());
  for (auto* list : {&honeys, &ices, &syrups1, &syrups2}) {
    list->clear();
    list->reserve(cells);
  }
  // The grid is emptied at the new size before LayOut, since CreateTile reads neighbouring cells
  // while the board is still being filled and must not meet pieces of the previous level.
  tiles.Reset(level->width, level->height);
  // Holds one entry per collectable still to be brought in: a goal of 3 adds its type three times.
  // LayOut strikes off those the level places itself, and CreateTile strikes off each one it
  // draws.
  eligibleCollectables.clear();
  for (auto& goal : level->goals)
    if (auto* g = dynamic_cast<CollectCollectableGoal*>(goal.get()))
      for (int i = 0; i < g->amount; ++i) eligibleCollectables.push_back(g->collectableType);

  // 4. Tally and limit.
  currentLimit = level->limit;
  currentLimitBeforeAward = level->limit;
  gameState.Reset();
  gameUi->SetLimitType(level->limitType);
  gameUi->SetLimit(currentLimit);
  gameUi->SetGoals(level->goals, true);
  gameUi->InitializeProgressBar(level->score1, level->score2, level->score3);
  // Adds nothing; it is called to send the freshly reset score to the label and the progress bar.
  UpdateScore(0);

  // 5. Everything handed out goes back.
  tilePool->ResetAll();
  fxPool->ResetAll();
  // LayOut appends positions instead of assigning them, so old entries left here would keep the
  // low indices and put the new pieces at the previous board's places.
  tilePositions.clear();
  possibleSwaps.clear();

  LayOut();
  return true;
}

void GameBoard::ResetLevelState() {
  drag = doubleTapFirstTap = doubleTapSecondTap = false;
  doubleTapTimeStamp = 0;
  // These point at pieces that return to their pools in a reset and may be handed out again for
  // another cell, so a selection must not outlive the level.
  selectedTile = lastSelectedTile = lastOtherSelectedTile = nullptr;
  currentlySwapping = inputLocked = isInGravity = false;
  currentlyAwarding = false;
  explodedChocolate = false;
  consecutiveCascades = 0;
  // A combo holds plain pointers to its two pieces, so it is dropped along with them.
  pendingCombo_.reset();
  explodingBombs_.clear();
  chocolateRandomSeeded_ = false;
  chocolateTurnTaken_ = false;
  regenerating_ = false;
  switchSwapping_ = false;
  regenerations = 0;
  chocolateSpreads = 0;
  reshufflesWithoutMove_ = 0;
  stuck = false;
  hintsShown = 0;
}

void GameBoard::BeginPlayerMove() {
  consecutiveCascades = 0;
  chocolateTurnTaken_ = false;
  // The count is of reshuffles in a row, so a move by the player starts it again from zero.
  reshufflesWithoutMove_ = 0;
}

// Expects the new level in place, the grid emptied, the layer and position lists cleared and the
// pools reset. The steps depend on their order: layers are placed at the positions of step 7, and
// the swap search at the end needs the finished grid.
void GameBoard::LayOut() {
  const int w = level->width, h = level->height;

  // 6. Pieces.
  for (int y = 0; y < h; ++y) {
    // Rows run from the top and cells from the left, and each piece is stored before the next is
    // made. CreateTile compares with the cells to the left and above, so another order would let
    // ready-made runs into the opening board.
    for (int x = 0; x < w; ++x) {
      Tile* piece = CreateTileFromLevel(level->tiles[x + y * w].get(), x, y);
      // The cell size is measured once, at the first piece made, and kept for later levels because
      // a reset leaves tileW alone. The background square taken for measuring goes straight back
      // to its pool.
      if (piece && tileW == 0) {
        Engine::Node* probe = tilePool->darkBgPool->GetObject();
        if (auto* r = probe->GetComponent<Engine::SpriteRenderer>()) {
          Engine::Rect b = r->WorldBounds();
          tileW = b.w;
          tileH = b.h;
        }
        tilePool->darkBgPool->ReturnObject(probe);
        // Reached both when the art measures zero and when the square has no renderer, in which
        // case the sizes are still 0.
        if (tileW <= 0 || tileH <= 0) {
          Engine::Log::Warning("background square art has no size; using the standard cell size");
          tileW = tileH = kFallbackCellSize;
        }
      }
      // A collectable placed by the level uses up one owed entry of its type. With a goal of 2 and
      // one on the opening board, refills can bring one more.
      if (IsCollectable(piece)) {
        auto it =
            std::find(eligibleCollectables.begin(), eligibleCollectables.end(), static_cast<Collectable*>(piece)->type);
        if (it != eligibleCollectables.end()) eligibleCollectables.erase(it);
      }
      tiles[static_cast<size_t>(x + y * w)] = piece;
    }
  }
  // Holes never change while a level is played: the fall asks for them cell by cell.
  holes_.assign(static_cast<size_t>(w) * h, 0);
  for (int idx = 0; idx < w * h; ++idx) {
    // A null entry of the level is an empty cell and not a hole: it gets a background square below
    // and can hold a piece.
    holes_[static_cast<size_t>(idx)] = level->tiles[idx] && level->tiles[idx]->IsHole() ? 1 : 0;
    if (holes_[static_cast<size_t>(idx)]) tiles.SetHole(static_cast<size_t>(idx));
  }

  // 7. Cell positions, centred horizontally on 0 and vertically on the board centre.
  float centerY = boardCenter ? boardCenter->WorldPosition().y : 0.f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int idx = x + y * w;
      // Row 0 is the top, hence the minus sign on y. With 9 columns of width 1.1, x = 0 lands at
      // -4.4, x = 4 at 0 and x = 8 at 4.4.
      Engine::Vec3 pos{tileW * x - tileW * (w - 1) / 2.f, -tileH * y + tileH * (h - 1) / 2.f + centerY, 0};
      if (Tile* t = tiles[idx]) t->GetNode()->localPosition = pos;
      // Appended in index order, holes included, so that tilePositions[idx] belongs to cell idx.
      tilePositions.push_back(pos);
      if (!holes_[static_cast<size_t>(idx)]) {
        // Gives a chequered board: cell (2, 2) has the even sum 4 and is dark, its neighbour (3,
        // 2) is light.
        Core::ObjectPool* bg = (x + y) % 2 == 0 ? tilePool->darkBgPool : tilePool->lightBgPool;
        bg->GetObject()->localPosition = pos;
      }
    }
  }

  // 8. Element layers.
  for (int idx = 0; idx < w * h; ++idx) {
    ElementType e = level->ElementAt(idx);
    // The four calls are made for each cell, with a null pool where the element is absent, so that
    // the four lists grow in step and stay indexed by cell.
    PlaceLayer(e == ElementType::Honey ? tilePool->honeyPool : nullptr, idx, honeys);
    PlaceLayer(e == ElementType::Ice ? tilePool->icePool : nullptr, idx, ices);
    PlaceLayer(e == ElementType::Syrup1 ? tilePool->syrup1Pool : nullptr, idx, syrups1);
    PlaceLayer(e == ElementType::Syrup2 ? tilePool->syrup2Pool : nullptr, idx, syrups2);
  }

  // 9. The camera shows 9.5 cells' worth of a 16:9 screen's width, whatever the aspect.
  if (auto* cam = Engine::Camera::Main()) {
    Engine::Vec2 s = cam->ScreenSize();
    // The product of this size and width / height is the same 5.34375 on any screen. A 1080 x 1920
    // portrait screen gets 9.5, a 1920 x 1080 one about 3.
    if (s.x > 0) cam->orthographicSize = (s.y / s.x) * 9.5f * 0.5625f;
  }

  // 10.
  DetectPossibleSwaps(possibleSwaps);
}

// Appends one entry even without a pool, null then, so it has to be called once per cell in index
// order. tilePositions must already be filled.
Engine::Node* GameBoard::PlaceLayer(Core::ObjectPool* pool, int idx, std::vector<Engine::Node*>& list) {
  Engine::Node* n = nullptr;
  if (pool) {
    n = pool->GetObject();
    n->localPosition = tilePositions[idx];
  }
  list.push_back(n);
  return n;
}

void GameBoard::StartGame() {
  if (!level) return;
  if (level->limitType == LimitType::Time) StartCountdown();
  UseStartDashBooster();
  StartHintTimer();
  guideControl->StarGame(level->id);
}

// Writes the cell and nothing else: the piece keeps its own x and y, and a piece it replaces is
// not returned to a pool. IsOnBoardAt compares those coordinates, so a caller that moves a piece
// has to update both.
void GameBoard::SetTile(Tile* tile, int x, int y) {
  if (!InGrid(x, y)) return;
  size_t idx = static_cast<size_t>(x + y * Width());
  if (idx < tiles.size()) tiles[idx] = tile;
}

// Searches by pointer through the whole grid, so it finds a piece even when its x and y do not
// match its cell. IsOnBoardAt looks at one cell instead and answers false for such a piece.
int GameBoard::IndexOf(const Tile* tile) const {
  if (!tile) return -1;
  for (size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i] == tile) return static_cast<int>(i);
  return -1;
}

bool GameBoard::IsOnBoardAt(const Tile* tile) const { return tile && GetTile(tile->x, tile->y) == tile; }

Tile* GameBoard::TakePiece(Core::ObjectPool* pool, int x, int y) {
  if (!pool) return nullptr;
  Core::PooledObject* pooled = pool->Take();
  Engine::Node* n = pooled->GetNode();
  // The pool entry may already carry its piece, which saves the component search. The cast is
  // unchecked, so a part set on an object of these pools has to be a Tile.
  Tile* t = pooled->part ? static_cast<Tile*>(pooled->part) : n->GetComponent<Tile>();
  if (!t) {
    Engine::Log::Error("pool " + pool->GetNode()->Name() + " made an object without a piece");
    pool->ReturnObject(n);
    return nullptr;
  }
  // A pooled piece may come from an earlier use, so its owner and cell are set on each take. The
  // pooled entry is remembered for ReturnToPool.
  t->board = this;
  t->pooled = pooled;
  // An unwatched board's pieces play no animation: theirs stays off, so the runtime has nothing
  // to call on a piece and taking or returning one leaves its list of behaviours as it is.
  if (Engine::ProceduralAnimation* a = t->Animation(); a && a->IsEnabled() != ShowsEffects())
    a->SetEnabled(ShowsEffects());
  t->x = x;
  t->y = y;
  return t;
}

// The concrete class of the level entry decides which pool is used; a null entry or one of another
// kind gives no piece. The caller stores and positions the result.
Tile* GameBoard::CreateTileFromLevel(const LevelTile* levelTile, int x, int y) {
  if (!levelTile) return nullptr;
  if (auto* c = dynamic_cast<const CandyTile*>(levelTile)) {
    if (c->type == CandyType::RandomCandy) return CreateTile(x, y, false);
    // The cast needs CandyType and CandyColor to give the same colours the same values.
    // RandomCandy has no colour and is dealt with before it.
    return TakePiece(tilePool->GetCandyPool(static_cast<CandyColor>(c->type)), x, y);
  }
  if (auto* s = dynamic_cast<const SpecialCandyTile*>(levelTile)) {
    // The type's number is read in blocks of six: 0 to 5 horizontal stripes, 6 to 11 vertical
    // stripes, 12 to 17 wrapped, from 18 on a colour bomb. A value of 7 thus gives a vertical
    // stripe; reordering the enum would change the pieces levels get.
    int v = static_cast<int>(s->type);
    // The value picks only the kind: one template per kind carries its own colour.
    if (v < 6) return TakePiece(tilePool->GetStripedCandyPool(StripeDirection::Horizontal, CandyColor::Blue), x, y);
    if (v < 12) return TakePiece(tilePool->GetStripedCandyPool(StripeDirection::Vertical, CandyColor::Blue), x, y);
    if (v < 18) return TakePiece(tilePool->GetWrappedCandyPool(CandyColor::Blue), x, y);
    return TakePiece(tilePool->colorBombPool, x, y);
  }
  if (auto* b = dynamic_cast<const SpecialBlockTile*>(levelTile)) {
    Tile* t = TakePiece(tilePool->GetSpecialBlockPool(b->type), x, y);
    // A dynamic_cast of null yields null, so a failed take passes through here too.
    if (auto* m = dynamic_cast<Marshmallow*>(t)) m->SetStep(b->marshmallowStep);
    return t;
  }
  if (auto* c = dynamic_cast<const CollectableTile*>(levelTile))
    return TakePiece(tilePool->GetCollectablePool(c->type), x, y);
  return nullptr;
}

Tile* GameBoard::CreateTile(int x, int y, bool runtime) {
  // Kept between calls (every refilled cell comes here); assign reuses its storage.
  std::vector<CandyColor>& candidates = colorCandidates_;
  candidates.assign(level->availableColors.begin(), level->availableColors.end());
  // Strikes a colour off when two neighbours in line are candies that share it, since a third
  // would complete a run. Red and red remove red; red and blue remove nothing.
  auto avoid = [&](Tile* a, Tile* b) {
    Candy* ca = AsCandy(a);
    Candy* cb = AsCandy(b);
    if (!ca || !cb || ca->color != cb->color) return;
    auto it = std::find(candidates.begin(), candidates.end(), ca->color);
    if (it != candidates.end()) candidates.erase(it);
  };
  avoid(GetTile(x - 1, y), GetTile(x - 2, y));
  avoid(GetTile(x, y - 1), GetTile(x, y - 2));

  // Collectables come with refills, not with the opening layout, and only while some are owed. The
  // number of random draws depends on this branch, so adding or moving a draw changes what follows
  // in a seeded game.
  if (runtime && !eligibleCollectables.empty()) {
    int r = random->Range(0, 100);
    if (level->collectableChance >= r) {
      // The draw is over entries and not over types: with two of one type and one of another still
      // owed, the first is twice as likely.
      int pick = random->Range(0, static_cast<int>(eligibleCollectables.size()));
      CollectableType type = eligibleCollectables[pick];
      eligibleCollectables.erase(eligibleCollectables.begin() + pick);
      return TakePiece(tilePool->GetCollectablePool(type), x, y);
    }
  }
  // With one or two colours the avoidance can leave nothing to draw from: any colour then.
  if (candidates.empty()) candidates = level->availableColors;
  if (candidates.empty()) candidates.push_back(CandyColor::Blue);  // unreachable for a checked level
  CandyColor color = candidates[random->Range(0, static_cast<int>(candidates.size()))];
  return TakePiece(tilePool->GetCandyPool(color), x, y);
}

// The cell is overwritten without returning what stood there, so callers empty it first, as
// ReplaceTile does. A null piece is passed through, and one outside the grid comes back neither
// stored nor positioned.
Tile* GameBoard::PlaceCreated(Tile* t, int x, int y) {
  if (!t || !InGrid(x, y)) return t;
  int idx = x + y * Width();
  t->GetNode()->localPosition = tilePositions[idx];
  tiles[idx] = t;
  CreateSpawnParticles(tilePositions[idx]);
  return t;
}

Tile* GameBoard::CreateHorizontalStripedTile(int x, int y, CandyColor color) {
  return PlaceCreated(TakePiece(tilePool->GetStripedCandyPool(StripeDirection::Horizontal, color), x, y), x, y);
}
Tile* GameBoard::CreateVerticalStripedTile(int x, int y, CandyColor color) {
  return PlaceCreated(TakePiece(tilePool->GetStripedCandyPool(StripeDirection::Vertical, color), x, y), x, y);
}
Tile* GameBoard::CreateWrappedTile(int x, int y, CandyColor color) {
  return PlaceCreated(TakePiece(tilePool->GetWrappedCandyPool(color), x, y), x, y);
}
Tile* GameBoard::CreateColorBomb(int x, int y) { return PlaceCreated(TakePiece(tilePool->colorBombPool, x, y), x, y); }
Tile* GameBoard::CreateChocolate(int x, int y) {
  return PlaceCreated(TakePiece(tilePool->chocolatePool(), x, y), x, y);
}

void GameBoard::CreateSpawnParticles(Engine::Vec3 position) {
  if (fxPool) fxPool->Spawn(fxPool->spawnParticlesPool, position);
}

CandyColor GameBoard::GetRandomCandyColor() {
  // ValidateLevel refuses a level without colours, so only a fault gets here without one.
  BV_ASSERT(level && !level->availableColors.empty());
  if (!level || level->availableColors.empty()) return CandyColor::Blue;
  return level->availableColors[random->Range(0, static_cast<int>(level->availableColors.size()))];
}

bool GameBoard::ReplaceTile(const std::function<bool(Tile*)>& predicate, const std::function<void(int, int)>& create) {
  // Drawing cells until one qualifies never ends on a board where none does: pick among those that do.
  std::vector<int> qualifying;
  for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
    if (tiles[i] && predicate(tiles[i])) qualifying.push_back(i);
  if (qualifying.empty()) return false;
  int idx = qualifying[random->Range(0, static_cast<int>(qualifying.size()))];
  // The cell is emptied before create runs, because the returned object may be handed out again at
  // once and create may store a new piece here. On a board 9 wide, index 31 becomes create(4, 3).
  ReturnToPool(tiles[idx]);
  tiles[idx] = nullptr;
  create(idx % Width(), idx / Width());
  return true;
}

// Drops the selection if it was this piece, since the object can reappear elsewhere as another
// piece. The grid is not touched, so the caller clears the cell.
void GameBoard::ReturnToPool(Tile* tile) {
  if (!tile) return;
  if (selectedTile == tile) selectedTile = nullptr;
  if (tile->pooled)
    Core::ObjectPool::Return(*tile->pooled);
  else
    Core::ObjectPool::Return(tile->GetNode());
}

// Stops at the first index without a piece; the pieces before it in the list keep the new order
// even though the answer is false.
bool GameBoard::SetTilesSortingOrder(const std::vector<int>& indices, int order) {
  for (int idx : indices) {
    Tile* t = GetTile(idx);
    if (!t) return false;
    t->SetSortingOrder(order);
  }
  return true;
}

namespace {
// The indices count the children of the pool's node and are not cell indices. Negative ones are
// filtered out before the cast, which would turn -1 into a huge unsigned number.
void SetChildrenOrder(Core::ObjectPool* pool, const std::vector<int>& indices, int order) {
  if (!pool) return;
  // Out-of-range children are skipped: the tutorial's numbers assume the packaged layouts.
  for (int i : indices)
    if (i >= 0) SetOrder(pool->GetNode()->Child(static_cast<size_t>(i)), order);
}
}  // namespace

void GameBoard::SetLightBgTilesSortingOrder(const std::vector<int>& indices, int order) {
  SetChildrenOrder(tilePool ? tilePool->lightBgPool : nullptr, indices, order);
}
void GameBoard::SetDarkBgTilesSortingOrder(const std::vector<int>& indices, int order) {
  SetChildrenOrder(tilePool ? tilePool->darkBgPool : nullptr, indices, order);
}
void GameBoard::SetSyrup1SortingOrder(const std::vector<int>& indices, int order) {
  SetChildrenOrder(tilePool ? tilePool->syrup1Pool : nullptr, indices, order);
}

// Hinted pieces may have been destroyed since the hint began, so inactive ones are passed over
// before the list is emptied.
void GameBoard::ClearSuggestedMatch() {
  for (Tile* t : suggestedMatch)
    if (t && t->GetNode()->ActiveInHierarchy()) t->PlayAnimation("Reset");
  suggestedMatch.clear();
}

void GameBoard::UpdateScore(int score) {
  gameState.score += score;
  gameUi->SetScore(gameState.score);
  gameUi->SetProgressBar(gameState.score);
}

bool GameBoard::ShowsEffects() const { return fxPool && fxPool->showEffects; }

// Piece positions are local to the board's node; the HUD wants the world's.
void GameBoard::ReportScored(int points, Engine::Vec3 centre, int color) {
  if (points <= 0 || !ShowsEffects()) return;
  const Engine::Vec2 at = GetNode()->WorldMatrix().Apply(centre.xy());
  gameUi->ShowScorePopup(points, {at.x, at.y, 0}, color);
}

void GameBoard::ReportCollected(CollectedPiece::Kind kind, int value, Engine::Vec3 position) {
  if (!ShowsEffects()) return;
  const Engine::Vec2 at = GetNode()->WorldMatrix().Apply(position.xy());
  gameUi->ShowCollected({kind, value}, {at.x, at.y, 0});
}

void GameBoard::UpdateLimitText() {
  if (level && level->limitType == LimitType::Time) {
    // A limit below zero is shown as 00:00 while currentLimit keeps its value. With 125 seconds
    // left the text is 02:05.
    int left = std::max(currentLimit, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", left / 60, left % 60);
    gameUi->SetLimit(std::string(text));
  } else {
    gameUi->SetLimit(currentLimit);
  }
}

}  // namespace Tilecraft::Game::Common
