// The desktop host's redeem page against the services stand-in: a redemption pressed on the page
// spends the ledger and the game's wallet by the same amount, once, also when its answer was lost.
#include <gtest/gtest.h>

#include <fstream>

#include "RewardsFixture.h"
#include "economy/HostAssetLink.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "host/desktop/DesktopHostPages.h"

namespace {

using namespace Brightvale;

std::string TextAt(Engine::Node& node) {
  auto* t = node.GetComponent<Engine::Text>();
  return t ? t->text : "";
}
using Brightvale::Desktop::DesktopHost;
using Brightvale::Desktop::DesktopHostPages;
using Phase = Brightvale::Desktop::HostRedeem::Phase;

class HostRedeemPageTest : public RewardTest::RewardsTest {
 protected:
  // A registered player with $15.00 in the ledger and in the wallet, the desktop host wired to the
  // service as the app wires it, and its pages.
  void StartWithCash() {
    // The page's texts are checked in English, whatever the machine's locale.
    Engine::Device::SetLanguageOverride("en");
    Common::GameCore::ConfigMgr::ResetInstance();
    Start();
    Register();
    Common::CommonPrefsMgr::Instance().SetLotteryServiceUserId("reward_user");
    int code = 0;
    client->StartLotteryById(std::vector<int>(15, CashRewardControl::ID_CASH_ONE), [&](int c, auto) { code = c; });
    ASSERT_TRUE(PumpUntil([&] { return code != 0; }));
    ASSERT_EQ(code, 10003);
    SyncWallet();
    ASSERT_FLOAT_EQ(UserModel::Instance().CashValue(), 15.0f);
    Desktop::DesktopHostOptions options;
    options.profileDirectory = dir / "host";
    options.wallet = HostWalletOf(LuckyDogControl::Instance());
    options.assets = HostAssetsOf(LuckyDogControl::Instance());
    host_ = DesktopHost::Install(options, rt.get());
    pages = DesktopHostPages::Create(*rt);
  }
  void TearDown() override {
    DesktopHost::Uninstall();
    Engine::Device::SetLanguageOverride("");
    Common::GameCore::ConfigMgr::ResetInstance();
    RewardTest::RewardsTest::TearDown();
  }
  void SyncWallet() {
    bool synced = false;
    LuckyDogControl::Instance().GetUserInfo([&] { synced = true; });
    ASSERT_TRUE(PumpUntil([&] { return synced; }));
  }
  double LedgerCash() {
    auto info = ServiceUser();
    return info ? std::stod(info->cash) : -1;
  }
  Engine::Node* PageNode(const std::string& path) {
    Engine::Node* root = rt->PersistentRoot().Find("DesktopHostPages");
    return root ? root->Find(path) : nullptr;
  }
  // A press and a release at the button's centre, as a player's touch.
  void Press(const std::string& path) {
    Engine::Node* n = PageNode(path);
    ASSERT_NE(n, nullptr) << path;
    ASSERT_TRUE(n->ActiveInHierarchy()) << path;
    Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
    Engine::Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    rt->GetInput().PointerDown(c);
    rt->Frame();
    rt->GetInput().PointerUp(c);
    rt->Frame();
  }
  Desktop::HostRedeem& Redeem() { return DesktopHost::Current()->Redeem(); }
  bool Settled() { return Redeem().phase() != Phase::Loading && Redeem().phase() != Phase::Sending; }

