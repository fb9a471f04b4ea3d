/*
 * Keeps the endpoint rows in one process-wide list and turns a row into the base URL a client
 * uses. ReadJson decodes the authored table, SetRows replaces the list and Get looks a row up;
 * EffectivePrefix then picks a URL and applies the environment override through WithOrigin.
 * SetRows has to run before a client is created, because Get returns a copy that later rows do not
 * reach.
 */
#include "network/ServerPrefixCfg.h"

#include <cstdlib>
#include <mutex>
#include <regex>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Network::Config {

namespace {
std::vector<ServerPrefixCfg>& Rows() {
  static std::vector<ServerPrefixCfg> rows;
  return rows;
}
}  // namespace

void ServerPrefixes::SetRows(std::vector<ServerPrefixCfg> rows) { Rows() = std::move(rows); }

std::string ServerPrefixes::DefaultPrefix() { return "http://127.0.0.1:" + std::to_string(BV_SERVICES_PORT); }

ServerPrefixCfg ServerPrefixes::Get(int key) {
  // With duplicate keys, which ReadJson accepts, the first row wins.
  for (const auto& r : Rows())
    if (r.key == key) return r;
  Engine::Log::Warning("ServerPrefixCfg: no row " + std::to_string(key) + ", using " + DefaultPrefix());
  ServerPrefixCfg row;
  row.key = key;
  row.prefix = row.test = DefaultPrefix();
  return row;
}

std::optional<std::vector<ServerPrefixCfg>> ServerPrefixes::ReadJson(std::string_view text, std::string_view file) {
  using Json = nlohmann::json;
  Json doc = Json::parse(text, nullptr, false);
  if (!doc.is_array()) {
    Engine::Log::Error(std::string(file) + ": expected a JSON array of endpoint rows");
    return std::nullopt;
  }
  std::vector<ServerPrefixCfg> rows;
  for (size_t i = 0; i < doc.size(); ++i) {
    const Json& r = doc[i];
    std::string where = std::string(file) + ": row " + std::to_string(i) + ": ";
    // The key is checked as a 64-bit number before it is read as int; 0 to 1,000,000 pass.
    if (!r.is_object() || !r.contains("key") || !r["key"].is_number_integer() || r["key"].get<int64_t>() < 0 ||
        r["key"].get<int64_t>() > 1'000'000) {
      Engine::Log::Error(where + "needs an integer \"key\"");
      return std::nullopt;
    }
    ServerPrefixCfg row;
    row.key = r["key"].get<int>();
    for (auto [name, field] :
         {std::pair{"prefix", &row.prefix}, std::pair{"test", &row.test}, std::pair{"apiKey", &row.apiKey},
          std::pair{"apiSecret", &row.apiSecret}, std::pair{"desKey", &row.desKey}}) {
      // A missing field stays empty, and EffectivePrefix fills an empty URL with the default. A
      // field of another type, null included, rejects the whole table.
      if (!r.contains(name)) continue;
      if (!r[name].is_string()) {
        Engine::Log::Error(where + "\"" + name + "\" must be text");
        return std::nullopt;
      }
      *field = r[name].get<std::string>();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string ServerPrefixes::WithOrigin(const std::string& prefix, const std::string& origin) {
  static const std::regex kOrigin(
      R"(https?://[A-Za-z0-9.\-]+(:[0-9]{1,5})?|https?://\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?)");
  if (!std::regex_match(origin, kOrigin)) return prefix;
  auto scheme = prefix.find("://");
  std::string path;
  if (scheme != std::string::npos) {
    // Adding 3 steps over "://", so the slash found is the one that starts the path. A prefix
    // without a scheme contributes no path, and the result is the bare origin.
    auto slash = prefix.find('/', scheme + 3);
    if (slash != std::string::npos) path = prefix.substr(slash);
  }
  return origin + path;
}

std::string ServerPrefixes::EffectivePrefix(const ServerPrefixCfg& row, bool officialServer) {
  std::string prefix = officialServer ? row.prefix : row.test;
  if (prefix.empty()) prefix = DefaultPrefix();
  const char* env = std::getenv("BRIGHTVALE_SERVICES_URL");
  if (env && *env) {
    std::string changed = WithOrigin(prefix, env);
    static std::once_flag warned;
    // An unchanged prefix can also mean that it already has this origin; only a prefix that does
    // not start with the variable's text shows a rejected value.
    if (changed == prefix && prefix.rfind(env, 0) != 0)
      std::call_once(warned,
                     [] { Engine::Log::Warning("BRIGHTVALE_SERVICES_URL must be scheme://host[:port]; ignored"); });
    prefix = changed;
  }
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  // No slash is left at the end, since request paths such as "/api/v2/user" start with their own.
  return prefix;
}

}  // namespace Network::Config
