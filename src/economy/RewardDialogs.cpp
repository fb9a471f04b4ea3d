/*
 * Shows rewards and pays them out: boosters from the star boxes are credited on the spot, while
 * coins and cash go through CashRewardControl, and the box opens only when its callback answers.
 * The dialogs are views that get reused, so the static Open functions write their arguments into
 * the view before the base Open, and OnShow clears what the last showing left. The star and level
 * box dialogs hold a generation number that goes up at each show and close; delayed steps and
 * payment answers compare it so that late ones leave a newer showing alone. A Claim goes with each
 * payment, naming it and carrying the marks to store with it. The last functions open the views by
 * name and press their buttons for the autopilot.
 */
#include "economy/RewardDialogs.h"

#include "economy/BoxRewards.h"

#include "economy/CashRewardControl.h"
#include "economy/GameModel.h"
#include "economy/LevelModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/SmallDialogs.h"
#include "economy/StarsRewardControl.h"
#include "economy/UserModel.h"
#include "economy/ViewControl.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/Notice.h"
#include "framework/Settings.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"
#include "host/GameToPlatform.h"
#include "host/Statistic.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;
using Common::GameCore::EViewState;
using Common::GameCore::UIMgr;

namespace {

constexpr int kSoundBalance = 9, kSoundShake = 10, kSoundOpen = 11;

std::string Msg(const std::string& key) { return ConfigMgr::Instance().GetMessage(key); }

// A path the template lacks is skipped without a word, so a missing label does not stop the rest
// of a dialog from being filled in.
void SetText(const Common::GameCore::BaseView& view, const std::string& path, const std::string& text) {
  if (auto* t = view.Find<Engine::Text>(path)) t->text = text;
}
void SetSprite(Engine::Node* node, const std::string& sprite) {
  if (!node) return;
  if (auto* img = node->GetComponent<Engine::Image>()) img->SetSprite(sprite);
}
// The handlers passed in mostly capture the dialog's this, so a wired button must not be pressed
// after its dialog is gone.
void Wire(const Common::GameCore::BaseView& view, const std::string& path, std::function<void()> fn) {
  if (auto* b = view.Find<UIButton>(path)) b->OnClick([fn](UIButton&) { fn(); });
}
// Null when no runtime is up; callers then set the end state at once or leave the motion out.
Engine::TweenManager* Tweens() {
  auto* rt = Engine::Runtime::Current();
  return rt ? &rt->Tweens() : nullptr;
}
// Without a tween manager, or with a duration of zero or less, the end scale is set at once.
// ContinueShown and ClaimShown read this scale, so they reach the same answer with or without
// animation.
void ScaleTo(Engine::Node* node, float to, float seconds) {
  if (!node) return;
  auto* tw = Tweens();
  if (!tw || seconds <= 0) {
    node->localScale = {to, to, 1};
    return;
  }
  tw->Scale(node, Engine::Vec3{to, to, 1}, seconds);
}
std::string Currency() { return UserModel::Instance().Currency; }
// The cash amount of a reward in cents as the player sees it (local currency).
float LocalCash(int cents) { return static_cast<float>(cents) / 100.0f * UserModel::Instance().CurrencyRate; }
bool IsOpen(Common::GameCore::IView& view) {
  auto* ui = UIMgr::Existing();
  return ui && ui->GetState(view.ClassName()) == EViewState::Open;
}
// Hiding is skipped when the waiting view is not showing, so hiding twice does nothing the second
// time.
void ShowWaiting(bool show) {
  auto* ui = UIMgr::Instance();
  if (!ui) return;
  auto& w = ui->GetView<WaitingView>();
  if (show)
    w.Open();
  else if (w.IsShowing)
    w.Close();
}

}  // namespace

// ---- box items ----

void CreditBoxItem(BoxType type, int value) { CreditBoxReward({type, value}); }

std::string BoxValueText(BoxType type, float value) {
  // Appended rather than "+" + text: GCC 12 warns falsely on that form (-Wrestrict, PR 105329).
  std::string text = "+";
  // The cast drops the fraction instead of rounding: 12.9 of anything but cash reads "+12".
  text += type == BoxType::Cash ? FormatF2(value) : std::to_string(static_cast<int>(value));
  return text;
}

// ---- RewardBox ----

RewardBox::RewardBox(Engine::Node* node) : node_(node) {
  // Without a node all parts stay null. The other methods test for that, so such a box draws
  // nothing but still keeps its opened state.
  if (!node) return;
  closed_ = node->Find("Closed");
  ad_ = node->Find("Ad");
  opened_node_ = node->Find("Opened");
  // The handler keeps this, so a box must stay at one address; the dialogs hold boxes by
  // unique_ptr, which keeps them in place while the vector grows. OnBoxClick is read at the press,
  // so it can be set after construction, and a box without one ignores presses.
  if (auto* b = node->Find("Closed") ? node->Find("Closed")->GetComponent<UIButton>() : nullptr)
    b->OnClick([this](UIButton&) {
      if (!opened_ && OnBoxClick) OnBoxClick(*this);
    });
}

// The idle loop has no end of its own and works on a node that can outlive the box, so it is
// stopped here.
RewardBox::~RewardBox() { anim_.Kill(); }

bool RewardBox::IsVisible() const { return node_ && node_->ActiveSelf(); }
void RewardBox::SetVisible(bool visible) {
  if (node_) node_->SetActive(visible);
}

// Boxes are built once and reused, so each showing has to start from here. The shown type and
// value keep their old contents until the next Show.
void RewardBox::Reset() {
  opened_ = false;
  EnableAnim(false);
  EnableAd(false);
  if (closed_) closed_->SetActive(true);
  if (opened_node_) opened_node_->SetActive(false);
  SetVisible(true);
}

