/*
 * Reads the running game's board and judge, changing neither, and packs the result into one JSON
 * object. The board supplies the figures and the state against which each goal is checked; the
 * scene's judge adds the outcome. Without a board or a loaded level the object holds nothing but
 * an "error" entry.
 */
#include <nlohmann/json.hpp>

#include "app/ReplaySummary.h"
#include "board/GameBoard.h"
#include "board/Goal.h"
#include "engine/Runtime.h"
#include "flow/GameScene.h"

namespace App {

std::string ReplaySummary(Engine::Runtime& rt) {
  using Tilecraft::Game::Common::GameBoard;
  nlohmann::json j = nlohmann::json::object();
  Engine::Node* node = rt.FindNode("GameBoard");
  GameBoard* board = node ? node->GetComponent<GameBoard>() : nullptr;
  if (!board || !board->level) {
    j["error"] = "no board";
    return j.dump();
  }
  j["level"] = board->level->id;
  j["score"] = board->gameState.score;
  // With a limit of 30 and 12 left, this gives 18.
  j["moves_used"] = board->level->limit - board->currentLimit;
  j["limit_left"] = board->currentLimit;
  using namespace Tilecraft::Game::Common;
  const GameState& st = board->gameState;
  // A key that was never collected has no entry in the map and counts as 0.
  auto count = [](const auto& map, auto key) {
    auto it = map.find(key);
    return it == map.end() ? 0 : it->second;
  };
  nlohmann::json goals = nlohmann::json::array();
  for (auto& g : board->level->goals) {
    nlohmann::json e = {{"goal", g->ToString()}, {"complete", g->IsComplete(st)}};
    // The goal's class chooses which tally is read; a goal of none of these four classes gets no
    // "count".
    if (auto* c = dynamic_cast<const CollectCandyGoal*>(g.get())) e["count"] = count(st.collectedCandies, c->candyType);
    if (auto* c = dynamic_cast<const CollectElementGoal*>(g.get()))
      e["count"] = count(st.collectedElements, c->elementType);
    if (auto* c = dynamic_cast<const CollectSpecialBlockGoal*>(g.get()))
      e["count"] = count(st.collectedSpecialBlocks, c->specialBlockType);
    if (auto* c = dynamic_cast<const CollectCollectableGoal*>(g.get()))
      e["count"] = count(st.collectedCollectables, c->collectableType);
    goals.push_back(e);
  }
  j["goals"] = goals;
  j["board_hash"] = board->BoardHash();
  // How the game scene's judge saw the end (a replay of a bot's game must end as the bot's did).
  if (auto* scene = Tilecraft::Game::Scenes::GameScene::Instance) {
    const auto outcome = scene->Judge().outcome();
    j["outcome"] = outcome == LevelJudge::Outcome::Won    ? "won"
                   : outcome == LevelJudge::Outcome::Lost ? "lost"
                                                          : "playing";
  }
  // With no indent given, dump writes a single line, and the library sorts object keys by name, so
  // equal results give equal text.
  return j.dump();
}

}  // namespace App
