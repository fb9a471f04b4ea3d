// GameBoard: the single object that owns a level while it is played — the grid of pieces, the
// element layers, the pools, the tally and the move or time limit — and runs the match-3 loop.
//
// Grid: cell (x, y), index x + y * width, y = 0 the top row; every per-cell list has width x
// height entries and an empty cell holds null.
//
// The class is split over several sources, one per stage of the loop:
//   GameBoard.cpp          set-up: pools, level layout, creation operations, limits, score
//   GameBoardMatch.cpp     HasMatch, DetectPossibleSwaps (the detectors are in MatchDetector.cpp)
//   GameBoardInput.cpp     HandleInput, swaps and their animations, PerformMove
//   GameBoardMatches.cpp   match resolution, explosions, element layers, compliments
//   SpecialCandies.cpp     the special candies' explosions and double taps
//   Combos.cpp             the combos (the table is ComboDetector.cpp)
//   GameBoardGravity.cpp   fall paths, refill, the cascade step, collectables, chocolate
//   GameBoardState.cpp     the clock, Continue, EndGame, hints, reshuffle, end-of-level bonus
//   Boosters.cpp           booster-mode input, stocks, ConsumeBooster, start boosters
//   BoardDriver.cpp        headless driving (RequestSwap, Settle, BoardHash)
// The board never includes flow screens: it talks to them through BoardInterfaces.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardInterfaces.h"
#include "board/BoardTypes.h"
#include "board/ComboDetector.h"
#include "board/GameConfiguration.h"
#include "board/GameState.h"
#include "board/Level.h"
#include "board/MatchDetector.h"
#include "board/Pools.h"
#include "board/Tile.h"
#include "board/TileGrid.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Sequence.h"
#include "engine/Tween.h"

namespace Engine {
class Store;
}

namespace Tilecraft::Game::Common {

class IBoosterButton;

class GameBoard : public Engine::Behaviour {
 public:
  GameBoard();
  ~GameBoard() override;

  // --- Scene references (set up with the scene; the defaults do nothing / allow everything) ---
  IGameScene* gameScene = &NullGameScene();
  IGameUi* gameUi = &NullGameUi();
  IBoosterBar* boosterBar = &NullBoosterBar();
  IGiftButton* giftButton = &NullGiftButton();
  IGuideControl* guideControl = &AllowAllGuideControl();
  ISoundManager* soundManager = &SilentSoundManager();
  TilePool* tilePool = nullptr;
  FxPool* fxPool = nullptr;
  Engine::Node* boardCenter = nullptr;  // its world y centres the board; null = 0
  std::vector<std::string> gameSounds;
  // Every random draw of the board core (the app seeds the shared one from --seed).
  Engine::Random* random = &Engine::Random::Shared();

  // --- Level and tally ---
  std::unique_ptr<Level> level;
  GameState gameState;
  int currentLimit = 0;
  int currentLimitBeforeAward = 0;
  std::unique_ptr<GameConfiguration> gameConfig;

  // --- Grid ---
  // The piece per cell; writing a cell keeps the compact grid the rules read true.
  TileGrid tiles;
  std::vector<Engine::Node*> honeys, ices, syrups1, syrups2;
  std::vector<Engine::Vec3> tilePositions;
  float tileW = 0, tileH = 0;

  // --- Input state ---
  bool drag = false;
  bool doubleTapFirstTap = false;
  bool doubleTapSecondTap = false;
  double doubleTapTimeStamp = 0;
  Tile* selectedTile = nullptr;
  Tile* lastSelectedTile = nullptr;
  int lastSelectedTileX = 0, lastSelectedTileY = 0;
  CandyColor lastSelectedCandyColor = CandyColor::Blue;
  Tile* lastOtherSelectedTile = nullptr;
  int lastOtherSelectedTileX = 0, lastOtherSelectedTileY = 0;
  CandyColor lastOtherSelectedCandyColor = CandyColor::Blue;
  bool currentlySwapping = false;
  bool inputLocked = false;

