/*
 * Runs three dialogs and decides when the rating prompt is offered. ShowRateDialog tests the saved
 * rating state and the stored level; RateDialog then counts the showing in OnShow, saves the
 * answer in Submit and reports the outcome in OnClose from these values and the chosen stars.
 * HelpDialog rebuilds its row of pooled goals on each show. NetworkErrorDialog gathers callbacks
 * and runs them when it closes or is destroyed.
 */
#include "economy/SmallDialogs.h"

#include "board/PuzzleMatchManager.h"
#include "economy/PlayerPrefsMgr.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "framework/ConfigMgr.h"
#include "framework/ResMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"
#include "host/Statistic.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;
using Common::GameCore::UIMgr;

namespace {

void SetText(Common::GameCore::BaseView& view, const char* path, const std::string& key) {
  if (auto* t = view.Find<Engine::Text>(path)) t->text = ConfigMgr::Instance().GetMessage(key);
}

// A candy type without its own case falls back to the red sprite, so the result is never null.
const char* CandySprite(Tilecraft::Game::Common::CandyType type) {
  using Tilecraft::Game::Common::CandyType;
  switch (type) {
    case CandyType::BlueCandy:
      return "Sprites/Game/BlueCandy";
    case CandyType::GreenCandy:
      return "Sprites/Game/GreenCandy";
    case CandyType::OrangeCandy:
      return "Sprites/Game/OrangeCandy";
    case CandyType::PurpleCandy:
      return "Sprites/Game/PurpleCandy";
    case CandyType::RedCandy:
      return "Sprites/Game/RedCandy";
    case CandyType::YellowCandy:
      return "Sprites/Game/YellowCandy";
    default:
      return "Sprites/Game/RedCandy";
  }
}

}  // namespace

// ---------------------------------------------------------------- RateDialog

void RateDialog::Init() {
  SetText(*this, "Panel/Header/Title", "rate_title");
  SetText(*this, "Panel/Body/Desc", "rate_five_star");
  SetText(*this, "Panel/btn_submit/Label", "rate_submit");
  for (int k = 1; k <= 5; ++k) {
    std::string path = "Panel/Body/Stars/Star" + std::to_string(k);
    // Stars are numbered from 1 in the tree and in ChooseStar, while the arrays start at 0. A
    // missing star leaves a null entry, which the later loops skip.
    stars_[k - 1] = Find<UIButton>(path);
    fills_[k - 1] = Find(path + "/Fill");
    if (stars_[k - 1]) stars_[k - 1]->OnClick([this, k](UIButton&) { ChooseStar(k); });
  }
  submit_ = Find<UIButton>("Panel/btn_submit");
  submitLabel_ = Find<Engine::Text>("Panel/btn_submit/Label");
  if (submit_) submit_->OnClick([this](UIButton&) { Submit(); });
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
}

void RateDialog::OnShow() {
  auto& prefs = PlayerPrefsMgr::Instance();
  // Counted on show, so dismissing the prompt also uses up one of the two showings ShowRateDialog
  // allows. OnClose sees 1 on the first showing.
  prefs.SetRateTimes(prefs.RateTimes() + 1);
  // Clears the choice of an earlier showing, so Submit does nothing until a star is chosen again.
  point = 0;
  isPointed = false;
  for (Engine::Node* f : fills_)
    if (f) f->SetActive(false);
  if (submit_) submit_->SetDisabled("rate_first", false, false);
  if (submitLabel_) submitLabel_->outlineColor = kSubmitOffOutline;
}

void RateDialog::ChooseStar(int k) {
  if (k < 1 || k > 5) return;
  // Sets all five, so a lower second choice also empties stars: going from 5 to 3 leaves the first
  // three filled.
  for (int i = 0; i < 5; ++i)
    if (fills_[i]) fills_[i]->SetActive(i < k);
  point = k;
  isPointed = true;
  if (submit_) submit_->SetEnabled();
  if (submitLabel_) submitLabel_->outlineColor = kSubmitOnOutline;
}

bool RateDialog::StarFilled(int k) const { return k >= 1 && k <= 5 && fills_[k - 1] && fills_[k - 1]->ActiveSelf(); }

void RateDialog::Submit() {
  if (!isPointed) return;
  if (point > 3) Utils::GotoRate();
  // Saved before Close because OnClose reads it; otherwise a submitted rating would be reported as
  // a plain close.
  PlayerPrefsMgr::Instance().SetHasRate(true);
  Close();
  Toast::Open("rate_thanks");
}

void RateDialog::OnClose() {
  auto& prefs = PlayerPrefsMgr::Instance();
  RateEntranceType entrance = prefs.RateTimes() > 1 ? RateEntranceType::SecondShow : RateEntranceType::FirstShow;
  // Stars chosen but not submitted count as Close. After a submit, 4 is High and 3 is Low, the
  // same split that sends the player to the store.
  RateTabType tab = !prefs.HasRate() ? RateTabType::Close : point >= 4 ? RateTabType::High : RateTabType::Low;
  Statistic::Upload(Statistic::Rates(), std::string(Name(entrance)), std::string(Name(tab)));
}