// Any running loop is stopped first and the scale put back to 1, since a killed tween would leave
// the chest squashed halfway. A new loop starts only on a closed box, with a tween manager present
// and reduced motion off.
void RewardBox::EnableAnim(bool on) {
  anim_.Kill();
  anim_ = {};
  if (!closed_) return;
  closed_->localScale = {1, 1, 1};
  auto* tw = Tweens();
  if (!on || opened_ || !tw || Common::GameCore::Motion::Reduced()) return;
  // The handle is kept because killing it is how EnableAnim and the destructor end the loop.
  anim_ = tw->Scale(closed_.Get(), Engine::Vec3{1.08f, 0.94f, 1}, 0.45f)
              .SetLoops(-1, true)
              .SetEase(Engine::Ease::InOutSine)
              .Handle();
}

// An opened box never gets the badge, even when asked with on set to true.
void RewardBox::EnableAd(bool on) {
  if (ad_) ad_->SetActive(on && !opened_);
}

// The sound plays even when reduced motion or a missing tween manager leaves out the movement.
void RewardBox::Shake() {
  Common::GameCore::AudioMgr::Instance().PlayClipById(kSoundShake);
  auto* tw = Tweens();
  if (!closed_ || !tw || Common::GameCore::Motion::Reduced()) return;
  tw->Rotate(closed_.Get(), 8, 0.08f).SetLoops(4, true);
}

// The shared end of OpenBox, ShowPaid and Lose. The opened state is set before any node is tested,
// so the box refuses further presses even if its opened look is missing from the template.
void RewardBox::Show(BoxType boxType, float value, bool lost) {
  opened_ = true;
  shownType_ = boxType;
  shownValue_ = value;
  EnableAnim(false);
  if (ad_) ad_->SetActive(false);
  if (closed_) closed_->SetActive(false);
  if (!opened_node_) return;
  opened_node_->SetActive(true);
  std::string sprite = "UI/Atlas/StarReward/" + BoxItemSprite(boxType);
  SetSprite(opened_node_->Find("Item"), sprite);
  SetSprite(opened_node_->Find("Glow"), sprite + "G");
  if (auto* box = opened_node_->Find("Box")) box->SetActive(!lost);
  if (auto* t = opened_node_->Find("Value") ? opened_node_->Find("Value")->GetComponent<Engine::Text>() : nullptr)
    t->text = BoxValueText(boxType, value);
  // The opened look pops in; a lost one only fades in dimmer.
  opened_node_->localScale = {0.6f, 0.6f, 1};
  ScaleTo(opened_node_.Get(), lost ? 0.85f : 1.0f, 0.25f);
}

// For items that need no payment answer. Coins and cash must come through ShowPaid after their
// payment, because CreditBoxItem adds nothing for them and the box would show a prize nobody
// received.
void RewardBox::OpenBox(BoxType boxType, float value) {
  Common::GameCore::AudioMgr::Instance().PlayClipById(kSoundOpen);
  CreditBoxItem(boxType, static_cast<int>(value));
  Show(boxType, value, false);
}

void RewardBox::ShowPaid(BoxType boxType, float value) {
  Common::GameCore::AudioMgr::Instance().PlayClipById(kSoundOpen);
  Show(boxType, value, false);
}

void RewardBox::Lose(BoxType boxType, float value) { Show(boxType, value, true); }

// ---- flow hooks ----

std::function<void()>& RewardFlow::BackToMap() {
  // The hook is a static returned by reference, so assigning to BackToMap() replaces this default
  // for the whole program. An assigned empty function is allowed, as the dialog tests it before
  // the call.
  static std::function<void()> fn = [] {
    auto* rt = Engine::Runtime::Current();
    if (!rt) return;
    rt->LoadScene(rt->HasScene("LevelScene") ? "LevelScene" : "Title");
  };
  return fn;
}
std::function<void()>& RewardFlow::OfferRating() {
  // Empty until something is assigned, so callers must test it before calling.
  static std::function<void()> fn;
  return fn;
}
std::function<void()>& RewardFlow::OfferBalanceGuide() {
  static std::function<void()> fn;
  return fn;
}

// ---- StarRewardDialog ----

void StarRewardDialog::Open(int starNum) {
  auto* ui = UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<StarRewardDialog>();
  // Has to be set before the base Open, because OnShow adds it to the stored stars.
  view.starNum = starNum;
  // The qualified name is needed: the static Open(int) hides the Open of the base class.
  view.Common::GameCore::BaseView::Open();
}

// Finds the nodes and builds the boxes; whatever belongs to one showing is left to OnShow. It
// appends to boxes_, so a second call on the same view would double them.
void StarRewardDialog::Init() {
  continue_ = Find("Panel/btn_continue");
  bar_ = Find("Panel/Bar");
  stars_ = Find("Panel/Stars");
  prize_ = Find("Panel/Prize");
  boxesNode_ = Find("Panel/Boxes");
  barText_ = Find<Engine::Text>("Panel/Bar/Text");
  barFill_ = Find<Engine::Image>("Panel/Bar/fg");
  for (int i = 1; i <= 3; ++i) {
    auto box = std::make_unique<RewardBox>(Find("Panel/Boxes/Box" + std::to_string(i)));
    box->OnBoxClick = [this](RewardBox& b) { OnBoxClick(b); };
    boxes_.push_back(std::move(box));
  }
  Wire(*this, "Panel/btn_continue", [this] { OnContinue(); });
  SetText(*this, "Panel/Header/Title", Msg("star_reward_title"));
  SetText(*this, "Panel/btn_continue/Label", Msg("star_reward_continue"));
  for (auto& b : boxes_)
    if (b->Node()) SetText(*this, "Panel/Boxes/" + b->Node()->Name() + "/Ad/Text", Msg("reward_box_video"));
}

