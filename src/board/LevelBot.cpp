#include "board/LevelBot.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "board/BoardHost.h"
#include "board/FileUtils.h"
#include "board/GameBoard.h"
#include "board/Goal.h"
#include "board/HeadlessScene.h"
#include "board/Pools.h"
#include "board/Utils.h"
#include "engine/Assert.h"
#include "engine/Camera.h"
#include "engine/Random.h"
#include "engine/Runtime.h"

namespace LevelCheck {
namespace {

using namespace Tilecraft::Game::Common;

// A game that has run this long on the clock has stalled somewhere: it is counted as a loss.
constexpr double kMaxGameSeconds = 3600;
constexpr int kMaxRegenerations = 40;
// Frames while only timers run (a reshuffle, the dialog waits): every rule is timed on the clock,
// so long frames skip idle time without changing the game.
constexpr double kIdleStep = 0.25;

// The parts of a move's value that a player model weighs (see MoveOption).
struct ValueParts {
  double goal = 0, special = 0, row = 0;
  int cells = 0;
  bool combo = false;
};

struct Candidate {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool doubleTap = false;
  double value = 0;
  ValueParts parts;
};

class Bot {
 public:
  Bot(GameBoard& board, Engine::Random& rng) : board_(board), rng_(rng) {}

  // Every move seen, in scan order, each with the bot's value and its parts. The list is kept
  // storage, good until the next call.
  const std::vector<Candidate>& List() {
    const int w = board_.Width(), h = board_.Height();
    all_.clear();
    ReadOpenGoals();
    MarkListedPairs();
    ReadColours();
    ReadGoalCells();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Tile* a = board_.GetTile(x, y);
        if (!a) continue;
        const int dirs[2][2] = {{1, 0}, {0, 1}};
        for (auto& d : dirs) {
          int nx = x + d[0], ny = y + d[1];
          Tile* b = board_.GetTile(nx, ny);
          if (!b) continue;
          Candidate c;
          Tile *dragged = nullptr, *target = nullptr;
          if (a->x == x && a->y == y && b->x == nx && b->y == ny) {
            // Pieces where the grid has them (as on every still board): the cells' flags say it.
            const uint8_t fa = flags_[Cell(x, y)], fb = flags_[Cell(nx, ny)];
            if ((fa & kSelectable) && (fb & kTargetable))
              c = {x, y, nx, ny, false, 0, {}}, dragged = a, target = b;
            else if ((fb & kSelectable) && (fa & kTargetable))
              c = {nx, ny, x, y, false, 0, {}}, dragged = b, target = a;
            else
              continue;
          } else {
            if (!Orient(a, b, c)) continue;
            dragged = board_.GetTile(c.x1, c.y1);
            target = board_.GetTile(c.x2, c.y2);
          }
          parts_ = {};
          // Every combo has a special candy in it.
          if ((IsSpecialCandy(a) || IsSpecialCandy(b)) && board_.comboDetector.GetCombo(target, dragged)) {
            c.value = ComboValue(a, b);
          } else if (Listed(x, y, d[0], a, b)) {
            c.value = MatchValue(a, b);
          } else {
            continue;
          }
          c.parts = parts_;
          c.value += rng_.Range(0, 1000) / 1000.0;
          all_.push_back(c);
        }
        if ((IsStriped(a) || IsWrapped(a)) && (flags_[Cell(x, y)] & kSelectable)) {
          Candidate c{x, y, x, y, true, 14 + rng_.Range(0, 1000) / 1000.0, {}};
          c.parts.special = 14, c.parts.cells = 1;
          all_.push_back(c);
        }
      }
    }
    const double rows = std::max(1, h - 1);
    for (auto& c : all_) c.parts.row = std::max(c.y1, c.y2) / rows;
    return all_;
  }

  bool Choose(Candidate& out) {
    const std::vector<Candidate>& all = List();
    if (all.empty()) return false;
    out = *std::max_element(all.begin(), all.end(),
                            [](const Candidate& l, const Candidate& r) { return l.value < r.value; });
    return true;
  }

