// The configuration client against the stand-in: decrypted answers, the cached fetch's three
// statuses and the cache rules.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "network/ConfigHttpClient.h"
#include "network/ServicesProcess.h"

using Network::MemoryPrefs;
using Network::WebConfig::ConfigHttpClient;

namespace {

// A status of -1 is none of the three statuses a fetch reports (0, 1 and 2), so a handler that
// never ran cannot pass for an answer.
struct Cached {
  int calls = 0;
  int status = -1;
  std::string text;
};

// Pumps frames until the handler runs, then a little longer, so that a second call shows up in the
// count. Without any answer the initial values come back, and the caller's check of calls fails.
Cached FetchWithCache(Engine::Runtime& rt, ConfigHttpClient& client, const std::string& names) {
  Cached out;
  client.GetConfigV4WithCache(names, [&out](int status, const std::string& text) {
    ++out.calls;
    out.status = status;
    out.text = text;
  });
  NetTest::Pump(rt, [&] { return out.calls > 0; });
  NetTest::Pump(
      rt, [] { return false; }, 0.05);  // nothing else arrives
  return out;
}

std::string Origin(int port) { return "http://127.0.0.1:" + std::to_string(port); }

}  // namespace

TEST(ConfigHttpClient, AnswersTheRequestedDocumentsDecrypted) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  ConfigHttpClient client(NetTest::Row(5, services.Origin()), prefs);
  std::string answer;
  int calls = 0;
  client.GetConfigV4("config_version,levels_config,no_such_document", [&](const std::string& json) {
    ++calls;
    answer = json;
  });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return calls > 0; }));
  auto doc = nlohmann::json::parse(answer);
  // The answer maps each name to the document's text, not to nested JSON, so every document needs
  // a parse of its own.
  const auto version = nlohmann::json::parse(doc["config_version"].get<std::string>())["Version"];
  EXPECT_TRUE(version.is_number_integer() && version.get<int64_t>() >= 1) << version;
  EXPECT_TRUE(nlohmann::json::parse(doc["levels_config"].get<std::string>()).is_array());
  EXPECT_FALSE(doc.contains("no_such_document"));
  EXPECT_EQ(prefs.GetString(Network::kWebConfigsCache), "");  // the plain fetch does not cache
}

// Both clients share one prefs object, which is how the offline client can later serve what the
// online one stored. The three fetches depend on their order: 0 with nothing stored, 1 for a fresh
// answer, 2 for the stored one.
TEST(ConfigHttpClient, CachedFetchReportsNoDataFreshAndCached) {
  int closed = NetTest::ClosedPort();
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  ConfigHttpClient offline(NetTest::Row(5, Origin(closed)), prefs);
  ConfigHttpClient online(NetTest::Row(5, services.Origin()), prefs);

  // First run offline: nothing fresh, nothing cached.
  Cached first = FetchWithCache(rt, offline, "star_reward,cash_reward");
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.text, "");

  Cached fresh = FetchWithCache(rt, online, "star_reward,cash_reward");
  EXPECT_EQ(fresh.calls, 1);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_TRUE(nlohmann::json::parse(fresh.text).contains("star_reward"));
  // The cache holds exactly the decrypted text the handler received, so a later cached answer can
  // be compared as a plain string.
  EXPECT_EQ(prefs.GetString(Network::kWebConfigsCache), fresh.text);

  Cached later = FetchWithCache(rt, offline, "star_reward,cash_reward");
  EXPECT_EQ(later.calls, 1);
  EXPECT_EQ(later.status, 2);
  EXPECT_EQ(later.text, fresh.text);
}

// An empty answer still counts as an answer: it replaces the older cache with nothing and reports
// 0. A failed fetch would have kept the old text and reported 2.
TEST(ConfigHttpClient, EmptyAnswerIsNoDataAndIsStored) {
  NetTest::ServicesProcess services({"--fault", "/api/v4/configurations:empty"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  prefs.SetString(Network::kWebConfigsCache, R"({"old":"1"})");
  ConfigHttpClient client(NetTest::Row(5, services.Origin()), prefs);
  Cached out = FetchWithCache(rt, client, "star_reward");
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.text, "");
  EXPECT_EQ(prefs.GetString(Network::kWebConfigsCache), "");
}

// Bytes that do not decrypt are handled like an unreachable service: the stored text is served
// with status 2 and is not overwritten.
TEST(ConfigHttpClient, UndecryptableAnswerCountsAsFailedAndKeepsTheCache) {
  NetTest::ServicesProcess services({"--fault", "/api/v4/configurations:garbage"});
  Engine::Runtime rt;
  MemoryPrefs prefs;
  prefs.SetString(Network::kWebConfigsCache, R"({"star_reward":"[]"})");
  ConfigHttpClient client(NetTest::Row(5, services.Origin()), prefs);
  Engine::Log::Capture log;

  Cached out = FetchWithCache(rt, client, "star_reward");
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.text, R"({"star_reward":"[]"})");
  EXPECT_EQ(prefs.GetString(Network::kWebConfigsCache), R"({"star_reward":"[]"})");
  EXPECT_TRUE(log.Contains("cannot be decrypted"));

  // The plain fetch has no cache to fall back on, and its handler takes no status. On a failure it
  // is simply not called, so a caller must not wait for it.
  int plainCalls = 0;
  client.GetConfigV4("star_reward", [&](const std::string&) { ++plainCalls; });
  NetTest::Pump(
      rt, [] { return false; }, 0.3);
  EXPECT_EQ(plainCalls, 0);
}

TEST(ConfigHttpClient, HandlerExceptionIsLoggedAndLeavesTheCache) {
  NetTest::ServicesProcess services;
  Engine::Runtime rt;
  MemoryPrefs prefs;
  ConfigHttpClient client(NetTest::Row(5, services.Origin()), prefs);
  Engine::Log::Capture log;
  bool called = false;
  // The flag is set before the throw, because the pump below waits for it. The exception must not
  // leave the frame loop, and although the document itself arrived intact, it must not end up in
  // the cache.
  client.GetConfigV4WithCache("star_reward", [&](int, const std::string&) {
    called = true;
    throw std::runtime_error("bad document");
  });
  ASSERT_TRUE(NetTest::Pump(rt, [&] { return called; }));
  EXPECT_TRUE(log.Contains("bad document"));
  EXPECT_EQ(prefs.GetString(Network::kWebConfigsCache), "");
}
