/*
 * Signs user-asset requests, encrypts their bodies and passes only decrypted successes to the
 * callbacks. The constructor runs Init, which copies the row's keys and derives the identity,
 * before a request can be signed, because the device token is made from lotteryUserInfo.
 * PrepareWebRequest then signs and sends, and the base class returns the outcome through
 * HandleResp.
 */
#include "network/LotteryHttpClient.h"

#include <cstdio>
#include <random>

#include "engine/Log.h"
#include "network/HttpHelper.h"

namespace Network::Lottery {

using HttpClient::HttpHelper;

LotteryHttpClient& LotteryHttpClient::Instance() {
  static LotteryHttpClient client(Config::ServerPrefixes::Get(Config::kUserAssetsRow), NetPrefs::Shared());
  return client;
}

LotteryHttpClient::LotteryHttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer)
    : bOfficialServer(officialServer), row_(std::move(row)), prefs_(prefs) {
  Init();
}

std::string LotteryHttpClient::NewGuid() {
  static std::random_device device;
  static std::mt19937_64 random((static_cast<uint64_t>(device()) << 32) ^ device());
  uint64_t a = random(), b = random();
  // Clears bits 12 to 15 of a, the first digit of the third group, so that digit prints as 4.
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  // Forces the top two bits of b to 10, so the fourth group starts with 8, 9, a or b.
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // RFC 4122 variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return buf;
}

void LotteryHttpClient::Init() {
  ApiKey = row_.apiKey;
  ApiSecret = row_.apiSecret;
  DesKey = row_.desKey;
  prefix = Config::ServerPrefixes::EffectivePrefix(row_, bOfficialServer);
  auto id = MakeLotteryIdentity(devicesInfo_, prefs_, [](const std::string& did) { return did + "-" + NewGuid(); });
  userId = id.userId;
  lotteryUserInfo = id.lotteryUserInfo;
  bNewUser = id.bNewUser;
}

void LotteryHttpClient::Authenticate(WebRequest& req) {
  req.SendTo(prefix);
  req.SetArgs2("api_key", ApiKey);
  req.SetArgs2("device", HttpHelper::UrlBase64EncodingWithDES(lotteryUserInfo, DesKey));
  req.SetArgs2("timestamp", std::to_string(TimeStamp()));
  req.SetRequestHeader2("Content-Type", "application/json");
  req.SetRequestHeader2("Authorization", HttpHelper::Signature(req, ApiSecret));
  if (req.uploadBody && req.body) {
    auto sealed = HttpHelper::EncryptString(*req.body, DesKey);
    // The cipher text goes to uploadBytes and body stays plain, so RetrySend can copy the body and
    // have it signed and encrypted anew.
    req.uploadBytes = sealed ? *sealed : std::string();
  }
}

void LotteryHttpClient::PrepareWebRequest(WebRequestPtr req) {
  Authenticate(*req);
  SendWebRequest(req);
}

void LotteryHttpClient::HandleResp(int code, WebRequestPtr req) {
  if (code != 0 || req->superseded) return;
  auto plain = HttpHelper::DecryptString(req->rawBody, DesKey);
  // Response has already taken the exchange as a success and hidden the indicator, so dropping the
  // answer here starts no retry.
  if (!plain) {
    Engine::Log::Warning("LotteryHttpClient: answer of " + req->url + " cannot be decrypted; treated as failed");
    return;
  }
  req->response = *plain;
  if (req->callback) req->callback(code, req);
}

}  // namespace Network::Lottery
