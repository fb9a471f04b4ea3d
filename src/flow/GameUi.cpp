/*
 * Draws and updates the display around the board: the moves or time left, the score, the goal
 * icons and the three-star progress bar. GameUi looks its parts up by path in Awake and skips, in
 * later calls, a part the template lacks. SetGoals makes one GoalUiElement per goal other than a
 * score goal, and UpdateGoals hands them the GameState, from which each works out its own count
 * and tick. The bar takes its star thresholds from InitializeProgressBar before SetProgressBar
 * moves it. SetLimitType likewise comes before SetLimit, since it decides how a plain number is
 * read.
 */
#include "flow/GameUi.h"

#include <algorithm>

#include "board/GameState.h"
#include "board/Goal.h"
#include "board/Level.h"
#include "engine/Canvas.h"
#include "engine/Device.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ProceduralAnimation.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/HudEffects.h"
#include "framework/BaseView.h"
#include "framework/ConfigMgr.h"
#include "host/Statistic.h"

namespace Tilecraft::Game::UI {
namespace {

using namespace Engine;
using namespace Common;
using ::Common::GameCore::BaseView;
using ::Common::GameCore::ConfigMgr;

// Shared by the bar's fill and its two sliding markers, so that they arrive together.
constexpr float kBarTweenSeconds = 0.15f;

template <class K>
int CountIn(const std::map<K, int>& m, K key) {
  // A key that is absent means none collected yet. The lookup uses find because the map is const
  // and operator[] would have to insert.
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// The name becomes part of a sprite path in GoalPicturePath, "Blue" giving
// "Sprites/Game/BlueCandy", so it must match the picture's name exactly.
const char* CandyName(CandyColor c) {
  switch (c) {
    case CandyColor::Blue:
      return "Blue";
    case CandyColor::Green:
      return "Green";
    case CandyColor::Orange:
      return "Orange";
    case CandyColor::Purple:
      return "Purple";
    case CandyColor::Red:
      return "Red";
    case CandyColor::Yellow:
      return "Yellow";
  }
  // Reached only by a value outside the cases above; the path then still names a candy.
  return "Blue";
}

const char* ElementName(ElementType e) {
  switch (e) {
    case ElementType::Honey:
      return "Honey";
    case ElementType::Ice:
      return "Ice";
    case ElementType::Syrup1:
      return "Syrup1";
    case ElementType::Syrup2:
      return "Syrup2";
    case ElementType::None:
      break;
  }
  // None has no picture. GoalPicturePath then returns just the folder, which is not an empty
  // string, so Fill tries it and depends on putting the earlier sprite back.
  return "";
}

const char* BlockName(SpecialBlockType b) {
  switch (b) {
    case SpecialBlockType::Marshmallow:
      return "Marshmallow";
    case SpecialBlockType::Chocolate:
      return "Chocolate";
    case SpecialBlockType::Unbreakable:
      return "Unbreakable";
  }
  return "";
}

// The target and the count collected so far of a collect goal; false for the other goals.
bool CollectFigures(const Goal& goal, const GameState& s, int& target, int& collected) {
  // The outputs are written only when the answer is true, so callers check it before reading them.
  // A new kind of collect goal needs a branch here, in PieceOf and in GoalPicturePath.
  if (auto* candy = dynamic_cast<const CollectCandyGoal*>(&goal)) {
    target = candy->amount, collected = CountIn(s.collectedCandies, candy->candyType);
    return true;
  }
  if (auto* element = dynamic_cast<const CollectElementGoal*>(&goal)) {
    target = element->amount, collected = CountIn(s.collectedElements, element->elementType);
    return true;
  }
  if (auto* block = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) {
    target = block->amount, collected = CountIn(s.collectedSpecialBlocks, block->specialBlockType);
    return true;
  }
  if (auto* item = dynamic_cast<const CollectCollectableGoal*>(&goal)) {
    target = item->amount, collected = CountIn(s.collectedCollectables, item->collectableType);
    return true;
  }
  return false;
}

// What the board reports for a piece of a collect goal; false for the other goals.
bool PieceOf(const Goal& goal, CollectedPiece& out) {
  using Kind = CollectedPiece::Kind;
  // The value is the plain number of the goal's own enum, so a candy and an element can carry the
  // same one. Kind and value identify a piece only together, which is how IconFor compares them.
  if (auto* candy = dynamic_cast<const CollectCandyGoal*>(&goal))
    out = {Kind::Candy, static_cast<int>(candy->candyType)};
  else if (auto* element = dynamic_cast<const CollectElementGoal*>(&goal))
    out = {Kind::Element, static_cast<int>(element->elementType)};
  else if (auto* block = dynamic_cast<const CollectSpecialBlockGoal*>(&goal))
    out = {Kind::SpecialBlock, static_cast<int>(block->specialBlockType)};
  else if (auto* item = dynamic_cast<const CollectCollectableGoal*>(&goal))
    out = {Kind::Collectable, static_cast<int>(item->collectableType)};
  else
    return false;
  return true;
}

ProceduralAnimation* Animator(Node* node) {
  if (!node) return nullptr;
  // Reuses the node's animation component if it has one, so repeated calls do not stack a second
  // one on the same node.
  auto* a = node->GetComponent<ProceduralAnimation>();
  return a ? a : node->AddComponent<ProceduralAnimation>();
}

void Fire(Node* node, const char* trigger) {
  // A null node is ignored, so callers may pass parts that the template lacks.
  if (auto* a = Animator(node)) a->Play(trigger);
}

template <class T>
T* Part(const Node* root, const std::string& path) {
  return BaseView::Find<T>(root, path);
}

}  // namespace

// Gives an empty string for a goal without a picture, such as a score goal; Fill then leaves the
// icon's sprite alone.
std::string GoalPicturePath(const Goal& goal) {
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal))
    return std::string("Sprites/Game/") + CandyName(g->candyType) + "Candy";
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal))
    return std::string("Sprites/Game/") + ElementName(g->elementType);
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal))
    return std::string("Sprites/Game/") + BlockName(g->specialBlockType);
  // Any collectable other than the watermelon is shown as the cherry, so a third one needs its own
  // case.
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal))
    return g->collectableType == CollectableType::Watermelon ? "Sprites/Game/Watermelon" : "Sprites/Game/Cherry";
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) return "Sprites/Game/Chocolate";
  return "";
}

