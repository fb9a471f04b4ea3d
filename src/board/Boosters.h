// The player's tools. In-game boosters (hammer, bomb, cross bomb, switch) are aimed at the board in
// booster mode; start boosters act once, 0.5 s after the level starts. Boosters are stateless and
// made for each use. Stocks of the in-game boosters live in the plain store under
// "num_boosters_<numeric BoosterType>" (GameBoard::ConsumeBooster, GameBoard::BoosterAmount).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {

class GameBoard;
class Tile;

// What the board needs of a booster button (the booster bar's buttons implement it).
class IBoosterButton {
 public:
  virtual ~IBoosterButton() = default;
  virtual BoosterType GetBoosterType() const = 0;
  // Shows the stock left.
  virtual void UpdateAmount(int amount) { (void)amount; }
};

// A button with nothing on screen (headless driving, tests, the level checker).
class PlainBoosterButton final : public IBoosterButton {
 public:
  explicit PlainBoosterButton(BoosterType type) : boosterType(type) {}
  BoosterType boosterType;
  int shownAmount = -1;
  BoosterType GetBoosterType() const override { return boosterType; }
  void UpdateAmount(int amount) override { shownAmount = amount; }
};

class Booster {
 public:
  virtual ~Booster() = default;
  // Acts on the board; tile is the aimed piece (null for the start boosters).
  virtual void Resolve(GameBoard& board, Tile* tile) = 0;
};

// Destroys one piece with its own explosion, as if set off by a special candy.
class LollipopBooster final : public Booster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};
// Clears the 3 x 3 block around the piece; those pieces score but count for no collect goal.
class BombBooster final : public Booster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};
// Clears the piece's row, then its column.
class CrossBombBooster final : public Booster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};

class StartDashBooster : public Booster {};
// Two more moves (two more seconds on a time level).
class AddMovesBooster final : public StartDashBooster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};
// One random plain candy becomes a striped (either way) or wrapped candy. No plain candy: nothing.
class SpecialReplaceBooster final : public StartDashBooster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};
// One random plain candy becomes a colour bomb. No plain candy: nothing.
class ColorBombReplaceBooster final : public StartDashBooster {
 public:
  void Resolve(GameBoard& board, Tile* tile) override;
};

// The in-game booster for a type (Switch has no Resolve of its own: null).
std::unique_ptr<Booster> CreateBooster(BoosterType type);
// The start booster for a type (None: null).
std::unique_ptr<StartDashBooster> CreateStartDashBooster(StartDashBoosterType type);
// The start booster named on the command line ("AddMoves", "ReplaceWithSpecial",
// "ReplaceWithColorBomb", case-insensitive); false for any other text.
bool ParseStartDashBooster(const std::string& name, StartDashBoosterType& out);

// The store key of an in-game booster's stock: "num_boosters_0" for the lollipop.
std::string BoosterStoreKey(BoosterType type);

// One analytics event with the five texts the host uploads.
struct AnalyticsEvent {
  std::string code, object, entrance, tab, remark;
};
// Where the booster-use events go. The host layer connects its uploader; until then (empty
// sink) each event is logged.
void SetBoosterEventSink(std::function<void(const AnalyticsEvent&)> sink);
// Sends the event of one in-game booster use on a level.
void SendBoosterUseEvent(BoosterType type, int levelId);

}  // namespace Tilecraft::Game::Common