// Continue is hidden by scaling it to 0, not by deactivating it. While it grows from 0 to 1 it
// counts as shown once past half size.
bool StarRewardDialog::ContinueShown() const { return continue_ && continue_->localScale.x > 0.5f; }

// The width is the share of the target, held at 638. With 5 of 20 stars it is 5 * 638 / 20 =
// 159.5, a fill of 0.25; a target of 0 gives an empty bar instead of a division by zero.
void StarRewardDialog::SetBar(int shown, int request) {
  barWidth_ =
      request > 0 ? std::min(static_cast<float>(shown) * kBarWidth / static_cast<float>(request), kBarWidth) : 0;
  if (barFill_) barFill_->fillAmount = barWidth_ / kBarWidth;
  if (barText_)
    barText_->text =
        Common::FormatText("{0}/{1}<quad name=\"img_xingji_xiaoxing\" width=43 offset=0></quad>", {shown, request});
}

// Clears the last showing, then starts two things side by side: the bar animation and, if this
// level fills the bar on a cash record, the payment. Either may end first, and OnBarFull and
// OnCashAnswer settle which of them shows the result.
void StarRewardDialog::OnShow() {
  ++generation_;
  openCount = 1;
  isCashReward = false;
  cashRewardValue = 0;
  cashAnswered = false;
  barDone_ = waiting_ = revealed_ = finished_ = cashFailed_ = false;
  refusals = 0;
  starRewards.clear();
  if (continue_) continue_->localScale = {0, 0, 1};
  if (bar_) bar_->SetActive(true);
  if (stars_) stars_->SetActive(true);
  if (prize_) prize_->SetActive(true);
  if (boxesNode_) boxesNode_->SetActive(false);
  SetText(*this, "Panel/Hint", "");
  for (auto& b : boxes_) b->Reset();

  auto cfg = StarsRewardControl::Instance().GetStarsRewardCfg();
  if (!cfg) {
    // No usable record at all: nothing can be paid, so the reward road ends at the map.
    Engine::Log::Error("the star reward has no record; back to the map");
    WaitForSeconds(1.5, [this] { Finish(); });
    return;
  }
  // The record must ask for at least one star, since the remainder below and StarAnimation divide
  // by this number.
  requestStars = cfg->request_stars;
  cashIndex = cfg->cash_index;
  auto& cash = CashRewardControl::Instance();
  // Cash needs both a record with reward_buy 2 and a player who can be rewarded in cash right now.
  // In all other cases a full bar leads to the boxes.
  bool cashKind = cash.CanRewardCash() && cfg->reward_buy == 2;
  SetSprite(prize_.Get(), std::string("UI/Atlas/StarReward/") + (cashKind ? "icon_bagmoney" : "img_xingji_lihe2"));
  int cur = PlayerPrefsMgr::Instance().CurrentStars();
  // The remainder keeps the starting bar inside the target: 23 stored stars with a target of 20
  // start at 3/20.
  SetBar(cur % requestStars, requestStars);
  for (int i = 1; i <= 3; ++i)
    SetSprite(Find("Panel/Stars/Star" + std::to_string(i)),
              i <= starNum ? "UI/Atlas/Dialog/StarYellow" : "UI/Atlas/Dialog/StarGrey");
  if (cur + starNum >= requestStars && cashKind) {
    isCashReward = true;
    int gen = generation_;
    // Asked for while the bar is still filling, so the answer may already be there when it is
    // full. The claim is named by the reward count and stores the raised count and zero stars with
    // the payment: with 4 rewards counted it is "star-4" and the new count is 5.
    cash.ReceiveReward(
        cash.GetCashReward(), 0,
        [this, gen](float value, int) {
          if (gen == generation_) OnCashAnswer(value);
        },
        [this, gen] {
          if (gen != generation_) return;
          // Set before OnCashAnswer so that OnBarFull can tell a refusal that came early from a
          // reward worth nothing. The 0 passed on makes ShowCashEnd offer continue without a
          // balance dialog.
          cashFailed_ = true;
          OnCashAnswer(0);
        },
        Claim{"star-" + std::to_string(PlayerPrefsMgr::Instance().StarsRewardCount()),
              {{"_stars_reward_count", PlayerPrefsMgr::Instance().StarsRewardCount() + 1}, {"_current_stars", 0}},
              {}});
  }
  StarAnimation(cur + starNum);
}

// Moves the bar from its starting width to the new one after a pause. The done function is the one
// ending for both the animated and the immediate path, so saving the stars and choosing the next
// step happen in one place.
void StarRewardDialog::StarAnimation(int total) {
  int gen = generation_;
  WaitForSeconds(1.5, [this, gen, total] {
    if (gen != generation_) return;
    int shownEnd = std::min(total, requestStars);
    // This is whole-number division: 7 of 20 stars give 4466 / 20 = 223. A total past the target
    // is cut to the full bar, as 22 of 20 would give 701.
    float from = barWidth_, to = std::min(static_cast<float>(total * 638 / requestStars), kBarWidth);
    auto done = [this, gen, total, to] {
      if (gen != generation_) return;
      barWidth_ = to;
      if (barFill_) barFill_->fillAmount = to / kBarWidth;
      // Below the target there is nothing to pick or claim: the new total is stored once the bar
      // has moved, and the dialog closes without a press.
      if (total < requestStars) {
        PlayerPrefsMgr::Instance().SetCurrentStars(total);
        Finish();
        return;
      }
      OnBarFull();
    };
    // The count jumps to its end value at once; only the bar moves gradually.
    if (barText_)
      barText_->text = Common::FormatText("{0}/{1}<quad name=\"img_xingji_xiaoxing\" width=43 offset=0></quad>",
                                          {shownEnd, requestStars});
    if (auto* tw = Tweens()) {
      tw->Value(from, to, 1.0f, [this](float w) {
          barWidth_ = w;
          if (barFill_) barFill_->fillAmount = w / kBarWidth;
        }).OnComplete(done);
    } else {
      done();
    }
  });
}