// --- GoalUiElement ---

void GoalUiElement::Awake() {
  Node* n = GetNode();
  image = Part<Image>(n, "Content/Icon");
  amountText = Part<Text>(n, "Content/Count");
  tickImage = BaseView::Find(n, "Content/Tick");
  crossImage = BaseView::Find(n, "Content/Cross");
  // Both marks start hidden; SetCompletedTick shows one of them when the goal is decided.
  if (tickImage) tickImage->SetActive(false);
  if (crossImage) crossImage->SetActive(false);
}

void GoalUiElement::Fill(Goal& goal, int amountSize) {
  // The icon keeps a plain pointer and does not own the goal, so the goal must outlive it or the
  // icons must be rebuilt first. Fill resets neither the count nor the marks: it is meant for a
  // fresh icon, as SetGoals makes them.
  currentGoal = &goal;
  if (amountText) amountText->fontSize = amountSize;
  // A missing picture leaves the template's one.
  const std::string picture = GoalPicturePath(goal);
  if (image && !picture.empty()) {
    auto previous = image->sprite;
    image->SetSprite(picture);
    if (!image->sprite) image->sprite = previous;
  }
  collects = PieceOf(goal, piece);
  int collected = 0;
  // Only the target is wanted here, so a blank state stands in and the collected count is dropped.
  if (CollectFigures(goal, GameState{}, targetAmount, collected)) {
    if (amountText) amountText->text = std::to_string(targetAmount);
  } else if (dynamic_cast<DestroyAllChocolateGoal*>(&goal)) {
    if (amountText) amountText->text = ConfigMgr::Instance().GetMessage("ready_all");
  }
}