 private:
  bool OnIce(int x, int y) const { return board_.level->ElementAt(x + y * board_.Width()) == ElementType::Ice; }
  bool Selectable(int x, int y) const {
    Tile* t = board_.GetTile(x, y);
    return t && !OnIce(x, y) && !IsSpecialBlock(t);
  }
  bool Targetable(int x, int y) const {
    Tile* t = board_.GetTile(x, y);
    return t && !OnIce(x, y) && !GameBoard::IsFixedBlock(t);
  }
  // Which piece is dragged onto which: the first that may be picked up.
  bool Orient(Tile* a, Tile* b, Candidate& c) const {
    if (Selectable(a->x, a->y) && Targetable(b->x, b->y)) {
      c = {a->x, a->y, b->x, b->y, false, 0, {}};
      return true;
    }
    if (Selectable(b->x, b->y) && Targetable(a->x, a->y)) {
      c = {b->x, b->y, a->x, a->y, false, 0, {}};
      return true;
    }
    return false;
  }
  // The possible swaps as a table of neighbour pairs: per cell, bit 0 for the pair with the cell
  // on its right, bit 1 with the cell below. A swap whose pieces are not where the grid has them
  // (or not neighbours) is looked up in the list instead.
  void MarkListedPairs() {
    const int w = board_.Width();
    pairs_.assign(static_cast<size_t>(board_.CellCount()), 0);
    unplaced_ = false;
    for (const Swap& s : board_.possibleSwaps) {
      const Tile *a = s.tileA, *b = s.tileB;
      if (!a || !b || board_.GetTile(a->x, a->y) != a || board_.GetTile(b->x, b->y) != b) {
        unplaced_ = true;
        continue;
      }
      if (b->x + b->y * w < a->x + a->y * w) std::swap(a, b);
      const int dx = b->x - a->x, dy = b->y - a->y;
      const size_t cell = static_cast<size_t>(a->x + a->y * w);
      if (dx == 1 && dy == 0)
        pairs_[cell] |= 1;
      else if (dx == 0 && dy == 1)
        pairs_[cell] |= 2;
      else
        unplaced_ = true;
    }
  }
  // Whether the pieces a at (x, y) and b beside it (right when right, else below) are a swap
  // the board lists.
  bool Listed(int x, int y, int right, Tile* a, Tile* b) const {
    if (pairs_[static_cast<size_t>(x + y * board_.Width())] & (right ? 1 : 2)) return true;
    if (!unplaced_) return false;
    for (const Swap& s : board_.possibleSwaps)
      if ((s.tileA == a && s.tileB == b) || (s.tileA == b && s.tileB == a)) return true;
    return false;
  }

  // The goals still open, read once per list (goals do not change while the bot looks).
  enum class GoalKind { CandyColour, Element, NextToBlock, BelowCollectable };
  struct OpenGoal {
    GoalKind kind;
    CandyColor colour = CandyColor::Red;
    ElementType element = ElementType::None;
  };
  void ReadOpenGoals() {
    openGoals_.clear();
    for (auto& goal : board_.level->goals) {
      if (goal->IsComplete(board_.gameState)) continue;
      // Goal kinds are final classes: told apart by their exact type.
      const std::type_info& kind = typeid(*goal);
      if (kind == typeid(CollectCandyGoal))
        openGoals_.push_back({GoalKind::CandyColour, static_cast<const CollectCandyGoal&>(*goal).candyType});
      else if (kind == typeid(CollectElementGoal))
        openGoals_.push_back(
            {GoalKind::Element, CandyColor::Red, static_cast<const CollectElementGoal&>(*goal).elementType});
      else if (kind == typeid(CollectSpecialBlockGoal) || kind == typeid(DestroyAllChocolateGoal))
        openGoals_.push_back({GoalKind::NextToBlock});
      else if (kind == typeid(CollectCollectableGoal))
        openGoals_.push_back({GoalKind::BelowCollectable});
    }
  }

