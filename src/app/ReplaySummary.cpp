#include <nlohmann/json.hpp>

#include "app/Recording.h"
#include "board/GameBoard.h"
#include "board/Goal.h"
#include "engine/Runtime.h"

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
  j["moves_used"] = board->level->limit - board->currentLimit;
  j["limit_left"] = board->currentLimit;
  nlohmann::json goals = nlohmann::json::array();
  for (auto& g : board->level->goals) goals.push_back(g->ToString());
  j["goals"] = goals;
  j["board_hash"] = board->BoardHash();
  return j.dump();
}

}  // namespace App
