// Service endpoints: rows of the packaged table "Data/ServerPrefixCfg" (1 = server time,
// 3 = user assets, 5 = configuration). The table's reader (ConfigMgr) installs the rows with
// SetRows at start; the clients read their row once, when they are created.
//
// The environment variable BRIGHTVALE_SERVICES_URL (scheme, host and port, e.g.
// "http://127.0.0.1:19000") replaces the scheme, host and port of every prefix, keeping its path.
// Secrets in these rows are never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Network::Config {

struct ServerPrefixCfg {
  int key = 0;
  std::string prefix;  // production base URL
  std::string test;    // test base URL (used only when a client's official-server switch is off)
  std::string apiKey;
  std::string apiSecret;
  std::string desKey;
};

constexpr int kTimeRow = 1;
constexpr int kUserAssetsRow = 3;
constexpr int kConfigurationRow = 5;

class ServerPrefixes {
 public:
  static void SetRows(std::vector<ServerPrefixCfg> rows);
  // The row, or a row with only the default prefix "http://127.0.0.1:<BV_SERVICES_PORT>" (logged)
  // when the table has none.
  static ServerPrefixCfg Get(int key);
  // Reads rows from the plain authored table (a JSON array); none, with a logged error naming the
  // file and the row, when it is not such a table.
  static std::optional<std::vector<ServerPrefixCfg>> ReadJson(std::string_view text, std::string_view file);
  // The prefix a client uses: the row's production or test URL with the environment override.
  static std::string EffectivePrefix(const ServerPrefixCfg& row, bool officialServer = true);
  // Replaces scheme, host and port of prefix by origin ("http://host:port"); prefix unchanged
  // when origin is not of that form.
  static std::string WithOrigin(const std::string& prefix, const std::string& origin);
  static std::string DefaultPrefix();
};

}  // namespace Network::Config
