/*
 * Pays out a day's reward through one to three boxes and shows what they held. Open stores the
 * count, callback and claim, OnShow starts Payout, and Payout draws a plan, hands coins, boosters
 * and marks to CashRewardControl and waits for the answer, from which LayOut and OpenBox reveal
 * the boxes. A watched video sets isMoreClick and runs Payout again. generation_ ties each answer
 * to its payout, so a late one cannot change the view.
 */
#include "economy/SigninRewardBoxDialog.h"

#include <algorithm>
#include <vector>

#include "economy/BoxRewards.h"
#include "economy/CashRewardControl.h"
#include "economy/WatchVideoControl.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;
using Common::GameCore::EViewState;

namespace {

constexpr const char* kItemAtlas = "UI/Atlas/StarReward/";
constexpr const char* kMore = "Panel/btn_more";
constexpr const char* kContinue = "Panel/btn_continue";
constexpr const char* kClaim = "Panel/btn_claim";
constexpr int kBoxOpenClip = 11;

// Boxes count from 0 in code and from 1 in the tree: box 0 is "Panel/Boxes/Box1".
std::string BoxPath(int box) { return "Panel/Boxes/Box" + std::to_string(box + 1); }

// Without a runtime no tween could bring the node back, so it returns before the scale is zeroed
// and the node keeps its size.
void PopIn(Engine::Node* node, float duration) {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!node || !rt) return;
  node->localScale = {0, 0, 0};
  rt->Tweens().Scale(node, 1.f, duration).SetEase(Engine::Ease::OutBack);
}

}  // namespace

void SigninRewardBoxDialog::Open(int count, std::function<void(bool)> finish, Claim dayClaim) {
  // The fields are set before Open() because OnShow pays out from them. A count of 0 becomes 1 and
  // 5 becomes 3.
  boxCount = std::clamp(count, 1, kMaxBoxes);
  rewardFinish = std::move(finish);
  claim = std::move(dayClaim);
  Open();
}

void SigninRewardBoxDialog::Init() {
  if (auto* b = Find<UIButton>(kMore)) b->OnClick([this](UIButton&) { OnMoreClick(); });
  if (auto* b = Find<UIButton>(kContinue)) b->OnClick([this](UIButton&) { Close(); });
  if (auto* b = Find<UIButton>(kClaim)) b->OnClick([this](UIButton&) { Close(); });
}

void SigninRewardBoxDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  auto set = [this](const std::string& path, const std::string& text) {
    if (auto* t = Find<Engine::Text>(path)) t->text = text;
  };
  set("Panel/Header/Title", cfg.GetMessage("daily_reward_title"));
  set(std::string(kMore) + "/Label", cfg.GetMessage("daily_reward_more"));
  set(std::string(kContinue) + "/Label", "<a href=0>" + cfg.GetMessage("level_reward_continue") + "</a>");
  set(std::string(kClaim) + "/Label", cfg.GetMessage("level_reward_claim"));
}

void SigninRewardBoxDialog::OnShow() {
  // Cleared before Payout, which reads it to tell the day's payout from the replay.
  isMoreClick = false;
  Payout();
}

void SigninRewardBoxDialog::OnClose() {
  StopTimers();
  ResetBoxes();
  isMoreClick = false;
  // An answer still on its way now carries an older generation, so it cannot open boxes or show
  // buttons on the closed dialog.
  ++generation_;
}

