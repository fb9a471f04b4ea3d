/*
 * Fetches remote configuration documents in two stages and serves them by name. InitConfigs loads
 * the cached set, so GetConfig can answer from it at once, and asks for the version and the level
 * list. OnVersionAnswer fills levels and, when the remote version is higher than the stored one,
 * calls GetConfigs for the full set. That set replaces m_datas, and the stored version moves
 * forward only with a fresh answer.
 */
#include "economy/WebConfigControl.h"

#include <nlohmann/json.hpp>

#include "economy/PlayerPrefsMgr.h"
#include "engine/Log.h"
#include "network/ConfigHttpClient.h"

namespace Brightvale {

std::string_view Name(ConfigNames name) {
  switch (name) {
    case ConfigNames::star_reward:
      return "star_reward";
    case ConfigNames::cash_reward:
      return "cash_reward";
    case ConfigNames::config_version:
      return "config_version";
    case ConfigNames::levels_config:
      return "levels_config";
    case ConfigNames::level:
      // This is a prefix: FullSetNames appends the level number, giving names such as "level12".
      return "level";
  }
  return "";
}

namespace {

// A document's JSON, or discarded (logged) when it does not parse.
nlohmann::json ParseDocument(const std::string& text, std::string_view name) {
  // With exceptions switched off, bad text yields a discarded value, which is neither an object
  // nor an array, so the callers' type checks turn it away.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) Engine::Log::Warning("remote configuration " + std::string(name) + ": not JSON; ignored");
  return doc;
}

}  // namespace

WebConfigControl::Client& WebConfigControl::UsedClient() {
  // An unset getConfigV4 is the sign that no client was supplied; both functions are then filled
  // in together.
  if (!client_.getConfigV4) {
    client_.getConfigV4 = [](const std::string& names, std::function<void(const std::string&)> handle) {
      Network::WebConfig::ConfigHttpClient::Instance().GetConfigV4(names, std::move(handle));
    };
    client_.getConfigV4WithCache = [](const std::string& names, std::function<void(int, const std::string&)> handle) {
      Network::WebConfig::ConfigHttpClient::Instance().GetConfigV4WithCache(names, std::move(handle));
    };
  }
  return client_;
}

void WebConfigControl::InitConfigs() {
  m_datas = WebConfigsCache::Load();
  std::string names =
      std::string(Name(ConfigNames::config_version)) + "," + std::string(Name(ConfigNames::levels_config));
  UsedClient().getConfigV4(names, [this](const std::string& json) { OnVersionAnswer(json); });
}

void WebConfigControl::OnVersionAnswer(const std::string& json) {
  ConfigDocuments answer = WebConfigsCache::Parse(json, "configuration version answer");
  auto versionDoc = answer.find(std::string(Name(ConfigNames::config_version)));
  if (versionDoc == answer.end()) {
    Engine::Log::Warning("remote configuration: the answer has no config_version; nothing more fetched");
    return;
  }
  nlohmann::json version = ParseDocument(versionDoc->second, "config_version");
  // For anything but an object the iterator is just a placeholder, and the check below tests
  // is_object first so that it is not dereferenced.
  auto v = version.is_object() ? version.find("Version") : version.end();
  if (!version.is_object() || v == version.end() || !v->is_number_integer()) {
    Engine::Log::Warning("remote configuration: config_version has no integer \"Version\"; nothing more fetched");
    return;
  }
  int64_t remoteVersion = v->get<int64_t>();

  // Clearing waits until the version has been accepted; an answer turned away above leaves the
  // earlier list and levelsReceived as they were.
  levels.clear();
  auto levelsDoc = answer.find(std::string(Name(ConfigNames::levels_config)));
  if (levelsDoc != answer.end()) {
    nlohmann::json list = ParseDocument(levelsDoc->second, "levels_config");
    if (list.is_array()) {
      for (auto& n : list) {
        if (n.is_number_integer() && n.get<int64_t>() >= 1 && n.get<int64_t>() <= 100000)
          levels.push_back(n.get<int>());
        else
          Engine::Log::Warning("remote configuration: levels_config holds " + n.dump() +
                               ", not a level number; skipped");
      }
    } else if (!list.is_discarded()) {
      Engine::Log::Warning("remote configuration: levels_config is not an array; no remote levels");
    }
  }
  // Set even when the list is absent or empty, so it tells that a version answer was processed,
  // not that there are levels.
  levelsReceived = true;

  int64_t stored = PlayerPrefsMgr::Instance().ConfigVersion();
  Engine::Log::Info("remote configuration: version " + std::to_string(remoteVersion) + ", stored " +
                    std::to_string(stored) + ", " + std::to_string(levels.size()) + " remote levels");
  // The list must be filled by now, because FullSetNames builds the request from it. Stored 11
  // against remote 12 fetches; 12 against 12 keeps the cached set.
  if (stored < remoteVersion) GetConfigs(remoteVersion);
}

std::string WebConfigControl::FullSetNames() const {
  // With levels 3 and 7 the result is "star_reward,cash_reward,level3,level7".
  std::string names = std::string(Name(ConfigNames::star_reward)) + "," + std::string(Name(ConfigNames::cash_reward));
  // Appended piece by piece: GCC 12 warns falsely on "," + text (-Wrestrict, PR 105329).
  for (int n : levels) {
    names += ',';
    names += Name(ConfigNames::level);
    names += std::to_string(n);
  }
  return names;
}

void WebConfigControl::GetConfigs(int64_t configVersion) {
  UsedClient().getConfigV4WithCache(FullSetNames(), [this, configVersion](int status, const std::string& json) {
    // Status 0 brings nothing to use, so the documents already loaded stay in place.
    if (status == 0) return;
    m_datas = WebConfigsCache::Parse(json, status == 1 ? "configuration answer" : "WebConfigsCache");
    // Only a fresh answer is the new version: the cache after a failure is the old one.
    if (status == 1) PlayerPrefsMgr::Instance().SetConfigVersion(configVersion);
  });
}

std::string WebConfigControl::GetConfig(const std::string& configName) const {
  auto it = m_datas.find(configName);
  // An unknown name gives an empty string, so callers cannot tell it from a document with empty
  // text.
  return it == m_datas.end() ? std::string() : it->second;
}

void WebConfigControl::ResetForTests() {
  m_datas.clear();
  levels.clear();
  levelsReceived = false;
  // Emptying the client makes the next UsedClient call install the network functions again.
  client_ = {};
}

}  // namespace Brightvale