void StarRewardDialog::OnBarFull() {
  barDone_ = true;
  if (bar_) bar_->SetActive(false);
  if (stars_) stars_->SetActive(false);
  // Stars above the target are not carried over. A cash reward the service refused keeps the
  // stars the player had before this level (the refusal undid its claim), so the target stays
  // within reach.
  if (!(isCashReward && cashFailed_)) PlayerPrefsMgr::Instance().SetCurrentStars(0);
  if (isCashReward) {
    if (cashAnswered)
      ShowCashEnd();
    else {
      // Tells OnCashAnswer to take the waiting view down and show the result, and OnClose to take
      // it down if the dialog goes first.
      waiting_ = true;
      ShowWaiting(true);
    }
    return;
  }
  if (prize_) prize_->SetActive(false);
  if (boxesNode_) boxesNode_->SetActive(true);
  SetText(*this, "Panel/Hint", Msg("star_reward_pick"));
  PrepareBoxes();
  auto& prefs = PlayerPrefsMgr::Instance();
  // Only the box path raises the count here; the cash path stores it through its claim. OpenOne
  // relies on this having happened and subtracts one to name its payments.
  prefs.SetStarsRewardCount(prefs.StarsRewardCount() + 1);
}

// An answer that comes before the bar is full is only kept, and OnBarFull shows it later. One that
// comes after finds waiting_ set and ends the wait itself.
void StarRewardDialog::OnCashAnswer(float cash) {
  cashAnswered = true;
  cashRewardValue = cash;
  if (waiting_) {
    waiting_ = false;
    ShowWaiting(false);
    ShowCashEnd();
  }
}

// Both continue and the closing of the balance dialog lead to Finish, which acts on the first call
// only, so the player may leave either way.
void StarRewardDialog::ShowCashEnd() {
  ShowContinue();
  // An answer of nothing (a refusal, or a step worth 0) still lets the player leave.
  if (cashRewardValue > 0)
    BalanceDialog::Open(
        cashRewardValue, [this] { Finish(); }, false);
}

void StarRewardDialog::PrepareBoxes() {
  starRewards = StarsRewardControl::Instance().GetStarRewards();
  openCount = 1;
  for (auto& b : boxes_) b->Reset();
  int gen = generation_;
  // Box i begins its idle motion at 2.0 + 0.5 * i seconds, so the three start at 2.0, 2.5 and 3.0.
  // A box opened in the meantime stays still.
  WaitForSeconds(2.0, [this, gen] {
    for (size_t i = 0; i < boxes_.size(); ++i)
      WaitForSeconds(0.5 * static_cast<double>(i), [this, gen, i] {
        if (gen == generation_ && !boxes_[i]->IsOpened()) boxes_[i]->EnableAnim(true);
      });
  });
}

void StarRewardDialog::OnBoxClick(RewardBox& box) {
  if (!barDone_ || isCashReward || revealed_ || box.IsOpened() || finished_) return;
  // openCount is one more than the number of boxes opened: 1 while the free box is still to come,
  // 4 once all three are open. It is raised before OpenOne, which compares it with cashIndex and
  // puts it into the claim's name.
  if (openCount == 1) {
    openCount = 2;
    OpenOne(box);
    return;
  }
  int gen = generation_;
  // boxes_ is filled in Init and not changed afterwards, so this pointer still fits when the video
  // ends.
  RewardBox* target = &box;
  ViewControl::WatchVideo(
      [this, gen, target](bool watched) {
        // Much can happen during a video, so the state is tested again: the dialog may have closed
        // or been shown anew, this box opened, or the contents revealed.
        if (!watched || gen != generation_ || target->IsOpened() || revealed_) return;
        ++openCount;
        OpenOne(*target);
      },
      "star_reward");
}

