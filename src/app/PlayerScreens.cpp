/*
 * Builds the list of open screens afresh on each call, asking the host, the view manager and the
 * current scene in order of what covers what. The active scene is always added last, so the list
 * is never empty. Entries point at live nodes they do not own, so a list should not be kept once a
 * screen may have closed.
 */
#include "app/PlayerScreens.h"

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Runtime.h"
#include "flow/BaseScene.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "host/desktop/DesktopHost.h"

namespace App {

using ::Common::GameCore::EViewType;
using ::Common::GameCore::UIMgr;

namespace {

std::string HostScreenName(Brightvale::Desktop::DesktopHost& host) {
  using Brightvale::Desktop::HostPage;
  using Phase = Brightvale::Desktop::HostRedeem::Phase;
  switch (host.Page()) {
    case HostPage::Video:
      return "HostVideoPage";
    case HostPage::RedeemCash:
    case HostPage::RedeemPoints:
    case HostPage::Detail:
    case HostPage::Wheel: {
      Phase phase = host.Redeem().phase();
      // A running request takes precedence over the kind of page: the wheel is "HostBusyPage"
      // while sending and "HostBonusPage" otherwise.
      if (phase == Phase::Loading || phase == Phase::Sending) return "HostBusyPage";
      return host.Page() == HostPage::Detail || host.Page() == HostPage::Wheel ? "HostBonusPage" : "HostRedeemPage";
    }
    default:
      return "HostPage";
  }
}

}  // namespace

std::vector<Screen> VisibleScreens(Engine::Runtime& rt) {
  std::vector<Screen> out;
  // The host's own page covers the whole game; a player closes an advertisement once it lets
  // them, sits a rewarded video out (skipping forfeits the reward) and waits while the redeem or
  // bonus page waits for the service.
  if (auto* host = Brightvale::Desktop::DesktopHost::Current();
      host && host->Page() != Brightvale::Desktop::HostPage::None)
    if (Engine::Node* pages = rt.PersistentRoot().Find("DesktopHostPages"))
      out.push_back({HostScreenName(*host), pages, true});
  UIMgr* mgr = UIMgr::Existing();
  auto addViews = [&](int from, int to) {
    if (!mgr) return;
    // Walks from the higher type value to the lower, both included, and takes at most one view per
    // type, so `from` must not be below `to`.
    for (int t = from; t >= to; --t) {
      auto type = static_cast<EViewType>(t);
      // These two types are never listed, so they neither name a screen nor block one.
      if (type == EViewType::Toast || type == EViewType::Transition) continue;
      auto* view = mgr->GetLast(type);
      if (!view || !view->root() || !view->root()->ActiveInHierarchy()) continue;
      out.push_back({view->ClassName(), view->root(), t >= static_cast<int>(EViewType::SubDialog)});
    }
  };
  addViews(static_cast<int>(EViewType::Other), static_cast<int>(EViewType::SubDialog));
  if (auto* scene = Tilecraft::Core::BaseScene::Current())
    if (auto* popup = scene->TopPopup(); popup && !popup->Closing())
      out.push_back({popup->GetNode()->Name(), popup->GetNode(), true});
  addViews(static_cast<int>(EViewType::Main), static_cast<int>(EViewType::Ground));
  out.push_back({rt.ActiveSceneName(), &rt.SceneRoot(), false});
  return out;
}

bool Pressable(Engine::Node* node) {
  if (!node || !node->ActiveInHierarchy()) return false;
  auto* b = node->GetComponent<Engine::Button>();
  if (!b || !b->interactable || !b->IsEnabled()) return false;
  // A greyed kit button only explains itself with a toast.
  auto* ui = dynamic_cast<Brightvale::UIButton*>(b);
  // A plain engine button makes the cast null and passes on the checks above alone.
  return !ui || ui->GetEnabled();
}

}  // namespace App
