// Driving the board without touches: the bot, the benchmarks, replays and tests play swaps and
// double taps through the same steps the touch input takes, then run the virtual clock until the
// board is still.
#include "board/GameBoard.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Tilecraft::Game::Common {

bool GameBoard::RequestSwap(int x1, int y1, int x2, int y2) {
  if (!level || inputLocked || currentlySwapping || currentlyAwarding) return false;
  Tile* selected = GetTile(x1, y1);
  Tile* target = GetTile(x2, y2);
  if (!selected || !target || selected == target) return false;
  // The same refusals as a touch: ice and special blocks cannot be picked up.
  if (level->ElementAt(x1 + y1 * Width()) == ElementType::Ice || IsSpecialBlock(selected)) return false;
  selectedTile = selected;
  drag = true;
  OnDragOver(target);
  drag = false;
  bool started = currentlySwapping;
  if (!started) selectedTile = nullptr;
  return started;
}

int GameBoard::ResolveSwapNow(const Swap& swap) {
  Tile* a = swap.tileA;
  Tile* b = swap.tileB;
  const int w = Width();
  tiles.Swap(static_cast<size_t>(a->x + a->y * w), static_cast<size_t>(b->x + b->y * w));
  std::swap(a->x, b->x);
  std::swap(a->y, b->y);
  lastSelectedTile = a;
  lastSelectedTileX = a->x, lastSelectedTileY = a->y;
  lastOtherSelectedTile = b;
  lastOtherSelectedTileX = b->x, lastOtherSelectedTileY = b->y;
  int passes = 0;
  bool player = true;
  while (HandleMatches(player)) {
    player = false;
    ApplyGravityInternal();
    CheckCollectables();
    ++passes;
  }
  inputLocked = false;
  return passes;
}

bool GameBoard::RequestDoubleTap(int x, int y) {
  if (!level || inputLocked || currentlySwapping || currentlyAwarding) return false;
  Tile* tapped = GetTile(x, y);
  if (!tapped || level->ElementAt(x + y * Width()) == ElementType::Ice || IsSpecialBlock(tapped)) return false;
  selectedTile = tapped;
  OnDoubleTap();
  return true;
}

bool GameBoard::IsSettled() const { return !inputLocked && !isInGravity && !currentlySwapping && generatedWaits_ == 0; }

bool GameBoard::Settle(double step, double maxSeconds) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || !rt->Virtual()) {
    Engine::Log::Warning("GameBoard::Settle needs a runtime on the virtual clock");
    return IsSettled();
  }
  // At least one frame: a swap's first tween step and a pass's first wait happen on later frames.
  const double end = rt->Time().time + maxSeconds;
  do {
    rt->Frame(step);
  } while (!IsSettled() && rt->Time().time < end);
  return IsSettled();
}

uint64_t GameBoard::BoardHash() const {
  // FNV-1a over small integers; the same board gives the same number on every machine.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= static_cast<uint64_t>(v >> (i * 8)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  mix(Width());
  mix(Height());
  for (int idx = 0; idx < static_cast<int>(tiles.size()); ++idx) {
    const Tile* t = tiles[idx];
    int kind = 0, detail = 0;
    if (!t)
      kind = 0;
    else if (auto* s = dynamic_cast<const StripedCandy*>(t))
      kind = 2, detail = static_cast<int>(s->direction);
    else if (IsWrapped(t))
      kind = 3;
    else if (auto* c = dynamic_cast<const Candy*>(t))
      kind = 1, detail = static_cast<int>(c->color);
    else if (IsColorBomb(t))
      kind = 4;
    else if (auto* m = dynamic_cast<const Marshmallow*>(t))
      kind = 5, detail = m->Step();
    else if (auto* b = dynamic_cast<const SpecialBlock*>(t))
      kind = 6, detail = static_cast<int>(b->type);
    else if (auto* f = dynamic_cast<const Collectable*>(t))
      kind = 7, detail = static_cast<int>(f->type);
    mix(kind * 16 + detail);
    mix(level ? static_cast<int>(level->ElementAt(idx)) : 0);
  }
  mix(gameState.score);
  mix(currentLimit);
  return h;
}

}  // namespace Tilecraft::Game::Common
