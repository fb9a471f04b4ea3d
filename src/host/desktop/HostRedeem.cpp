#include "host/desktop/HostRedeem.h"

#include <nlohmann/json.hpp>

#include "engine/FileRead.h"
#include "engine/Log.h"
#include "host/desktop/DesktopHost.h"

namespace Brightvale::Desktop {
namespace {

// The service's answer to an order the balance does not cover.
constexpr int kInsufficient = 10010;

}  // namespace

HostRedeem::HostRedeem(std::filesystem::path journal, HostAssetService service,
                       std::function<void(std::function<void(std::optional<HostWallet>)>)> wallet)
    : journal_(std::move(journal)), service_(std::move(service)), wallet_(std::move(wallet)) {}

bool HostRedeem::HasUnsettledOrder() const {
  // A damaged journal counts too: its order may have been debited, so none is made on top.
  std::error_code ec;
  return std::filesystem::exists(journal_, ec);
}

bool HostRedeem::CanRedeem(size_t index) const {
  if (index >= goods_.size() || sending_ || !cash_ || HasUnsettledOrder()) return false;
  if (phase_ == Phase::Closed || phase_ == Phase::Loading || phase_ == Phase::Unavailable) return false;
  // A cent of rounding must not refuse a balance that shows exactly the price.
  return *cash_ + 0.005 >= goods_[index].price;
}

void HostRedeem::Open() {
  phase_ = Phase::Loading;
  if (!service_.Usable()) {
    phase_ = Phase::Unavailable;
    return;
  }
  if (sending_) {  // an order being settled already (sent on a return to the foreground)
    phase_ = Phase::Sending;
    return;
  }
  if (auto pending = ReadJournal()) {
    Send(*pending);
    return;
  }
  Refresh();
}

void HostRedeem::Refresh() {
  std::weak_ptr<int> alive = alive_;
  service_.goods([this, alive](std::optional<std::vector<HostGoods>> goods) {
    if (alive.expired() || phase_ == Phase::Closed) return;
    if (goods) goods_ = std::move(*goods);
    if (phase_ == Phase::Loading) phase_ = goods ? Phase::Ready : Phase::Unavailable;
  });
  if (!wallet_) return;
  wallet_([this, alive](std::optional<HostWallet> wallet) {
    if (alive.expired() || !wallet) return;
    cash_ = wallet->cash;
    coins_ = wallet->point;
  });
}

void HostRedeem::Redeem(size_t index) {
  if (!CanRedeem(index)) return;
  HostOrder order = service_.newOrder(goods_[index].price);
  order.goods = goods_[index].name;
  // Written before it is asked for: a lost answer is settled with this very order id.
  if (!WriteJournal(order)) {
    Engine::Log::Error("Desktop host: cannot write " + journal_.string() + "; the redemption is not sent");
    last_ = order;
    lastCode_ = 0;
    phase_ = Phase::Unsettled;
    return;
  }
  Send(order);
}

void HostRedeem::Settle() {
  if (sending_) return;
  if (auto pending = ReadJournal()) Send(*pending);
}

void HostRedeem::Send(const HostOrder& order) {
  sending_ = true;
  last_ = order;
  lastCode_ = 0;
  if (phase_ != Phase::Closed) phase_ = Phase::Sending;
  std::weak_ptr<int> alive = alive_;
  service_.consume(order, [this, alive, order](HostOrderOutcome outcome, int code) {
    if (alive.expired()) return;
    sending_ = false;
    lastCode_ = code;
    const bool shown = phase_ != Phase::Closed;
    if (outcome == HostOrderOutcome::NoAnswer) {
      Engine::Log::Warning("Desktop host: order " + order.orderId + " has no answer yet; it stays to be settled");
      if (shown) phase_ = Phase::Unsettled;
      return;
    }
    ClearJournal();
    if (outcome == HostOrderOutcome::Done && service_.walletMoved) service_.walletMoved();
    // Settled behind a closed page: the result waits for no one.
    if (!shown) return;
    phase_ = outcome == HostOrderOutcome::Done ? Phase::Done : code == kInsufficient ? Phase::Short : Phase::Refused;
    Refresh();
  });
}

bool HostRedeem::WriteJournal(const HostOrder& order) {
  nlohmann::json j = {{"order_id", order.orderId}, {"price", order.price}, {"goods", order.goods}};
  std::string error;
  if (Engine::WriteFileAtomic(journal_.string(), j.dump() + "\n", error)) return true;
  Engine::Log::Error("Desktop host: the order cannot be kept: " + error);
  return false;
}

std::optional<HostOrder> HostRedeem::ReadJournal() const {
  std::error_code ec;
  if (!std::filesystem::exists(journal_, ec)) return std::nullopt;
  std::string error;
  auto text = Engine::ReadFileBounded(journal_.string(), Engine::kMaxSettingsFileBytes, error);
  if (!text) {
    Engine::Log::Error("Desktop host: " + error + "; its order cannot be settled");
    return std::nullopt;
  }
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("order_id") || !j["order_id"].is_string() || !j.contains("price") ||
      !j["price"].is_number()) {
    // Kept as it is: an order that may have been debited is not forgotten on a guess.
    Engine::Log::Error("Desktop host: " + journal_.string() + " is damaged; its order cannot be settled");
    return std::nullopt;
  }
  HostOrder order;
  order.orderId = j["order_id"].get<std::string>();
  order.price = j["price"].get<double>();
  if (j.contains("goods") && j["goods"].is_string()) order.goods = j["goods"].get<std::string>();
  return order;
}

void HostRedeem::ClearJournal() {
  std::error_code ec;
  std::filesystem::remove(journal_, ec);
}

}  // namespace Brightvale::Desktop