  // --- Loop state ---
  std::vector<Swap> possibleSwaps;
  ComboDetector comboDetector;
  std::vector<Tile*> suggestedMatch;
  Engine::SequenceHandle suggestedMatchTimer;
  Engine::SequenceHandle countdownTimer;
  bool currentlyAwarding = false;
  bool CurrentlyAwarding() const { return currentlyAwarding; }
  std::vector<CollectableType> eligibleCollectables;
  bool explodedChocolate = false;
  HorizontalMatchDetector horizontalMatchDetector;
  VerticalMatchDetector verticalMatchDetector;
  TshapedMatchDetector tShapedMatchDetector;
  LshapedMatchDetector lShapedMatchDetector;
  int consecutiveCascades = 0;
  bool isInGravity = false;
  static constexpr std::array<CandyColor, 5> NowColor = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange,
                                                         CandyColor::Red, CandyColor::Yellow};

  int Width() const { return level ? level->width : 0; }
  int Height() const { return level ? level->height : 0; }
  int CellCount() const { return Width() * Height(); }
  bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

  // === Set-up (GameBoard.cpp) ===
  // Makes the pool nodes under the board's node (once; InitializeObjectPools calls it if needed).
  void CreatePools(const PieceTemplateSettings& settings = {});
  // Pre-creates every pool's instances; the scene calls it once, before LoadLevel.
  void InitializeObjectPools();
  // Decodes "game_configuration" into gameConfig (lives values from the A/B record) and lays out
  // PuzzleMatchManager's lastSelectedLevel. False (error set) when anything fails to load: the
  // level does not start.
  bool LoadLevel(std::string* error = nullptr);
  // Loads and lays out the selected level. False (error set) when it fails to load or check.
  bool ResetLevelData(std::string* error = nullptr);
  // Lays out a level already decoded (tests, --level-file). It must have passed ValidateLevel;
  // false with a message when it did not. A missing gameConfig is decoded first.
  bool ResetLevelData(std::unique_ptr<Level> newLevel, std::string* error = nullptr);
  // Time-limit clock, start booster, hint timer and the tutorial's start.
  void StartGame();

  // The piece in a cell; null outside the grid. (Inline: the match scans call it for every cell.)
  Tile* GetTile(int x, int y) const { return InGrid(x, y) ? GetTile(x + y * Width()) : nullptr; }
  // The piece at an index; null outside the grid.
  Tile* GetTile(int idx) const { return idx >= 0 && static_cast<size_t>(idx) < tiles.size() ? tiles[idx] : nullptr; }
  // Stores a piece in a cell; coordinates outside the grid are ignored.
  void SetTile(Tile* tile, int x, int y);
  // Index of the piece in tiles, or -1 when it is not on the board.
  int IndexOf(const Tile* tile) const;
  // True when the piece is still in tiles at its own (x, y).
  bool IsOnBoardAt(const Tile* tile) const;

  // Piece for a cell of the level file (not stored in tiles, not moved on screen).
  Tile* CreateTileFromLevel(const LevelTile* levelTile, int x, int y);
  // A random candy (or, with runtime, possibly a collectable) avoiding an immediate run of three
  // with the two cells to the left and the two above (not stored, not moved).
  Tile* CreateTile(int x, int y, bool runtime);
  // Take a piece of that kind, place it in the cell (replacing the reference there), spawn
  // particles. The colour arguments are not used: one template per kind.
  Tile* CreateHorizontalStripedTile(int x, int y, CandyColor color);
  Tile* CreateVerticalStripedTile(int x, int y, CandyColor color);
  Tile* CreateWrappedTile(int x, int y, CandyColor color);
  Tile* CreateColorBomb(int x, int y);
  Tile* CreateChocolate(int x, int y);
  void CreateSpawnParticles(Engine::Vec3 position);
  // A uniformly drawn entry of availableColors.
  CandyColor GetRandomCandyColor();
  // Picks one cell whose piece satisfies predicate (uniformly among those that do), empties it and
  // calls create(x, y). False, and nothing done, when no cell qualifies.
  bool ReplaceTile(const std::function<bool(Tile*)>& predicate, const std::function<void(int, int)>& create);
  // Returns a piece to its pool (it stays referenced wherever it was: callers clear the cell).
  void ReturnToPool(Tile* tile);

