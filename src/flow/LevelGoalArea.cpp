/*
 * Turns a level's goal list into the goal panel of a dialog. Bind looks up the panel's nodes once
 * and must run before Load, which gives up at once when the icon row was not found. Load empties
 * the row, fills it with one pooled icon per goal that is not a score goal, and then picks between
 * the score-only and the icon layout. The positions come last, because they depend on which nodes
 * are active and how wide they are.
 */
#include "flow/LevelGoalArea.h"

#include "flow/DialogWidgets.h"

#include "board/Goal.h"
#include "board/Level.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/BaseView.h"
#include "framework/ConfigMgr.h"
#include "framework/ResMgr.h"

namespace Brightvale::Game {
namespace {

using namespace Tilecraft::Game::Common;
using Common::GameCore::BaseView;
using Common::GameCore::ResMgr;

void SetSize(Engine::Node* node, Engine::Vec2 size) {
  if (!node) return;
  if (auto* rt = node->GetComponent<Engine::RectTransform>()) rt->sizeDelta = size;
}

// A missing node or one without a RectTransform counts as zero wide, so the sums in Load need no
// null checks.
float Width(const Engine::Node* node) {
  auto* rt = node ? node->GetComponent<Engine::RectTransform>() : nullptr;
  return rt ? rt->sizeDelta.x : 0;
}

// The row like a horizontal layout group: the active children side by side, centred.
void LayOutRow(Engine::Node& row, float spacing) {
  std::vector<Engine::RectTransform*> items;
  float total = 0;
  for (size_t i = 0; i < row.ChildCount(); ++i) {
    Engine::Node* c = row.Child(i);
    auto* rt = c->GetComponent<Engine::RectTransform>();
    if (!c->ActiveSelf() || !rt) continue;
    items.push_back(rt);
    total += rt->sizeDelta.x;
  }
  // Must come before the spacing sum: size() is unsigned, so size() - 1 on an empty row would wrap
  // to a huge number.
  if (items.empty()) return;
  total += spacing * static_cast<float>(items.size() - 1);
  // Two icons 100 wide with a spacing of 24 give a total of 224, so x starts at -112 and the
  // centres land at -62 and 62.
  float x = -total / 2;
  for (auto* rt : items) {
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->pivot = {0.5f, 0.5f};
    // The centred pivot set above is why half the width is added to the left edge x. The height
    // set in the template is kept.
    rt->anchoredPosition = {x + rt->sizeDelta.x / 2, rt->anchoredPosition.y};
    x += rt->sizeDelta.x + spacing;
  }
}

}  // namespace

// Tries the concrete goal types one after another. A goal of no listed type, such as a score goal,
// gives an empty string, which FillGoalIcon takes as "keep the picture".
std::string GoalPicture(const Goal& goal) {
  // Candies alone get the "Candy" suffix; the other kinds use their type name as the file name
  // unchanged.
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal))
    return "Sprites/Game/" + std::string(ToString(g->candyType)) + "Candy";
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal))
    return "Sprites/Game/" + std::string(ToString(g->elementType));
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal))
    return "Sprites/Game/" + std::string(ToString(g->specialBlockType));
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal))
    return "Sprites/Game/" + std::string(ToString(g->collectableType));
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) return "Sprites/Game/Chocolate";
  return "";
}

void FillGoalIcon(Engine::Node& icon, const Goal& goal, int amountSize) {
  std::string picture = GoalPicture(goal);
  // A missing picture leaves the icon's current one.
  if (auto* image = BaseView::Find<Engine::Image>(&icon, "Image"); image && !picture.empty()) image->SetSprite(picture);
  auto* amount = BaseView::Find<Engine::Text>(&icon, "amount");
  if (!amount) return;
  amount->fontSize = amountSize;
  amount->GetNode()->SetActive(true);
  // Stays -1 for a goal without an amount, which leaves the text empty, while a real amount of 0
  // is still written as "0".
  int count = -1;
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) count = g->amount;
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) count = g->amount;
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) count = g->amount;
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) count = g->amount;
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal))
    amount->text = Common::GameCore::ConfigMgr::Instance().GetMessage("ready_all");
  else
    amount->text = count >= 0 ? std::to_string(count) : "";
}

