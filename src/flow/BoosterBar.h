// The booster bar of the game scene (one BuyBoosterButton per in-game booster, locks for the ones
// a level does not offer) and the level chest button (GiftButton). A button with stock starts
// booster mode; without stock it opens the booster shop.
#pragma once

#include <any>
#include <array>

#include "board/BoardInterfaces.h"
#include "board/Boosters.h"
#include "engine/Node.h"

namespace Engine {
class Text;
}

namespace Tilecraft::Game::Scenes {
class GameScene;
}

namespace Tilecraft::Game::UI {

// What a level's chest holds.
enum class RewardType : int { None = 0, Coin = 1, Cash = 2 };

class BuyBoosterButton : public Engine::Behaviour, public Common::IBoosterButton {
 public:
  Common::BoosterType boosterType = Common::BoosterType::Lollipop;
  int noticeType = -1;  // the ENotice id it listens to; -1: none (the bomb)
  Scenes::GameScene* gameScene = nullptr;
  Engine::Node* amountGroup = nullptr;
  Engine::Text* amountText = nullptr;
  Engine::Node* moreGroup = nullptr;

  // Wires the parts ("amount", "amount/num", "more") and the click; listens for its notice.
  void Setup(Common::BoosterType type);
  void OnDestroy() override;

  Common::BoosterType GetBoosterType() const override { return boosterType; }
  void UpdateAmount(int amount) override;
  void OnButtonPressed();
  // The stored stock ("num_boosters_" + the type's number).
  int StoredAmount() const;

 private:
  void OnNotice(int id, const std::any& payload);
};

class BoosterBar : public Engine::Behaviour, public Common::IBoosterBar {
 public:
  std::array<BuyBoosterButton*, 4> buttons{};  // Lollipop, Bomb, Switch, ColorBomb
  std::array<Engine::Node*, 4> locks{};        // no lock for the bomb
  Scenes::GameScene* gameScene = nullptr;

  void Awake() override;
  void SetLevel(const Common::Level& level) override { SetData(level); }
  void SetData(const Common::Level& level);
  void OnLockClick();
  BuyBoosterButton* Button(Common::BoosterType type) const { return buttons[static_cast<size_t>(type)]; }
};

class GiftButton : public Engine::Behaviour, public Common::IGiftButton {
 public:
  Engine::Node* gift = nullptr;
  Engine::Node* money = nullptr;
  RewardType rewardType = RewardType::None;
  int level = 0;

  void Awake() override;
  void SetLevel(int n) override;
  void OnClick();
};

}  // namespace Tilecraft::Game::UI
