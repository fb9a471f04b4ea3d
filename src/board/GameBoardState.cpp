// GameBoard game state: the clock of a time level, continuing after the limit ran out, the hint
// shown when the player hesitates, the reshuffle of a stuck board and the end-of-level bonus that
// turns the moves left into special candies and sets them off.
#include <algorithm>

#include "board/GameBoard.h"
#include "engine/Log.h"
#include "engine/ProceduralAnimation.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {
constexpr double kRegenerateDelay = 2.0;
constexpr double kAwardStartDelay = 1.0;
constexpr double kAwardPopupDelay = 1.5;
constexpr double kAwardExplosionDelay = 0.1;
constexpr double kAwardAfterPassDelay = 0.5;
constexpr double kAwardEndDelay = 0.5;

// The pop a converted candy makes: grows past its size with an overshoot and settles.
constexpr const char* kAwardPopAnimation = "AwardPop";
void RegisterAwardPopAnimation() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  Engine::AnimationClip clip;
  clip.duration = 0.4f;
  clip.apply = [](Engine::ProceduralAnimation& anim, float t) {
    float u = t / 0.4f;
    float s = u < 0.5f ? 1 + 0.35f * Engine::Evaluate(Engine::Ease::OutQuad, u * 2)
                       : 1.35f - 0.35f * Engine::Evaluate(Engine::Ease::InOutSine, (u - 0.5f) * 2);
    anim.SetScale(s, s);
  };
  Engine::ProceduralAnimation::RegisterGlobal(kAwardPopAnimation, std::move(clip));
}
}  // namespace

// --- Time limit ---

void GameBoard::StartCountdown() {
  countdownTimer.Stop();
  if (!Engine::Runtime::Current()) return;
  countdownTimer = Engine::StartSequence(GetNode(), CountdownAsync());
}

void GameBoard::SetCountdownPaused(bool paused) {
  if (paused == countdownPaused_) return;
  Engine::Runtime* rt = Engine::Runtime::Current();
  const double now = rt ? rt->Time().time : 0;
  countdownPaused_ = paused;
  if (paused)
    pauseStartedAt_ = now;
  else
    pausedSeconds_ += now - pauseStartedAt_;
}

double GameBoard::CountdownClock() const {
  Engine::Runtime* rt = Engine::Runtime::Current();
  const double now = rt ? rt->Time().time : 0;
  return now - pausedSeconds_ - (countdownPaused_ ? now - pauseStartedAt_ : 0);
}

Engine::Sequence GameBoard::CountdownAsync() {
  // The first second is taken at once (a 60 s level shows 00:59 straight away); the scene is
  // asked one second after 00:00 is shown.
  while (currentLimit > 0) {
    currentLimit -= 1;
    UpdateLimitText();
    // One second of unpaused time: the seconds spent paused do not count.
    const double due = CountdownClock() + 1.0;
    for (;;) {
      if (countdownPaused_) co_await Engine::WaitWhile([this] { return countdownPaused_; });
      const double left = due - CountdownClock();
      if (left <= 1e-6) break;
      co_await Engine::WaitSeconds(left);
    }
  }
  gameScene->CheckEndGame();
}

void GameBoard::Continue() {
  if (!level || !gameConfig) return;
  if (level->limitType == LimitType::Moves) {
    currentLimit = gameConfig->numExtraMoves;
    gameUi->SetLimit(currentLimit);
  } else {
    currentLimit = gameConfig->numExtraTime;
    gameUi->SetLimit(currentLimit);
    StartCountdown();
  }
}

void GameBoard::EndGame() { countdownTimer.Stop(); }

void GameBoard::OnBoosterModeEnabled() {
  suggestedMatchTimer.Stop();
  ClearSuggestedMatch();
}

void GameBoard::StopLevelSequences() {
  countdownTimer.Stop();
  suggestedMatchTimer.Stop();
  regenerateTimer_.Stop();
  awardTimer_.Stop();
  startBoosterTimer_.Stop();
  if (Engine::Runtime::Current()) Engine::Tweens().KillById("BoardSwitch");
}

// --- Hints ---

void GameBoard::StartHintTimer() {
  suggestedMatchTimer.Stop();
  if (!level || !Engine::Runtime::Current()) return;
  suggestedMatchTimer = Engine::StartSequence(GetNode(), HintAsync());
}

