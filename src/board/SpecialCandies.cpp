// The three special candies' own explosions and effects, their double tap, the most common
// colour, and the generated candies of the colour-bomb combos.
#include <algorithm>

#include "board/GameBoard.h"
#include "board/Pools.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Runtime.h"
#include "engine/SpriteRenderer.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {

// Replaces an effect image's pop with a growing, fading shape (the wrapped ring, the bomb's glow).
void Bloom(Engine::Node* fx, float fromScale, float toScale, float seconds) {
  if (!fx || !Engine::Runtime::Current()) return;
  Engine::Node* image = fx->Find("Image");
  if (!image) return;
  if (auto* a = image->GetComponent<Engine::ProceduralAnimation>()) a->Stop();
  image->localScale = {fromScale, fromScale, 1};
  if (auto* r = image->GetComponent<Engine::SpriteRenderer>()) r->color.a = 1;
  Engine::Tweens().Scale(image, Engine::Vec3{toScale, toScale, 1}, seconds).SetEase(Engine::Ease::OutCubic);
  Engine::Tweens().Fade(image, 0, seconds).SetEase(Engine::Ease::InQuad);
}

void Play(GameBoard* board, const char* sound) {
  if (board) board->soundManager->PlaySound(sound);
}

}  // namespace

// --- Striped candy: its whole row or column ---

void StripedCandy::Explode(std::vector<Tile*>& out) {
  Candy::Explode(out);  // the animation, and out = {this}
  firedLine = {};
  if (!board) return;
  out.clear();
  const bool row = direction == StripeDirection::Horizontal;
  const int length = row ? board->Width() : board->Height();
  for (int i = 0; i < length; ++i) out.push_back(row ? board->GetTile(i, y) : board->GetTile(x, i));
  for (Tile* t : out)
    if (t) ++firedLine.pieces;
  firedLine.fromCell = row ? y * board->Width() : x;
  firedLine.toCell = row ? y * board->Width() + length - 1 : x + (length - 1) * board->Width();
}

void StripedCandy::ShowExplosionFx(FxPool& fxPool) {
  fxPool.Spawn(fxPool.GetCandyExplosionPool(color), GetNode()->localPosition);
  // One beam over the line it fired along, end cell to end cell.
  const FiredLine line = firedLine;
  firedLine = {};
  if (board && line.pieces > 0 && line.fromCell >= 0 && line.toCell < board->CellCount())
    fxPool.SpawnBeam(fxPool.GetStripedCandyExplosionPool(direction), board->tilePositions[line.fromCell],
                     board->tilePositions[line.toCell], line.pieces);
  Play(board, "LineVerticalHorizontal");
}

void StripedCandy::OnActivated() {
  Candy::OnActivated();
  firedLine = {};
}

void StripedCandy::OnDoubleClick(TileGrid&, FxPool&, std::function<void(bool)> onFinish) {
  if (!board) return;
  board->ExplodeTile(this, true);
  board->ApplyGravity();
  if (onFinish) onFinish(true);
}

// --- Wrapped candy: the 3 x 3 block around it ---

void WrappedCandy::Explode(std::vector<Tile*>& out) {
  Candy::Explode(out);  // the animation, and out = {this}
  if (!board) return;
  out.clear();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) out.push_back(board->GetTile(x + dx, y + dy));
}

void WrappedCandy::ShowExplosionFx(FxPool& fxPool) {
  Engine::Vec3 at = GetNode()->localPosition;
  fxPool.Spawn(fxPool.GetCandyExplosionPool(color), at);
  // The ring grows over the 3 x 3 block it clears.
  Bloom(fxPool.Spawn(fxPool.wrappedExplosionPool, at), 0.4f, 3.4f, 0.45f);
  Play(board, "CandyWrap");
}

void WrappedCandy::OnDoubleClick(TileGrid&, FxPool&, std::function<void(bool)> onFinish) {
  if (!board) return;
  board->ExplodeTile(this, true);
  board->ApplyGravity();
  if (onFinish) onFinish(true);
}

// --- Colour bomb: every candy of the most frequent colour ---

void ColorBomb::Explode(std::vector<Tile*>& out) {
  out.assign(1, this);
  if (!board) return;
  const int w = board->Width(), h = board->Height();
  // Counted column by column, so ties and the returned order are fixed by the grid alone.
  CandyColor best = CandyColor::Blue;
  int bestCount = 0;
  for (CandyColor c : allColor) {
    int count = 0;
    for (int cx = 0; cx < w; ++cx)
      for (int cy = 0; cy < h; ++cy)
        if (Candy* candy = AsCandy(board->GetTile(cx, cy)); candy && candy->color == c) ++count;
    if (count > bestCount) {
      bestCount = count;
      best = c;
    }
  }
  out.clear();
  for (int cx = 0; cx < w; ++cx)
    for (int cy = 0; cy < h; ++cy)
      if (Candy* candy = AsCandy(board->GetTile(cx, cy)); candy && candy->color == best) out.push_back(candy);
  out.push_back(this);
}

void ColorBomb::ShowExplosionFx(FxPool& fxPool) {
  // A glow sweeps out over the whole board.
  Bloom(fxPool.Spawn(fxPool.colorBombExplosionPool, GetNode()->localPosition), 0.5f, 9.0f, 0.7f);
  Play(board, "ColorBomb");
}

// --- Board operations ---

CandyColor GameBoard::GetMostColor() const {
  CandyColor best = CandyColor::Blue;
  int bestCount = 0;
  if (!tilePool) return best;
  for (CandyColor c : NowColor) {
    Core::ObjectPool* pool = tilePool->GetCandyPool(c);
    int n = pool ? pool->ActiveNum() : 0;
    if (n > bestCount) {
      bestCount = n;
      best = c;
    }
  }
  return best;
}

void GameBoard::ExplodeGeneratedTiles(std::vector<Tile*> genTiles) {
  // Nothing may move during the wait: a swap would carry a generated candy away from the cell
  // it is about to explode in.
  inputLocked = true;
  ++generatedWaits_;
  cascadeSequences_.push_back(Engine::StartSequence(GetNode(), ExplodeGeneratedTilesAsync(std::move(genTiles))));
}

Engine::Sequence GameBoard::ExplodeGeneratedTilesAsync(std::vector<Tile*> genTiles) {
  co_await Engine::WaitSeconds(kGeneratedTilesDelay);
  --generatedWaits_;
  for (Tile* t : genTiles) ExplodeTile(t, true);
  ApplyGravity();
}

}  // namespace Tilecraft::Game::Common
