/*
 * Draws two tutorial steps over another view: one steers the player to a booster button, the other
 * explains a money balance in two presses. Opening is refused unless the step's stored flag still
 * allows it; otherwise the step sets an index that picks the panel and the setup run when the view
 * is shown. The booster step borrows the real button by lifting it above the guide and swapping
 * its press handler, so both the press and the close path have to give it back. Closing marks the
 * step as shown and discards the view a frame later.
 */
#include "guide/GuideView.h"

#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "framework/ConfigMgr.h"
#include "framework/TextFormat.h"
#include "framework/Timers.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"

namespace Brightvale::Guide {

void GuideBaseView::Open(::Common::GameCore::IView* parent) {
  m_context = parent;
  BaseView::Open();
}

void GuideBaseView::AddCanvasComponent(Engine::Node* target, int order) {
  Tilecraft::Game::Common::GuideControl::AddCanvasComponent(target, order);
}

// The search starts at the node itself and climbs, so the nearest canvas decides the order; a null
// node or a chain without a canvas gives 0.
int GuideBaseView::GetCanvas(const Engine::Node* node) {
  for (const Engine::Node* n = node; n; n = n->Parent())
    if (auto* c = n->GetComponent<Engine::Canvas>()) return c->EffectiveSortingOrder();
  return 0;
}

}  // namespace Brightvale::Guide