// Pays cash if openCount equals cashIndex while cash can be rewarded, otherwise the first entry of
// starRewards. As the free box is opened with openCount at 2, a cashIndex of 3 puts the cash in
// the second box opened.
void StarRewardDialog::OpenOne(RewardBox& box) {
  auto& cash = CashRewardControl::Instance();
  int gen = generation_;
  RewardBox* target = &box;
  // Named by the reward and the box's place in the order of opening (the record is counted once
  // the boxes show, so this reward is the one before).
  std::string name =
      "star-" + std::to_string(PlayerPrefsMgr::Instance().StarsRewardCount() - 1) + "-box" + std::to_string(openCount);
  // A refused box stays closed and counts as not opened: the same press is offered again, and
  // continue leads on in any case.
  int opening = openCount;
  auto refused = [this, gen, opening](std::optional<StarReward> putBack) {
    if (gen != generation_) return;
    ++refusals;
    // Stepped back only if no other box was opened since; otherwise the later box would lose its
    // number. After a refused free box the count is 1 again, so the next press needs no video.
    if (openCount == opening) --openCount;
    // Back at the front, so the next press gets this same reward.
    if (putBack) starRewards.insert(starRewards.begin(), *putBack);
    ShowContinue();
  };
  if (cash.CanRewardCash() && openCount == cashIndex) {
    cash.ReceiveCashReward(
        cash.GetCashReward(),
        [this, gen, target](float value) {
          if (gen != generation_) return;
          target->ShowPaid(BoxType::Cash, value);
          // The opened box stays in view for 1.2 seconds before the balance dialog comes over it.
          WaitForSeconds(1.2, [value] { BalanceDialog::Open(value, {}, false); });
        },
        [refused] { refused(std::nullopt); }, Claim{name, {}, {}});
  } else if (!starRewards.empty()) {
    StarReward r = starRewards.front();
    // Taken off the list before the payment is asked for, so a box opened while this one is
    // pending draws the next reward and not the same one.
    starRewards.erase(starRewards.begin());
    if (r.type == BoxType::Coin) {
      cash.ReceiveCoinReward(
          r.amount,
          [this, gen, target](int coins) {
            if (gen == generation_) target->ShowPaid(BoxType::Coin, static_cast<float>(coins));
          },
          true, [refused, r] { refused(r); }, Claim{name, {}, {}});
    } else {
      box.OpenBox(r.type, static_cast<float>(r.amount));
    }
  }
  // Only the first opening starts these timers. The other boxes turn into video offers after 1
  // second and continue follows after 3, so the offer stands for two seconds before the way out
  // appears.
  if (openCount == 2) {
    WaitForSeconds(1.0, [this, gen] {
      if (gen != generation_) return;
      for (auto& b : boxes_)
        if (!b->IsOpened()) {
          b->EnableAnim(true);
          b->EnableAd(true);
        }
    });
    WaitForSeconds(3.0, [this, gen] {
      if (gen == generation_) ShowContinue();
    });
  }
}

void StarRewardDialog::ShowContinue() { ScaleTo(continue_.Get(), 1, 0.2f); }

// With boxes still closed, the first press shows what they held and the dialog then closes by
// itself after 2 seconds. A cash reward or three opened boxes leave nothing to show, so the press
// finishes at once.
void StarRewardDialog::OnContinue() {
  if (finished_) return;
  if (isCashReward || openCount >= 4) {
    Finish();
    return;
  }
  if (revealed_) return;
  // From here on box presses, videos still running and further presses of continue are ignored, so
  // nothing can be paid out of the revealed boxes.
  revealed_ = true;
  ScaleTo(continue_.Get(), 0, 0.2f);
  bool cashShown = false;
  auto& random = Engine::Random::Shared();
  for (auto& b : boxes_) {
    if (b->IsOpened() || !b->IsVisible()) continue;
    // At most one unopened box shows a cash amount; Range(0, 2) gives 0 or 1, and boxes are drawn
    // for it in turn until one has it. The others show what is left in starRewards, and nothing
    // shown here is credited.
    if (!cashShown && CashRewardControl::Instance().CanUseGiftCard() && random.Range(0, 2) == 1) {
      cashShown = true;
      // GetCashReward counts in cents while a box shows local currency: 150 at a currency rate of
      // 2 reads "+3.00".
      b->Lose(BoxType::Cash, LocalCash(CashRewardControl::Instance().GetCashReward()));
      continue;
    }
    if (starRewards.empty()) continue;
    StarReward r = starRewards.front();
    starRewards.erase(starRewards.begin());
    b->Lose(r.type, static_cast<float>(r.amount));
  }
  int gen = generation_;
  WaitForSeconds(2.0, [this, gen] {
    if (gen == generation_) Finish();
  });
}

// Reached from the bar, the balance dialog, continue and a timer; the first call closes the dialog
// and later ones do nothing, so the way to the map is taken once.
void StarRewardDialog::Finish() {
  if (finished_) return;
  finished_ = true;
  Close();
}

void StarRewardDialog::OnClose() {
  // Raised first, so timers and payment answers still under way no longer act on the closed
  // dialog.
  ++generation_;
  for (auto& b : boxes_) b->EnableAnim(false);
  if (waiting_) ShowWaiting(false);
  waiting_ = false;
  // Comes last because the default hook loads another scene, after which this dialog's nodes may
  // be gone.
  if (RewardFlow::BackToMap()) RewardFlow::BackToMap()();
}

// ---- LevelRewardDialog ----

void LevelRewardDialog::Open(int type, std::function<void(bool)> callback) {
  auto* ui = UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<LevelRewardDialog>();
  view.m_type = type;
  view.m_callback = std::move(callback);
  view.Common::GameCore::BaseView::Open();
}

void LevelRewardDialog::Init() {
  // Closing this way ends the offer without running the callback.
  Wire(*this, "Panel/btn_close", [this] { Close(); });
  Wire(*this, "Panel/btn_open", [this] {
    // Copied because the view is shared: another Open during the video would replace m_callback,
    // and the result has to reach the opener that started it.
    auto callback = m_callback;
    ViewControl::WatchVideo(
        [this, callback](bool watched) {
          // Closed before the callback runs, since that may open the next dialog. The player may
          // also have closed the offer during the video, hence the test. An unwatched video leaves
          // the offer open for another try, and the callback gets false.
          if (watched && IsOpen(*this)) Close();
          if (callback) callback(watched);
        },
        "level_reward");
  });
}

void LevelRewardDialog::OnShow() {
  bool cash = m_type == 2;
  SetSprite(Find("Panel/Icon"), cash ? "UI/Atlas/Reward/money" : "UI/Atlas/Reward/gift");
  SetText(*this, "Panel/Header/Title", Msg(cash ? "level_reward_balance" : "level_reward_title"));
  SetText(*this, "Panel/Desc", Msg(cash ? "level_reward_cash_out" : "level_reward_more"));
  SetText(*this, "Panel/btn_open/Label", Msg(cash ? "level_reward_claim" : "level_reward_open"));
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::LevelRewardDialog)));
}

// ---- LevelRewardBoxDialog ----

