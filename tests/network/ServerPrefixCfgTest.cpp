// Endpoint rows: reading the authored table, and the origin override.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Log.h"
#include "network/ServerPrefixCfg.h"

using Network::Config::ServerPrefixCfg;
using Network::Config::ServerPrefixes;

TEST(ServerPrefixCfg, ReadsRowsAndRejectsBrokenTables) {
  auto rows = ServerPrefixes::ReadJson(
      R"([{"key":3,"prefix":"http://a:1/base","apiKey":"k","apiSecret":"s","desKey":"d"}])", "t");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].prefix, "http://a:1/base");
  EXPECT_EQ((*rows)[0].desKey, "d");
  Engine::Log::Capture log;
  // One table is an object and not an array, one has a text key, and one has a numeric secret.
  // Each is refused as a whole, and the name passed as second argument appears in the log.
  EXPECT_FALSE(ServerPrefixes::ReadJson(R"({"key":3})", "Data/ServerPrefixCfg"));
  EXPECT_FALSE(ServerPrefixes::ReadJson(R"([{"key":"3"}])", "Data/ServerPrefixCfg"));
  EXPECT_FALSE(ServerPrefixes::ReadJson(R"([{"key":3,"apiSecret":7}])", "Data/ServerPrefixCfg"));
  EXPECT_TRUE(log.Contains("Data/ServerPrefixCfg"));
}

TEST(ServerPrefixCfg, EnvironmentReplacesSchemeHostAndPortOnly) {
  ServerPrefixCfg row;
  row.prefix = "https://assets.example:443/v/";
  row.test = "http://test.example";
  ::unsetenv("BRIGHTVALE_SERVICES_URL");
  // The trailing slash of the prefix is dropped, so a request path that begins with a slash can be
  // appended directly.
  EXPECT_EQ(ServerPrefixes::EffectivePrefix(row), "https://assets.example:443/v");
  // Passing false selects the row's test address.
  EXPECT_EQ(ServerPrefixes::EffectivePrefix(row, false), "http://test.example");
  ::setenv("BRIGHTVALE_SERVICES_URL", "http://127.0.0.1:19000", 1);
  // The path /v survives while https, the host and port 443 are replaced.
  EXPECT_EQ(ServerPrefixes::EffectivePrefix(row), "http://127.0.0.1:19000/v");
  ::setenv("BRIGHTVALE_SERVICES_URL", "http://127.0.0.1:19000/evil?x", 1);  // not an origin: ignored
  EXPECT_EQ(ServerPrefixes::EffectivePrefix(row), "https://assets.example:443/v");
  ::unsetenv("BRIGHTVALE_SERVICES_URL");
  ServerPrefixCfg empty;
  // With neither a prefix nor an override, the result is the loopback address with the port fixed
  // at build time.
  EXPECT_EQ(ServerPrefixes::EffectivePrefix(empty), "http://127.0.0.1:" + std::to_string(BV_SERVICES_PORT));
}
