/*
 * Connects the booster buttons, their locks and the level chest to stored stock and to the game
 * scene. The bar creates and wires its buttons on Awake; SetData must follow, because it hands
 * them the scene and shows either the button or its lock for each booster the level can offer. A
 * press reads the stock from the store and goes to booster mode or to the shop. Counters change
 * through direct updates and through notices, which each button subscribes to in Setup and leaves
 * in OnDestroy.
 */
#include "flow/BoosterBar.h"
#include "framework/UIMgr.h"

#include "board/GameBoard.h"
#include "board/Level.h"
#include "economy/LevelModel.h"
#include "economy/RewardDialogs.h"
#include "engine/Log.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/GameScene.h"
#include "flow/ShopDialogs.h"
#include "framework/BaseView.h"
#include "framework/Notice.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"

namespace Tilecraft::Game::UI {
namespace {

using Common::BoosterType;
using ::Common::GameCore::BaseView;

Brightvale::UIButton* ButtonOn(Engine::Node* node) {
  return node ? node->GetComponent<Brightvale::UIButton>() : nullptr;
}

int NoticeFor(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return static_cast<int>(Brightvale::ENotice::Lollipop);
    case BoosterType::Switch:
      return static_cast<int>(Brightvale::ENotice::Switch);
    case BoosterType::ColorBomb:
      return static_cast<int>(Brightvale::ENotice::ColorBomb);
    case BoosterType::Bomb:
      break;
  }
  // The bomb has no notice; callers test for a value of 0 or more before they register or remove a
  // handler.
  return -1;
}

}  // namespace

// --- BuyBoosterButton ---

void BuyBoosterButton::Setup(BoosterType type) {
  boosterType = type;
  Engine::Node* n = GetNode();
  amountGroup = BaseView::Find(n, "amount");
  amountText = BaseView::Find<Engine::Text>(n, "amount/num");
  moreGroup = BaseView::Find(n, "more");
  if (auto* b = ButtonOn(n)) b->OnClick([this](Brightvale::UIButton&) { OnButtonPressed(); });
  noticeType = NoticeFor(type);
  if (noticeType >= 0)
    Brightvale::NoticeCenter::Instance().Register(noticeType,
                                                  Brightvale::NoticeHandler::Of(this, &BuyBoosterButton::OnNotice));
  // Shows the stored stock at once, since a notice arrives only when one is sent later.
  UpdateAmount(StoredAmount());
}

void BuyBoosterButton::OnDestroy() {
  // The handler is rebuilt from the same object and method as in Setup so that it names the same
  // registration; leaving it registered would let a notice reach a destroyed button.
  if (noticeType >= 0)
    Brightvale::NoticeCenter::Instance().Remove(noticeType,
                                                Brightvale::NoticeHandler::Of(this, &BuyBoosterButton::OnNotice));
}

void BuyBoosterButton::OnNotice(int, const std::any& payload) {
  int value = 0;
  // The payload may be a Notice or a bare int. The pointer form of any_cast gives null on a type
  // mismatch instead of throwing, so any other payload leaves the value at 0.
  if (auto* n = std::any_cast<Brightvale::Notice>(&payload))
    value = n->GetInt();
  else if (auto* i = std::any_cast<int>(&payload))
    value = *i;
  if (amountGroup) amountGroup->SetActive(true);
  if (amountText) amountText->text = std::to_string(value);
  if (moreGroup) moreGroup->SetActive(false);
}

int BuyBoosterButton::StoredAmount() const {
  return static_cast<int>(Engine::Store::Shared().GetInt(Common::BoosterStoreKey(boosterType), 0));
}

// Shows either the counter or the "more" mark, never both: 3 displays "3" and hides the mark, 0
// hides the counter and displays the mark.
void BuyBoosterButton::UpdateAmount(int amount) {
  if (amount != 0) {
    if (amountGroup) amountGroup->SetActive(true);
    if (amountText) amountText->text = std::to_string(amount);
    if (moreGroup) moreGroup->SetActive(false);
  } else {
    if (amountGroup) amountGroup->SetActive(false);
    if (moreGroup) moreGroup->SetActive(true);
  }
}