void LevelRewardBoxDialog::Init() {
  claim_ = Find("Panel/btn_claim");
  for (int i = 1; i <= 2; ++i)
    boxes_.push_back(std::make_unique<RewardBox>(Find("Panel/Boxes/Box" + std::to_string(i))));
  Wire(*this, "Panel/btn_claim", [this] {
    // The button is hidden by scale alone, so a press counts only once it is shown, which is after
    // the payment has been answered.
    if (ClaimShown()) Close();
  });
  SetText(*this, "Panel/Header/Title", Msg("level_reward_title"));
  SetText(*this, "Panel/btn_claim/Label", "<a href=0>" + Msg("level_reward_continue") + "</a>");
}

bool LevelRewardBoxDialog::ClaimShown() const { return claim_ && claim_->localScale.x > 0.5f; }

// The payment is asked for as soon as the dialog shows. Both boxes stay closed until it is
// answered, then Finish opens them together.
void LevelRewardBoxDialog::OnShow() {
  ++generation_;
  mainBox = -1;
  if (claim_) claim_->localScale = {0, 0, 1};
  for (auto& b : boxes_) b->Reset();
  auto& cash = CashRewardControl::Instance();
  auto& prefs = PlayerPrefsMgr::Instance();
  // The count before this opening names the claim and decides on cash. With 3 stored, the claim is
  // "lbox-3", its mark stores 4, and since 3 is in cashLevelBoxCount the main prize is cash if the
  // player can be rewarded in it.
  int count = prefs.LevelBoxRewardCount();
  // The booster box is drawn now and credited with the main prize, in the same transaction, so a
  // kill after the payment cannot leave it out.
  StarReward booster = LevelModel::Instance().GetLevelReward();
  Claim claim{"lbox-" + std::to_string(count), {{"_level_box_reward_count", count + 1}}, {booster}};
  claim.marks.insert(claim.marks.end(), extraClaim.begin(), extraClaim.end());
  extraClaim.clear();
  // Taken over and cleared before the payment is asked for, so a later opening cannot run this
  // hook again; the payment's callback holds its own copy.
  auto paid = std::move(onPaid);
  onPaid = nullptr;
  int gen = generation_;
  // A refused payment still lets the player leave; nothing is counted or taken.
  auto failed = [this, gen] {
    if (gen != generation_) return;
    ScaleTo(claim_.Get(), 1, 0.2f);
  };
  bool cashBox =
      std::find(std::begin(cashLevelBoxCount), std::end(cashLevelBoxCount), count) != std::end(cashLevelBoxCount);
  if (cash.CanRewardCash() && cashBox) {
    cash.ReceiveCashReward(
        cash.GetCashReward(),
        [this, gen, booster, paid](float value) {
          // Runs before the generation test, because the chest is paid and marked even if the
          // dialog has closed meanwhile, and the gift button has to hide either way.
          if (paid) paid();
          if (gen == generation_) Finish(BoxType::Cash, value, booster);
        },
        failed, claim);
  } else {
    int coins = LevelModel::Instance().GetCoinReward();
    cash.ReceiveCoinReward(
        coins,
        [this, gen, booster, paid](int c) {
          if (paid) paid();
          if (gen == generation_) Finish(BoxType::Coin, static_cast<float>(c), booster);
        },
        true, failed, claim);
  }
}

void LevelRewardBoxDialog::Finish(BoxType kind, float value, StarReward booster) {
  if (claim_) claim_->localScale = {0, 0, 1};
  // The place of the main prize is drawn only after the payment and affects nothing but the look.
  // Range(0, 2) gives 0 or 1, so 1 - mainBox is the other box.
  mainBox = Engine::Random::Shared().Range(0, 2);
  RewardBox* main = boxes_[static_cast<size_t>(mainBox)].get();
  RewardBox* other = boxes_[static_cast<size_t>(1 - mainBox)].get();
  main->ShowPaid(kind, value);
  if (kind == BoxType::Cash) WaitForSeconds(1.0, [value] { BalanceDialog::Open(value, {}, false); });
  // The booster was credited with the main payment, so it must be shown with ShowPaid; OpenBox
  // would credit it a second time.
  other->ShowPaid(booster.type, static_cast<float>(booster.amount));
  int gen = generation_;
  WaitForSeconds(1.0, [this, gen] {
    if (gen == generation_) ScaleTo(claim_.Get(), 1, 0.2f);
  });
}

void LevelRewardBoxDialog::OnClose() {
  ++generation_;
  for (auto& b : boxes_) b->EnableAnim(false);
}

// ---- CommonRewardDialog ----

std::string CommonRewardIcon(CommonRewardType type) {
  switch (type) {
    case CommonRewardType::Life:
      return "life";
    case CommonRewardType::Mix:
      return "tool_mix";
    case CommonRewardType::ColorBomb:
      return "tool_color_flower";
    case CommonRewardType::AddTwoMoves:
      return "tool_add_moves";
    case CommonRewardType::SmallHammer:
      return "icon_booster_small_hammer";
    case CommonRewardType::BigHammer:
      return "icon_booster_big_hammer";
    case CommonRewardType::Swap:
      return "icon_booster_swap";
  }
  // Reached only by a number cast to the enum that matches no case; the life icon stands in for
  // it.
  return "life";
}

void CommonRewardDialog::Open(CommonRewardType type, int num) {
  auto* ui = UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<CommonRewardDialog>();
  view.type = type;
  view.num = num;
  view.Common::GameCore::BaseView::Open();
}

void CommonRewardDialog::Init() {
  Wire(*this, "Panel/btn_claim", [this] { Close(); });
  SetText(*this, "Panel/Header/Title", Msg("common_reward_title"));
  SetText(*this, "Panel/btn_claim/Label", Msg("level_reward_claim"));
}