  // Drawing order for the tutorial's lifted cells.
  bool SetTilesSortingOrder(const std::vector<int>& indices, int order);
  void SetLightBgTilesSortingOrder(const std::vector<int>& indices, int order);
  void SetDarkBgTilesSortingOrder(const std::vector<int>& indices, int order);
  void SetSyrup1SortingOrder(const std::vector<int>& indices, int order);

  // Ends the hint: "Reset" on every hinted piece still visible.
  void ClearSuggestedMatch();
  // Adds to the score and reports the new total to the HUD.
  void UpdateScore(int score);
  // True while someone watches the board (FxPool::showEffects): only then are the HUD's effects
  // asked for. They never touch the play, so the game is the same either way.
  bool ShowsEffects() const;
  // The HUD's effects for what an explosion scored and collected (nothing while effects are off).
  void ReportScored(int points, Engine::Vec3 centre, int color);
  void ReportCollected(CollectedPiece::Kind kind, int value, Engine::Vec3 position);
  // ReportCollected for a piece that just counted itself (a candy or a special block).
  void ReportTallied(const Tile* piece);
  // Shows currentLimit: the number on a moves level, "mm:ss" on a time level.
  void UpdateLimitText();

  // === Matching (GameBoardMatch.cpp) ===
  bool HasMatch(int x, int y) const;
  bool HasHorizontalMatch(int x, int y) const;
  bool HasVerticalMatch(int x, int y) const;
  std::vector<Swap> DetectPossibleSwaps();
  // The same into out (cleared first), so a caller that keeps the list allocates nothing.
  void DetectPossibleSwaps(std::vector<Swap>& out);

  // === Input (GameBoardInput.cpp) ===
  // Per-frame touch handling; the scene calls it while no booster is aimed.
  void HandleInput();
  // Special blocks are the pieces gravity leaves in place (SpecialBlock::isAffectedByGravity);
  // told by kind, as the fall asks it of every cell.
  static bool IsFixedBlock(const Tile* tile) { return tile && tile->Is(TileKind::SpecialBlock); }
  // The player can pick the piece up: on the board, not under ice, not a special block.
  bool IsTouchable(const Tile* tile) const;
  // Spends a move (moves level) and clears the hint.
  void PerformMove();
  // The piece under a screen point (hit test against touch areas tagged "Tile"), or null.
  Tile* HitTest(Engine::Vec2 screenPoint) const;
  // Seconds a swap takes each way.
  static constexpr float kSwapTime = 0.15f;

  // A player move begins (swap, combo, double tap, booster): the compliment count and the
  // chocolate's one spread start again.
  void BeginPlayerMove();

  // Resolves the current matches; true when any was resolved (a gravity pass then runs).
  bool HandleMatches(bool isPlayerMatch);
  void ExplodeTile(Tile* originTile, bool didAnySpecialCandyExplode);
  void ApplyGravity();
  void StartCountdown();
  // Stops a timed level's clock (the pause popup, the window in the background) and starts it
  // again where it stopped: the paused seconds are added to the running second.
  void SetCountdownPaused(bool paused);
  bool CountdownPaused() const { return countdownPaused_; }
  void UseStartDashBooster();
  void StartHintTimer();

  // Called with the board by the swap animation when a valid swap has ended and matches were
  // looked for (tests and tools watch the loop through it).
  std::function<void(bool matched)> onPlayerSwapResolved;

  // === Match resolution and explosions (GameBoardMatches.cpp) ===
  // Adds to explodedTiles the piece and everything its explosion takes with it (a colour bomb
  // reached on the way goes off as its own explosion). A piece that is not in tiles at its own
  // (x, y) any more counts as missing and adds nothing.
  void GetTileToExplodeRecursive(Tile* tile, std::vector<Tile*>& explodedTiles);
  // Destroys exactly one piece: no explosion of its own, no neighbour damage.
  void ExplodeTileNonRecursive(Tile* tile);
  // Destroys a piece and its chain reaction for a booster: scored, neighbours damaged, pieces not
  // counted towards candy, block or collectable goals. Collectables are never destroyed.
  void ExplodeTileViaBooster(Tile* tile);
  // Returns the piece to its pool and empties its cell (idx -1: looked up in tiles).
  void DestroyTile(Tile* tile, int idx);
  // Removes at most one element layer from the piece's cell, counted and scored at once.
  void DestroyElements(Tile* tile);
  // Damages the special blocks left, right, below and above the piece's cell.
  void DestroySpecialBlocks(Tile* tile, bool didAnySpecialCandyExplode);
  // True when no chocolate is on the board.
  bool NoChocolateLeft() const;
  // The compliment picture and its sound; the game scene calls it from ShowComplimentText.
  void ShowCompliment(ComplimentType type);

