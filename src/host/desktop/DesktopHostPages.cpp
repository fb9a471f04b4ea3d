/*
 * Draws the banner and the current page over the game, using the state that DesktopHost holds.
 * Create attaches one component under the runtime's persistent root, Awake builds the nodes once,
 * and Update copies the host's state into them. The close button hands the decision to the host's
 * ClosePage and then redraws. No page state is kept here, so the host can be removed or replaced
 * while these nodes remain.
 */
#include "host/desktop/DesktopHostPages.h"

#include "framework/ConfigMgr.h"

#include <cmath>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Text.h"
#include "host/desktop/DesktopHost.h"

namespace Brightvale::Desktop {
namespace {

// Above every layer of the game's UI (their orders stay well below this).
constexpr int kHostCanvasOrder = 30000;

// Reuses a transform the node already has, so it is not given a second one.
Engine::RectTransform* Rect(Engine::Node* node) {
  auto* rt = node->GetComponent<Engine::RectTransform>();
  return rt ? rt : node->AddComponent<Engine::RectTransform>();
}

Engine::Image* Panel(Engine::Node* node, Engine::Color color) {
  auto* image = node->AddComponent<Engine::Image>();
  image->color = color;
  return image;
}

// Makes a child node with centred white text and returns it; the caller fills in the words.
Engine::Text* Label(Engine::Node* parent, const char* name, int size, Engine::Vec2 anchor, Engine::Vec2 box) {
  auto* node = parent->CreateChild(name);
  Rect(node)->SetAnchoredBox(anchor, box);
  auto* text = node->AddComponent<Engine::Text>();
  text->fontSize = size;
  text->alignment = Engine::TextAnchor::MiddleCenter;
  text->color = Engine::Color::White();
  return text;
}

std::string Message(const std::string& key) { return Common::GameCore::ConfigMgr::Instance().GetMessage(key); }

// The message key of a page's title.
const char* TitleKey(HostPage page) {
  switch (page) {
    case HostPage::Interstitial:
      return "host_page_ad";
    case HostPage::Video:
      return "host_page_video";
    case HostPage::RedeemCash:
      return "host_page_redeem_cash";
    case HostPage::RedeemPoints:
      return "host_page_redeem_points";
    case HostPage::Detail:
      return "host_page_detail";
    case HostPage::Wheel:
      return "host_page_wheel";
    case HostPage::None:
      break;
  }
  return "";
}

}  // namespace

DesktopHostPages* DesktopHostPages::Create(Engine::Runtime& runtime) {
  // A repeated call returns the component already there, so the pages are not stacked twice.
  if (auto* existing = runtime.PersistentRoot().Find("DesktopHostPages"))
    if (auto* pages = existing->GetComponent<DesktopHostPages>()) return pages;
  auto* node = runtime.PersistentRoot().CreateChild("DesktopHostPages");
  return node->AddComponent<DesktopHostPages>();
}

void DesktopHostPages::Awake() {
  Engine::Node* root = GetNode();
  auto* canvas = root->AddComponent<Engine::Canvas>();
  canvas->sortingOrder = kHostCanvasOrder;
  Rect(root);

  auto* banner = root->CreateChild("Banner");
  Rect(banner)->SetAnchoredBox({0.5f, 0.0f}, {720, 110});
  // Lets presses on the banner through to the game beneath it.
  Panel(banner, {0.12f, 0.12f, 0.16f, 0.92f})->raycastTarget = false;
  Label(banner, "Label", 28, {0.5f, 0.5f}, {700, 100})->text = Message("host_banner");
  banner_ = banner;

  auto* page = root->CreateChild("Page");
  Rect(page)->Stretch();
  Panel(page, {0.05f, 0.05f, 0.08f, 0.94f});  // takes every press: the game is covered
  title_ = Label(page, "Title", 52, {0.5f, 0.62f}, {680, 120});
  detail_ = Label(page, "Detail", 36, {0.5f, 0.5f}, {680, 200});

  auto* close = page->CreateChild("Close");
  Rect(close)->SetAnchoredBox({0.5f, 0.3f}, {320, 110});
  auto* closeImage = Panel(close, {0.95f, 0.45f, 0.55f, 1});
  auto* button = close->AddComponent<Engine::Button>();
  button->SetTargetGraphic(closeImage);
  button->onClick.AddListener([this] { PressClose(); });
  closeButton_ = button;
  closeLabel_ = Label(close, "Label", 36, {0.5f, 0.5f}, {300, 100});
  close_ = close;
  page_ = page;
  // Applies the host's state at once; otherwise the banner and page would stay as built until the
  // next update.
  Update();
}

void DesktopHostPages::Update() {
  DesktopHost* host = DesktopHost::Current();
  // With no host installed the page counts as None, which hides both page and banner.
  HostPage page = host ? host->Page() : HostPage::None;
  // The banner gives way to an open page. The host's flag is not changed, so the banner returns by
  // itself when the page closes.
  if (auto* b = banner_.Get()) b->SetActive(host && host->BannerVisible() && page == HostPage::None);
  auto* p = page_.Get();
  if (!p) return;
  p->SetActive(page != HostPage::None);
  // Past this point host is not null, since only a host can report a page other than None; the
  // code below relies on that.
  if (page == HostPage::None) return;
  if (auto* t = title_.Get()) t->text = Message(TitleKey(page));
  std::string detail, closeText = Message("host_close");
  if (page == HostPage::Video) {
    // Rounds up so that the countdown does not show 0 while time is left: 4.2 seconds shows 5 and
    // 0.3 shows 1.
    int left = static_cast<int>(std::ceil(host->VideoSecondsLeft()));
    detail = Common::GameCore::ConfigMgr::Instance().GetMessageFormat("host_video_reward_in", {left});
    closeText = Message("host_skip");
  } else if (page == HostPage::Interstitial) {
    // The waiting text disappears at the moment the close button appears, as both follow
    // CanClosePage.
    detail = host->CanClosePage() ? "" : Message("host_ad_wait");
  } else {
    detail = Message("host_page_belongs");
  }
  if (auto* d = detail_.Get()) d->text = detail;
  if (auto* l = closeLabel_.Get()) l->text = closeText;
  if (auto* c = close_.Get()) c->SetActive(host->CanClosePage());
}

// These four read what the last Update drew, which can lag behind the host until the next one. An
// empty handle gives "" or false.
std::string DesktopHostPages::TitleText() const { return title_ ? title_.Get()->text : ""; }
std::string DesktopHostPages::DetailText() const { return detail_ ? detail_.Get()->text : ""; }
// Tests the node's own active flag.
bool DesktopHostPages::PageVisible() const { return page_ && page_.Get()->ActiveSelf(); }
bool DesktopHostPages::BannerVisible() const { return banner_ && banner_.Get()->ActiveSelf(); }

// The host may refuse, for example when an interstitial is still too new. Redrawing here shows the
// result without waiting for the next frame.
void DesktopHostPages::PressClose() {
  if (auto* host = DesktopHost::Current()) host->ClosePage();
  Update();
}

}  // namespace Brightvale::Desktop
