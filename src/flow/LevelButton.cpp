/*
 * Drives one level node of the map, from template fields to the press that opens a dialog. Awake
 * looks up the child parts and hooks the press; Show then compares the button's level with the
 * player's newest one, sets the pictures and records the state. The press handler reads that
 * state, so a button that has not been shown yet counts as locked.
 */
#include "flow/LevelButton.h"

#include <nlohmann/json.hpp>

#include "economy/LivesSystem.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Store.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "flow/LevelScene.h"
#include "framework/UIButton.h"

namespace Tilecraft::Game::Scenes {

using Engine::Image;
using Engine::Text;

// LevelScene sorts its buttons and finds them by numLevel, so two buttons with the same number
// would compete for one level.
void LevelButton::ReadTemplate(const nlohmann::json& f) {
  using Engine::TemplateFields::Read;
  Read(f, "numLevel", numLevel);
  Read(f, "currentButtonSprite", currentButtonSprite);
  Read(f, "playedButtonSprite", playedButtonSprite);
  Read(f, "lockedButtonSprite", lockedButtonSprite);
  Read(f, "yellowStarSprite", yellowStarSprite);
  Read(f, "gift", gift);
  Read(f, "moneybag", moneybag);
}

// A part that is not found leaves its pointer null, and Show skips it.
void LevelButton::Awake() {
  Engine::Node* n = GetNode();
  auto part = [n](const char* path) { return n->Find(path); };
  if (auto* b = part("Button")) {
    buttonImage = b->GetComponent<Image>();
    if (auto* button = b->GetComponent<Brightvale::UIButton>())
      button->OnClick([this](Brightvale::UIButton&) { OnButtonPressed(); });
  }
  if (auto* t = part("NumBlue")) numLevelTextBlue = t->GetComponent<Text>();
  if (auto* t = part("NumPink")) numLevelTextPink = t->GetComponent<Text>();
  const char* starPaths[] = {"Stars/Star1", "Stars/Star2", "Stars/Star3"};
  for (size_t i = 0; i < stars.size(); ++i)
    if (auto* s = part(starPaths[i])) stars[i] = s->GetComponent<Image>();
  shineAnimation = part("Shine");
  if (auto* g = part("GiftIcon")) giftIcon = g->GetComponent<Image>();
}

// With next = 5, level 4 is played, 5 current and 6 locked. Parts hidden here are mostly not
// switched on again, so Show expects a node fresh from its template.
void LevelButton::Show(int next, int storedStars, int chestType) {
  const std::string number = std::to_string(numLevel);
  if (numLevelTextBlue) numLevelTextBlue->text = number;
  if (numLevelTextPink) numLevelTextPink->text = number;
  // Switches the component's whole node; generic because it serves both texts and images.
  auto setActive = [](auto* c, bool on) {
    if (c) c->GetNode()->SetActive(on);
  };
  auto showStars = [&](bool on) {
    for (Image* s : stars) setActive(s, on);
  };
  Engine::Vec2 chestAt{};
  if (numLevel == next) {
    state_ = State::Current;
    if (buttonImage) buttonImage->SetSprite(currentButtonSprite);
    showStars(false);
    if (shineAnimation) shineAnimation->SetActive(true);
    setActive(numLevelTextPink, false);
    chestAt = kCurrentChestOffset;
  } else if (numLevel < next) {
    state_ = State::Played;
    if (buttonImage) buttonImage->SetSprite(playedButtonSprite);
    setActive(numLevelTextBlue, false);
    if (shineAnimation) shineAnimation->SetActive(false);
    // 1, 2 or 3 stars turn that many yellow from the first; the rest keep their own picture.
    for (int i = 0; i < static_cast<int>(stars.size()); ++i)
      if (stars[i] && i < storedStars) stars[i]->SetSprite(yellowStarSprite);
    chestAt = kPlayedChestOffset;
  } else {
    state_ = State::Locked;
    if (buttonImage) buttonImage->SetSprite(lockedButtonSprite);
    setActive(numLevelTextBlue, false);
    setActive(numLevelTextPink, false);
    showStars(false);
    if (shineAnimation) shineAnimation->SetActive(false);
    setActive(giftIcon, false);
    // Leaves before the chest code, so a locked button shows no chest whatever chestType says.
    return;
  }
  if (!giftIcon) return;
  if (chestType == 1 || chestType == 2) {
    giftIcon->SetSprite(chestType == 1 ? gift : moneybag);
    if (auto* rect = giftIcon->GetNode()->GetComponent<Engine::RectTransform>()) rect->anchoredPosition = chestAt;
    setActive(giftIcon, true);
  } else {
    setActive(giftIcon, false);
  }
}

// Lives are read at the moment of the press, so one gained or lost since the map was built counts.
void LevelButton::OnButtonPressed() {
  if (state_ == State::Locked) return;
  LevelScene* map = LevelScene::Instance;
  if (!map) return;
  if (Brightvale::LivesSystem::Instance().Lives() >= 1)
    map->OpenReadyDialog(numLevel);
  else
    map->OpenBuyLivesDialog();
}

}  // namespace Tilecraft::Game::Scenes