  // === Special candies (SpecialCandies.cpp) ===
  // The matchable colour (NowColor order) whose plain-candy pool has the most pieces in use;
  // ties go to the earlier colour, Blue when none is in use.
  CandyColor GetMostColor() const;
  // Waits 1.5 s (input locked), sets off each piece still on the board, then starts a gravity pass.
  void ExplodeGeneratedTiles(std::vector<Tile*> genTiles);
  // Seconds ExplodeGeneratedTiles waits.
  static constexpr double kGeneratedTilesDelay = 1.5;

  // === Gravity, refill and cascades (GameBoardGravity.cpp) ===
  // Starts a gravity pass as a timed sequence (the delay is not used).
  void ApplyGravityAfter(float delay);
  // The pass and cascade step; passes run one at a time.
  Engine::Sequence ApplyGravityAsync(float delay);
  // Moves and refills the pieces; returns the seconds until every animation has ended.
  float ApplyGravityInternal();
  // The cells the piece at (ox, oy) visits when it falls; empty when it stays.
  std::vector<Pos> GenerateGravityPath(int ox, int oy) const;
  // The same into path (cleared first): the fall reuses one buffer for every piece.
  void GenerateGravityPath(int ox, int oy, std::vector<Pos>& path) const;
  static bool IsEmptySpace(const Tile* tile) { return tile == nullptr; }
  bool IsHole(int x, int y) const;
  bool CheckIsGravityEnd() const { return isInGravity; }
  // Collects the collectables that nothing but unbreakable blocks, holes or empty cells lie below.
  bool CheckCollectables();
  // Once per settled move: one chocolate spreads onto one neighbouring piece.
  void ExpandChocolate();
  // Seconds between two refill sweeps.
  static constexpr float kRefillSweepGap = 0.05f;
  // Chocolate spreads since the level was laid out (the level checker reports them).
  int chocolateSpreads = 0;
  // The chocolate shuffle's own generator; seeded from `random` when first used.
  Engine::Random chocolateRandom;

  // === Headless driving (BoardDriver.cpp; the bot, benchmarks, tests, replays) ===
  // Plays a drag of the piece at (x1, y1) onto (x2, y2) exactly as touch input would (combo,
  // valid or invalid swap, tutorial veto). False when the board takes no input now or a cell
  // holds no piece.
  bool RequestSwap(int x1, int y1, int x2, int y2);
  // A double tap on the piece at (x, y), as touch input would play it.
  bool RequestDoubleTap(int x, int y);
  // No swap animation, gravity pass, cascade or generated-candy wait is running.
  bool IsSettled() const;
  // Runs the current runtime's virtual clock in steps of `step` seconds until the board is
  // settled; false when it is not settled after maxSeconds.
  bool Settle(double step = 1.0 / 60, double maxSeconds = 120);
  // A hash of the grid (piece kinds, colours, layers), the element layers, score and limit.
  uint64_t BoardHash() const;
  // The logic of one swap at once, without a runtime: the two pieces exchange cells, then matches
  // are resolved, pieces fall and refill until no match is left (nothing animates, no timed
  // sequence waits). Answers the resolution passes. For benchmarks and tests of the rules' cost.
  int ResolveSwapNow(const Swap& swap);
  // Stops every gravity pass, cascade and generated-candy wait and their fall animations (a level
  // reset sends all pieces back to their pools, so nothing may go on moving them).
  void StopCascades();

