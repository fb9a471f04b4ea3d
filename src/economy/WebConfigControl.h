// The remote configuration documents: fetched once at start-up from the configuration service,
// versioned, and cached so that a start without network uses the last full answer.
//
//   InitConfigs()  takes the cached documents, asks for "config_version,levels_config" and, when
//                  the service has a newer version than the one stored, fetches the full set
//                  (star and cash rewards and every remote level layout).
//   GetConfigs(v)  the full set. A fresh answer (status 1) replaces the documents and stores
//                  ConfigVersion = v; the cache returned after a failure (status 2) replaces the
//                  documents but leaves the version alone, so the next start asks again; no
//                  text (status 0) changes nothing.
//
// Nothing here can stop the game: every answer that does not parse is logged and ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/WebConfigsCache.h"
#include "framework/BaseModel.h"

namespace Brightvale {

// Configuration names: a name is the member name written as text.
enum class ConfigNames : int { star_reward = 0, cash_reward = 1, config_version = 2, levels_config = 3, level = 4 };
std::string_view Name(ConfigNames name);

class WebConfigControl : public BaseControl<WebConfigControl> {
 public:
  // Called once at start-up (after the first server-time sync, so requests carry a real time stamp).
  void InitConfigs();
  // Fetches star_reward, cash_reward and "level<n>" for every n of the remote level list.
  void GetConfigs(int64_t configVersion);
  // The document of that name as JSON text; empty when absent.
  std::string GetConfig(const std::string& configName) const;
  // The level numbers that have a remote layout (empty until the version answer came).
  const std::vector<int>& GetLevels() const { return levels; }
  bool HasLevels() const { return levelsReceived; }
  // The names the full request asks for.
  std::string FullSetNames() const;

  // The configuration client's two requests (default: ConfigHttpClient::Instance()).
  struct Client {
    std::function<void(const std::string& names, std::function<void(const std::string& json)> handle)> getConfigV4;
    std::function<void(const std::string& names, std::function<void(int status, const std::string& json)> handle)>
        getConfigV4WithCache;
  };
  void SetClient(Client client) { client_ = std::move(client); }
  // Forgets the documents, the levels and the client (tests).
  void ResetForTests();

  ConfigDocuments m_datas;
  std::vector<int> levels;

 private:
  friend class BaseControl<WebConfigControl>;
  WebConfigControl() = default;
  void OnVersionAnswer(const std::string& json);
  Client& UsedClient();

  Client client_;
  bool levelsReceived = false;
};

}  // namespace Brightvale
