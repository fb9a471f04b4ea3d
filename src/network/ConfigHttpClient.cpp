/*
 * Fetches named configuration documents with a signed GET and hands their decrypted JSON text to
 * the caller. PrepareWebRequest signs and sends a request, and the base class later passes the
 * outcome to HandleResp, which decrypts the body before the request's callback runs. An
 * undecryptable answer keeps code 0 and is marked in the response text, so the callbacks test
 * both. The cached variant falls back to the text stored by the last good fetch.
 */
#include "network/ConfigHttpClient.h"

#include <exception>

#include "engine/Log.h"
#include "network/HttpHelper.h"

namespace Network::WebConfig {

using HttpClient::HttpHelper;

namespace {
// Set on a request whose 200 answer could not be decrypted.
constexpr const char* kUndecryptable = "\x01undecryptable";
}  // namespace

ConfigHttpClient& ConfigHttpClient::Instance() {
  static ConfigHttpClient client(Config::ServerPrefixes::Get(Config::kConfigurationRow), NetPrefs::Shared());
  return client;
}

ConfigHttpClient::ConfigHttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer)
    : bOfficialServer(officialServer), row_(std::move(row)), prefs_(prefs) {
  // Inside a constructor this virtual call resolves to this class's own Init. It must follow the
  // filling of row_, from which Init copies the keys and the prefix.
  Init();
}

void ConfigHttpClient::Init() {
  ApiKey = row_.apiKey;
  ApiSecret = row_.apiSecret;
  DesKey = row_.desKey;
  prefix = Config::ServerPrefixes::EffectivePrefix(row_, bOfficialServer);
}

void ConfigHttpClient::Authenticate(WebRequest& req) {
  req.SendTo(prefix);
  req.SetArgs2("app_key", ApiKey);
  req.SetArgs2("device", GetSecretBase64Device(DesKey));
  req.SetArgs2("timestamp", std::to_string(TimeStamp()));
  req.SetRequestHeader2("Content-Type", "application/json");
  // The signed text includes Query(), so the signature is taken after the last SetArgs2. Headers
  // are not part of that text.
  req.SetRequestHeader2("X-Auth-Token", HttpHelper::Signature(req, ApiSecret));
  req.SetRequestHeader2("X-Encrypt-Device", "1");
}

void ConfigHttpClient::PrepareWebRequest(WebRequestPtr req) {
  Authenticate(*req);
  SendWebRequest(req);
}

void ConfigHttpClient::HandleResp(int code, WebRequestPtr req) {
  if (code == 0) {
    if (req->rawBody.empty()) {
      req->response.clear();  // an empty answer is a valid, empty document set
    } else if (auto plain = HttpHelper::DecryptString(req->rawBody, DesKey)) {
      req->response = std::move(*plain);
    } else {
      Engine::Log::Warning("ConfigHttpClient: the answer cannot be decrypted (" + std::to_string(req->rawBody.size()) +
                           " bytes); treated as a failed fetch");
      // The code stays 0, so only this marker tells the callbacks that the fetch failed. Its
      // leading control byte keeps it apart from JSON text, which cannot begin with one.
      req->response = kUndecryptable;
    }
  }
  if (req->callback) req->callback(code, req);
}

WebRequestPtr ConfigHttpClient::NewRequest(const std::string& configNames) {
  auto req = WebRequest::Create("/api/v4/configurations", "GET");
  req->SetArgs("config_names", configNames);
  req->SetRequestHeader("X-Encrypt-Body", "1");
  return req;
}

void ConfigHttpClient::GetConfigV4(const std::string& configNames, std::function<void(const std::string&)> handle) {
  auto req = NewRequest(configNames);
  req->SetCallBack([handle](int code, WebRequestPtr r) {
    if (code != 0 || r->response == kUndecryptable) return;
    handle(r->response);
  });
  PrepareWebRequest(req);
}

void ConfigHttpClient::GetConfigV4WithCache(const std::string& configNames,
                                            std::function<void(int, const std::string&)> handle) {
  auto req = NewRequest(configNames);
  req->SetCallBack([this, handle](int code, WebRequestPtr r) {
    bool fresh = code == 0 && r->response != kUndecryptable;
    std::string text = fresh ? r->response : prefs_.GetString(kWebConfigsCache);
    // The whole document (about 20 KB) only at debug level.
    Engine::Log::Info("ConfigHttpClient: " + std::string(fresh ? "fresh" : "cached") + " configuration, " +
                      std::to_string(text.size()) + " characters");
    Engine::Log::Debug("ConfigHttpClient: configuration: " + text);
    // Empty text outranks freshness: an empty 200 answer is reported as 0, not 1, though it still
    // replaces the cache below.
    int status = text.empty() ? static_cast<int>(ConfigCode::NoData)
                              : static_cast<int>(fresh ? ConfigCode::Fresh : ConfigCode::Cached);
    try {
      handle(status, text);
      // Stored only after the handler returns: if it throws on a document it cannot use, the
      // previous cached text survives for the next failed fetch.
      if (fresh) prefs_.SetString(kWebConfigsCache, text);
    } catch (const std::exception& e) {
      Engine::Log::Error(std::string("ConfigHttpClient: ") + e.what());
    } catch (...) {
      Engine::Log::Error("ConfigHttpClient: the configuration handler failed");
    }
  });
  PrepareWebRequest(req);
}

}  // namespace Network::WebConfig