  // How much clearing this cell's piece serves the open goals. Every part is a whole number, so
  // the sum is the same in any order: the parts that do not move with a swap of two pieces that
  // are neither blocks nor collectables are read once per list (ReadGoalCells).
  double GoalValue(int x, int y) const {
    if (openGoals_.empty()) return 0;
    if (swapMovesGoalPieces_) return GoalValueOnBoard(x, y);
    double v = goalCells_[Cell(x, y)];
    const int8_t colour = colours_[Cell(x, y)];
    if (colour != kNoColour)
      for (const OpenGoal& goal : openGoals_)
        if (goal.kind == GoalKind::CandyColour && static_cast<int8_t>(goal.colour) == colour) v += 6;
    return v;
  }
  // The same from the board as it stands (with a swap being valued in place).
  double GoalValueOnBoard(int x, int y, bool candies = true) const {
    double v = 0;
    Tile* t = board_.GetTile(x, y);
    const ElementType element = board_.level->ElementAt(x + y * board_.Width());
    for (const OpenGoal& goal : openGoals_) {
      switch (goal.kind) {
        case GoalKind::CandyColour:
          if (auto* c = AsCandy(t); candies && c && c->color == goal.colour) v += 6;
          break;
        case GoalKind::Element:
          if (element != ElementType::None && element == goal.element) v += 8;
          break;
        case GoalKind::NextToBlock: {
          const int n[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
          for (auto& d : n)
            if (IsSpecialBlock(board_.GetTile(x + d[0], y + d[1]))) v += 5;
          break;
        }
        case GoalKind::BelowCollectable:
          for (int cy = y - 1; cy >= 0; --cy)
            if (IsCollectable(board_.GetTile(x, cy))) v += 4;
          break;
      }
    }
    return v;
  }
  // Per cell, the goal value of everything but its candy's colour: whole numbers added up per goal
  // in one sweep of the board (a block adds to its four neighbours, a collectable to the cells
  // below it), the same sums GoalValueOnBoard makes cell by cell.
  void ReadGoalCells() {
    goalCells_.assign(colours_.size(), 0);
    if (openGoals_.empty()) return;
    const int w = board_.Width(), h = board_.Height();
    for (const OpenGoal& goal : openGoals_) {
      switch (goal.kind) {
        case GoalKind::CandyColour:
          break;
        case GoalKind::Element:
          if (goal.element == ElementType::None) break;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              if (board_.level->ElementAt(x + y * w) == goal.element) goalCells_[Cell(x, y)] += 8;
          break;
        case GoalKind::NextToBlock:
          // The border cells of the grid take what blocks at the edge give outside the board.
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
              if (IsSpecialBlock(board_.GetTile(x, y))) {
                goalCells_[Cell(x + 1, y)] += 5, goalCells_[Cell(x - 1, y)] += 5;
                goalCells_[Cell(x, y - 1)] += 5, goalCells_[Cell(x, y + 1)] += 5;
              }
          break;
        case GoalKind::BelowCollectable:
          for (int x = 0; x < w; ++x) {
            double above = 0;
            for (int y = 0; y < h; ++y) {
              goalCells_[Cell(x, y)] += above;
              if (IsCollectable(board_.GetTile(x, y))) above += 4;
            }
          }
          break;
      }
    }
  }

  // The candies' colours on a grid with a border of no colour (-1), read once per list and
  // swapped with the pieces while a swap is valued.
  // With them, whether each cell's piece may be picked up or dragged onto.
  static constexpr int8_t kNoColour = -1;
  static constexpr uint8_t kSelectable = 1, kTargetable = 2;
  void ReadColours() {
    const int w = board_.Width(), h = board_.Height();
    stride_ = w + 2;
    colours_.assign(static_cast<size_t>(stride_ * (h + 2)), kNoColour);
    flags_.assign(colours_.size(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (const Candy* c = AsCandy(board_.GetTile(x, y))) colours_[Cell(x, y)] = static_cast<int8_t>(c->color);
        flags_[Cell(x, y)] =
            static_cast<uint8_t>((Selectable(x, y) ? kSelectable : 0) | (Targetable(x, y) ? kTargetable : 0));
      }
  }
  size_t Cell(int x, int y) const { return static_cast<size_t>(x + 1 + (y + 1) * stride_); }

  int Run(int x, int y, int dx, int dy, int8_t colour) const {
    int n = 0;
    const ptrdiff_t step = dx + dy * stride_;
    for (const int8_t* at = colours_.data() + Cell(x, y) + step; *at == colour; at += step) ++n;
    return n;
  }

  double CellValue(int x, int y) {
    const int8_t colour = colours_[Cell(x, y)];
    if (colour == kNoColour || colour == static_cast<int8_t>(CandyColor::Purple)) return 0;
    const int l = Run(x, y, -1, 0, colour), r = Run(x, y, 1, 0, colour);
    const int u = Run(x, y, 0, -1, colour), d = Run(x, y, 0, 1, colour);
    const int hl = 1 + l + r, vl = 1 + u + d;
    double v = 0;
    auto take = [&](int cx, int cy) {
      Tile* t = board_.GetTile(cx, cy);
      const double goal = GoalValue(cx, cy);
      v += 1 + goal;
      parts_.goal += goal;
      ++parts_.cells;
      if (IsSpecialCandy(t)) v += 12, parts_.special += 12;
    };
    take(x, y);
    if (hl >= 3)
      for (int i = x - l; i <= x + r; ++i)
        if (i != x) take(i, y);
    if (vl >= 3)
      for (int j = y - u; j <= y + d; ++j)
        if (j != y) take(x, j);
    const double shape = std::max(hl, vl) >= 5 ? 40 : (hl >= 3 && vl >= 3) ? 25 : std::max(hl, vl) == 4 ? 15 : 0;
    v += shape;
    parts_.special += shape;
    // Lower matches bring more down, and so more cascades.
    v += 2.0 * y / std::max(1, board_.Height());
    return v;
  }

  double MatchValue(Tile* a, Tile* b) {
    const int w = board_.Width();
    const int ia = a->x + a->y * w, ib = b->x + b->y * w;
    board_.tiles.TrialSwap(static_cast<size_t>(ia), static_cast<size_t>(ib));
    std::swap(colours_[Cell(a->x, a->y)], colours_[Cell(b->x, b->y)]);
    swapMovesGoalPieces_ = IsSpecialBlock(a) || IsSpecialBlock(b) || IsCollectable(a) || IsCollectable(b);
    double v = CellValue(a->x, a->y) + CellValue(b->x, b->y);
    swapMovesGoalPieces_ = false;
    board_.tiles.TrialSwap(static_cast<size_t>(ia), static_cast<size_t>(ib));
    std::swap(colours_[Cell(a->x, a->y)], colours_[Cell(b->x, b->y)]);
    return v;
  }

  double ComboValue(Tile* a, Tile* b) {
    const bool sa = IsSpecialCandy(a), sb = IsSpecialCandy(b);
    double v = 0;
    if (IsColorBomb(a) && IsColorBomb(b))
      v = 120;
    else if (IsColorBomb(a) || IsColorBomb(b))
      v = (sa && sb) ? 100 : 70;
    else if (sa && sb)
      v = 55;
    else
      v = 22;
    const double goal = GoalValue(a->x, a->y) + GoalValue(b->x, b->y);
    parts_.combo = true, parts_.special += v, parts_.goal += goal, parts_.cells += 2;
    return v + goal;
  }

  GameBoard& board_;
  Engine::Random& rng_;
  ValueParts parts_;  // of the move being valued
  std::vector<Candidate> all_;
  std::vector<uint8_t> pairs_;
  bool unplaced_ = false;
  std::vector<OpenGoal> openGoals_;
  std::vector<int8_t> colours_;
  std::vector<uint8_t> flags_;
  std::vector<double> goalCells_;     // per cell, the goal value of everything but its candy's colour
  bool swapMovesGoalPieces_ = false;  // the swap being valued moves a block or a collectable
  int stride_ = 0;
};

MoveOption ToOption(const Candidate& c) {
  MoveOption o;
  o.move = {c.x1, c.y1, c.x2, c.y2, c.doubleTap};
  o.value = c.value, o.goal = c.parts.goal, o.special = c.parts.special;
  o.cells = c.parts.cells, o.combo = c.parts.combo, o.row = c.parts.row;
  return o;
}

}  // namespace

bool ChooseMove(GameBoard& board, Engine::Random& rng, BotMove& out) {
  Bot bot(board, rng);
  Candidate c;
  if (!bot.Choose(c)) return false;
  out = {c.x1, c.y1, c.x2, c.y2, c.doubleTap};
  return true;
}

std::vector<MoveOption> ListMoves(GameBoard& board, Engine::Random& rng) {
  Bot bot(board, rng);
  std::vector<MoveOption> out;
  for (const Candidate& c : bot.List()) out.push_back(ToOption(c));
  return out;
}

BotSession::BotSession() = default;
BotSession::~BotSession() = default;

void BotSession::Hold(int number, const std::string& file, std::unique_ptr<Level> levelDecoded) {
  if (!levelDecoded) return;
  level = number;
  levelFile = file;
  decoded = std::move(levelDecoded);
}

namespace {

// The session's scene made ready for a new game: the level laid out afresh with this game's
// draws and the clock at zero; another level is decoded first (the board, its pools and the
// camera stay). False when that cannot be done (the caller builds a new scene).
bool ReuseScene(BotSession& s, const BotOptions& options, Engine::Random& boardRandom, std::string& error) {
  if (!s.runtime || !s.board) return false;
  if (!s.decoded || s.level != options.level || s.levelFile != options.levelFile) {
    std::unique_ptr<Level> decoded =
        options.levelFile.empty() ? Utils::LoadLevel(options.level, error) : LoadLevelFile(options.levelFile, error);
    if (!decoded || !ValidateLevel(*decoded, error)) return false;
    s.decoded = std::move(decoded);
    s.level = options.level;
    s.levelFile = options.levelFile;
  }
  std::unique_ptr<Level> level = s.decoded->Clone();
  if (s.judgeNode) s.judgeNode->DestroyImmediate();
  s.judgeNode = nullptr;
  s.board->gameScene = &NullGameScene();
  s.board->random = &boardRandom;
  if (!s.board->ResetLevelData(std::move(level), &error)) return false;
  return s.runtime->RestartClock();
}

}  // namespace

GameResult PlayOneGame(const BotOptions& options, std::vector<RecordedFrame>* frames, BotSession* session) {
  GameResult result;
  BotSession own;
  BotSession& s = session ? *session : own;
  Engine::Random boardRandom(options.seed);
  std::string error;
  const bool decodedHere = s.decoded && s.level == options.level && s.levelFile == options.levelFile;
  const bool reused = ReuseScene(s, options, boardRandom, error);
  if (!reused) {
    s.board = nullptr;
    s.judgeNode = nullptr;
    s.runtime.reset();  // the old scene goes before the new runtime becomes the current one
    s.runtime = std::make_unique<Engine::Runtime>();
    s.runtime->SetFrameStatsKept(false);  // nobody reads them, and reading CPU clocks is costly
    s.level = options.level;
    s.levelFile = options.levelFile;
    error.clear();
  }
  Engine::Runtime& rt = *s.runtime;

  BoardSceneOptions bo;
  bo.level = options.level;
  bo.levelFile = options.levelFile;
  bo.startGame = false;
  bo.random = &boardRandom;
  bo.effects = false;  // nobody watches the bot play
  // Pools start empty and grow to what the level uses: most levels use a few of the piece kinds,
  // and building every pool's reserve was a large part of a short game.
  bo.pieces.candyPoolSize = bo.pieces.specialPoolSize = bo.pieces.elementPoolSize = 0;
  bo.pieces.blockPoolSize = bo.pieces.collectablePoolSize = bo.pieces.backgroundPoolSize = 0;
  GameBoard* board = s.board;
  if (!reused) {
    if (!decodedHere)
      s.decoded =
          options.levelFile.empty() ? Utils::LoadLevel(options.level, error) : LoadLevelFile(options.levelFile, error);
    board = s.decoded ? CreateBoardScene(rt.SceneRoot(), s.decoded->Clone(), nullptr, bo, error) : nullptr;
  }
  if (!board) {
    result.error = error.empty() ? "the level did not load" : error;
    s.runtime.reset();
    s.decoded.reset();
    return result;
  }
  s.board = board;
  // Nothing of the game's logic lives in the background squares or the effects, but every active
  // node costs each frame's behaviour walk: the bot plays without them.
  board->tilePool->lightBgPool->GetNode()->SetActive(false);
  board->tilePool->darkBgPool->GetNode()->SetActive(false);
  s.judgeNode = rt.SceneRoot().CreateChild("GameScene");
  auto* scene = s.judgeNode->AddComponent<HeadlessScene>();
  scene->board = board;
  board->gameScene = scene;
  const LevelJudge& judge = scene->judge;
  bool ended = false;
  scene->onWin = [&ended] { ended = true; };
  scene->onLose = [&ended] { ended = true; };
  board->StartGame();
  return PlayOn(
      rt, *board, judge, options, [&ended] { return ended; }, [scene] { return !scene->BannerUp(); }, frames,
      std::move(result));
}

GameResult PlayOn(Engine::Runtime& rt, GameBoard& game, const LevelJudge& judge, const BotOptions& options,
                  const std::function<bool()>& ended, const std::function<bool()>& acceptsTouches,
                  std::vector<RecordedFrame>* frames, GameResult result) {
  GameBoard* board = &game;
  result.loaded = true;
  Engine::Random botRandom(options.seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
  Engine::Camera* camera = Engine::Camera::Main();
  const bool timeLevel = board->level->limitType == LimitType::Time;
  // On a time level the clock runs during every animation, and coarse frames stretch each one by
  // up to a frame: there the frames are the game's own 1/60 s.
  const double kFrameStep = timeLevel ? std::min(options.frameStep, 1.0 / 60) : options.frameStep;

  auto frame = [&](double dt, std::vector<Engine::InputEvent> events) {
    for (auto& e : events) rt.GetInput().Queue(e);
    rt.Frame(dt);
    if (frames) frames->push_back({dt, std::move(events)});
  };
  auto point = [&](int x, int y) { return camera->WorldToScreen(board->tilePositions[x + y * board->Width()]); };
  using Kind = Engine::InputEvent::Kind;
  // While nothing moves and no sequence waits on a frame, jump straight to the next timed event
  // (long frames are capped: the clock counts at most a third of a second per frame).
  auto nextStep = [&]() {
    Engine::SequenceScheduler& seq = rt.Sequences();
    const bool busy = rt.Tweens().ActiveCount() > 0 || seq.HasFrameWaits();
    const double cap = busy ? kFrameStep : 0.3;
    const double due = seq.NextScaledDue() - rt.Time().time;
    if (!(due < cap)) return cap;
    return std::max(due, 1e-4);
  };

  Bot bot(*board, botRandom);
  const double startTime = rt.Time().time;
  const int64_t startFrame = rt.Time().frameCount;
  // A player model's own draws, apart from the board's and the bot's.
  Engine::Random playerRandom(options.seed * 0xD1B54A32D192ED03ull + 0x8CB92BA72F3D8DD7ull);
  std::vector<MoveOption> seen;  // kept from move to move
  auto choose = [&](Candidate& c) {
    if (!options.chooser) return bot.Choose(c);
    const std::vector<Candidate>& all = bot.List();
    if (all.empty()) return false;
    seen.clear();
    for (const Candidate& one : all) seen.push_back(ToOption(one));
    const size_t pick = options.chooser->Choose(seen, playerRandom);
    BV_ASSERT(pick < all.size());
    c = all[std::min(pick, all.size() - 1)];
    return true;
  };
  double noMoveSince = -1;
  // One frame so the pieces' touch areas are placed before the first press.
  frame(kFrameStep, {});
  while (!ended() && rt.Time().time - startTime < kMaxGameSeconds) {
    if (board->regenerations > kMaxRegenerations) {
      result.stuck = true;
      break;
    }
    const bool still =
        board->IsSettled() && !board->IsRegenerating() && !board->CurrentlyAwarding() && acceptsTouches();
    if (judge.Finished() || !still) {
      frame(nextStep(), {});
      continue;
    }
    Candidate c;
    if (!choose(c)) {
      if (noMoveSince < 0) noMoveSince = rt.Time().time;
      // A stuck board is reshuffled after the hint delay; wait for it.
      frame(nextStep(), {});
      continue;
    }
    noMoveSince = -1;
    if (timeLevel && options.thinkSeconds > 0) {
      for (double t = 0; t < options.thinkSeconds - 1e-9; t += kIdleStep)
        frame(std::min(kIdleStep, options.thinkSeconds - t), {});
      if (judge.Finished() || !board->IsSettled() || !acceptsTouches()) continue;
    }
    const Engine::Vec2 a = point(c.x1, c.y1), b = point(c.x2, c.y2);
    if (c.doubleTap) {
      frame(kFrameStep, {{Kind::PointerDown, a}});
      frame(kFrameStep, {{Kind::PointerUp, a}});
      frame(kFrameStep, {{Kind::PointerDown, a}});
      frame(kFrameStep, {{Kind::PointerUp, a}});
    } else {
      frame(kFrameStep, {{Kind::PointerDown, a}});
      frame(kFrameStep, {{Kind::PointerMove, b}});
      frame(kFrameStep, {{Kind::PointerUp, b}});
    }
    ++result.movesMade;
  }
  result.stuck = result.stuck || board->stuck;
  for (int i = 0; i < board->CellCount(); ++i)
    if (!board->tiles[i] && !board->IsHole(i % board->Width(), i / board->Width())) ++result.emptyCells;
  result.chocolateSpreads = board->chocolateSpreads;
  result.won = judge.outcome() == LevelJudge::Outcome::Won;
  result.score = board->gameState.score;
  result.limitLeft = result.won ? judge.LimitLeftAtWin() : 0;
  result.regenerations = board->regenerations;
  result.virtualSeconds = rt.Time().time - startTime;
  result.frames = rt.Time().frameCount - startFrame;
  return result;
}

}  // namespace LevelCheck