void GoalUiElement::UpdateGoal(const GameState& state) {
  if (!currentGoal) return;
  if (auto* chocolate = dynamic_cast<DestroyAllChocolateGoal*>(currentGoal)) {
    // The goal's own completed flag is the guard that keeps later updates from repeating the tick
    // and the sound.
    if (state.destroyedAllChocolates && !chocolate->completed) {
      chocolate->completed = true;
      SetCompletedTick(true);
      // Counts each time the goal is reached, even when no sound player is set.
      ++reachedSounds;
      if (sounds) sounds->PlaySound("ReachedGoal");
    }
    return;
  }
  int target = 0, collected = 0;
  if (!CollectFigures(*currentGoal, state, target, collected)) return;
  // A finished goal stops here, so pieces collected beyond the target change nothing.
  if (currentAmount == targetAmount) return;
  // Updates may come without any change for this goal; leaving early keeps the label from pulsing
  // each time.
  if (collected == currentAmount) return;
  currentAmount = collected;
  if (currentAmount >= targetAmount) {
    // One update can overshoot. With a target of 20, a step from 18 to 23 is stored as 20, so the
    // label reads 0 rather than -3 and the check above recognises the goal as finished.
    currentAmount = targetAmount;
    SetCompletedTick(true);
    ++reachedSounds;
    if (sounds) sounds->PlaySound("ReachedGoal");
  }
  if (amountText) {
    amountText->text = std::to_string(targetAmount - currentAmount);
    // On the finishing step SetCompletedTick has already switched the label off, so the pulse
    // plays only while a count is still visible.
    if (amountText->GetNode()->ActiveInHierarchy()) Fire(amountText->GetNode(), "GoalAchieved");
  }
}

void GoalUiElement::SetCompletedTick(bool completed) {
  // Set for the tick and the cross alike: either way the count disappears and IconFor stops
  // sending pieces to this icon.
  isCompleted = true;
  if (amountText) amountText->GetNode()->SetActive(false);
  if (completed) {
    if (tickImage) tickImage->SetActive(true);
    if (image) Fire(image->GetNode(), "GoalAchieved");
    Fire(tickImage, "GoalAchieved");
  } else if (crossImage) {
    crossImage->SetActive(true);
  }
}

// --- ProgressStar ---

void ProgressStar::Awake() {
  image = GetNode()->GetComponent<Image>();
  animator = Animator(GetNode());
  Deactivate();
}

void ProgressStar::Activate() {
  // Has no guard against repeats; the bar's achieved flags see to it that a star pops once per
  // Fill.
  lit = true;
  if (image) image->SetSprite(onSprite);
  if (animator) animator->Play("Pop");
}

void ProgressStar::Deactivate() {
  lit = false;
  if (image) image->SetSprite(offSprite);
}

// --- ProgressBar ---

void ProgressBar::Awake() {
  Node* n = GetNode();
  progressBarImage = Part<Image>(n, "Fill");
  const char* names[3] = {"Star1", "Star2", "Star3"};
  for (size_t i = 0; i < 3; ++i)
    if (Node* s = BaseView::Find(n, names[i])) stars[i] = s->AddComponent<ProgressStar>();
  girlAvatar = BaseView::Find(n, "AvatarGirl");
  boyAvatar = BaseView::Find(n, "AvatarBoy");
  ScorePop = Part<RectTransform>(n, "ScorePop");
  indicate = Part<RectTransform>(n, "indicate");
  // A stored 0 or no stored choice shows the girl, any other value the boy. Only the avatar shown
  // gets the animator that plays "Happy".
  const bool girl = Store::Shared().GetInt("avatar_selected", 0) == 0;
  if (girlAvatar) girlAvatar->SetActive(girl);
  if (boyAvatar) boyAvatar->SetActive(!girl);
  avatarAnimator = Animator(girl ? girlAvatar : boyAvatar);
}

// Each branch scales the whole score, not the part past the previous star. With thresholds 1000,
// 2000 and 3000, a score of 500 gives 0.25, 1000 gives 0.6, 2000 about 0.83 and 3000 gives 0.9.
// Beyond the third star the result keeps growing and passes 1 after 4500.
float ProgressBar::FillFor(int score, int s1, int s2, int s3) {
  // A threshold of 0 or less is already reached: its part of the bar is full, never divided by.
  if (s1 > 0 && score < s1) return static_cast<float>(score) * 0.5f / static_cast<float>(s1);
  if (s2 > 0 && score < s2) return static_cast<float>(score) * 0.2f / static_cast<float>(s2) + 0.5f;
  if (s3 > 0) return static_cast<float>(score) * 0.2f / static_cast<float>(s3) + 0.7f;
  return 0.9f;
}

// Percent of the third star's score, rounded down: 1500 of 4000 gives 37. Without a positive third
// threshold it is 100, which also avoids a division by zero.
int ProgressBar::GetProgressValue(int value) const { return star3 > 0 ? value * 100 / star3 : 100; }

