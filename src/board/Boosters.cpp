// Boosters: the in-game boosters aimed in booster mode (hammer, bomb, cross bomb, switch), their
// stocks and analytics event, and the start boosters applied when a level begins.
#include "board/Boosters.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "board/GameBoard.h"
#include "board/PuzzleMatchManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Tween.h"

namespace Tilecraft::Game::Common {
namespace {

constexpr const char* kSwitchTweenId = "BoardSwitch";
constexpr float kSwitchTime = 0.25f;
constexpr double kStartBoosterDelay = 0.5;

// The sink lives in a function-local static, built on first use, so it can be set even while other
// statics are still being initialised. The reference returned lets the setter and the sender share
// one object.
std::function<void(const AnalyticsEvent&)>& Sink() {
  static std::function<void(const AnalyticsEvent&)> sink;
  return sink;
}

// The pieces of the given cells, taken before any of them goes: an explosion clears later cells.
std::vector<Tile*> PiecesAt(const GameBoard& board, const std::vector<Pos>& cells) {
  // The result keeps the order of the cells and leaves out empty cells and pieces that are not
  // destructable. A cell listed twice gives its piece twice, so callers test each piece again just
  // before exploding it.
  std::vector<Tile*> out;
  for (Pos p : cells)
    if (Tile* t = board.GetTile(p.x, p.y); t && t->destructable) out.push_back(t);
  return out;
}

}  // namespace

// --- Booster kinds ---

void LollipopBooster::Resolve(GameBoard& board, Tile* tile) { board.ExplodeTile(tile, true); }

// The nine cells are listed without clipping: for a piece in column 0 the list includes x = -1, so
// GetTile has to answer null for cells outside the board.
void BombBooster::Resolve(GameBoard& board, Tile* tile) {
  if (!tile) return;
  std::vector<Pos> cells;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) cells.push_back({tile->x + dx, tile->y + dy});
  // An earlier explosion may already have removed a piece collected above, so each pointer is
  // checked against the board before use.
  for (Tile* t : PiecesAt(board, cells))
    if (board.IsOnBoardAt(t)) board.ExplodeTileViaBooster(t);
}

// The cells are fixed before the first explosion, because tile may leave the board during the
// loop. The aimed cell is in both the row and the column: a 9 x 9 board gives 18 entries for 17
// cells, and the IsOnBoardAt test skips the second entry once the piece has gone.
void CrossBombBooster::Resolve(GameBoard& board, Tile* tile) {
  if (!tile) return;
  std::vector<Pos> cells;
  for (int x = 0; x < board.Width(); ++x) cells.push_back({x, tile->y});
  for (int y = 0; y < board.Height(); ++y) cells.push_back({tile->x, y});
  for (Tile* t : PiecesAt(board, cells))
    if (board.IsOnBoardAt(t)) board.ExplodeTile(t, true);
  board.soundManager->PlaySound("LineVerticalHorizontal");
}

// currentLimit counts either moves or seconds, so the same addition serves both kinds of level,
// and the shown limit has to be refreshed by hand.
void AddMovesBooster::Resolve(GameBoard& board, Tile*) {
  board.currentLimit += 2;
  board.UpdateLimitText();
}

// A start booster's special must be usable: a plain candy the player can pick up.
std::function<bool(Tile*)> MovablePlainCandy(const GameBoard& board) {
  // The predicate holds the board by reference and must not outlive it.
  return [&board](Tile* t) { return IsNormalCandy(t) && board.IsTouchable(t); };
}

void SpecialReplaceBooster::Resolve(GameBoard& board, Tile*) {
  board.ReplaceTile(MovablePlainCandy(board), [&board](int x, int y) {
    switch (board.random->Range(0, 3)) {
      case 0:
        board.CreateHorizontalStripedTile(x, y, CandyColor::Blue);
        break;
      case 1:
        board.CreateVerticalStripedTile(x, y, CandyColor::Blue);
        break;
      default:
        board.CreateWrappedTile(x, y, CandyColor::Blue);
        break;
    }
  });
  // The replacement changes which swaps are possible, so the list is rebuilt from the new pieces.
  board.DetectPossibleSwaps(board.possibleSwaps);
}

void ColorBombReplaceBooster::Resolve(GameBoard& board, Tile*) {
  board.ReplaceTile(MovablePlainCandy(board), [&board](int x, int y) { board.CreateColorBomb(x, y); });
  board.DetectPossibleSwaps(board.possibleSwaps);
}

// BoosterType::ColorBomb gives the row-and-column booster here, not a colour bomb piece. Switch
// needs two pieces and a drag, so HandleSwitchBoosterInput carries it out instead.
std::unique_ptr<Booster> CreateBooster(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return std::make_unique<LollipopBooster>();
    case BoosterType::Bomb:
      return std::make_unique<BombBooster>();
    case BoosterType::ColorBomb:
      return std::make_unique<CrossBombBooster>();
    case BoosterType::Switch:
      return nullptr;
  }
  // Reached only when the argument holds a number outside the enumeration.
  return nullptr;
}

