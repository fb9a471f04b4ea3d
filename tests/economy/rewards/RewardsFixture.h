// A fresh profile, a headless runtime, the services stand-in and a user-asset client pointed at
// it, for the reward rules and dialogs. The stand-in is the real program: nothing of the money
// path is mocked.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "economy/CashRewardControl.h"
#include "economy/EconomyTestSupport.h"
#include "economy/LuckyDogControl.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/UserModel.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/Language.h"
#include "framework/UIMgr.h"
#include "host/AppFaceMgr.h"
#include "network/AppFace.h"
#include "network/LotteryV1HttpClient.h"
#include "network/NetPrefs.h"
#include "network/ServicesProcess.h"
#include "network/TestFace.h"

namespace RewardTest {

// Records the activity ids and the request identity of every draw it sends (retries included).
class DrawClient : public Network::Lottery::LotteryV1HttpClient {
 public:
  using LotteryV1HttpClient::LotteryV1HttpClient;
  void PrepareWebRequest(Network::HttpClient::WebRequestPtr req) override {
    const std::string field = "lottery_ids=", rid = "&request_id=";
    if (req->method == "POST" && req->url.find("/api/v1/lottery") != std::string::npos &&
        req->args.starts_with(field)) {
      std::string rest = req->args.substr(field.size());
      auto at = rest.find(rid);
      draws.push_back(rest.substr(0, at));
      requestIds.push_back(at == std::string::npos ? "" : rest.substr(at + rid.size()));
    }
    LotteryV1HttpClient::PrepareWebRequest(req);
  }
  std::vector<std::string> draws;
  std::vector<std::string> requestIds;
};

class RewardsTest : public BvTest::ProfileTest {
 protected:
  // extra: stand-in options (faults); userId: the service identity (shared by processes).
  void Start(std::vector<std::string> extra = {}, std::string userId = "reward_user") {
    services = std::make_unique<NetTest::ServicesProcess>(std::move(extra));
    prefs.SetString(Network::kLotteryServiceUserId, userId);
    client = std::make_unique<DrawClient>(NetTest::Row(3, services->Origin()), prefs);
    Brightvale::LuckyDogControl::Instance().SetClient(client.get());
  }
  void SetUp() override {
    BvTest::ProfileTest::SetUp();
    Common::GameCore::ConfigMgr::ResetInstance();
    Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    Common::AppFace::AssembleAppFace(Brightvale::AppFaceMgr::Instance());
    Network::AppFace::AssembleAppFace(face);
    auto& cash = Brightvale::CashRewardControl::Instance();
    cash.giftCardSwitch = [this] { return giftCard; };
    cash.balanceMax = [this] { return balanceMax; };
    cash.beforeCredit = nullptr;
    Brightvale::GameToPlatform::SetHooks({[](bool) {}, [](const std::string&) {}, [this] { return giftCard; }});
  }
  void TearDown() override {
    Brightvale::LuckyDogControl::Instance().SetClient(nullptr);
    auto& cash = Brightvale::CashRewardControl::Instance();
    cash.giftCardSwitch = nullptr;
    cash.balanceMax = nullptr;
    cash.beforeCredit = nullptr;
    client.reset();
    services.reset();
    rt.reset();
    Network::AppFace::AssembleAppFace(nullptr);
    Common::AppFace::AssembleAppFace(nullptr);
    BvTest::ProfileTest::TearDown();
  }
  // Registers the user with the service (balance 0).
  void Register() {
    bool done = false;
    client->UserSync([&](auto) { done = true; });
    ASSERT_TRUE(NetTest::Pump(*rt, [&] { return done; }));
  }
  bool PumpUntil(const std::function<bool()>& done, double seconds = 10) { return NetTest::Pump(*rt, done, seconds); }
  // Moves the virtual clock on in frames of 1/60 s, serving the network meanwhile.
  void Advance(double seconds) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      rt->Frame(1.0 / 60);
      Engine::Http::Wait(0);
    }
  }
  // The service's own figures.
  std::optional<Network::Lottery::UserInfoV1Response> ServiceUser() {
    std::optional<Network::Lottery::UserInfoV1Response> info;
    bool done = false;
    client->GetUserInfo([&](auto i) {
      info = i;
      done = true;
    });
    NetTest::Pump(*rt, [&] { return done; });
    return info;
  }

  // The device's wallet holds exactly the service's figures (to the cent and coin).
  void ExpectWalletIsTheLedger() {
    auto service = ServiceUser();
    ASSERT_TRUE(service);
    EXPECT_EQ(Brightvale::UserModel::Instance().CoinCount(), service->point);
    char cash[32];
    std::snprintf(cash, sizeof cash, "%.2f", Brightvale::UserModel::Instance().CashValue());
    EXPECT_EQ(cash, service->cash);
  }

  std::unique_ptr<Engine::Runtime> rt = std::make_unique<Engine::Runtime>();
  std::shared_ptr<NetTest::TestFace> face = std::make_shared<NetTest::TestFace>();
  Network::MemoryPrefs prefs;
  std::unique_ptr<NetTest::ServicesProcess> services;
  std::unique_ptr<DrawClient> client;
  bool giftCard = true;
  int balanceMax = 9000;
};

}  // namespace RewardTest