void SigninRewardBoxDialog::Payout() {
  int generation = ++generation_;
  StopTimers();
  ResetBoxes();
  for (const char* path : {kMore, kContinue, kClaim}) HideButton(path);
  // Closed boxes to look at while the payment is pending. LayOut chooses again from the drawn
  // order, so other boxes may end up shown.
  for (int box = 0; box < kMaxBoxes; ++box)
    if (Engine::Node* node = Find(BoxPath(box))) node->SetActive(box < boxCount);

  auto& cash = CashRewardControl::Instance();
  int coins = boxCount > 1 ? cash.GetSigninRewardCoin(Rng()) : 0;
  // The boxes are drawn before the payment: their boosters are credited with the coins and the
  // day's claim in one transaction, so a kill can neither lose them nor pay them twice.
  Plan plan = MakePlan();
  bool replay = isMoreClick;
  // The replay has its own name and no marks, so it pays without marking the day again: "day3"
  // would become "day3-replay".
  Claim paying{replay ? claim.name + "-replay" : claim.name, replay ? std::vector<ClaimWrite>{} : claim.marks, {}};
  for (auto& tool : plan.tools) paying.items.push_back(tool.second);
  // Captured by value, so the answer can reach the caller even after the dialog is gone.
  auto finish = rewardFinish;
  auto life = LifeToken();
  cash.ReceiveCoinReward(
      coins,
      [this, life, generation, replay, finish, plan](int credited) {
        // Comes before the stale check: the day has been paid even if the dialog was closed
        // meanwhile, and only the display may be skipped.
        if (!replay && finish) finish(true);
        if (life.expired() || generation != generation_) return;
        LayOut(plan, credited);
      },
      coins > 0,
      [this, life, generation, replay, finish] {
        // Nothing was paid or claimed: the day stays offered, and the dialog can be left.
        if (!replay && finish) finish(false);
        if (life.expired() || generation != generation_) return;
        ShowButton(replay ? kClaim : kContinue);
      },
      std::move(paying));
}

// The order assigns roles to template boxes: entry 0 gets a booster, entry 1 the coins, entry 2 a
// second booster when three boxes show. The coins stay out of plan.tools because their shown
// amount comes with the payment's answer.
SigninRewardBoxDialog::Plan SigninRewardBoxDialog::MakePlan() {
  Engine::Random& rng = Rng();
  Plan plan;
  std::vector<int> boxes{0, 1, 2};
  plan.order = Utils::RandomList(boxes, rng);
  int a = rng.Range(0, 100);
  std::vector<BoxType> pool{BoxType::Lollipop,
                            BoxType::Switch,
                            BoxType::ColorBomb,
                            BoxType::ReplaceWithSpecial,
                            BoxType::ReplaceWithColorBomb,
                            BoxType::AddMoves};
  std::vector<BoxType> tools = Utils::RandomList(pool, rng);
  int n = a <= 80 ? 1 : 2;
  if (boxCount > 2) {
    // Replaces n before either tool is added, so both share it: a = 85 gives 2, then c = 50 brings
    // both back to 1.
    int c = rng.Range(0, 100);
    n = c <= 90 ? 1 : 2;
    plan.tools.push_back({plan.order[2], {tools[0], n}});
  }
  plan.tools.push_back({plan.order[0], {tools[1], n}});
  return plan;
}

void SigninRewardBoxDialog::LayOut(const Plan& plan, int value) {
  // The shown boxes stand where the layout of their count puts them.
  std::string layout = "Panel/Boxes/Layout" + std::to_string(boxCount) + "/P";
  // With two boxes and the order {2, 0, 1}, Box3 moves to P1, Box1 moves to P2 and Box2 is hidden.
  for (int i = 0; i < kMaxBoxes; ++i) {
    Engine::Node* node = Find(BoxPath(plan.order[static_cast<size_t>(i)]));
    if (!node) continue;
    node->SetActive(i < boxCount);
    if (i >= boxCount) continue;
    auto* place = Find<Engine::RectTransform>(layout + std::to_string(i + 1));
    auto* rect = node->GetComponent<Engine::RectTransform>();
    if (place && rect) rect->anchoredPosition = place->anchoredPosition;
  }
  if (boxCount > 1) OpenBox(plan.order[1], BoxType::Coin, value);
  for (auto& [box, tool] : plan.tools) OpenBox(box, tool.type, tool.amount);

  if (!isMoreClick) {
    timers_[0] = WaitForSeconds(1, [this] { ShowButton(kMore); });
    timers_[1] = WaitForSeconds(3, [this] { ShowButton(kContinue); });
  } else {
    timers_[2] = WaitForSeconds(1, [this] { ShowButton(kClaim); });
  }
}

