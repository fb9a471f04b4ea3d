// A fresh profile per test (own store, empty caches, no host) and a recording host object.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "economy/CoinsSystem.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/LivesSystem.h"
#include "economy/UserModel.h"
#include "engine/Device.h"
#include "engine/HostBridge.h"
#include "engine/Store.h"
#include "engine/Time.h"
#include "host/GameToPlatform.h"
#include "host/PlatformToGame.h"
#include "host/Statistic.h"

namespace BvTest {

// Records every call; answers from `answers` (method -> value), else nothing.
class RecordingHost : public Engine::IHostObject {
 public:
  struct Call {
    std::string method;
    Engine::HostArgs args;
  };
  // Calls are kept in arrival order, so tests can count them or take the latest one with back().
  std::vector<Call> calls;
  std::map<std::string, Engine::HostValue> answers;
  // Method name to error text. An entry here wins over one in `answers` for the same method.
  std::map<std::string, std::string> errors;

  // The call is recorded before any lookup, so a call that is answered with an error still counts.
  // An error comes back with an empty value, and an answer with an empty error.
  Engine::HostResult<Engine::HostValue> Invoke(const std::string& method, const Engine::HostArgs& args) override {
    calls.push_back({method, args});
    if (auto it = errors.find(method); it != errors.end()) return {{}, it->second};
    if (auto it = answers.find(method); it != answers.end()) return {it->second, {}};
    return {};
  }
  int Count(const std::string& method) const {
    int n = 0;
    for (auto& c : calls) n += c.method == method;
    return n;
  }
  // The five texts of each Upload103Bridge call whose code is `code`.
  std::vector<std::vector<std::string>> Uploads(const std::string& code) const {
    std::vector<std::vector<std::string>> out;
    for (auto& c : calls) {
      // The method test comes first, so args[0] is read only for upload calls. std::get throws if
      // an argument of such a call is not a string.
      if (c.method != "Upload103Bridge" || std::get<std::string>(c.args[0]) != code) continue;
      std::vector<std::string> texts;
      for (auto& a : c.args) texts.push_back(std::get<std::string>(a));
      // The code itself stays at index 0, so in a test `[0][3]` means the fourth argument of the
      // first matching call.
      out.push_back(texts);
    }
    return out;
  }
};

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's directories.
    dir = std::filesystem::temp_directory_path() / ("bv-economy-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Engine::Device::SetProfileDirectory(dir);
    // The systems below are singletons that outlive a test, so each one is put back by hand.
    // Without this, a balance, a cached value or a currency rate from the test before would leak
    // into the next.
    Engine::Store::CloseShared();
    Common::CommonPrefsMgr::Instance().SetStore(nullptr);
    Brightvale::LivesSystem::Instance().ResetForTests();
    Brightvale::CoinsSystem::Instance().ResetForTests();
    Brightvale::UserModel::Instance().CurrencyRate = 1;
    Brightvale::Statistic::canUploadCashTimes = false;
    Engine::HostBridge::ResetForTests();
    Brightvale::GameToPlatform::ResetForTests();
    Brightvale::PlatformToGame::Instance().ResetForTests();
    host = std::make_shared<RecordingHost>();
    auto h = host;
    // The lambda holds its own shared pointer to the object in `host`, so what game code sends
    // through getInstance shows up in host->calls.
    Engine::HostClass::Register(Brightvale::kHostClassName, "getInstance", [h](const Engine::HostArgs&) { return h; });
  }
  void TearDown() override {
    // The clock goes first because tests install clocks that capture the fixture or locals of the
    // test body, and those locals are gone by now.
    Engine::DeviceClock::Reset();
    Brightvale::LivesSystem::Instance().ResetForTests();
    Engine::HostBridge::ResetForTests();
    Brightvale::GameToPlatform::ResetForTests();
    Brightvale::PlatformToGame::Instance().ResetForTests();
    Common::CommonPrefsMgr::Instance().SetStore(nullptr);
    Engine::Store::CloseShared();
    // The directory is removed last, after the store that works in it has been closed.
    std::filesystem::remove_all(dir);
  }
  // As a new process would see it: store reopened, caches empty.
  void Restart() {
    // Only the store and the prefs cache are dropped. The models, the host registration and the
    // profile directory stay as they are.
    Engine::Store::CloseShared();
    Common::CommonPrefsMgr::Instance().ClearCache();
  }

  std::filesystem::path dir;
  std::shared_ptr<RecordingHost> host;
};

}  // namespace BvTest