// ---------------------------------------------------------------- HelpDialog

void HelpDialog::Init() {
  SetText(*this, "Panel/Header/Title", "help_tips");
  SetText(*this, "Panel/Body/Match/Text", "help_match");
  SetText(*this, "Panel/Body/Limited/Text", "help_limited");
  SetText(*this, "Panel/Body/ReachGoal/Text", "help_reach_goal");
  SetText(*this, "Panel/Body/GoalTitle", "ready_goal");
  goalGroup_ = Find("Panel/Body/Goals");
  if (auto* close = Find<UIButton>("Panel/btn_close")) close->OnClick([this](UIButton&) { Close(); });
}

void HelpDialog::OnShow() {
  auto& res = Common::GameCore::ResMgr::Instance();
  // The elements of the last show go back to the pool first, or the row would grow by four each
  // time.
  for (Engine::Node* g : goals_) res.RecycleObject(g);
  goals_.clear();
  if (!goalGroup_) return;
  for (auto candy : kSampleCandies) {
    Engine::Node* g = res.GetObjectFromPool(kGoalElement, goalGroup_);
    if (!g) continue;
    g->SetAsLastSibling();
    if (auto* image = BaseView::Find<Engine::Image>(g, "Image")) image->SetSprite(CandySprite(candy));
    if (auto* amount = BaseView::Find<Engine::Text>(g, "amount")) amount->text = std::to_string(kSampleAmount);
    goals_.push_back(g);
  }
  // The goals share the row evenly.
  auto* row = goalGroup_->GetComponent<Engine::RectTransform>();
  const float width = row ? row->Size().x : 0;
  for (size_t i = 0; i < goals_.size(); ++i) {
    auto* rect = goals_[i]->GetComponent<Engine::RectTransform>();
    if (!rect) continue;
    // Anchored to the centre, so x is an offset from the middle of the row. With a width of 400
    // and four goals the offsets are -150, -50, 50 and 150. The divisor is the number of elements
    // obtained, so a failed one leaves no gap.
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->anchoredPosition = {width * ((static_cast<float>(i) + 0.5f) / static_cast<float>(goals_.size()) - 0.5f), 0};
  }
}

// ---------------------------------------------------------------- NetworkErrorDialog

void NetworkErrorDialog::Open(std::function<void()> callback) {
  UIMgr* ui = UIMgr::Instance();
  if (!ui) {
    // With no UI there is no dialog to close, so the callback runs at once instead of waiting
    // forever.
    if (callback) callback();
    return;
  }
  auto& dialog = ui->GetView<NetworkErrorDialog>();
  if (callback) dialog.m_callBack.push_back(std::move(callback));
  // Qualified because the static Open(callback) hides the inherited Open() in this class.
  dialog.BaseView::Open();
}

void NetworkErrorDialog::Init() {
  SetText(*this, "Panel/Header/Title", "network_error_title");
  SetText(*this, "Panel/Body/Desc", "network_error_check");
  SetText(*this, "Panel/btn_retry/Label", "network_error_retry");
  if (auto* retry = Find<UIButton>("Panel/btn_retry")) retry->OnClick([this](UIButton&) { Close(); });
}

void NetworkErrorDialog::RunCallback() {
  // The list is emptied before the callbacks run. A callback may then open the dialog again and
  // queue a new entry without disturbing this loop, and OnDestroy after OnClose does not run the
  // same ones twice.
  auto pending = std::move(m_callBack);
  m_callBack.clear();
  for (auto& cb : pending)
    if (cb) cb();
}

// ---------------------------------------------------------------- ViewControl

ViewControl::RateSources& ViewControl::Sources() {
  static RateSources sources;
  return sources;
}

bool ViewControl::ShowRateDialog() {
  UIMgr* ui = UIMgr::Instance();
  if (!ui || ui->GetLast(Common::GameCore::EViewType::Dialog)) return false;
  auto& src = Sources();
  // A switch that was never set counts as off.
  if (!src.giftCardSwitch || !src.giftCardSwitch()) return false;
  auto& prefs = PlayerPrefsMgr::Instance();
  if (prefs.HasRate()) return false;
  const int t = prefs.RateTimes();
  if (t != 0 && t != 1) return false;
  // The match is exact: with the default of 10 the first prompt needs a stored next level of 11,
  // and at 12 it is no longer offered. The second showing uses its own level.
  const int level = t == 0 ? (src.rateLevel1 ? src.rateLevel1() : 10) : (src.rateLevel2 ? src.rateLevel2() : 0);
  const int64_t next = Tilecraft::Game::Common::PuzzleMatchManager::StoredNextLevel();
  if (next != level + 1) return false;
  ui->GetView<RateDialog>().Open();
  return true;
}

}  // namespace Brightvale
