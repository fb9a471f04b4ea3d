// The older user-asset client with encrypted traffic: the device token is DES-encrypted, the
// body is signed in plain and sent DES-encrypted, and answers are decrypted before the
// request's callback runs (successes only). It has the identity rules of LotteryV1HttpClient
// (the new id ends in a random GUID instead of the clock) and no endpoints of its own.
#pragma once

#include <string>

#include "network/BaseHttpClient.h"
#include "network/LotteryV1HttpClient.h"
#include "network/NetPrefs.h"
#include "network/ServerPrefixCfg.h"

namespace Network::Lottery {

class LotteryHttpClient : public HttpClient::BaseHttpClient {
 public:
  static constexpr float kTimeoutSeconds = 10;

  static LotteryHttpClient& Instance();
  LotteryHttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer = true);

  void Init() override;
  void PrepareWebRequest(WebRequestPtr webRequest) override;
  void HandleResp(int code, WebRequestPtr webRequest) override;
  // args2 and headers; the signature covers the plain body, then the upload is encrypted.
  void Authenticate(WebRequest& webRequest);

  // A random version-4 GUID in its 36-character hyphenated form.
  static std::string NewGuid();

  std::string ApiKey;
  std::string ApiSecret;
  std::string DesKey;
  bool bOfficialServer = true;
  std::string prefix;
  std::string lotteryUserInfo;
  std::string userId;
  bool bNewUser = false;

 private:
  Config::ServerPrefixCfg row_;
  IPrefs& prefs_;
};

}  // namespace Network::Lottery