std::unique_ptr<StartDashBooster> CreateStartDashBooster(StartDashBoosterType type) {
  switch (type) {
    case StartDashBoosterType::AddMoves:
      return std::make_unique<AddMovesBooster>();
    case StartDashBoosterType::ReplaceWithSpecial:
      return std::make_unique<SpecialReplaceBooster>();
    case StartDashBoosterType::ReplaceWithColorBomb:
      return std::make_unique<ColorBombReplaceBooster>();
    case StartDashBoosterType::None:
      return nullptr;
  }
  return nullptr;
}

// Both sides are lowered before comparing, so "addmoves" finds AddMoves. When no name fits, out
// keeps its former value.
bool ParseStartDashBooster(const std::string& name, StartDashBoosterType& out) {
  auto lower = [](std::string_view s) {
    std::string r(s);
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // hence the cast through unsigned char.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
  };
  for (const EnumName& n : EnumNames(StartDashBoosterType{})) {
    if (lower(n.name) == lower(name)) {
      out = static_cast<StartDashBoosterType>(n.value);
      return true;
    }
  }
  return false;
}

// The key is built from the enumerator's number, so renumbering BoosterType would attach saved
// stocks to the wrong boosters.
std::string BoosterStoreKey(BoosterType type) { return "num_boosters_" + std::to_string(static_cast<int>(type)); }

void SetBoosterEventSink(std::function<void(const AnalyticsEvent&)> sink) { Sink() = std::move(sink); }

void SendBoosterUseEvent(BoosterType type, int levelId) {
  AnalyticsEvent e;
  e.code = "bright_item_during";
  e.object = std::to_string(levelId);
  // Bomb and ColorBomb share the tab "CrossDestroy", so the event alone cannot tell them apart.
  e.tab = type == BoosterType::Lollipop ? "ForceDestroy" : type == BoosterType::Switch ? "ForceSwap" : "CrossDestroy";
  if (Sink()) {
    Sink()(e);
    return;
  }
  Engine::Log::Info("analytics " + e.code + " object=" + e.object + " tab=" + e.tab);
}

// --- The board's booster operations ---

int GameBoard::BoosterAmount(BoosterType type) const {
  Engine::Store& store = boosterStore ? *boosterStore : Engine::Store::Shared();
  // A missing key reads as 0 and a negative stored value is raised to 0, so callers can rely on a
  // stock of at least 0.
  return static_cast<int>(std::max<int64_t>(store.GetInt(BoosterStoreKey(type), 0), 0));
}

// Does not check that a use was available: callers test BoosterAmount first. The event is sent
// even when the stock was already 0.
void GameBoard::ConsumeBooster(IBoosterButton& button) {
  Engine::Store& store = boosterStore ? *boosterStore : Engine::Store::Shared();
  const std::string key = BoosterStoreKey(button.GetBoosterType());
  // A stock below 0 would let the bar's "not 0" test hand out free uses.
  const int left = static_cast<int>(std::max<int64_t>(store.GetInt(key, 0) - 1, 0));
  store.SetInt(key, left);
  button.UpdateAmount(left);
  SendBoosterUseEvent(button.GetBoosterType(), level ? level->id : 0);
}

// Returns true only when the booster was spent. An empty stock or an empty cell ends booster mode,
// while a busy board, an unbreakable block or a collectable leaves it on so the player can aim
// again.
bool GameBoard::UseBoosterAt(IBoosterButton& button, int x, int y) {
  BoosterType type = button.GetBoosterType();
  if (!level || type == BoosterType::Switch) return false;
  if (inputLocked || currentlySwapping || currentlyAwarding || regenerating_) return false;
  if (BoosterAmount(type) <= 0) {
    gameScene->DisableBoosterMode();
    return false;
  }
  Tile* piece = GetTile(x, y);
  if (!piece) {
    gameScene->DisableBoosterMode();
    return false;
  }
  if (dynamic_cast<Unbreakable*>(piece) || IsCollectable(piece)) return false;
  BeginPlayerMove();
  // CreateBooster cannot answer null for a named type here, since Switch was turned away at the
  // top.
  auto booster = CreateBooster(type);
  booster->Resolve(*this, piece);
  ConsumeBooster(button);
  // Gravity runs after the booster has finished clearing, so pieces fall once into all the gaps
  // together.
  ApplyGravity();
  gameScene->DisableBoosterMode();
  // The aimed piece has usually gone back to its pool: remember it only while it still stands.
  selectedTile = IsOnBoardAt(piece) ? piece : nullptr;
  return true;
}

