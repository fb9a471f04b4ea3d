/*
 * Clears the running tally of an attempt and judges each kind of goal against it. The board's
 * counts only need to reach a goal's amount, so overshooting still completes it. The chocolate
 * goal is the exception: it ignores the tally and answers from its own flag.
 */
#include "board/GameState.h"

#include "board/Goal.h"

namespace Tilecraft::Game::Common {
namespace {
template <class E>
void EnterAll(std::map<E, int>& counts) {
  // Clearing first also drops any key AllValues does not list, which the Add methods could have
  // inserted through operator[].
  counts.clear();
  for (E e : AllValues<E>()) counts[e] = 0;
}
template <class E>
int CountOf(const std::map<E, int>& counts, E key) {
  // Uses find because operator[] would insert a missing key and cannot be called on a const map.
  auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}
}  // namespace

void GameState::Reset() {
  score = 0;
  EnterAll(collectedCandies);
  EnterAll(collectedElements);
  EnterAll(collectedSpecialBlocks);
  EnterAll(collectedCollectables);
  destroyedAllChocolates = false;
}

bool ReachScoreGoal::IsComplete(const GameState& s) const { return s.score >= score; }
std::string ReachScoreGoal::ToString() const { return "Reach " + std::to_string(score) + " points"; }

// With amount 5, a count of 4 fails while 5 or 7 passes; an amount of 0 is met from the start.
bool CollectCandyGoal::IsComplete(const GameState& s) const { return CountOf(s.collectedCandies, candyType) >= amount; }
std::string CollectCandyGoal::ToString() const {
  // Common:: is required: inside the goal, a bare ToString would find the member and hide the free
  // function.
  return "Collect " + std::to_string(amount) + " " + std::string(Common::ToString(candyType));
}

bool CollectElementGoal::IsComplete(const GameState& s) const {
  return CountOf(s.collectedElements, elementType) >= amount;
}
std::string CollectElementGoal::ToString() const {
  return "Collect " + std::to_string(amount) + " " + std::string(Common::ToString(elementType));
}

bool CollectSpecialBlockGoal::IsComplete(const GameState& s) const {
  return CountOf(s.collectedSpecialBlocks, specialBlockType) >= amount;
}
std::string CollectSpecialBlockGoal::ToString() const {
  return "Collect " + std::to_string(amount) + " " + std::string(Common::ToString(specialBlockType));
}

bool CollectCollectableGoal::IsComplete(const GameState& s) const {
  return CountOf(s.collectedCollectables, collectableType) >= amount;
}
std::string CollectCollectableGoal::ToString() const {
  return "Collect " + std::to_string(amount) + " " + std::string(Common::ToString(collectableType));
}

bool DestroyAllChocolateGoal::IsComplete(const GameState&) const { return completed; }
std::string DestroyAllChocolateGoal::ToString() const { return "Destroy all chocolate"; }

}  // namespace Tilecraft::Game::Common