Engine::Sequence GameBoard::HintAsync() {
  co_await Engine::WaitSeconds(GameplayConstants::TimeBetweenRandomMatchSuggestions);
  HighlightRandomMatch();
}

std::vector<Tile*> GameBoard::GetTilesToHighlight(Tile* tile, int x, int y) const {
  std::vector<Tile*> out{tile};
  auto* candy = dynamic_cast<const Candy*>(tile);
  if (!candy) return out;
  const CandyColor color = candy->color;
  // A run stops at the first cell that is empty, not a candy or of another colour.
  auto walk = [&](int dx, int dy) {
    for (int cx = x + dx, cy = y + dy;; cx += dx, cy += dy) {
      auto* c = dynamic_cast<Candy*>(GetTile(cx, cy));
      if (!c || c->color != color) break;
      out.push_back(c);
    }
  };
  if (HasHorizontalMatch(x, y)) {
    walk(-1, 0);
    walk(1, 0);
  } else if (HasVerticalMatch(x, y)) {
    walk(0, -1);
    walk(0, 1);
  }
  return out;
}

void GameBoard::HighlightRandomMatch() {
  if (currentlyAwarding || !level) return;
  ClearSuggestedMatch();
  const int w = Width();
  auto onIce = [&](const Tile* t) { return level->ElementAt(t->x + t->y * w) == ElementType::Ice; };
  std::vector<Swap> candidates;
  for (const Swap& s : possibleSwaps) {
    if (!s.tileA || !s.tileB || !IsOnBoardAt(s.tileA) || !IsOnBoardAt(s.tileB)) continue;
    if (onIce(s.tileA) || onIce(s.tileB) || IsSpecialBlock(s.tileA) || IsSpecialBlock(s.tileB)) continue;
    candidates.push_back(s);
  }

  std::vector<Tile*> hint;
  // The piece that would move (the hint's first) and whether it moves sideways.
  bool sideways = true;
  if (!candidates.empty()) {
    const Swap& s = candidates[random->Range(0, static_cast<int>(candidates.size()))];
    Tile* a = s.tileA;
    Tile* b = s.tileB;
    const int ia = a->x + a->y * w, ib = b->x + b->y * w;
    // Exchanged in the grid only: the pieces' own x, y stay, so HasMatch reads the cells.
    sideways = a->y == b->y;
    tiles.TrialSwap(static_cast<size_t>(ia), static_cast<size_t>(ib));
    if (HasMatch(b->x, b->y))
      hint = GetTilesToHighlight(a, b->x, b->y);
    else if (HasMatch(a->x, a->y))
      hint = GetTilesToHighlight(b, a->x, a->y);
    tiles.TrialSwap(static_cast<size_t>(ia), static_cast<size_t>(ib));
  } else {
    // Nothing to swap: a colour bomb next to a candy is a move too.
    const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, above, below
    for (int x = 0; x < w && hint.empty(); ++x) {
      for (int y = 0; y < Height() && hint.empty(); ++y) {
        Tile* bomb = GetTile(x, y);
        if (!IsColorBomb(bomb) || level->ElementAt(x + y * w) != ElementType::None) continue;
        for (auto& d : neighbours) {
          Tile* n = GetTile(x + d[0], y + d[1]);
          if (IsCandy(n)) {
            hint = {bomb, n};
            sideways = d[1] == 0;
            break;
          }
        }
      }
    }
    if (hint.empty()) {
      // Some boards (chocolate walling off the candies) have no move whatever the reshuffle
      // draws: give up after a few instead of reshuffling for ever.
      if (reshufflesWithoutMove_ >= kMaxReshufflesWithoutMove) {
        GiveUpStuckBoard();
        return;
      }
      ++reshufflesWithoutMove_;
      gameScene->OpenPopup("Popups/RegenLevelPopup");
      RegenerateLevel();
      return;
    }
  }
  reshufflesWithoutMove_ = 0;
  for (size_t i = 0; i < hint.size(); ++i) {
    Tile* t = hint[i];
    if (!t || !t->IsVisibleAndAnimated()) continue;
    t->PlayAnimation(i > 0 ? "SuggestedMatch" : sideways ? "SuggestedMoveH" : "SuggestedMoveV");
  }
  suggestedMatch = hint;
  ++hintsShown;
}

// --- Reshuffle ---

void GameBoard::GiveUpStuckBoard() {
  stuck = true;
  inputLocked = true;
  EndGame();
  Engine::Log::Warning("board stuck: level " + std::to_string(level->id) + " has no possible move after " +
                       std::to_string(reshufflesWithoutMove_) + " reshuffles in a row; the attempt ends");
  gameScene->OnBoardStuck();
}