void GameBoard::HandleBoosterInput(IBoosterButton& button) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || !level) return;
  const Engine::Input& input = rt->GetInput();
  if (!input.GetMouseButtonDown()) return;
  // A touch while the board moves is ignored; booster mode stays on.
  if (inputLocked || currentlySwapping || currentlyAwarding || regenerating_) return;
  Tile* hit = HitTest(input.MousePosition());
  if (!hit || !IsOnBoardAt(hit)) {
    gameScene->DisableBoosterMode();
    return;
  }
  UseBoosterAt(button, hit->x, hit->y);
}

// Works across frames: the press picks a piece, later frames follow the pointer while drag holds,
// and the swap starts when it reaches a neighbouring piece.
void GameBoard::HandleSwitchBoosterInput(IBoosterButton& button) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || !level) return;
  // Once the swap has started, a second one would spend the booster twice.
  if (switchSwapping_) return;
  if (inputLocked || currentlySwapping || currentlyAwarding || regenerating_) return;
  const Engine::Input& input = rt->GetInput();
  const Engine::Vec2 point = input.MousePosition();

  if (input.GetMouseButtonDown()) {
    if (BoosterAmount(BoosterType::Switch) <= 0) {
      gameScene->DisableBoosterMode();
      return;
    }
    drag = true;
    Tile* hit = HitTest(point);
    if (!hit || !IsOnBoardAt(hit)) {
      selectedTile = nullptr;
      gameScene->DisableBoosterMode();
      return;
    }
    selectedTile = hit;
  }
  if (input.GetMouseButtonUp()) drag = false;

  // The selection is kept between frames, and its piece may have left the board since, so it is
  // checked before being read.
  DropStaleSelection();
  if (!drag || !selectedTile) return;
  Tile* target = HitTest(point);
  if (!target || target == selectedTile || !IsOnBoardAt(target)) return;
  const int dx = std::abs(target->x - selectedTile->x), dy = std::abs(target->y - selectedTile->y);
  // Only side-by-side cells pass: an offset of (0, 1) is accepted, while (1, 1) and (2, 0) are
  // refused and the drag goes on.
  if (dx > 1 || dy > 1 || (dx == 1 && dy == 1)) return;

  Tile* selected = selectedTile;
  BeginPlayerMove();
  // Both flags are raised before the animation, so calls on the following frames return early
  // until finish clears them.
  switchSwapping_ = true;
  currentlySwapping = true;
  drag = false;
  selected->SetSortingOrder(1);
  IBoosterButton* used = &button;
  // Runs once the pieces have arrived. The swap flags are lowered before matches are resolved, and
  // the booster is spent whether or not a match came of it. The button is held by pointer, so it
  // must outlive the animation.
  auto finish = [this, selected, used] {
    currentlySwapping = false;
    if (IsOnBoardAt(selected)) selected->SetSortingOrder(0);
    gameScene->DisableBoosterMode();
    switchSwapping_ = false;
    bool matched = HandleMatches(true);
    ConsumeBooster(*used);
    if (!matched) {
      ExpandChocolate();
      // The board is still again: the hint timer restarts as after any settled move.
      StartHintTimer();
    }
    if (CheckCollectables()) {
      ApplyGravity();
      gameScene->CheckEndGame();
    }
  };
  // Both positions are read before anything moves, since each piece travels to the other's old
  // place.
  Engine::Vec3 selectedPos = selected->GetNode()->localPosition;
  Engine::Vec3 targetPos = target->GetNode()->localPosition;
  // The grid is exchanged before the nodes move, so the swaps detected next already describe the
  // new layout.
  ExchangeAndRecord(selected, target, true);
  selectedTile = nullptr;
  DetectPossibleSwaps(possibleSwaps);
  if (!Engine::Runtime::Current()) {
    selected->GetNode()->localPosition = targetPos;
    target->GetNode()->localPosition = selectedPos;
    finish();
    return;
  }
  Engine::Tweens().Move(target->GetNode(), selectedPos, kSwitchTime).SetId(kSwitchTweenId);
  // The two moves last equally long, so finish hangs on one of them only and runs a single time.
  Engine::Tweens().Move(selected->GetNode(), targetPos, kSwitchTime).SetId(kSwitchTweenId).OnComplete(finish);
}

void GameBoard::UseStartDashBooster() {
  StartDashBoosterType type = PuzzleMatchManager::Instance().startDashBooster;
  if (type == StartDashBoosterType::None || !Engine::Runtime::Current()) return;
  startBoosterTimer_ = Engine::StartSequence(GetNode(), StartDashBoosterAsync(type));
}

// The type is taken by value, so the coroutine keeps its own copy across the waits.
Engine::Sequence GameBoard::StartDashBoosterAsync(StartDashBoosterType type) {
  co_await Engine::WaitSeconds(kStartBoosterDelay);
  // A first swap made within the half second may still be falling: replacing a piece in motion
  // would leave its fall tween on a pooled node.
  co_await Engine::WaitUntil([this] { return IsSettled() && !regenerating_; });
  if (auto booster = CreateStartDashBooster(type)) booster->Resolve(*this, nullptr);
}

}  // namespace Tilecraft::Game::Common