void LevelGoalArea::Bind(Engine::Node* root, const std::string& base) {
  scoreBg = BaseView::Find(root, base + "score_bg");
  scoreItems = BaseView::Find(root, base + "score_bg/score_items");
  itemsTrans = BaseView::Find(root, base + "score_bg/score_items/items_trans");
  scoreItem = BaseView::Find(root, base + "score_bg/score_items/score_item");
  scoreText = BaseView::Find(root, base + "score_bg/score_text");
  score = BaseView::Find(root, base + "score_bg/score_text/score");
}

void LevelGoalArea::Load(const Level& level) {
  if (!itemsTrans) return;
  // Always the first child, as many times as there were children.
  for (size_t n = itemsTrans->ChildCount(); n > 0; --n) ResMgr::Instance().RecycleObject(itemsTrans->Child(0));

  const ReachScoreGoal* scoreGoal = nullptr;
  int others = 0;
  for (const auto& goal : level.goals) {
    if (auto* g = dynamic_cast<const ReachScoreGoal*>(goal.get())) {
      // The first score goal gives the target; later ones are neither shown nor counted as others.
      if (!scoreGoal) scoreGoal = g;
      continue;
    }
    // Counted before the icon is fetched, so a level whose icon could not be made still gets the
    // icon layout.
    ++others;
    if (Engine::Node* icon = ResMgr::Instance().GetObjectFromPool(kGoalElementPath, itemsTrans)) {
      // Keeps the row in goal order wherever the pool put the icon, since LayOutRow places
      // children by index.
      icon->SetAsLastSibling();
      FillGoalIcon(*icon, *goal, 99);
    }
  }

  // A level without goals is not score-only, so it gets the wide panel with an empty row.
  const bool scoreOnly = scoreGoal && others == 0;
  SetShown(scoreItems, !scoreOnly);
  SetShown(scoreText, scoreOnly);
  SetSize(scoreBg, scoreOnly ? kGoalPanelScoreOnly : kGoalPanelWithIcons);
  if (scoreOnly && score) {
    if (auto* t = score->GetComponent<Engine::Text>()) t->text = std::to_string(scoreGoal->score);
  }
  // A score goal among others: its target stands beside the icons, as on the HUD.
  SetShown(scoreItem, scoreGoal && !scoreOnly);
  if (scoreItem && scoreGoal && !scoreOnly) {
    if (auto* t = BaseView::Find<Engine::Text>(scoreItem, "num")) t->text = std::to_string(scoreGoal->score);
  }
  if (scoreItems && scoreItem && itemsTrans) {
    // The score item first, then the icons, centred together.
    const float itemW = scoreItem->ActiveSelf() ? Width(scoreItem) + 24 : 0;
    // With a score item 100 wide (itemW 124) and two icons of 100 (rowW 224), the row moves to 62
    // and the score item to -124. Together they then span -174 to 174 with a gap of 24 between
    // them. The 24 here, in itemW and in rowW must stay equal.
    LayOutRow(*itemsTrans, 24);
    float rowW = 0;
    int shown = 0;
    for (size_t i = 0; i < itemsTrans->ChildCount(); ++i) {
      Engine::Node* c = itemsTrans->Child(i);
      if (!c->ActiveSelf()) continue;
      rowW += Width(c);
      ++shown;
    }
    if (shown > 1) rowW += 24.f * static_cast<float>(shown - 1);
    if (auto* rt = itemsTrans->GetComponent<Engine::RectTransform>()) rt->anchoredPosition.x = itemW / 2;
    if (auto* rt = scoreItem->GetComponent<Engine::RectTransform>())
      rt->anchoredPosition.x = -(rowW + itemW) / 2 + (itemW - 24) / 2;
  }
}

}  // namespace Brightvale::Game
