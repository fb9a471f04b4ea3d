/*
 * Draws the desktop host's banner and pages and passes button presses back to it. The pages are
 * built once, then each update pulls the host's current page, timers and redemption state and
 * writes them into the template nodes. Presses go the other way, straight to the host or its
 * redeem object, and show up here when the state is next read. The only state kept between frames
 * is the last page seen and its currency symbol, so the host can be replaced or absent without
 * rebuilding anything.
 */
#include "host/desktop/DesktopHostPages.h"

#include <cmath>

#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/ConfigMgr.h"
#include "framework/TextFormat.h"
#include "framework/UIButton.h"
#include "host/desktop/DesktopHost.h"

namespace Brightvale::Desktop {
namespace {

// Above every layer of the game's UI (their orders stay well below this).
constexpr int kHostCanvasOrder = 30000;

Common::GameCore::ConfigMgr& Config() { return Common::GameCore::ConfigMgr::Instance(); }
std::string Message(const std::string& key) { return Config().GetMessage(key); }

// Does nothing when the root, the node or its text component is missing, so a template may leave
// out a label.
void SetText(Engine::Node* root, const std::string& path, const std::string& text) {
  Engine::Node* n = root ? root->Find(path) : nullptr;
  if (auto* t = n ? n->GetComponent<Engine::Text>() : nullptr) t->text = text;
}
std::string GetText(Engine::Node* root, const std::string& path) {
  Engine::Node* n = root ? root->Find(path) : nullptr;
  auto* t = n ? n->GetComponent<Engine::Text>() : nullptr;
  return t ? t->text : "";
}
// A path that finds no button is skipped without a log, so renaming a template node silently
// disconnects its action.
void Wire(Engine::Node* root, const std::string& path, std::function<void()> action) {
  Engine::Node* n = root ? root->Find(path) : nullptr;
  if (auto* b = n ? n->GetComponent<UIButton>() : nullptr)
    b->OnClick([action = std::move(action)](UIButton&) { action(); });
}

// The message key of the advertisement and video pages' title.
const char* TitleKey(HostPage page) {
  switch (page) {
    case HostPage::Interstitial:
      return "host_page_ad";
    case HostPage::Video:
      return "host_page_video";
    default:
      return "";
  }
}

std::string Money(const std::string& symbol, double amount) {
  return Common::FormatText("{0}{1:N2}", {symbol, amount});
}

}  // namespace

// Finds the earlier instance by node name under the persistent root, which is what makes repeated
// calls return the same object. The name must therefore stay unique there.
DesktopHostPages* DesktopHostPages::Create(Engine::Runtime& runtime) {
  if (auto* existing = runtime.PersistentRoot().Find("DesktopHostPages"))
    if (auto* pages = existing->GetComponent<DesktopHostPages>()) return pages;
  auto* node = runtime.PersistentRoot().CreateChild("DesktopHostPages");
  return node->AddComponent<DesktopHostPages>();
}

// The handlers look up the current host at each press instead of capturing it, so they keep
// working after another host is installed and do nothing when there is none.
void DesktopHostPages::Awake() {
  Engine::Node* root = GetNode();
  auto* canvas = root->AddComponent<Engine::Canvas>();
  canvas->sortingOrder = kHostCanvasOrder;
  if (!root->GetComponent<Engine::RectTransform>()) root->AddComponent<Engine::RectTransform>();
  auto& templates = Engine::TemplateRegistry::Instance();
  banner_ = templates.Instantiate("UI/Host/Banner", root);
  page_ = templates.Instantiate("UI/Host/AdPage", root);
  redeem_ = templates.Instantiate("UI/Host/RedeemPage", root);
  bonus_ = templates.Instantiate("UI/Host/BonusPage", root);

  auto close = [this] { PressClose(); };
  Wire(page_.Get(), "Close", close);
  Wire(redeem_.Get(), "Panel/btn_close", close);
  Wire(bonus_.Get(), "Panel/btn_close", close);
  Wire(redeem_.Get(), "Panel/btn_retry", [] {
    if (auto* host = DesktopHost::Current()) host->Redeem().Settle();
  });
  Wire(bonus_.Get(), "Panel/btn_redeem", [] {
    if (auto* host = DesktopHost::Current()) host->OpenRedeemPage();
  });
  // Node names count from 1 and catalogue indexes from 0: the button in Item1 redeems entry 0.
  // ShowRedeem fills the rows with the same mapping, so both must change together.
  for (int i = 0; i < kItems; ++i)
    Wire(redeem_.Get(), "Panel/Body/Item" + std::to_string(i + 1) + "/btn_redeem", [i] {
      if (auto* host = DesktopHost::Current()) host->Redeem().Redeem(static_cast<size_t>(i));
    });
  // Sets visibility at once, so freshly instantiated templates do not all stay showing until the
  // next frame.
  Update();
}

void DesktopHostPages::Update() {
  DesktopHost* host = DesktopHost::Current();
  HostPage page = host ? host->Page() : HostPage::None;
  const bool adPage = page == HostPage::Interstitial || page == HostPage::Video;
  const bool redeemPage = page == HostPage::RedeemCash || page == HostPage::RedeemPoints;
  const bool bonusPage = page == HostPage::Detail || page == HostPage::Wheel;
  // The banner gives way to an open page, but the host's own flag is untouched, so it returns when
  // the page closes.
  if (auto* b = banner_.Get()) b->SetActive(host && host->BannerVisible() && page == HostPage::None);
  if (auto* p = page_.Get()) p->SetActive(adPage);
  if (auto* p = redeem_.Get()) p->SetActive(redeemPage);
  if (auto* p = bonus_.Get()) p->SetActive(bonusPage);
  // Must come after the SetActive calls above: with no host they hide everything, and the code
  // below dereferences the host.
  if (!host) return;
  // The symbol is asked for only when the page changes, not each frame. Closing stores None (0),
  // so reopening the same page reads it again; the initial -1 matches no page.
  if (static_cast<int>(page) != shownPage_) {
    shownPage_ = static_cast<int>(page);
    if (redeemPage || bonusPage) symbol_ = host->CurrencySymbol();
  }

  if (auto* p = page_.Get(); p && adPage) {
    std::string detail, closeText = Message("host_close");
    if (page == HostPage::Video) {
      // Rounds up so the countdown shows 0 only when no time is left: 4.2 s reads 5 and 0.1 s
      // reads 1.
      int left = static_cast<int>(std::ceil(host->VideoSecondsLeft()));
      detail = Config().GetMessageFormat("host_video_reward_in", {left});
      closeText = Message("host_skip");
    } else if (!host->CanClosePage()) {
      detail = Message("host_ad_wait");
    }
    SetText(p, "Title", Message(TitleKey(page)));
    SetText(p, "Detail", detail);
    SetText(p, "Close/Label", closeText);
    if (Engine::Node* c = p->Find("Close")) c->SetActive(host->CanClosePage());
  }
  if (auto* p = redeem_.Get(); p && redeemPage) {
    const bool points = page == HostPage::RedeemPoints;
    SetText(p, "Panel/Header/Title", Message(points ? "host_page_redeem_points" : "host_page_redeem_cash"));
    // The service spends cash only: the points entry says so rather than promise a coin redemption.
    SetText(p, "Panel/Body/Choose", Message(points ? "host_redeem_points_note" : "host_redeem_choose"));
    ShowRedeem(*p, true);
  }
  if (auto* p = bonus_.Get(); p && bonusPage) ShowRedeem(*p, false);
}

// Fills the nodes the redeem and bonus pages have in common; withButtons is false for the bonus
// page, whose rows only display. Call it only while a host is installed, as Update ensures.
void DesktopHostPages::ShowRedeem(Engine::Node& page, bool withButtons) {
  DesktopHost* host = DesktopHost::Current();
  HostRedeem& redeem = host->Redeem();
  const std::string& symbol = symbol_;
  const std::string unknown = "-";
  // A balance the wallet has not reported yet shows as a dash, so it cannot be mistaken for zero.
  SetText(&page, "Panel/Body/Balance/Cash",
          Config().GetMessageFormat("host_balance_cash", {redeem.Cash() ? Money(symbol, *redeem.Cash()) : unknown}));
  SetText(&page, "Panel/Body/Balance/Coins",
          Config().GetMessageFormat("host_balance_coins",
                                    {redeem.Coins() ? Common::FormatText("{0:N0}", {*redeem.Coins()}) : unknown}));
  const auto& goods = redeem.Goods();
  for (int i = 0; i < kItems; ++i) {
    Engine::Node* item = page.Find("Panel/Body/Item" + std::to_string(i + 1));
    if (!item) continue;
    // Rows beyond the catalogue are hidden, and entries beyond the third are not displayed.
    const bool shown = static_cast<size_t>(i) < goods.size();
    item->SetActive(shown);
    if (!shown) continue;
    // The catalogue's own names are the service's (English) data; the player reads the table's.
    SetText(item, "Name", Message("host_gift_card"));
    SetText(item, "Price", Money(symbol, goods[i].price));
    if (!withButtons) continue;
    if (auto* b = item->Find("btn_redeem") ? item->Find("btn_redeem")->GetComponent<UIButton>() : nullptr) {
      // Greyed and not pressable below the price (a toast would sit under this page).
      const bool can = redeem.CanRedeem(static_cast<size_t>(i));
      // Recolours only when the state flips, so a button whose template state already matches
      // keeps the template's look.
      if (can != b->interactable) {
        b->interactable = can;
        can ? b->ToColor() : b->ToGrey();
      }
    }
  }

  using Phase = HostRedeem::Phase;
  std::string status;
  const auto& order = redeem.LastOrder();
  switch (redeem.phase()) {
    case Phase::Loading:
      status = Message("host_redeem_loading");
      break;
    case Phase::Unavailable:
      status = Message("host_redeem_unavailable");
      break;
    case Phase::Sending:
      status = Message("host_redeem_sending");
      break;
    case Phase::Done:
      // The price comes from the order, not the catalogue, because a finished order triggers a
      // refresh that may replace the goods.
      status = Config().GetMessageFormat("host_redeem_done",
                                         {Message("host_gift_card"), Money(symbol, order ? order->price : 0)});
      break;
    case Phase::Short:
      status = Message("host_redeem_short");
      break;
    case Phase::Refused:
      status = Config().GetMessageFormat("host_redeem_refused", {redeem.LastCode()});
      break;
    case Phase::Unsettled:
      status = Message("host_redeem_unsettled");
      break;
    // These leave the status empty, which wipes the previous result's line.
    case Phase::Ready:
    case Phase::Closed:
      break;
  }
  SetText(&page, "Panel/Body/Status", status);
  // Only an unsettled order offers a retry. Sending it again changes the phase, which hides the
  // button at the next update.
  if (Engine::Node* retry = page.Find("Panel/btn_retry"))
    retry->SetActive(withButtons && redeem.phase() == Phase::Unsettled);
}

std::string DesktopHostPages::TitleText() const {
  if (page_ && page_.Get()->ActiveSelf()) return GetText(page_.Get(), "Title");
  for (auto* p : {redeem_.Get(), bonus_.Get()})
    if (p && p->ActiveSelf()) return GetText(p, "Panel/Header/Title");
  return "";
}
std::string DesktopHostPages::DetailText() const { return page_ ? GetText(page_.Get(), "Detail") : ""; }
std::string DesktopHostPages::StatusText() const {
  for (auto* p : {redeem_.Get(), bonus_.Get()})
    if (p && p->ActiveSelf()) return GetText(p, "Panel/Body/Status");
  return "";
}
// The banner does not count as a page.
bool DesktopHostPages::PageVisible() const {
  for (auto* p : {page_.Get(), redeem_.Get(), bonus_.Get()})
    if (p && p->ActiveSelf()) return true;
  return false;
}
bool DesktopHostPages::BannerVisible() const { return banner_ && banner_.Get()->ActiveSelf(); }

// The host may refuse, as with an interstitial that is not closable yet, and the page then stays.
// Updating here lets the caller see the result without waiting for a frame.
void DesktopHostPages::PressClose() {
  if (auto* host = DesktopHost::Current()) host->ClosePage();
  Update();
}

}  // namespace Brightvale::Desktop