void ProgressBar::Fill(int score1, int score2, int score3) {
  // Emptied first because the tween in UpdateProgressBar starts from the current fill.
  if (progressBarImage) progressBarImage->fillAmount = 0;
  star1 = score1, star2 = score2, star3 = score3;
  UpdateProgressBar(0);
  // Cleared after the update, not before: a threshold of 0 lights its star during the update at
  // score 0, and this puts every star out again. Such a star then lights on the next update.
  achieved = {};
  for (ProgressStar* s : stars)
    if (s) s->Deactivate();
}

void ProgressBar::UpdateProgressBar(int score) {
  const float v = FillFor(score, star1, star2, star3);
  // Holds the value the bar is heading for, while fillAmount lags behind during the tween.
  targetFill = v;
  if (progressBarImage) {
    Image* img = progressBarImage;
    Tweens()
        .Value(img->fillAmount, v, kBarTweenSeconds, [img](float f) { img->fillAmount = f; })
        .SetTarget(img->GetNode());
  }
  // FillFor can exceed 1 for high scores; the cap stops the markers at the end of the bar.
  const float shown = std::min(v, 1.f);
  auto slide = [](RectTransform* rt, float x) {
    if (!rt) return;
    const float from = rt->anchoredPosition.x;
    Tweens().Value(from, x, kBarTweenSeconds, [rt](float px) { rt->anchoredPosition.x = px; }).SetTarget(rt->GetNode());
  };
  // The marker runs from -70 for an empty bar through 340 at half to 750 when full; the one below
  // runs from -18 through 420 to 858.
  slide(ScorePop, shown * 820 - 70);
  slide(indicate, shown * 876 - 18);
  const int thresholds[3] = {star1, star2, star3};
  for (size_t i = 0; i < 3; ++i) {
    // Each star is checked on its own, so one big gain can light several: from 0 to 2500 with
    // thresholds 1000, 2000 and 3000 lights two, each with its sound. A lit star stays lit until
    // Fill.
    if (score < thresholds[i] || achieved[i]) continue;
    achieved[i] = true;
    if (stars[i]) stars[i]->Activate();
    if (avatarAnimator) avatarAnimator->Play("Happy");
    if (sounds) sounds->PlaySound("StarProgressBar");
  }
}

// --- GameUi ---

void GameUi::Awake() {
  Node* n = GetNode();
  goalGroup = BaseView::Find(n, "TopBar/Goals");
  limitTitleText = Part<Text>(n, "TopBar/LimitTitle");
  limitText = Part<Text>(n, "TopBar/LimitBadge/lb_limit");
  scoreText = Part<Text>(n, "TopBar/lb_score");
  levelText = Part<Text>(n, "TopBar/LevelPlate/lb_level");
  if (Node* bar = BaseView::Find(n, "TopBar/ProgressBar")) progressBar = bar->AddComponent<ProgressBar>();
  scoreGoalItem = BaseView::Find(n, "TopBar/ScoreGoalItem");
  scoreGoalItemText = Part<Text>(n, "TopBar/ScoreGoalItem/Text");
  scoreGoalOnlyItem = BaseView::Find(n, "TopBar/ScoreGoalOnlyItem");
  scoreGoalOnlyItemText = Part<Text>(n, "TopBar/ScoreGoalOnlyItem/Text");
  scoreGoalOnlyItemReach = Part<Text>(n, "TopBar/ScoreGoalOnlyItem/Reach");
  if (auto* title = Part<Text>(n, "TopBar/ScoreTitle")) title->text = ConfigMgr::Instance().GetMessage("win_score");
  topBar = Part<RectTransform>(n, "TopBar");
  bottomBar = Part<RectTransform>(n, "BottomBar");
  if (Node* badge = BaseView::Find(n, "TopBar/LimitBadge/lb_limit")) {
    limitPulse = badge->GetComponent<LimitPulse>();
    // The pulse sits on the same node as the limit's label and needs that label handed to it.
    if (!limitPulse) limitPulse = badge->AddComponent<LimitPulse>();
    limitPulse->label = limitText;
  }
  // Above the board and the bars, below the booster panel and the scene's popups.
  Node* layer = n->CreateChild("Effects");
  layer->AddComponent<RectTransform>()->Stretch();
  if (bottomBar) layer->SetSiblingIndex(bottomBar->GetNode()->GetSiblingIndex() + 1);
  effects = layer->AddComponent<HudEffects>();
  Rect safe = Device::SafeArea();
  Vec2 screen = Canvas::ScreenSize();
  // Must follow the lookup of both bars, which it makes taller.
  ApplySafeArea(safe.x, safe.y, safe.w, safe.h, screen.y);
  Brightvale::Statistic::Upload(Brightvale::Statistic::SubUiShow(), "",
                                std::string(Brightvale::Name(Brightvale::SubUiTabType::InGame)));
}