void SigninRewardBoxDialog::OpenBox(int box, BoxType type, int value) {
  // Recorded before the node lookup, so Opened() reports the reward even if the tree lacks the
  // box.
  opened_[static_cast<size_t>(box)] = {type, value};
  Common::GameCore::AudioMgr::Instance().PlayClipById(kBoxOpenClip);
  Engine::Node* node = Find(BoxPath(box));
  if (!node) return;
  std::string sprite = kItemAtlas + BoxItemSprite(type);
  if (Engine::Node* closed = Find(node, "box")) closed->SetActive(false);
  if (auto* glow = Find<Engine::Image>(node, "glow")) {
    glow->SetSprite(sprite + "G");
    glow->GetNode()->SetActive(true);
    PopIn(glow->GetNode(), 0.3f);
  }
  if (auto* item = Find<Engine::Image>(node, "item")) {
    item->SetSprite(sprite);
    item->GetNode()->SetActive(true);
    PopIn(item->GetNode(), 0.35f);
  }
  if (auto* num = Find<Engine::Text>(node, "num")) {
    // Appended in a fresh string: GCC 12 warns falsely on "+" + text (-Wrestrict, PR 105329).
    std::string text = "+";
    text += std::to_string(value);
    num->text = std::move(text);
    num->GetNode()->SetActive(true);
  }
}

void SigninRewardBoxDialog::ResetBoxes() {
  opened_ = {};
  for (int box = 0; box < kMaxBoxes; ++box) {
    Engine::Node* node = Find(BoxPath(box));
    if (!node) continue;
    // A pop-in still running would go on scaling a child after the reset, so it is killed before
    // the child is hidden.
    if (Engine::Runtime* rt = Engine::Runtime::Current()) {
      for (const char* child : {"glow", "item"})
        if (Engine::Node* c = node->Find(child)) rt->Tweens().KillTarget(c);
    }
    if (Engine::Node* closed = node->Find("box")) closed->SetActive(true);
    for (const char* child : {"glow", "item", "num"})
      if (Engine::Node* c = node->Find(child)) c->SetActive(false);
  }
}

void SigninRewardBoxDialog::StopTimers() {
  for (auto& timer : timers_) {
    // A delayed ShowButton left from an earlier payout would otherwise bring back a button that
    // Payout has just hidden.
    timer.Stop();
    timer = {};
  }
}

void SigninRewardBoxDialog::HideButton(const char* path) {
  if (Engine::Node* node = Find(path)) {
    if (Engine::Runtime* rt = Engine::Runtime::Current()) rt->Tweens().KillTarget(node);
    node->localScale = {0, 0, 0};
    node->SetActive(false);
  }
}

void SigninRewardBoxDialog::ShowButton(const char* path) {
  Engine::Node* node = Find(path);
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!node || !rt) return;
  node->SetActive(true);
  node->localScale = {0, 0, 0};
  rt->Tweens().Scale(node, 1.f, 0.2f);
}

void SigninRewardBoxDialog::OnMoreClick() {
  auto life = LifeToken();
  WatchVideoControl::Instance().WatchVideo(
      [this, life](bool watched) {
        // The dialog may be closed or destroyed by the time the video ends, and then no replay is
        // paid. The flag is set before Payout because the replay's claim depends on it.
        if (!watched || life.expired()) return;
        auto* ui = Common::GameCore::UIMgr::Existing();
        if (!ui || ui->GetState<SigninRewardBoxDialog>() != EViewState::Open) return;
        isMoreClick = true;
        Payout();
      },
      "signin_double");
}

}  // namespace Brightvale
