// The bot: plays one level headless on the virtual clock, through the same touches a player would
// make (press, drag onto the neighbour, release; two taps for a double tap), and reports how the
// attempt ended. It prefers combos and special candies, then moves that serve an open goal, then
// long matches low on the board. The level checker, the editor's estimate and the autopilot all
// choose their moves with it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"

namespace Engine {
class Random;
class Runtime;
class Node;
}  // namespace Engine
namespace Tilecraft::Game::Common {
class GameBoard;
class LevelJudge;
struct Level;
}  // namespace Tilecraft::Game::Common

namespace LevelCheck {

struct GameResult {
  bool loaded = false;
  std::string error;  // why the level did not load
  bool won = false;
  bool stuck = false;  // the board was given up as stuck (no reshuffle gave it a move)
  int emptyCells = 0;  // cells (not holes) left without a piece when the game ended
  int chocolateSpreads = 0;
  int score = 0;
  int limitLeft = 0;  // moves (or seconds) left when the goals were met
  int movesMade = 0;
  int regenerations = 0;
  double virtualSeconds = 0;
  int64_t frames = 0;
};

struct RecordedFrame {
  double dt = 0;
  std::vector<Engine::InputEvent> events;
};

// A move the bot would make now: drag the piece at (x1, y1) onto (x2, y2), or double-tap (x1, y1).
struct BotMove {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool doubleTap = false;
};

// One move the bot sees on a still board, with the parts of its value: a player model
// (levels/PlayerModel.h) weighs these parts as a person would.
struct MoveOption {
  BotMove move;
  double value = 0;    // the bot's own value, its tie-breaking draw included
  double goal = 0;     // how much the move serves the open goals
  double special = 0;  // what it earns from special candies: made, set off, or combined
  int cells = 0;       // pieces the swap itself lines up (or 2 for a combo, 1 for a double tap)
  bool combo = false;  // two pieces of which at least one is special swapped together
  double row = 0;      // 0 at the top of the board, 1 at the bottom
};

// Picks one of the moves the bot sees; the level checker's player models implement it.
class MoveChooser {
 public:
  virtual ~MoveChooser() = default;
  // options is never empty; returns an index into it.
  virtual size_t Choose(const std::vector<MoveOption>& options, Engine::Random& rng) const = 0;
};

struct BotOptions {
  int level = 1;
  std::string levelFile;  // wins over level
  uint64_t seed = 1;
  double thinkSeconds = 1;  // time taken per move on a time level (idle time is skipped)
  // Seconds per frame while something moves. Every rule runs on the clock, so a coarser step
  // plays the same rules with fewer frames (the animations are merely seen in fewer steps); 0.2
  // plays every packaged level exactly as 0.1 and 1/60 do (tests/board/LevelCheckTableTest.cpp).
  double frameStep = 0.2;
  // Who picks the moves: null for the bot itself (the best move it sees), else a player model,
  // with draws of its own (the board and the bot's draws stay those of the seed).
  const MoveChooser* chooser = nullptr;
};

// Picks the bot's move on a still board; false when it sees none (the board reshuffles then).
bool ChooseMove(Tilecraft::Game::Common::GameBoard& board, Engine::Random& rng, BotMove& out);
// Every move the bot sees on a still board, in its scan order (empty when it sees none).
std::vector<MoveOption> ListMoves(Tilecraft::Game::Common::GameBoard& board, Engine::Random& rng);

// Keeps the scene, the board and its pools from one game to the next, of the same level or another:
// the next game lays its level out afresh on a clock restarted from zero, so it plays exactly as
// it would on a scene of its own, without building and freeing every piece again.
struct BotSession {
  BotSession();
  ~BotSession();
  std::unique_ptr<Engine::Runtime> runtime;
  Tilecraft::Game::Common::GameBoard* board = nullptr;
  Engine::Node* judgeNode = nullptr;
  int level = 0;
  std::string levelFile;
  // The level as decoded, read once per level: each game plays a copy (the board changes its own).
  std::unique_ptr<Tilecraft::Game::Common::Level> decoded;
  // Hands over a level its caller has decoded already (from the same number or file): the next
  // game lays it out (on the kept scene, or a new one) instead of reading the file again.
  void Hold(int number, const std::string& file, std::unique_ptr<Tilecraft::Game::Common::Level> levelDecoded);
};

// Plays one game. With options.record, frames receives what a replay needs. With a session, the
// scene of the session's last game is reused when it was of the same level.
GameResult PlayOneGame(const BotOptions& options, std::vector<RecordedFrame>* frames = nullptr,
                       BotSession* session = nullptr);

// Plays a game that has started on a board of the runtime's scene (the bot's own, or the game
// scene's): the bot's moves as touches, frame by frame on the virtual clock, until ended() or the
// game stalls. acceptsTouches: false while touches would not reach the board (a popup is up).
// The result starts from `result` and is filled from the board and the judge.
GameResult PlayOn(Engine::Runtime& rt, Tilecraft::Game::Common::GameBoard& board,
                  const Tilecraft::Game::Common::LevelJudge& judge, const BotOptions& options,
                  const std::function<bool()>& ended, const std::function<bool()>& acceptsTouches,
                  std::vector<RecordedFrame>* frames = nullptr, GameResult result = {});

}  // namespace LevelCheck