  std::shared_ptr<DesktopHost> host_;
  DesktopHostPages* pages = nullptr;
};

TEST_F(HostRedeemPageTest, ARedemptionMovesTheLedgerAndTheWalletByTheSameAmount) {
  StartWithCash();
  GameToPlatform::OpenCheckView();
  ASSERT_TRUE(PumpUntil([&] { return Redeem().phase() == Phase::Ready && Redeem().Cash(); }));
  rt->Frame();
  // The page shows the service's wallet and its gift cards; the $100 one is out of reach.
  EXPECT_EQ(pages->TitleText(), "Redeem cash");
  ASSERT_EQ(Redeem().Goods().size(), 3u);
  EXPECT_EQ(TextAt(*PageNode("RedeemPage/Panel/Body/Balance/Cash")), "Cash: $15.00");
  EXPECT_EQ(TextAt(*PageNode("RedeemPage/Panel/Body/Item1/Price")), "$10.00");
  EXPECT_TRUE(Redeem().CanRedeem(0));
  EXPECT_FALSE(Redeem().CanRedeem(2));

  const double ledgerBefore = LedgerCash();
  const double walletBefore = UserModel::Instance().CashValue();
  Press("RedeemPage/Panel/Body/Item1/btn_redeem");
  ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
  EXPECT_EQ(Redeem().phase(), Phase::Done);
  ASSERT_TRUE(PumpUntil([&] { return UserModel::Instance().CashValue() < walletBefore - 0.001; }));
  rt->Frame();
  EXPECT_EQ(pages->StatusText(), "Redeemed Gift card: $10.00 was spent.");
  const double spent = Redeem().Goods()[0].price;
  EXPECT_NEAR(ledgerBefore - LedgerCash(), spent, 0.001);
  EXPECT_NEAR(walletBefore - UserModel::Instance().CashValue(), spent, 0.001);
  EXPECT_FALSE(Redeem().HasUnsettledOrder());

  // Now below every price: a second redemption is not offered, and a press changes nothing.
  ASSERT_TRUE(PumpUntil([&] { return Redeem().Cash() && *Redeem().Cash() < 10; }));
  rt->Frame();
  EXPECT_FALSE(Redeem().CanRedeem(0));
  Press("RedeemPage/Panel/Body/Item1/btn_redeem");
  PumpUntil([] { return false; }, 0.3);
  EXPECT_NEAR(LedgerCash(), ledgerBefore - spent, 0.001);
  Press("RedeemPage/Panel/btn_close");
  EXPECT_FALSE(pages->PageVisible());
}

// A run stopped after writing its order: whether the service had taken the order or not, the
// next opening settles it with the same order id and the ledger is debited exactly once.
class HostOrderLeftBehind : public HostRedeemPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HostOrderLeftBehind, IsSettledOnceAtTheNextOpening) {
  const bool reachedService = GetParam();
  StartWithCash();
  const double ledgerBefore = LedgerCash();
  auto form = client->NewConsumeOrder(10.0);
  if (reachedService) {
    int service = 0;
    client->ConsumeOrder(form, [&](int, int s, int64_t) { service = s; });
    ASSERT_TRUE(PumpUntil([&] { return service != 0; }));
    ASSERT_EQ(service, 10000);
    ASSERT_NEAR(LedgerCash(), ledgerBefore - 10, 0.001);
  }
  {
    std::ofstream out(DesktopHost::Current()->OrderJournal());
    out << R"({"order_id": ")" << form.order_id << R"(", "price": 10.0, "goods": "Gift card 10"})";
  }
  GameToPlatform::OpenCheckView();
  ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
  EXPECT_EQ(Redeem().phase(), Phase::Done);
  EXPECT_FALSE(Redeem().HasUnsettledOrder());
  EXPECT_NEAR(LedgerCash(), ledgerBefore - 10, 0.001);
  ASSERT_TRUE(PumpUntil([&] { return UserModel::Instance().CashValue() < 5.001f; }));
  EXPECT_NEAR(UserModel::Instance().CashValue(), 5.0, 0.001);
}

// The same on a return to the foreground: settled with no page open, and the wallet follows.
TEST_F(HostRedeemPageTest, AnOrderLeftBehindIsSettledWithNoPageOpen) {
  StartWithCash();
  const double ledgerBefore = LedgerCash();
  {
    std::ofstream out(DesktopHost::Current()->OrderJournal());
    out << R"({"order_id": ")" << client->NewConsumeOrder(10.0).order_id << R"(", "price": 10.0})";
  }
  Redeem().Settle();
  ASSERT_TRUE(PumpUntil([&] { return !Redeem().HasUnsettledOrder(); }));
  EXPECT_FALSE(pages->PageVisible());
  EXPECT_NEAR(LedgerCash(), ledgerBefore - 10, 0.001);
  ASSERT_TRUE(PumpUntil([&] { return UserModel::Instance().CashValue() < 5.001f; }));
}

INSTANTIATE_TEST_SUITE_P(HostRedeemPage, HostOrderLeftBehind, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "ServiceHadIt" : "NeverSent"; });

// No answer: the order stays in the journal, no second order is made, and the retry sends the
// same order once the service answers again.
TEST_F(HostRedeemPageTest, AnOrderWithoutAnAnswerStaysUntilTheServiceAnswers) {
  StartWithCash();
  GameToPlatform::OpenCheckView();
  ASSERT_TRUE(PumpUntil([&] { return Redeem().phase() == Phase::Ready && Redeem().Cash(); }));
  rt->Frame();
  const double ledgerBefore = LedgerCash();
  // The service is away for the order.
  const int port = services->Port();
  services->Stop();
  Press("RedeemPage/Panel/Body/Item1/btn_redeem");
  ASSERT_TRUE(PumpUntil([&] { return Settled(); }, 30));
  EXPECT_EQ(Redeem().phase(), Phase::Unsettled);
  EXPECT_TRUE(Redeem().HasUnsettledOrder());
  EXPECT_FALSE(Redeem().CanRedeem(0));  // no second order on top of it
  rt->Frame();
  EXPECT_EQ(pages->StatusText(), Common::GameCore::ConfigMgr::Instance().GetMessage("host_redeem_unsettled"));

  ASSERT_TRUE(services->Start(port));
  Press("RedeemPage/Panel/btn_retry");
  ASSERT_TRUE(PumpUntil([&] { return Settled(); }));
  EXPECT_EQ(Redeem().phase(), Phase::Done);
  EXPECT_FALSE(Redeem().HasUnsettledOrder());
  EXPECT_NEAR(LedgerCash(), ledgerBefore - 10, 0.001);
}

}  // namespace
