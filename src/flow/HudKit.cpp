/*
 * Builds labels and decorative images as child nodes of whatever parent is passed in, and turns
 * goal and score data into what the HUD shows. The two halves don't depend on each other: the
 * builders touch nodes, while the goal and star bar functions read their arguments and return
 * plain values. Goals are told apart by their dynamic type, so a new kind of goal needs its own
 * branch in the icon function and in the count function, or it gets their fallbacks. No state is
 * kept between calls.
 */
#include "flow/HudKit.h"

#include <algorithm>

#include "board/GameState.h"
#include "board/Goal.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"

namespace Tilecraft::Game::Scenes::Hud {

using namespace Engine;
using namespace Common;

Text* AddText(Node& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 pos, int fontSize, Color outline,
              TextAnchor align) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, pos);
  auto* t = n->AddComponent<Text>();
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = Color::White();
  t->outlineColor = outline;
  t->outlineWidth = fontSize >= 40 ? 4 : 3;
  // Long numbers and translated words shrink rather than spill out of their plate.
  t->bestFit = true;
  // Half the size, but not under 10: a 30 label may shrink to 15, while a 16 label stops at 10
  // instead of 8.
  t->minSize = std::max(10, fontSize / 2);
  return t;
}

// Hands back the same pointer, so a call can wrap AddText and go on to set the text. The label
// must not be null.
Text* OnCream(Text* text) {
  text->color = kBrown;
  text->outlineWidth = 0;
  return text;
}

Image* AddImage(Node& parent, const char* name, const std::string& sprite, Vec2 anchor, Vec2 size, Vec2 pos,
                bool sliced) {
  Node* n = parent.CreateChild(name);
  n->AddComponent<RectTransform>()->SetAnchoredBox(anchor, size, pos);
  auto* image = n->AddComponent<Image>();
  image->SetSprite(sprite);
  image->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
  // A sliced picture stretches to fill its box, so the aspect is kept just for simple ones.
  image->preserveAspect = !sliced;
  // Lets an icon or badge lie on a button without catching the tap meant for it.
  image->raycastTarget = false;
  return image;
}

// Call it after SetAnchoredBox, which would otherwise overwrite the pivot. A node without a
// RectTransform is left as it is.
void CentreOnAnchor(Node& node) {
  if (auto* rt = node.GetComponent<RectTransform>()) rt->pivot = {0.5f, 0.5f};
}

namespace {

const char* CandySprite(CandyColor c) {
  switch (c) {
    case CandyColor::Blue:
      return "Sprites/Game/BlueCandy";
    case CandyColor::Green:
      return "Sprites/Game/GreenCandy";
    case CandyColor::Orange:
      return "Sprites/Game/OrangeCandy";
    case CandyColor::Purple:
      return "Sprites/Game/PurpleCandy";
    case CandyColor::Red:
      return "Sprites/Game/RedCandy";
    case CandyColor::Yellow:
      return "Sprites/Game/YellowCandy";
  }
  return "Sprites/Game/BlueCandy";
}

const char* ElementSprite(ElementType e) {
  switch (e) {
    case ElementType::Honey:
      return "Sprites/Game/Honey";
    case ElementType::Ice:
      return "Sprites/Game/Ice";
    case ElementType::Syrup1:
      return "Sprites/Game/Syrup1";
    case ElementType::Syrup2:
      return "Sprites/Game/Syrup2";
    // None has no picture of its own and shares the fallback after the switch.
    case ElementType::None:
      break;
  }
  return "Sprites/Game/Honey";
}

const char* BlockSprite(SpecialBlockType b) {
  switch (b) {
    case SpecialBlockType::Marshmallow:
      return "Sprites/Game/Marshmallow";
    case SpecialBlockType::Chocolate:
      return "Sprites/Game/Chocolate";
    case SpecialBlockType::Unbreakable:
      return "Sprites/Game/Unbreakable";
  }
  return "Sprites/Game/Marshmallow";
}

const char* CollectableSprite(CollectableType c) {
  return c == CollectableType::Watermelon ? "Sprites/Game/Watermelon" : "Sprites/Game/Cherry";
}

template <class K>
int CountIn(const std::map<K, int>& m, K key) {
  // Uses find because the map is const and a kind not collected yet has no entry; that counts as
  // 0.
  auto it = m.find(key);
  return it == m.end() ? 0 : it->second;
}

// With 20 wanted and 23 collected this gives "0", not "-3".
std::string Remaining(int amount, int collected) { return std::to_string(std::max(0, amount - collected)); }

}  // namespace