void GameUi::ApplySafeArea(float, float safeY, float, float safeH, float screenH) {
  // The device's rectangle has its origin at the bottom left: y is what the bottom edge gives
  // up (home indicator), the rest above the rectangle is the top's (notch).
  const float topInset = std::max(0.f, screenH - safeY - safeH);
  // On a screen 2400 high with a safe area from y = 60 and 2240 high, the top bar grows by 100 and
  // the bottom bar by 60. The insets are added to the current heights, so a second call would add
  // them again.
  const float bottomInset = std::max(0.f, safeY);
  if (topBar && topInset > 0) topBar->sizeDelta.y += topInset;
  if (bottomBar && bottomInset > 0) bottomBar->sizeDelta.y += bottomInset;
}

void GameUi::SetLevelText(const Level& level) {
  auto& cfg = ConfigMgr::Instance();
  if (scoreGoalOnlyItemReach) scoreGoalOnlyItemReach->text = cfg.GetMessage("game_reach_score");
  if (levelText) levelText->text = cfg.GetMessageFormat("ready_level", {level.id});
}

std::vector<GoalUiElement*> GameUi::GoalIcons() const {
  std::vector<GoalUiElement*> out;
  if (!goalGroup) return out;
  // Walks the children in order, so the icons come out in the order SetGoals created them;
  // children without a GoalUiElement are passed over.
  for (size_t i = 0; i < goalGroup->ChildCount(); ++i) {
    Node* c = goalGroup->Child(i);
    if (auto* g = c->GetComponent<GoalUiElement>()) out.push_back(g);
  }
  return out;
}

void GameUi::SetLimitType(LimitType type) {
  // Remembered for SetLimit(int), which must tell the pulse whether its number means seconds or
  // moves.
  timeLimit_ = type == LimitType::Time;
  if (type == LimitType::Time && limitText) limitText->fontSize = 200;
  if (limitTitleText)
    limitTitleText->text =
        ConfigMgr::Instance().GetMessage(type == LimitType::Time ? "game_limit_time" : "game_limit_moves");
}

void GameUi::SetLimit(int limit) {
  if (limitText) limitText->text = std::to_string(limit);
  if (limitPulse) limitPulse->SetLeft(limit, timeLimit_);
}

void GameUi::SetLimit(const std::string& text) {
  if (limitText) limitText->text = text;
  // The clock's "mm:ss".
  int minutes = 0, seconds = 0;
  // "01:30" reaches the pulse as 90 seconds. Text that does not hold both numbers is still shown
  // but leaves the pulse as it was.
  if (limitPulse && std::sscanf(text.c_str(), "%d:%d", &minutes, &seconds) == 2)
    limitPulse->SetLeft(minutes * 60 + seconds, true);
}

void GameUi::EndWarnings() {
  // Pieces in the air still land: the last ones are often what met the goal.
  if (limitPulse) limitPulse->Stop();
}

void GameUi::ResumeWarnings() {
  // The counterpart of EndWarnings: the scene calls it when the level restarts or continues after
  // a loss.
  if (limitPulse) limitPulse->Resume();
}

void GameUi::ShowScorePopup(int points, Vec3 centre, int color) {
  // The centre is a point in the board's world and has to be converted to the canvas on which the
  // effects are drawn.
  if (effects) effects->ShowScore(points, HudEffects::WorldToCanvas(centre, *GetNode()), color);
}

GoalUiElement* GameUi::IconFor(CollectedPiece piece) const {
  if (!goalGroup) return nullptr;
  for (size_t i = 0; i < goalGroup->ChildCount(); ++i) {
    auto* icon = goalGroup->Child(i)->GetComponent<GoalUiElement>();
    // Finished goals are passed over. If two goals want the same piece, the first one still open
    // in list order receives it.
    if (icon && icon->collects && !icon->isCompleted && icon->piece.kind == piece.kind &&
        icon->piece.value == piece.value)
      return icon;
  }
  return nullptr;
}