  // === Game state: limits, hints, reshuffle, end-of-level bonus (GameBoardState.cpp) ===
  // After the player bought more: the configured extra moves or seconds (set, not added).
  void Continue();
  // Stops the clock of a time level.
  void EndGame();
  // Starts the end-of-level bonus; OpenWinPopup is called when it is over.
  void AwardSpecialCandies();
  // Booster aiming starts: no hint while a booster waits for its target.
  void OnBoosterModeEnabled();
  void OnBoosterModeDisabled() {}
  // Shows one hint now (or reshuffles a stuck board).
  void HighlightRandomMatch();
  // The piece and the candies of its colour in line with (x, y) that a hint lights up.
  std::vector<Tile*> GetTilesToHighlight(Tile* tile, int x, int y) const;
  // Waits 2 s, then replaces every plain candy by a new random one.
  void RegenerateLevel();
  // A reshuffle is waiting or running (input is locked meanwhile).
  bool IsRegenerating() const { return regenerating_; }
  // Stops the clock, the hint, a reshuffle, the bonus and a pending start booster (level reset).
  void StopLevelSequences();
  // Reshuffles since the level was laid out (the level checker reports them).
  int regenerations = 0;
  // Reshuffles in a row after which a board with no possible move is given up as stuck.
  static constexpr int kMaxReshufflesWithoutMove = 3;
  // The board was given up as stuck (gameScene->OnBoardStuck was called).
  bool stuck = false;
  // Hints shown since the level was laid out (tests watch them).
  int hintsShown = 0;

  // === Boosters (Boosters.cpp; the booster kinds are in Boosters.h) ===
  // Per frame while a hammer, bomb or cross bomb waits for its target (only a new touch counts).
  void HandleBoosterInput(IBoosterButton& button);
  // Per frame while the switch booster is aimed.
  void HandleSwitchBoosterInput(IBoosterButton& button);
  // Spends one booster of the button's type (never below 0) and reports the use.
  void ConsumeBooster(IBoosterButton& button);
  // Stock of an in-game booster in the plain store ("num_boosters_<type>").
  int BoosterAmount(BoosterType type) const;
  // Fires the hammer, bomb or cross bomb at a piece as a touch would (headless driving). False
  // when the board takes no booster now or the piece may not be targeted.
  bool UseBoosterAt(IBoosterButton& button, int x, int y);
  // The plain store of booster stocks; null = Engine::Store::Shared().
  Engine::Store* boosterStore = nullptr;

 protected:
  void OnDestroy() override;

 private:
  // Input steps (GameBoardInput.cpp).
  void OnTouchDown(Engine::Vec2 screen);
  void OnDoubleTap();
  void OnDragOver(Tile* target);
  void StartComboSwap(Tile* selected, Tile* target, std::unique_ptr<Combo> combo);
  void StartInvalidSwap(Tile* selected, Tile* target);
  void StartValidSwap(Tile* selected, Tile* target);
  // Exchanges two pieces in tiles and updates their x, y and the last-swap record.
  void ExchangeAndRecord(Tile* selected, Tile* target, bool recordColors);
  // Clears a selection whose piece has left the board since it was pressed.
  void DropStaleSelection();

  // Set-up steps (GameBoard.cpp).
  // Every per-level flag, counter and selection back to its start value (one place, so a new
  // field is not forgotten by one of the resets).
  void ResetLevelState();
  void LayOut();
  Engine::Node* PlaceLayer(Core::ObjectPool* pool, int idx, std::vector<Engine::Node*>& list);
  Tile* TakePiece(Core::ObjectPool* pool, int x, int y);
  Tile* PlaceCreated(Tile* t, int x, int y);
  // CreateTile's colours to draw from.
  std::vector<CandyColor> colorCandidates_;

  std::unique_ptr<Combo> pendingCombo_;