std::string GoalIconSprite(const Goal& goal) {
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal)) return CandySprite(g->candyType);
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal)) return ElementSprite(g->elementType);
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal)) return BlockSprite(g->specialBlockType);
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal)) return CollectableSprite(g->collectableType);
  // Has no field to read, so the type alone decides the picture.
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) return "Sprites/Game/Chocolate";
  return "UI/Atlas/Dialog/StarYellow";
}

std::string GoalCountText(const Goal& goal, const GameState& s) {
  if (auto* g = dynamic_cast<const ReachScoreGoal*>(&goal)) return std::to_string(g->score);
  if (auto* g = dynamic_cast<const CollectCandyGoal*>(&goal))
    return Remaining(g->amount, CountIn(s.collectedCandies, g->candyType));
  if (auto* g = dynamic_cast<const CollectElementGoal*>(&goal))
    return Remaining(g->amount, CountIn(s.collectedElements, g->elementType));
  if (auto* g = dynamic_cast<const CollectSpecialBlockGoal*>(&goal))
    return Remaining(g->amount, CountIn(s.collectedSpecialBlocks, g->specialBlockType));
  if (auto* g = dynamic_cast<const CollectCollectableGoal*>(&goal))
    return Remaining(g->amount, CountIn(s.collectedCollectables, g->collectableType));
  return "";
}

// The flag matters to the chocolate goal alone; other goals go by IsComplete.
bool GoalShownComplete(const Goal& goal, const GameState& state, bool noChocolateLeft) {
  if (dynamic_cast<const DestroyAllChocolateGoal*>(&goal)) return noChocolateLeft || goal.IsComplete(state);
  return goal.IsComplete(state);
}

// With star scores 100, 300 and 600, a score of 200 fills the first third, then half of the second
// (100 of 200), so fill is 1.5 / 3 = 0.5 and one marker is lit.
StarBar ComputeStarBar(int score, const std::array<int, 3>& starScores) {
  // The markers sit evenly along the bar and each third of the bar fills from one star's score to
  // the next, so close star scores still read apart. A third whose span is empty (a threshold <= 0
  // or not above the one before) counts as filled once reached.
  StarBar bar;
  // Turns false at the first third that isn't full. Later rounds then set just their marker and
  // lit flag, which don't depend on the fill.
  bool filling = true;
  int from = 0;
  for (size_t i = 0; i < 3; ++i) {
    const int to = starScores[i];
    bar.marker[i] = static_cast<float>(i + 1) / 3.f;
    bar.lit[i] = to <= 0 || score >= to;
    if (filling) {
      // The second test also keeps the division below from a zero or negative span.
      if (score >= to || to <= from) {
        bar.fill = bar.marker[i];
      } else {
        float part = static_cast<float>(score - from) / static_cast<float>(to - from);
        // The clamp matters for a score under `from`, such as a negative one, which gives an empty
        // part.
        bar.fill = (static_cast<float>(i) + std::clamp(part, 0.f, 1.f)) / 3.f;
        filling = false;
      }
    }
    // The start never moves back: with 200, 100 and 300 the last third still runs from 200 to 300,
    // so a score of 250 fills half of it.
    from = std::max(from, to);
  }
  return bar;
}

}  // namespace Tilecraft::Game::Scenes::Hud