void GameUi::ShowCollected(CollectedPiece piece, Vec3 position) {
  GoalUiElement* icon = IconFor(piece);
  // A piece that no open goal asks for gets no flight. The count itself is not changed here; it
  // comes from the state given to UpdateGoals.
  if (icon && effects) effects->Fly(HudEffects::WorldToCanvas(position, *GetNode()), *icon);
}

void GameUi::SetScore(int score) {
  if (scoreText) scoreText->text = std::to_string(score);
}

// Old icons are removed at once, not at some later point, because the loop runs until the group
// has no children. Icon pointers taken before this call are invalid after it.
void GameUi::SetGoals(const std::vector<std::unique_ptr<Goal>>& goals, bool scaleImages) {
  if (!goalGroup) return;
  while (goalGroup->ChildCount() > 0) goalGroup->Child(goalGroup->ChildCount() - 1)->DestroyImmediate();
  const ReachScoreGoal* score = nullptr;
  int others = 0;
  for (auto& g : goals) {
    if (auto* s = dynamic_cast<const ReachScoreGoal*>(g.get())) {
      // Only the first score goal is shown; others of that kind are neither displayed nor counted
      // as icons.
      if (!score) score = s;
    } else {
      ++others;
    }
  }
  // Three layouts: a score goal alone gets the large item, a score goal beside others the small
  // one, and without a score goal both are hidden.
  if (score && others == 0) {
    if (scoreGoalItem) scoreGoalItem->SetActive(false);
    if (scoreGoalOnlyItem) scoreGoalOnlyItem->SetActive(true);
    if (scoreGoalOnlyItemText) scoreGoalOnlyItemText->text = std::to_string(score->score);
  } else if (score) {
    if (scoreGoalOnlyItem) scoreGoalOnlyItem->SetActive(false);
    if (scoreGoalItem) scoreGoalItem->SetActive(true);
    if (scoreGoalItemText) scoreGoalItemText->text = std::to_string(score->score);
  } else {
    if (scoreGoalItem) scoreGoalItem->SetActive(false);
    if (scoreGoalOnlyItem) scoreGoalOnlyItem->SetActive(false);
  }
  for (auto& g : goals) {
    if (dynamic_cast<const ReachScoreGoal*>(g.get())) continue;
    Node* copy = Resources::LoadTemplate(goalTemplate, goalGroup);
    // Every icon uses the same template, so if it fails to load there is no point in trying the
    // remaining goals.
    if (!copy) break;
    auto* icon = copy->AddComponent<GoalUiElement>();
    // Set before the icon sees any state, so that even a goal reached on the first update has its
    // sound.
    icon->sounds = sounds;
    icon->Fill(*g, 80);
  }
  // The icons share the group's width evenly, in list order.
  std::vector<GoalUiElement*> icons = GoalIcons();
  const auto* groupRect = goalGroup->GetComponent<RectTransform>();
  const float width = groupRect ? groupRect->sizeDelta.x : 0;
  const float n = static_cast<float>(icons.size());
  for (size_t i = 0; i < icons.size(); ++i) {
    auto* r = icons[i]->GetNode()->GetComponent<RectTransform>();
    if (!r) continue;
    // An icon gets its own width or an even share, whichever is smaller, and the row is centred on
    // 0. In a group 600 wide with icons of 160, three stand at -160, 0 and 160; five get cells of
    // 120 and run from -240 to 240.
    const float cell = std::min(r->sizeDelta.x, n > 0 ? width / n : width);
    r->anchoredPosition = {(static_cast<float>(i) - (n - 1) / 2) * cell, 0};
  }
  // Shrinks the icons after they are placed, so their spacing stays the same and gaps open between
  // them.
  if (scaleImages && others >= 3)
    for (GoalUiElement* icon : icons) icon->GetNode()->localScale = {0.8f, 0.8f, 1};
}

void GameUi::UpdateGoals(const GameState& state) {
  for (GoalUiElement* icon : GoalIcons()) icon->UpdateGoal(state);
}

void GameUi::InitializeProgressBar(int score1, int score2, int score3) {
  if (progressBar) {
    // The bar is created in Awake, while the scene's builder sets the sounds only after adding
    // this component, so they are passed on here, before Fill.
    progressBar->sounds = sounds;
    progressBar->Fill(score1, score2, score3);
  }
}

void GameUi::SetProgressBar(int score) {
  if (progressBar) progressBar->UpdateProgressBar(score);
}

}  // namespace Tilecraft::Game::UI