void CommonRewardDialog::OnShow() {
  SetSprite(Find("Panel/Icon"), "UI/Atlas/Common/" + CommonRewardIcon(type));
  SetText(*this, "Panel/Num", std::to_string(num));
}

// ---- BalanceDialog ----

void BalanceDialog::Open(float cash, std::function<void()> onClose, bool isShowRedeem) {
  auto* ui = UIMgr::Instance();
  if (!ui) return;
  auto& view = ui->GetView<BalanceDialog>();
  // The amount is in local currency and only shown; the opener must have had it paid already.
  view.rewardCash = cash;
  view.OnCloseListener = std::move(onClose);
  view.showRedeem = isShowRedeem;
  view.Common::GameCore::BaseView::Open();
}

void BalanceDialog::Init() {
  Wire(*this, "Panel/btn_ok", [this] { Close(); });
}

void BalanceDialog::OnShow() {
  Common::GameCore::AudioMgr::Instance().PlayClipById(kSoundBalance);
  auto& user = UserModel::Instance();
  SetText(*this, "Panel/btn_ok/Label", Msg(showRedeem ? "balance_redeem" : "balance_ok"));
  SetText(*this, "Panel/Amount", Common::FormatText("{0} {1:N2}", {Currency(), rewardCash}));
  // The total is the stored cash at this moment and rewardCash is not added to it, so a reward is
  // included only if it was booked before the dialog opened.
  SetText(*this, "Panel/Total",
          Msg("balance_title") + Common::FormatText(": {0}{1:N2}", {Currency(), user.CashValue()}));
  std::string amount = Common::FormatText("<color=#12811A>{0}{1}</color>", {Currency(), RedeemDialog::cashCost()});
  SetText(*this, "Panel/Tip", Common::FormatText(Msg("balance_paypal"), {amount}));
  SetText(*this, "Panel/Header/Title", Msg("balance_congratulate_title"));
}

void BalanceDialog::AfterOpenTween() {
  if (RewardFlow::OfferBalanceGuide()) RewardFlow::OfferBalanceGuide()();
}

void BalanceDialog::OnClose() {
  // On this path neither the listener nor the rating prompt runs, so a caller that asks for the
  // redeem dialog must not depend on onClose.
  if (showRedeem) {
    if (auto* ui = UIMgr::Instance()) ui->GetView<RedeemDialog>().Open();
    return;
  }
  // Moved out and cleared before the call, so a listener that opens this dialog again can set a
  // new one without it being lost.
  auto listener = std::move(OnCloseListener);
  OnCloseListener = nullptr;
  if (listener) listener();
  // Offered after the listener, so for a star reward that dialog has already closed and called its
  // map hook.
  if (RewardFlow::OfferRating()) RewardFlow::OfferRating()();
}

// ---- RedeemDialog ----

float RedeemDialog::cashCost() { return 100.0f * UserModel::Instance().CurrencyRate; }

void RedeemDialog::Init() {
  Wire(*this, "Panel/btn_close", [this] { Close(); });
  Wire(*this, "Panel/Coin/btn_redeem", [] { GameToPlatform::OpenPointView(); });
  Wire(*this, "Panel/Cash/btn_redeem", [] { GameToPlatform::OpenCheckView(); });
  SetText(*this, "Panel/Header/Title", Msg("redeem_title"));
  SetText(*this, "Panel/Coin/btn_redeem/Label", Msg("balance_redeem"));
  SetText(*this, "Panel/Cash/btn_redeem/Label", Msg("balance_redeem"));
}

void RedeemDialog::OnShow() {
  // Coin figures are grouped by thousands, as the top bar shows them ("599,999").
  std::string coin = Common::FormatText("{0:N0}<quad name=\"coin_small\" width=44 offset=-2></quad>", {coinCost});
  SetText(*this, "Panel/Coin/Line", Common::FormatText(Msg("redeem_get_coin"), {coin}));
  std::string cash = Common::FormatText("{0}{1}", {Currency(), cashCost()});
  SetText(*this, "Panel/Cash/Line", Common::FormatText(Msg("redeem_get_balance"), {cash}));
  SetText(*this, "Panel/Declare", Common::FormatText(Msg("redeem_get_declare"), {"Google"}));
  RefreshCoins();
  RefreshCash();
  // The model calls UpdateData from here until OnClose unregisters; the two must stay paired, or
  // the model would go on notifying a closed dialog.
  UserModel::Instance().RegisterDataUpdate(this);
}

void RedeemDialog::RefreshCoins() {
  SetText(*this, "Panel/Coin/Count",
          Common::FormatText("<color=#4b8a72>{0:N0}</color>/{1:N0}", {UserModel::Instance().CoinCount(), coinCost}));
}
void RedeemDialog::RefreshCash() {
  SetText(*this, "Panel/Cash/Count",
          Common::FormatText("<color=#4b8a72>{0:N2}</color>/{1}", {UserModel::Instance().CashValue(), cashCost()}));
}

// Redraws only the line whose figure changed and ignores other notice codes.
void RedeemDialog::UpdateData(int code) {
  if (code == static_cast<int>(ENotice::CoinCount)) RefreshCoins();
  if (code == static_cast<int>(ENotice::CashValue)) RefreshCash();
}

void RedeemDialog::OnClose() { UserModel::Instance().UnRegisterDataUpdate(this); }

// ---- the gift button's chest ----

int LevelChest::Kind(int level) { return LevelModel::Instance().GetChestType(level); }

