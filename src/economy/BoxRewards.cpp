/*
 * Credits a box reward to the player's booster counts and names the image for each reward type.
 * In-game boosters are counted in the shared store and announced by a notice, while start boosters
 * go through GameModel. Each call adds the amount again, so a reward must be credited once.
 */
#include "economy/BoxRewards.h"

#include "economy/GameModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Store.h"
#include "framework/Notice.h"

namespace Brightvale {
namespace {

// An absent key counts as 0. The new total is stored before the notice goes out, so a listener
// that reads the store sees the same number the notice carries: 3 held plus 2 gives 5 in both.
void AddBoosters(BoosterType type, ENotice notice, int amount) {
  auto& store = Engine::Store::Shared();
  std::string key = PlainKeys::NumBoosters(type);
  int count = static_cast<int>(store.GetInt(key, 0)) + amount;
  store.SetInt(key, count);
  NoticeCenter::Instance().SentNotification(notice, Notice(count));
}

void AddStartBoosters(StartDashBoosterType type, int amount) {
  auto& model = GameModel::Instance();
  model.SetOpenBoosterCount(type, model.GetOpenBoosterCount(type) + amount);
}

}  // namespace

void CreditBoxReward(const StarReward& reward) {
  switch (reward.type) {
    case BoxType::Lollipop:
      AddBoosters(BoosterType::Lollipop, ENotice::Lollipop, reward.amount);
      break;
    case BoxType::Switch:
      AddBoosters(BoosterType::Switch, ENotice::Switch, reward.amount);
      break;
    case BoxType::ColorBomb:
      AddBoosters(BoosterType::ColorBomb, ENotice::ColorBomb, reward.amount);
      break;
    case BoxType::ReplaceWithSpecial:
      AddStartBoosters(StartDashBoosterType::ReplaceWithSpecial, reward.amount);
      break;
    case BoxType::ReplaceWithColorBomb:
      AddStartBoosters(StartDashBoosterType::ReplaceWithColorBomb, reward.amount);
      break;
    case BoxType::AddMoves:
      AddStartBoosters(StartDashBoosterType::AddMoves, reward.amount);
      break;
    // These types change no count here, so crediting them through this function has no effect.
    case BoxType::Bomb:
    case BoxType::Coin:
    case BoxType::Cash:
      break;
  }
}

std::string BoxItemSprite(BoxType type) {
  switch (type) {
    case BoxType::Lollipop:
      return "img_item_chui_2";
    case BoxType::Switch:
      return "img_item_shou";
    case BoxType::ColorBomb:
      return "img_item_chui";
    case BoxType::ReplaceWithSpecial:
      return "img_item_huojian";
    case BoxType::ReplaceWithColorBomb:
      return "img_item_hua";
    case BoxType::AddMoves:
      return "img_item_bushu2";
    case BoxType::Coin:
      return "img_item_jinbi";
    case BoxType::Cash:
      return "img_item_qian";
    // Bomb has no image of its own and leaves the switch for the coin image below, as would a
    // value outside the enum.
    case BoxType::Bomb:
      break;
  }
  return "img_item_jinbi";
}

}  // namespace Brightvale
