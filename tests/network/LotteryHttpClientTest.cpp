// The older, encrypted user-asset client: its id form, and that it signs the plain body before
// encrypting the upload and the device token.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "engine/Crypto.h"
#include "network/AppFace.h"
#include "network/HttpHelper.h"
#include "network/LotteryHttpClient.h"
#include "network/ServicesProcess.h"

using namespace Network::Lottery;
using Network::HttpClient::HttpHelper;

TEST(LotteryHttpClient, NewIdIsDidDashGuid) {
  Network::MemoryPrefs prefs;
  LotteryHttpClient client(NetTest::Row(3, "http://127.0.0.1:1"), prefs);
  EXPECT_TRUE(client.bNewUser);
  auto did = nlohmann::json::parse(Network::DefaultAppFace::SampleDevicesInfo())["did"].get<std::string>();
  ASSERT_EQ(client.userId.rfind(did + "-", 0), 0u);
  static const std::regex kGuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(client.userId.substr(did.size() + 1), kGuid)) << client.userId;
  EXPECT_NE(LotteryHttpClient::NewGuid(), LotteryHttpClient::NewGuid());
}

TEST(LotteryHttpClient, SignsThePlainBodyAndEncryptsTheUpload) {
  Network::MemoryPrefs prefs;
  LotteryHttpClient client(NetTest::Row(3, "http://127.0.0.1:1"), prefs);
  WebRequest req("/api/v1/consume", "POST");
  req.SetBody(R"({"price":"1"})").SetUploadWithBody();
  client.Authenticate(req);
  EXPECT_EQ(req.header2[1].second, HttpHelper::Signature(req, client.ApiSecret));  // over the plain body
  ASSERT_TRUE(req.uploadBytes);
  EXPECT_EQ(HttpHelper::DecryptString(*req.uploadBytes, client.DesKey), R"({"price":"1"})");
  // The device token is the DES-sealed user information.
  auto device = req.args2.substr(req.args2.find("device=") + 7);
  device = device.substr(0, device.find('&'));
  auto sealed = Engine::Crypto::Base64UrlDecode(device);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(HttpHelper::DecryptString(*sealed, client.DesKey), client.lotteryUserInfo);
}
