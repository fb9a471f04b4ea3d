// The desktop host's redeem page, behind its looks: the gift cards the user-asset service offers,
// the wallet it keeps, and a redemption spent through its consume endpoint.
//
// Exactly once: a redemption's order (its order_id, a rising millisecond stamp, and its price) is
// written to profile/host_order.json before it is sent. The service answers an order_id it has
// seen with the first order and debits nothing more, so an order whose answer was lost (no
// answer, a time-out, the game killed) is settled by sending that same order again: at the next
// opening of the page, at the host's next start, or with the page's retry button. A refusal
// (balance too low, an unknown user) ends the order with nothing spent. While an order is
// unsettled no new one is made.
//
// The service is reached through HostAssetService, which the app fills from its user-asset client,
// so the host layer needs no network code of its own. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brightvale::Desktop {

// One gift card of the service's catalogue; price in the local currency.
struct HostGoods {
  std::string name;
  double price = 0;
  int64_t pointPrice = 0;
};

// A spending order as sent; orderId is the service's order rule (a rising stamp in decimal).
struct HostOrder {
  std::string orderId;
  double price = 0;
  std::string goods;  // the gift card's name, for the result line
};

enum class HostOrderOutcome {
  Done,      // the service debited it (now or the first time it saw the order id)
  Refused,   // the service answered with another code: nothing was spent
  NoAnswer,  // transport failure: the service may or may not have it
};

struct HostWallet;

struct HostAssetService {
  using GoodsDone = std::function<void(std::optional<std::vector<HostGoods>>)>;
  std::function<void(GoodsDone)> goods;
  // A new order of that price, stamped by the client's order rule.
  std::function<HostOrder(double price)> newOrder;
  // done(outcome, the service's code; 0 without an answer).
  std::function<void(const HostOrder&, std::function<void(HostOrderOutcome, int code)>)> consume;
  // After an order settled as Done: the game reads its wallet again (as after a phone's host page).
  std::function<void()> walletMoved;
  bool Usable() const { return goods && newOrder && consume; }
};

class HostRedeem {
 public:
  enum class Phase { Closed, Loading, Ready, Unavailable, Sending, Done, Short, Refused, Unsettled };

  HostRedeem(std::filesystem::path journal, HostAssetService service,
             std::function<void(std::function<void(std::optional<HostWallet>)>)> wallet);

  // The page opens: settles an unsettled order first, then loads the catalogue and the wallet.
  void Open();
  void Close() { phase_ = Phase::Closed; }
  // Redeems catalogue entry index (ignored unless the page is ready or showing a result).
  void Redeem(size_t index);
  // Sends the unsettled order again (the page's retry button; the host's start).
  void Settle();

  Phase phase() const { return phase_; }
  const std::vector<HostGoods>& Goods() const { return goods_; }
  // The wallet as the service last told it (none until it answered).
  std::optional<double> Cash() const { return cash_; }
  std::optional<int64_t> Coins() const { return coins_; }
  // The order being settled, or the last one that ended.
  const std::optional<HostOrder>& LastOrder() const { return last_; }
  int LastCode() const { return lastCode_; }
  bool HasUnsettledOrder() const;
  // Whether entry index can be redeemed now (known wallet, enough cash, nothing in flight or
  // unsettled).
  bool CanRedeem(size_t index) const;

 private:
  bool WriteJournal(const HostOrder& order);
  std::optional<HostOrder> ReadJournal() const;
  void ClearJournal();
  void Send(const HostOrder& order);
  void Refresh();

  std::filesystem::path journal_;
  HostAssetService service_;
  std::function<void(std::function<void(std::optional<HostWallet>)>)> wallet_;
  Phase phase_ = Phase::Closed;
  std::vector<HostGoods> goods_;
  std::optional<double> cash_;
  std::optional<int64_t> coins_;
  std::optional<HostOrder> last_;
  int lastCode_ = 0;
  bool sending_ = false;
  // Answers arriving after the host went away are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Brightvale::Desktop