namespace Brightvale::Game {

using Tilecraft::Game::Common::GuideStep;
using Tilecraft::Game::Common::GuideStepName;

namespace {
std::string Msg(const std::string& key) { return ::Common::GameCore::ConfigMgr::Instance().GetMessage(key); }
void SetText(Engine::Node* node, const std::string& path, const std::string& text) {
  Engine::Node* n = node ? node->Find(path) : nullptr;
  if (auto* t = n ? n->GetComponent<Engine::Text>() : nullptr) t->text = text;
}
}  // namespace

void GuideView::Show(GuideStep step, ::Common::GameCore::IView* parent) {
  if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<GuideView>().Open(step, parent);
}

void GuideView::Open(GuideStep step, ::Common::GameCore::IView* parent) {
  // Checked before any state changes, so a refused step leaves the index and context as they were.
  if (!PlayerPrefsMgr::Instance().CanShowGuide(GuideStepName(step))) return;
  guideStep = step;
  if (step == GuideStep::OpenBooster) index = 1;
  if (step == GuideStep::Balance) index = 0;
  GuideBaseView::Open(parent);
}

void GuideView::Init() {
  canvasLayer = GetCanvas(root());
  phases = {Find("Panel/Phase1"), Find("Panel/Phase2")};
  mask = root();
  hand = Find("Panel/Phase2/hand");
  SetText(phases[1], "avatar/bg/Text", Msg("guide_open_booster"));
  if (auto* press = Find<UIButton>("Panel/Phase1")) press->OnClick([this](UIButton&) { OnBalancePress(); });
}

void GuideView::OnShow() {
  // A dialog on a layer drawn above the guides (the balance view) gets the guide drawn over it.
  if (m_context && m_context->ViewType() > ::Common::GameCore::EViewType::Guide) {
    // With the dialog at order 40 the guide goes to 41. The layer is then read again because the
    // booster is raised to one above it, here 42; the value cached in Init would be out of date.
    AddCanvasComponent(root(), GetCanvas(m_context->root()) + 1);
    canvasLayer = GetCanvas(root());
  }
  for (int i = 0; i < phaseCount; ++i)
    if (phases[static_cast<size_t>(i)]) phases[static_cast<size_t>(i)]->SetActive(i == index);
  // The balance step keeps the dialog beneath in full view; its frame does the pointing.
  if (auto* dim = mask ? mask->GetComponent<Engine::Graphic>() : nullptr) dim->SetEnabled(index != 0);
  if (index == 1) ShowOpenBooster();
  if (index == 0) ShowBalance();
}

void GuideView::ShowOpenBooster() {
  if (hand) {
    // Ends an earlier pulse on the same hand before the scale is reset, so two endless tweens
    // never compete for it.
    Engine::Tweens().KillTarget(hand);
    hand->localScale = {1, 1, 1};
    Engine::Tweens().Scale(hand, 0.8f, 0.4f).SetLoops(-1, true).SetTarget(hand);
  }
  Engine::Node* parentRoot = m_context ? m_context->root() : nullptr;
  Engine::Node* booster = parentRoot ? parentRoot->Find("Panel/boosters/booster1") : nullptr;
  booster_ = booster ? booster->GetComponent<UIButton>() : nullptr;
  if (!booster_) return;
  AddCanvasComponent(booster, canvasLayer + 1);
  AddRaycaster(booster);
  // The original handler has to be saved before the next line replaces it; both OnBoosterPress and
  // OnClose restore from this copy.
  boosterPress_ = booster_->onClick;
  booster_->onClick = [this](UIButton&) { OnBoosterPress(); };
}

// The node whose press moves the current step on. For the booster step it is null until
// ShowOpenBooster has found the button, and again once the press has been handled.
Engine::Node* GuideView::PressTarget() const {
  if (index == 1) return booster_ ? booster_->GetNode() : nullptr;
  if (index == 0) return phases.empty() ? nullptr : phases[0];
  return nullptr;
}

void GuideView::OnBoosterPress() {
  UIButton* button = booster_;
  auto press = boosterPress_;
  // Cleared before Close so that OnClose doesn't restore the button a second time; the locals keep
  // what the rest of this method needs.
  booster_ = nullptr;
  if (button) {
    RemoveCanvasComponent(button->GetNode());
    button->onClick = press;
  }
  // The normal selection, as a press without the guide would make it.
  if (press && button) press(*button);
  Close();
}

void GuideView::ShowBalance() {
  balancePresses = 0;
  SetText(phases[0], "avatar/bg/Text", Msg("balance_congratulate"));
}

void GuideView::OnBalancePress() {
  if (index != 0) return;
  // The first press raises the count to 1 and reveals the amount; the second makes it 2 and
  // closes.
  if (++balancePresses >= 2) {
    Close();
    return;
  }
  auto& user = UserModel::Instance();
  // The rate is scaled by 100 and follows the currency directly, so a rate of 2 puts 200 after it.
  const std::string amount = ::Common::FormatText("{0}{1}", {user.Currency, user.CurrencyRate * 100});
  SetText(phases[0], "avatar/bg/Text", ::Common::FormatText(Msg("balance_real_money"), {amount}));
  Engine::Node* target = phases[0] ? phases[0]->Find("Target") : nullptr;
  if (auto* rect = target ? target->GetComponent<Engine::RectTransform>() : nullptr) {
    // Start values are captured once and blended by k: at 0.5 the frame is halfway to its target
    // size and height. Only y moves, so the horizontal placement stays.
    const Engine::Vec2 size = rect->sizeDelta, at = rect->anchoredPosition;
    Engine::Tweens()
        .Value(0, 1, kTweenSeconds,
               [rect, size, at](float k) {
                 rect->sizeDelta = size + (kTargetSize - size) * k;
                 rect->anchoredPosition.y = at.y + (kTargetY - at.y) * k;
               })
        .SetTarget(target);
  }
  Engine::Node* arrow = phases[0] ? phases[0]->Find("arrow") : nullptr;
  if (auto* rect = arrow ? arrow->GetComponent<Engine::RectTransform>() : nullptr) {
    const float y = rect->anchoredPosition.y;
    Engine::Tweens()
        .Value(0, 1, kTweenSeconds, [rect, y](float k) { rect->anchoredPosition.y = y + (kArrowY - y) * k; })
        .SetTarget(arrow);
  }
}

void GuideView::OnClose() {
  if (booster_) {  // closed another way: the booster behaves as before
    RemoveCanvasComponent(booster_->GetNode());
    booster_->onClick = boosterPress_;
    booster_ = nullptr;
  }
  if (hand) Engine::Tweens().KillTarget(hand);
  // Any close counts as shown, even without a press on the target; an index of -1 means no step
  // was chosen and nothing is stored.
  if (index != -1) PlayerPrefsMgr::Instance().SetGuideShowed(GuideStepName(guideStep));
  // Discarded after this frame, outside its own close.
  ::Common::GameCore::WaitForFrame([] {
    if (auto* ui = ::Common::GameCore::UIMgr::Existing()) ui->DelView<GuideView>();
  });
}

}  // namespace Brightvale::Game