void BuyBoosterButton::OnButtonPressed() {
  // Before BoosterBar::SetData has passed the scene on, or while that scene has no board, a press
  // does nothing.
  if (!gameScene || !gameScene->gameBoard) return;
  if (gameScene->gameBoard->CurrentlyAwarding()) return;
  // Only a booster in stock starts booster mode: the stock never goes below 0, and a second press
  // while one is aimed changes nothing.
  if (gameScene->gameFinished || gameScene->boosterMode) return;
  // Decides by the store and not by the number on the label, which only mirrors it.
  if (StoredAmount() > 0)
    gameScene->EnableBoosterMode(*this);
  else
    ::Common::GameCore::UIMgr::Instance()->GetView<Brightvale::Game::BuyBoostersDialog>().Open(this);
}

// --- BoosterBar ---

void BoosterBar::Awake() {
  // The array index doubles as the BoosterType value, so the names must stay in enum order: index
  // 2, "button3", becomes the Switch button.
  const char* names[4] = {"button1", "button2", "button3", "button4"};
  // The null at index 1 means the bomb has no lock, and the loop leaves its locks entry null.
  const char* lockNames[4] = {"button1Lock", nullptr, "button3Lock", "button4Lock"};
  for (size_t i = 0; i < 4; ++i) {
    if (Engine::Node* n = BaseView::Find(GetNode(), names[i])) {
      buttons[i] = n->AddComponent<BuyBoosterButton>();
      buttons[i]->Setup(static_cast<BoosterType>(i));
    }
    if (lockNames[i]) {
      locks[i] = BaseView::Find(GetNode(), lockNames[i]);
      if (auto* b = ButtonOn(locks[i])) b->OnClick([this](Brightvale::UIButton&) { OnLockClick(); });
    }
  }
}

void BoosterBar::SetData(const Common::Level& level) {
  for (BuyBoosterButton* b : buttons)
    if (b) b->gameScene = gameScene;
  // The bomb is left out, so its button keeps the visibility it already has whatever the level
  // offers.
  for (BoosterType type : {BoosterType::Lollipop, BoosterType::Switch, BoosterType::ColorBomb}) {
    const size_t i = static_cast<size_t>(type);
    auto it = level.availableBoosters.find(type);
    // A booster missing from the level's map counts as unavailable, just like one listed as false.
    const bool available = it != level.availableBoosters.end() && it->second;
    if (buttons[i]) {
      buttons[i]->GetNode()->SetActive(available);
      if (available) buttons[i]->UpdateAmount(buttons[i]->StoredAmount());
    }
    if (locks[i]) locks[i]->SetActive(!available);
  }
}

void BoosterBar::OnLockClick() { Brightvale::Toast::Open("game_booster_toast"); }

// --- GiftButton ---

void GiftButton::Awake() {
  gift = BaseView::Find(GetNode(), "gift");
  money = BaseView::Find(GetNode(), "money");
  if (auto* b = ButtonOn(GetNode())) b->OnClick([this](Brightvale::UIButton&) { OnClick(); });
}

void GiftButton::SetLevel(int n) {
  level = n;
  rewardType = static_cast<RewardType>(Brightvale::LevelModel::Instance().GetChestType(n));
  // Any chest type other than 1 (coin) or 2 (cash) hides the whole button, and then neither icon
  // is switched on.
  const bool shown = rewardType == RewardType::Coin || rewardType == RewardType::Cash;
  GetNode()->SetActive(shown);
  if (gift) gift->SetActive(rewardType == RewardType::Coin);
  if (money) money->SetActive(rewardType == RewardType::Cash);
}

void GiftButton::OnClick() {
  // Captured weakly because the callback may outlive the button: if the node is gone by then, Get
  // returns null and nothing is touched.
  Engine::Weak<Engine::Node> self(GetNode());
  // The chest's offer, its video and its payment belong to the reward rules; the button goes
  // once the chest is taken.
  Brightvale::LevelChest::Press(level, [self] {
    if (auto* node = self.Get()) node->SetActive(false);
  });
}

}  // namespace Tilecraft::Game::UI
