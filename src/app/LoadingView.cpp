#include "app/LoadingView.h"

#include <algorithm>
#include <cmath>

#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/GiftCardABConfig.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "economy/ViewControl.h"
#include "economy/WebConfigControl.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "framework/ConfigMgr.h"
#include "framework/Notice.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/Statistic.h"
#include "network/LotteryV1HttpClient.h"

namespace Brightvale {

using Common::GameCore::ConfigMgr;

LoadingView::CurrencyRequest LoadingView::currencyRequest;

// The cast drops the fraction before clamping: 0.579 shows 57, a full bar (100) shows 99 and a
// negative value shows 0.
int LoadingView::ShownPercent(float progress) { return std::min(99, std::max(0, static_cast<int>(progress * 100))); }

void LoadingView::Init() {
  slider = Find<Engine::RectTransform>("Panel/Slider/mask/fg");
  lb_slider = Find<Engine::Text>("Panel/Text");
  // The x set in the template is the full bar's position. SetFill scales it from 0, so with 300
  // here a progress of 0.5 puts the bar at 150.
  if (auto* fg = slider.Get()) m_fgX = fg->anchoredPosition.x;
  if (auto* tip = Find<Engine::Text>("Panel/Tip")) tip->text = ConfigMgr::Instance().GetMessage("loading_tip");
  if (auto* tagline = Find<Engine::Text>("Tagline")) tagline->text = ConfigMgr::Instance().GetMessage("splash_tagline");
}

void LoadingView::SetFill(float progress) {
  if (auto* fg = slider.Get()) fg->anchoredPosition = {m_fgX * std::min(1.0f, progress), 0};
  if (auto* label = lb_slider.Get()) label->text = std::to_string(ShownPercent(progress)) + "%";
}

void LoadingView::OnShow() {
  SetFill(0);
  bUserInfo = bGetTime = bProgress = false;
  activationAllowed = false;
  m_Speed = INITSPEED;
  m_Progress = 0;
  Engine::Log::Info("LoadingView shown after " + std::to_string(Engine::Time().unscaledTime) + " s");

  WaitForSeconds(kStepDelay, [this] {
    // An existing operation is kept, so showing the page again does not load the scene twice. If
    // LoadGameScene passed before the operation existed, the next line applies that permission.
    if (!m_Operation) m_Operation = Engine::Runtime::Current()->LoadSceneAsync(kMapScene);
    if (activationAllowed && m_Operation) m_Operation->allowSceneActivation = true;
  });
  NoticeCenter::Instance().Register(ENotice::ABData, NoticeHandler::Of(this, &LoadingView::OnABDataChange));
  WaitForSeconds(kStepDelay, [this] {
    // Reads the switch directly, since it may have been turned on before the handler was
    // registered.
    OnABDataChange(static_cast<int>(ENotice::ABData));
    ViewControl::Instance().SyncNetWorkTime([this, life = LifeToken()](bool ok) {
      if (!ok || life.expired()) return;
      bGetTime = true;
      // The configuration request is signed with the synced time, so it waits for the first sync.
      if (!configsStarted_) {
        configsStarted_ = true;
        WebConfigControl::Instance().InitConfigs();
      }
      LoadGameScene();
    });
  });
}

void LoadingView::Update() {
  if (bProgress) return;
  if (m_Progress < 1) {
    // A frame of 0.15 s adds 0.15 / 1.5 * 0.2 = 0.02. The last step may pass 1, which SetFill
    // caps.
    m_Progress += Engine::Time().deltaTime / kFillDivisor * m_Speed;
    SetFill(m_Progress);
  }
  if (m_Progress >= 1) {
    bProgress = true;
    LoadGameScene();
  }
}

void LoadingView::OnABDataChange(int id, const std::any&) {
  if (id == static_cast<int>(ENotice::ABData) && GiftCardABTest::Instance().bSwitch && !bUserInfo) TryGetUserInfo();
}

void LoadingView::TryGetUserInfo() {
  // Notices and every LoadGameScene call arrive here, and this flag lets only the first start the
  // request. Retries call AskUserInfo directly, so it does not stop them.
  if (hasTryGetUserInfo) return;
  hasTryGetUserInfo = true;
  AskUserInfo();
}

void LoadingView::AskUserInfo() {
  int credits = Brightvale::CashRewardControl::Instance().Credits();
  GameToPlatform::GetUserInfo([this, life = LifeToken(), credits](bool ok, int point, float cash,
                                                                  const std::string& currency,
                                                                  const std::string& userId) {
    if (life.expired()) return;
    if (!ok) {
      Engine::Log::Warning("获取用户信息失败");
      WaitForSeconds(kStepDelay, [this] { AskUserInfo(); });
      return;
    }
    auto& user = UserModel::Instance();
    user.Currency = currency;
    // The host's answer travels a while, and a host that could not ask the service answers with
    // the figures it kept from an earlier run. A reward credited (or on its way) since it was
    // asked for, or the service's own figures synced in this run, make the wallet newer than these;
    // the wallet sync brings whatever they would have added.
    auto& rewards = Brightvale::CashRewardControl::Instance();
    const bool synced = Brightvale::LuckyDogControl::Instance().Syncs() > 0;
    if (!synced && rewards.Credits() == credits && !rewards.HasPendingReward()) {
      user.SetServiceCoins(point);
      user.SetCashValue(cash);
    } else {
      Engine::Log::Info("the host's wallet figures are older than a reward since; the wallet keeps its own");
    }
    // Stored before the user-asset client is first made: it reads the id when it is created.
    Common::CommonPrefsMgr::Instance().SetLotteryServiceUserId(userId);
    GetCurrency();
  });
}

void LoadingView::GetCurrency() {
  auto handle = [this, life = LifeToken()](const std::string& currency, double rate) {
    if (life.expired()) return;
    // The failure rate -1 is matched with a tolerance: -1 gives 0 and asks again, 7.1 gives 8.1
    // and is accepted.
    if (std::fabs(rate + 1) > 0.01) {
      auto& user = UserModel::Instance();
      user.CurrencyRate = static_cast<float>(rate);
      user.Currency = currency;
      Statistic::canUploadCashTimes = true;
      bUserInfo = true;
      LoadGameScene();
    } else {
      Engine::Log::Warning("获取汇率信息失败");
      WaitForSeconds(kStepDelay, [this] { GetCurrency(); });
    }
  };
  if (currencyRequest) return currencyRequest(handle);
  Network::Lottery::LotteryV1HttpClient::Instance().GetCurrency(handle);
}

void LoadingView::LoadGameScene() {
  // Checks the switch again at each step, so turning it on late still starts the wallet request.
  // While it is off, bUserInfo is not waited for.
  OnABDataChange(static_cast<int>(ENotice::ABData));
  bool giftCard = GiftCardABTest::Instance().bSwitch;
  if (!bProgress || !bGetTime || (giftCard && !bUserInfo)) return;
  auto& prefs = PlayerPrefsMgr::Instance();
  if (!prefs.IsGiftCardSwitchUpload()) {
    prefs.SetIsGiftCardSwitchUpload(true);
    Statistic::Upload(Statistic::GiftCardSwitch(), "", giftCard ? "open" : "close");
  }
  if (!activationAllowed)
    Engine::Log::Info("LevelScene allowed to activate after " + std::to_string(Engine::Time().unscaledTime) + " s");
  activationAllowed = true;
  // The background load starts a second after the show; it activates as soon as it exists.
  if (m_Operation) m_Operation->allowSceneActivation = true;
}

void LoadingView::OnClose() {
  ViewControl::Instance().OnGameEnter();
  NoticeCenter::Instance().Remove(ENotice::ABData, NoticeHandler::Of(this, &LoadingView::OnABDataChange));
  // Torn down after this frame: the view object must outlive its own close.
  if (auto* rt = Engine::Runtime::Current())
    rt->AtEndOfFrame([] {
      if (auto* ui = Common::GameCore::UIMgr::Existing()) ui->DelView<LoadingView>();
    });
}

}  // namespace Brightvale
