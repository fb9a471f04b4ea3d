// The start-up's three service clients pointed at one stand-in origin (see ServiceClients).
#pragma once

#include <cstdlib>

#include <memory>
#include <string>

#include "app/StartupSupport.h"
#include "network/ConfigHttpClient.h"
#include "network/LotteryV1HttpClient.h"
#include "network/ServicesProcess.h"
#include "network/TimeHttpClient.h"

namespace StartupTest {

// The three services at origin, through clients of this test (the app's own clients are made once
// per process, for the first origin they saw).
struct ServiceClients {
  explicit ServiceClients(const std::string& origin)
      : pointed_(origin),
        time(NetTest::Row(1, origin)),
        config(NetTest::Row(5, origin), Network::NetPrefs::Shared()),
        origin_(origin) {
    Brightvale::ViewControl::Instance().SetTimeRequest(
        [this](std::function<void(bool, int64_t)> cb) { time.RequestNetWorkTime(std::move(cb)); });
    Brightvale::WebConfigControl::Client c;
    c.getConfigV4 = [this](const std::string& names, std::function<void(const std::string&)> h) {
      config.GetConfigV4(names, std::move(h));
    };
    c.getConfigV4WithCache = [this](const std::string& names, std::function<void(int, const std::string&)> h) {
      config.GetConfigV4WithCache(names, std::move(h));
    };
    Brightvale::WebConfigControl::Instance().SetClient(c);
    // Made at the first ask: the host's user id is stored by then.
    Brightvale::LoadingView::currencyRequest = [this](std::function<void(const std::string&, double)> h) {
      if (!assets)
        assets = std::make_unique<Network::Lottery::LotteryV1HttpClient>(NetTest::Row(3, origin_),
                                                                         Network::NetPrefs::Shared());
      assets->GetCurrency(std::move(h));
    };
  }
  ~ServiceClients() {
    ::unsetenv("BRIGHTVALE_SERVICES_URL");
    Brightvale::ViewControl::Instance().SetTimeRequest(nullptr);
    Brightvale::WebConfigControl::Instance().ResetForTests();
    Brightvale::LoadingView::currencyRequest = nullptr;
  }
  // Points the game's service prefixes at origin for the clients' lifetime (before they are made).
  struct Pointed {
    explicit Pointed(const std::string& origin) { ::setenv("BRIGHTVALE_SERVICES_URL", origin.c_str(), 1); }
  } pointed_;
  Network::WebTime::TimeHttpClient time;
  Network::WebConfig::ConfigHttpClient config;
  std::unique_ptr<Network::Lottery::LotteryV1HttpClient> assets;
  std::string origin_;
};

}  // namespace StartupTest