  // Match resolution helpers (GameBoardMatches.cpp).
  void PlaceEarnedSpecial(const Match& match, int cellIdx);
  // Colour bombs whose explosion is running: a bomb reached again inside its own chain (through
  // another bomb) is not set off a second time, which would never end.
  std::vector<Tile*> explodingBombs_;
  // Nesting of explosions inside one reported score (a match, a chain): only the outermost shows it.
  int scoreReportDepth_ = 0;
  // HandleMatches' grid and match lists, kept between passes so a pass allocates nothing.
  struct MatchScratch {
    MatchGrid grid;
    MatchList tShaped, lShaped, horizontal, vertical;
    std::vector<const Match*> taken;
  };
  MatchScratch matchScratch_;
  bool matchScratchInUse_ = false;
  std::vector<Pos> gravityPath_;  // the fall's path buffer, kept from piece to piece
  // Whether any piece of these kinds stands on the board (the grid's kind counts): with none,
  // the passes that look for them have nothing to do.
  bool SpecialBlocksOut() const;
  bool CollectablesOut() const;
  // Per cell, 1 for a hole (laid out with the level; holes never change during play).
  std::vector<uint8_t> holes_;
  std::vector<uint8_t> refillDone_;  // the refill's columns with no free cell left, kept
  // The lowest cell below (x, y) that is free (empty, not a hole), or -1: the whole fall of a
  // piece on a board without fixed blocks, where nothing slides.
  int StraightFallEnd(int x, int y) const;
  // ExplodeTile's lists and each piece's Explode list, kept from explosion to explosion.
  std::vector<Tile*> spareExploded_, spareExplodeList_;
  std::vector<std::pair<Tile*, int>> spareKill_;
  // DetectPossibleSwaps' kept answers, per bordered cell: bit 1 when the pair with the right
  // neighbour makes a match, bit 2 with the one below; and the cells whose pairs are tested again.
  std::vector<uint8_t> swapHits_, swapStale_;
  // The same by row masks, for rows of up to 64 cells (SearchSwapsByRowMasks), and the list it
  // writes before it is copied out.
  std::vector<uint64_t> swapHitsRight_, swapHitsDown_, swapStaleRows_;
  int swapWidth_ = 0;
  std::vector<Swap> swapFound_;
  template <class Test>
  void SearchSwapsByRowMasks(std::vector<Swap>& out, Test& test);
  template <class Test>
  void SearchSwapsByCells(std::vector<Swap>& out, Test& test);
  std::vector<int8_t> swapColors_;  // the colours the search swaps in place and back
  // Gravity helpers (GameBoardGravity.cpp).
  void AnimateAlongPath(Tile* tile, Engine::Vec3 start, const std::vector<Pos>& path, float delay);
  // On an unwatched board a fall shows nothing: the piece stands where it lands at once, and one
  // timing tween per start (frame and delay) keeps the board moving for as long as those falls
  // would show, so the frames the clock steps through stay those of a watched board.
  void TimeUnwatchedFall(float duration, float delay);
  struct FallTiming {
    int64_t frame = -1;
    float delay = 0, duration = 0;
    Engine::TweenHandle tween;
  } fallTiming_;
  bool chocolateRandomSeeded_ = false;
  // The chocolate has had its turn in this move (it spreads at most once per move).
  bool chocolateTurnTaken_ = false;
  // Generated candies are waiting to go off (ExplodeGeneratedTiles).
  int generatedWaits_ = 0;
  // Running gravity passes and generated-candy waits (StopCascades ends them).
  std::vector<Engine::SequenceHandle> cascadeSequences_;
  Engine::Sequence ExplodeGeneratedTilesAsync(std::vector<Tile*> genTiles);
  // Game state (GameBoardState.cpp).
  Engine::Sequence CountdownAsync();
  // Scaled time with the paused stretches taken out.
  double CountdownClock() const;
  bool countdownPaused_ = false;
  double pauseStartedAt_ = 0;
  double pausedSeconds_ = 0;  // total paused time of this attempt (scaled seconds)
  Engine::Sequence HintAsync();
  Engine::Sequence RegenerateLevelAsync();
  Engine::Sequence AwardSpecialCandiesAsync();
  bool regenerating_ = false;
  // Ends the attempt on a board no reshuffle could give a move (log line, scene told).
  void GiveUpStuckBoard();
  // Reshuffles since the board last offered a move.
  int reshufflesWithoutMove_ = 0;
  Engine::SequenceHandle regenerateTimer_, awardTimer_, startBoosterTimer_;
  // Boosters (Boosters.cpp).
  Engine::Sequence StartDashBoosterAsync(StartDashBoosterType type);
  // A switch swap has started: further switch input is ignored until booster mode ends.
  bool switchSwapping_ = false;
};

}  // namespace Tilecraft::Game::Common
