// The reward dialogs and their boxes: the star reward, the level chest offer and its opened boxes,
// the item confirmation, the balance and the redeem dialog. Each one is a template under
// content/UI and a view of the view manager; open them through the static Open functions.
//
// Buttons a player presses (node paths below each view's root):
//   StarRewardDialog      Panel/Boxes/Box1|Box2|Box3/Closed, Panel/btn_continue
//   LevelRewardDialog     Panel/btn_open, Panel/btn_close
//   LevelRewardBoxDialog  Panel/btn_claim
//   CommonRewardDialog    Panel/btn_claim
//   BalanceDialog         Panel/btn_ok
//   RedeemDialog          Panel/Coin/btn_redeem, Panel/Cash/btn_redeem, Panel/btn_close
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/CashRewardControl.h"
#include "economy/RewardTypes.h"
#include "engine/Tween.h"
#include "engine/Weak.h"
#include "framework/BaseView.h"

namespace Engine {
class Text;
class Image;
}  // namespace Engine

#include "economy/BoxRewards.h"

namespace Brightvale {

class UIButton;

// Credits a box's item: in-game boosters to the plain-store stock (with their notice), start
// boosters through GameModel; coins and cash credit nothing (their callers did).
void CreditBoxItem(BoxType type, int value);
// "+12", or "+1.50" for cash.
std::string BoxValueText(BoxType type, float value);

// One reward box: a closed chest that takes presses, a video badge, an idle animation, and the
// opened look (item, glow, "+value").
class RewardBox {
 public:
  explicit RewardBox(Engine::Node* node);
  ~RewardBox();
  std::function<void(RewardBox&)> OnBoxClick;
  // Plays the opening sound, shows the item and credits it (see CreditBoxItem).
  void OpenBox(BoxType boxType, float value);
  // Plays the opening sound and shows the item; credits nothing (the payment that answered did).
  void ShowPaid(BoxType boxType, float value);
  // Shows what the box held without crediting it.
  void Lose(BoxType boxType, float value);
  void EnableAnim(bool on);
  void EnableAd(bool on);
  void Shake();
  // Closed again: visible, badge and animation off.
  void Reset();
  bool IsOpened() const { return opened_; }
  // What the opened box shows: its kind and amount (cash in the local currency).
  BoxType ShownType() const { return shownType_; }
  float ShownValue() const { return shownValue_; }
  bool IsVisible() const;
  void SetVisible(bool visible);
  Engine::Node* Node() const { return node_.Get(); }

 private:
  void Show(BoxType boxType, float value, bool lost);
  Engine::Weak<Engine::Node> node_, closed_, ad_, opened_node_;
  Engine::TweenHandle anim_;
  bool opened_ = false;
  BoxType shownType_ = BoxType::Coin;
  float shownValue_ = 0;
};

// Where a finished star reward leads: the level map (the flow installs this; default: the scene
// "LevelScene" when registered, else "Title").
struct RewardFlow {
  static std::function<void()>& BackToMap();
  // The rating prompt offered after a balance dialog closes (the rate dialog installs it).
  static std::function<void()>& OfferRating();
  // The balance tutorial step (the guide installs it).
  static std::function<void()>& OfferBalanceGuide();
};

class StarRewardDialog : public Common::GameCore::SubDialogBase {
 public:
  static constexpr float kBarWidth = 638, kBarHeight = 50;
  static void Open(int starNum);

