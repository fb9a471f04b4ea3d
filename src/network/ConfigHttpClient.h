// Client of the configuration service: fetches named remote-configuration documents, decrypts
// the answer (DES with the row's key) and keeps the last cached-fetch answer in the store.
//
// The answer is one JSON object whose members are the requested names and whose values are the
// documents as JSON text; unknown names are absent. No own time-out, no retry, no indicator.
#pragma once

#include <functional>
#include <string>

#include "network/BaseHttpClient.h"
#include "network/NetPrefs.h"
#include "network/ServerPrefixCfg.h"

namespace Network::WebConfig {

using HttpClient::WebRequest;
using HttpClient::WebRequestPtr;

// Status of a cached fetch (the integers are what the handler receives).
enum class ConfigCode : int { NoData = 0, Fresh = 1, Cached = 2 };

class ConfigHttpClient : public HttpClient::BaseHttpClient {
 public:
  static ConfigHttpClient& Instance();
  ConfigHttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer = true);

  void Init() override;
  void PrepareWebRequest(WebRequestPtr webRequest) override;
  void HandleResp(int code, WebRequestPtr webRequest) override;
  void Authenticate(WebRequest& webRequest);

  // configNames: names joined by "," (lower-case names only). handle runs only on success with
  // the decrypted answer; a failure, or an answer that cannot be decrypted, is silent (logged).
  void GetConfigV4(const std::string& configNames, std::function<void(const std::string& json)> handle);
  // handle runs exactly once: (1, answer) fresh, (2, cached text) when the fetch failed or its
  // answer could not be decrypted, (0, "") when the text is empty. A fresh answer replaces the
  // cache; anything else leaves it unchanged.
  void GetConfigV4WithCache(const std::string& configNames,
                            std::function<void(int status, const std::string& json)> handle);

  std::string ApiKey;
  std::string ApiSecret;
  std::string DesKey;
  std::string prefix;
  bool bOfficialServer = true;

 private:
  WebRequestPtr NewRequest(const std::string& configNames);
  Config::ServerPrefixCfg row_;
  IPrefs& prefs_;
};

}  // namespace Network::WebConfig