void LevelChest::Press(int level, std::function<void()> hideButton) {
  int kind = Kind(level);
  if (kind == 0) return;
  LevelRewardDialog::Open(kind, [level, kind, hideButton](bool watched) {
    if (!watched) return;
    // One mark for each level, "_has_get_chest_7" for level 7. Both kinds of chest hand it to the
    // payment's claim instead of writing it here, so the chest is not used up before it is paid.
    std::string chestKey = "_has_get_chest_" + std::to_string(level);
    if (kind == 2) {
      auto& cash = CashRewardControl::Instance();
      // The failure handler is left empty: after a refusal no balance dialog opens and the gift
      // button stays.
      cash.ReceiveCashReward(
          cash.GetCashReward(),
          [hideButton](float value) {
            BalanceDialog::Open(value, {}, false);
            if (hideButton) hideButton();
          },
          {}, Claim{"chest-" + std::to_string(level), {{chestKey, 1}}, {}});
      return;
    }
    auto* ui = UIMgr::Instance();
    if (!ui) return;
    auto& boxes = ui->GetView<LevelRewardBoxDialog>();
    // Taken with the boxes' payment; a refused payment leaves the chest offered.
    boxes.extraClaim = {{chestKey, 1}};
    // This and extraClaim must be set before Open, because OnShow takes both over and clears them.
    boxes.onPaid = hideButton;
    boxes.Open();
  });
}

// ---- views by name ----

std::vector<std::string> RewardViewNames() {
  // Must match the names OpenRewardView accepts; a name added to one has to be added to the other.
  return {"StarRewardDialog",   "LevelRewardDialog", "LevelRewardBoxDialog",
          "CommonRewardDialog", "BalanceDialog",     "RedeemDialog"};
}

// The star and level box dialogs run their whole flow when opened here, payment requests and
// counting included. The offer gets an empty callback, so a watched video only closes it.
bool OpenRewardView(const std::string& className) {
  auto* ui = UIMgr::Instance();
  if (!ui) return false;
  if (className == "StarRewardDialog") {
    StarRewardDialog::Open(3);
  } else if (className == "LevelRewardDialog") {
    LevelRewardDialog::Open(CashRewardControl::Instance().CanRewardCash() ? 2 : 1, {});
  } else if (className == "LevelRewardBoxDialog") {
    ui->GetView<LevelRewardBoxDialog>().Open();
  } else if (className == "CommonRewardDialog") {
    CommonRewardDialog::Open(CommonRewardType::BigHammer, 1);
  } else if (className == "BalanceDialog") {
    // 150 cents is 1.50 at a currency rate of 1; closing this one leads on to the redeem dialog.
    BalanceDialog::Open(LocalCash(150), {}, true);
  } else if (className == "RedeemDialog") {
    ui->GetView<RedeemDialog>().Open();
  } else {
    return false;
  }
  return true;
}

// ---- autopilot ----

namespace {

// Presses only what a player could: the node must be active together with its parents and at least
// half size, because continue and claim are hidden by scale while staying active. False means
// nothing was pressed, and the caller may try again later.
bool Press(const Common::GameCore::BaseView& view, const std::string& path) {
  Engine::Node* n = view.root() ? view.root()->Find(path) : nullptr;
  if (!n || !n->ActiveInHierarchy() || n->localScale.x < 0.5f) return false;
  auto* b = n->GetComponent<UIButton>();
  if (!b) return false;
  b->Click();
  return true;
}

// Gives the view only while it is open and not yet closing; otherwise a dialog in its closing
// animation would be pressed a second time.
template <class T>
T* OpenView() {
  auto* ui = UIMgr::Existing();
  if (!ui || ui->GetState<T>() != EViewState::Open) return nullptr;
  T& v = ui->GetView<T>();
  if (auto* d = dynamic_cast<Common::GameCore::Dialog*>(&v); d && d->IsClosing()) return nullptr;
  return &v;
}

}  // namespace

// The first open dialog in this order decides the result, even when its button cannot be pressed
// yet, so nothing beneath it is pressed through it.
bool PressNextRewardButton() {
  auto* ui = UIMgr::Existing();
  if (!ui) return false;
  // A payment the network failed asks above the waiting view: retry, as a player would.
  if (auto* v = OpenView<NetworkErrorDialog>()) return Press(*v, "Panel/btn_retry");
  // While the waiting view shows, an answer is still due, so no dialog under it is pressed.
  if (ui->GetState<WaitingView>() == EViewState::Open && ui->GetView<WaitingView>().IsShowing) return false;
  if (auto* v = OpenView<BalanceDialog>()) return Press(*v, "Panel/btn_ok");
  if (auto* v = OpenView<RedeemDialog>()) return Press(*v, "Panel/btn_close");
  if (auto* v = OpenView<CommonRewardDialog>()) return Press(*v, "Panel/btn_claim");
  if (auto* v = OpenView<LevelRewardBoxDialog>()) return Press(*v, "Panel/btn_claim");
  if (auto* v = OpenView<LevelRewardDialog>()) return Press(*v, "Panel/btn_open");
  // With openCount at 1 the free box is pressed and at 2 one video box; from 3 on nothing is
  // pressed until continue shows.
  if (auto* v = OpenView<StarRewardDialog>()) {
    // The free box first, then one video box, then continue.
    if (v->ContinueShown()) return Press(*v, "Panel/btn_continue");
    // A box the service refused is offered again; the autopilot leads on instead of insisting.
    if (v->openCount <= 2 && v->refusals == 0)
      for (int i = 0; i < 3; ++i)
        if (auto* box = v->Box(i);
            box && box->IsVisible() && !box->IsOpened() && box->Node() && box->Node()->ActiveInHierarchy())
          return Press(*v, "Panel/Boxes/Box" + std::to_string(i + 1) + "/Closed");
  }
  return false;
}

}  // namespace Brightvale