  std::string Path() const override { return "UI/StarRewardDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}

  int starNum = 0;
  int cashIndex = 0;
  bool isCashReward = false;
  float cashRewardValue = 0;
  bool cashAnswered = false;
  int openCount = 1;
  int refusals = 0;  // box payments refused in this showing (the box stays closed)
  std::vector<StarReward> starRewards;
  int requestStars = 0;
  float BarWidth() const { return barWidth_; }
  RewardBox* Box(int i) {
    return i >= 0 && i < static_cast<int>(boxes_.size()) ? boxes_[static_cast<size_t>(i)].get() : nullptr;
  }
  bool ContinueShown() const;

  // The dialog's steps, public for the autopilot and tests.
  void OnBoxClick(RewardBox& box);
  void OnContinue();

 private:
  void SetBar(int shown, int request);
  void StarAnimation(int total);
  void OnBarFull();
  void OnCashAnswer(float cash);
  void ShowCashEnd();
  void PrepareBoxes();
  void OpenOne(RewardBox& box);
  void ShowContinue();
  void Finish();
  std::vector<std::unique_ptr<RewardBox>> boxes_;
  Engine::Weak<Engine::Node> continue_, bar_, stars_, prize_, boxesNode_;
  Engine::Weak<Engine::Text> barText_;
  Engine::Weak<Engine::Image> barFill_;
  float barWidth_ = 0;
  bool barDone_ = false;
  bool waiting_ = false;
  bool revealed_ = false;
  bool finished_ = false;
  bool cashFailed_ = false;
  int generation_ = 0;
};

// The gift button's offer: a chest for a video.
class LevelRewardDialog : public Common::GameCore::Dialog {
 public:
  // type: 1 gift chest, 2 money chest; callback(watched) after the open button's video.
  static void Open(int type, std::function<void(bool watched)> callback);
  std::string Path() const override { return "UI/LevelRewardDialog"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::SubDialog; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }
  int m_type = 1;
  std::function<void(bool)> m_callback;
};

// The opened level chest: the main box (coins, or cash on the 1st, 3rd and 6th box while cash can
// be rewarded) and a booster box.
class LevelRewardBoxDialog : public Common::GameCore::Dialog {
 public:
  static constexpr int cashLevelBoxCount[] = {1, 3, 6};
  // Opened without arguments: UIMgr::Instance()->GetView<LevelRewardBoxDialog>().Open().
  std::string Path() const override { return "UI/LevelRewardBoxDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}
  RewardBox* Box(int i) {
    return i >= 0 && i < static_cast<int>(boxes_.size()) ? boxes_[static_cast<size_t>(i)].get() : nullptr;
  }
  bool ClaimShown() const;
  // Which box held the main prize (0 or 1), -1 before.
  int mainBox = -1;
  // More marks written with this opening's payment (the chest's mark), and what runs once it is
  // paid (the gift button hides); both used by the next opening only.
  std::vector<ClaimWrite> extraClaim;
  std::function<void()> onPaid;

 private:
  void Finish(BoxType kind, float value, StarReward booster);
  std::vector<std::unique_ptr<RewardBox>> boxes_;
  Engine::Weak<Engine::Node> claim_;
  int generation_ = 0;
};

enum class CommonRewardType : int {
  Life = 0,
  Mix = 1,
  ColorBomb = 2,
  AddTwoMoves = 3,
  SmallHammer = 4,
  BigHammer = 5,
  Swap = 6
};
std::string CommonRewardIcon(CommonRewardType type);

// Confirms an item its opener already credited.
class CommonRewardDialog : public Common::GameCore::Dialog {
 public:
  static void Open(CommonRewardType type, int num);
  std::string Path() const override { return "UI/CommonRewardDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }
  CommonRewardType type = CommonRewardType::Life;
  int num = 1;
};

class BalanceDialog : public Common::GameCore::Dialog {
 public:
  static void Open(float cash, std::function<void()> onClose, bool isShowRedeem);
  std::string Path() const override { return "UI/BalanceDialog"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Other; }
  int order() const override { return 5; }
  void Init() override;
  void OnShow() override;
  void AfterOpenTween() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}
  float rewardCash = 0;
  bool showRedeem = false;
  std::function<void()> OnCloseListener;
};

class RedeemDialog : public Common::GameCore::Dialog {
 public:
  static constexpr int coinCost = 599999;
  static float cashCost();
  // Opened without arguments: UIMgr::Instance()->GetView<RedeemDialog>().Open().
  std::string Path() const override { return "UI/RedeemDialog"; }
  void Init() override;
  void OnShow() override;
  void UpdateData(int code) override;
  void OnClose() override;
  void OnDestroy() override {}
  void OnBack() override { Close(); }

 private:
  void RefreshCoins();
  void RefreshCash();
};

// The game scene's gift button: the chest of the level being played, one time only.
struct LevelChest {
  // 0 none, 1 gift chest, 2 money chest (LevelModel.GetChestType).
  static int Kind(int level);
  // The press: opens the offer; after a watched video a money chest pays cash (and the balance
  // dialog) and a gift chest opens the level reward boxes; once paid the chest is taken and
  // hideButton runs. A video not watched changes nothing. The chest's mark is written with the
  // payment, so a payment that fails leaves the chest offered.
  static void Press(int level, std::function<void()> hideButton);
};

// Opens a reward view by class name with sample figures (the --view option, screenshots):
// StarRewardDialog, LevelRewardDialog, LevelRewardBoxDialog, CommonRewardDialog, BalanceDialog,
// RedeemDialog. False for any other name.
bool OpenRewardView(const std::string& className);
std::vector<std::string> RewardViewNames();

// Presses the next button of the reward dialog on top, as a player would (the autopilot calls
// it every few frames), the network-error dialog's retry first. True when it pressed something.
bool PressNextRewardButton();

}  // namespace Brightvale
