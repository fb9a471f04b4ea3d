// The sign-in boxes ("UI/SigninRewardBoxDialog", layer Dialog): one to three boxes paying coins
// and boosters for a day of the check-in calendar, and the whole payout a second time for a
// rewarded video.
//
// Nodes the dialog looks up (and a player presses):
//   Panel/Header/Title                     "daily_reward_title"
//   Panel/Boxes/Box1 ... Box3              a box: box (closed), glow, item, num ("+n")
//   Panel/Boxes/Layout<n>/P1 ... P<n>      where n shown boxes stand
//   Panel/btn_more                         "daily_reward_more": a video, then the payout again
//   Panel/btn_continue                     "level_reward_continue" as a link: closes
//   Panel/btn_claim                        "level_reward_claim": closes (after the replay)
//
// The payout on showing: the boxes are drawn, then GetSigninRewardCoin() coins (with two or three
// boxes) and the boosters go through the reward road together with the day's claim (one store
// transaction once paid); then rewardFinish(true) (never for the replay, whose claim marks
// nothing) and the boxes open. A payout that fails marks nothing, runs rewardFinish(false) and
// shows continue (claim on the replay). The boxes: box 1 a tool (1, or 2 when a draw of 0..99 is above 80), box 2 the
// coins, box 3 another tool (the amount then drawn again with 90 as the bound, and box 1 takes
// that amount too). The replay button shows after 1 s and continue after 3 s; on the replay the
// claim button after 1 s. Buttons scale in over 0.2 s.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "economy/CashRewardControl.h"
#include "economy/RewardTypes.h"
#include "engine/Random.h"
#include "engine/Sequence.h"
#include "framework/BaseView.h"

namespace Brightvale {

class SigninRewardBoxDialog : public Common::GameCore::Dialog {
 public:
  static constexpr int kMaxBoxes = 3;

  std::string Path() const override { return "UI/SigninRewardBoxDialog"; }
  // Sets boxCount (clamped to 1 ... 3), rewardFinish and the day's claim, and opens the dialog.
  void Open(int count, std::function<void(bool)> finish, Claim dayClaim = {});
  using Dialog::Open;

  void Init() override;
  void OnLanguage() override;
  void OnShow() override;
  void UpdateData(int) override {}
  void OnClose() override;
  void OnDestroy() override {}
  // Back leaves like continue: the claim does not wait for the buttons.
  void OnBack() override { Close(); }

  int boxCount = 1;
  std::function<void(bool)> rewardFinish;
  Claim claim;                       // the day's marks, written with the first payout
  bool isMoreClick = false;          // the video replay is running
  Engine::Random* random = nullptr;  // null: the shared generator

  // What each box (0 ... 2, in template order) shows after the payout; amount 0 = closed.
  const std::array<StarReward, kMaxBoxes>& Opened() const { return opened_; }

 private:
  Engine::Random& Rng() { return random ? *random : Engine::Random::Shared(); }
  // Which template box stands where, and the tool boxes (box, reward) of one payout.
  struct Plan {
    std::vector<int> order;
    std::vector<std::pair<int, StarReward>> tools;
  };
  void Payout();
  Plan MakePlan();
  void LayOut(const Plan& plan, int value);
  void OpenBox(int box, BoxType type, int value);
  void ResetBoxes();
  void StopTimers();
  void HideButton(const char* path);
  void ShowButton(const char* path);
  void OnMoreClick();

  std::array<StarReward, kMaxBoxes> opened_{};
  std::array<Engine::SequenceHandle, 3> timers_{};
  int generation_ = 0;  // a new payout or a close makes answers of the older one stale
};

}  // namespace Brightvale