void GameBoard::RegenerateLevel() {
  if (!level || !Engine::Runtime::Current()) return;
  regenerating_ = true;
  inputLocked = true;
  regenerateTimer_ = Engine::StartSequence(GetNode(), RegenerateLevelAsync());
}

Engine::Sequence GameBoard::RegenerateLevelAsync() {
  co_await Engine::WaitSeconds(kRegenerateDelay);
  const int w = Width(), h = Height();
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      Tile* old = GetTile(x, y);
      if (!IsNormalCandy(old)) continue;
      Engine::Vec3 at = old->GetNode()->localPosition;
      // The cell is emptied first so the colour avoidance does not look at the old candy.
      tiles[x + y * w] = nullptr;
      ReturnToPool(old);
      Tile* fresh = CreateTile(x, y, false);
      if (!fresh) continue;
      fresh->GetNode()->localPosition = at;
      tiles[x + y * w] = fresh;
    }
  }
  ++regenerations;
  DetectPossibleSwaps(possibleSwaps);
  regenerating_ = false;
  inputLocked = false;
  StartHintTimer();
}

// --- End-of-level bonus ---

void GameBoard::AwardSpecialCandies() {
  if (!level || !Engine::Runtime::Current()) return;
  awardTimer_ = Engine::StartSequence(GetNode(), AwardSpecialCandiesAsync());
}

Engine::Sequence GameBoard::AwardSpecialCandiesAsync() {
  currentlyAwarding = true;
  currentLimitBeforeAward = currentLimit;
  suggestedMatchTimer.Stop();
  ClearSuggestedMatch();
  co_await Engine::WaitSeconds(kAwardStartDelay);

  RegisterAwardPopAnimation();
  gameScene->OpenPopup("Popups/SpecialCandiesAwardPopup");
  co_await Engine::WaitSeconds(kAwardPopupDelay);

  const int w = Width();
  while (currentLimit > 0) {
    // Drawing cells until one holds a plain candy never ends on a board without one: draw among
    // those that do, and stop converting when there is none.
    std::vector<int> plain;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
      if (IsNormalCandy(tiles[i])) plain.push_back(i);
    if (plain.empty()) break;
    const int idx = plain[random->Range(0, static_cast<int>(plain.size()))];
    GetRandomCandyColor();  // drawn and not used, as each conversion always has
    Tile* old = tiles[idx];
    tiles[idx] = nullptr;
    ReturnToPool(old);
    const int x = idx % w, y = idx / w;
    Tile* created = nullptr;
    if (level->awardedSpecialCandyType == AwardedSpecialCandyType::Wrapped)
      created = CreateWrappedTile(x, y, CandyColor::Blue);
    else if (random->Range(0, 2) == 1)
      created = CreateVerticalStripedTile(x, y, CandyColor::Blue);
    else
      created = CreateHorizontalStripedTile(x, y, CandyColor::Blue);
    if (created) created->PlayAnimation(kAwardPopAnimation);
    soundManager->PlaySound("BoosterAward");
    currentLimit -= 1;
    UpdateLimitText();
    co_await Engine::WaitSeconds(GameplayConstants::TimeBetweenRewardedCandiesCreation);
  }

  // Set off one special candy at a time, first in cell order, until none is left. A piece that
  // survives its own explosion would be picked again for ever: then stop.
  for (;;) {
    Tile* special = nullptr;
    for (Tile* t : tiles)
      if (IsSpecialCandy(t)) {
        special = t;
        break;
      }
    if (!special) break;
    ExplodeTile(special, true);
    if (IsOnBoardAt(special)) {
      Engine::Log::Warning("end-of-level bonus: a special candy did not go off; the bonus ends here");
      break;
    }
    co_await Engine::WaitSeconds(kAwardExplosionDelay);
    ApplyGravity();
    // The pass sets isInGravity on its first frame; wait for it to start, then to end.
    co_await Engine::NextFrame();
    co_await Engine::NextFrame();
    co_await Engine::WaitWhile([this] { return isInGravity; });
    co_await Engine::WaitSeconds(kAwardAfterPassDelay);
  }

  co_await Engine::WaitSeconds(kAwardEndDelay);
  gameScene->OpenWinPopup();
}

}  // namespace Tilecraft::Game::Common
