/*
 * Builds the callbacks through which the desktop host reads the wallet, lists goods and redeems
 * them with the game's own client. They hold the control by reference, so it must outlive them. An
 * order passes from newOrder, which gives it its id, to consume, which sends it under that id.
 */
#include "economy/HostAssetLink.h"

#include "economy/CashRewardControl.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LuckyDogControl.h"
#include "network/LotteryV1HttpClient.h"

namespace Brightvale {
namespace {

// Asked at each request rather than when the callbacks are built, so a player who becomes known
// later is served without building them again.
bool PlayerKnown() { return !Common::CommonPrefsMgr::Instance().LotteryServiceUserId().empty(); }

}  // namespace

Desktop::HostWalletSource HostWalletOf(LuckyDogControl& control) {
  return [&control](std::function<void(std::optional<Desktop::HostWallet>)> done) {
    if (!PlayerKnown()) return done(std::nullopt);
    // Not while a reward is being settled: its credit would come on top of figures holding it.
    // A settling that fails answers "cannot say", as a failed query would.
    CashRewardControl::Instance().WhenSettled(
        [&control, done] {
          control.Client().GetUserInfo([done](std::optional<Network::Lottery::UserInfoV1Response> info) {
            // A missing reply and a cash text that does not parse both answer none, so the host
            // does not get a wallet with only half its figures.
            auto cash = info ? LuckyDogControl::ParseCash(info->cash) : std::nullopt;
            if (!cash) return done(std::nullopt);
            done(Desktop::HostWallet{info->point, *cash});
          });
        },
        [done] { done(std::nullopt); });
  };
}

Desktop::HostAssetService HostAssetsOf(LuckyDogControl& control) {
  using Desktop::HostOrderOutcome;
  Desktop::HostAssetService s;
  s.goods = [&control](Desktop::HostAssetService::GoodsDone done) {
    if (!PlayerKnown()) return done(std::nullopt);
    control.Client().GetGoodList([done](std::optional<std::vector<Network::Lottery::GoodsDetail>> list) {
      if (!list) return done(std::nullopt);
      // Goods without a positive price are left out. If none remain the answer is an empty list,
      // which differs from the none of a failed query.
      std::vector<Desktop::HostGoods> goods;
      for (const auto& g : *list)
        if (g.price > 0) goods.push_back({g.name, g.price, g.point_price});
      done(std::move(goods));
    });
  };
  s.newOrder = [&control](double price) {
    auto form = control.Client().NewConsumeOrder(price);
    return Desktop::HostOrder{form.order_id, price, ""};
  };
  s.consume = [&control](const Desktop::HostOrder& order, std::function<void(HostOrderOutcome, int)> done) {
    if (!PlayerKnown()) return done(HostOrderOutcome::NoAnswer, 0);
    // The journalled order exactly as first formed: the same order_id is what makes a resend safe.
    auto form = control.Client().NewConsumeOrder(order.price);
    // Replaces the id the new form came with.
    form.order_id = order.orderId;
    control.Client().ConsumeOrder(form, [done](int transport, int service, int64_t) {
      namespace Code = Network::Lottery::LotteryCode;
      // Without a readable answer the order may still have gone through, so it counts as NoAnswer;
      // Refused is kept for a service code that was read and is not Success.
      if (transport != 0 || service == Code::InvalidAnswer) return done(HostOrderOutcome::NoAnswer, service);
      done(service == Code::Success ? HostOrderOutcome::Done : HostOrderOutcome::Refused, service);
    });
  };
  s.walletMoved = [&control] { control.GetUserInfo(); };
  return s;
}

}  // namespace Brightvale
