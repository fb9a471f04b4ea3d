// The wire format every service shares: URL composition, the signed text and its value, the
// URL-safe Base64 form and DES against the known-answer vectors.
#include <gtest/gtest.h>

#include "engine/Crypto.h"
#include "engine/Time.h"
#include "network/HttpHelper.h"
#include "network/WebRequest.h"

using Network::HttpClient::HttpHelper;
using Network::HttpClient::WebRequest;

// SetArgs and SetArgs2 fill separate lists, and the URL joins them with the SetArgs list first. An
// empty first list must leave no stray "&" after the "?".
TEST(WebRequest, UrlPutsArgsBeforeAuthenticationArgs) {
  struct Case {
    std::string args;
    std::string url;
  } cases[] = {{"", "http://h:1/path?a=1&b=2"}, {"x=1", "http://h:1/path?x=1&a=1&b=2"}};
  for (const auto& c : cases) {
    WebRequest req("/path", "GET");
    req.SendTo("http://h:1");
    if (!c.args.empty()) req.SetArgs("x", "1");
    req.SetArgs2("a", "1").SetArgs2("b", "2");
    EXPECT_EQ(req.ComposeUrl(), c.url);
  }
  WebRequest bare("/path", "GET");
  bare.SendTo("http://h:1");
  // With both lists empty the "?" is dropped too.
  EXPECT_EQ(bare.ComposeUrl(), "http://h:1/path");
}

TEST(HttpHelper, SignsMethodPathQueryAndPostBody) {
  WebRequest get("/path", "GET");
  get.SetArgs("x", "1").SetArgs2("a", "1").SetArgs2("b", "2");
  get.SetBody("ignored for GET");
  EXPECT_EQ(HttpHelper::SignatureText(get), "GET\n/path\nx=1&a=1&b=2\n");
  // Reference values from python3 hmac/base64.
  EXPECT_EQ(HttpHelper::Signature(get, "test-secret"), "IJELFqocN-2l2mkXQwcslVtFRw3nqQBpGDV8v6HcCDs");

  WebRequest post("/api/v1/consume", "POST");
  post.SetArgs2("api_key", "k").SetArgs2("timestamp", "5").SetBody(R"({"a":1})");
  EXPECT_EQ(HttpHelper::SignatureText(post), "POST\n/api/v1/consume\napi_key=k&timestamp=5\n{\"a\":1}");
  EXPECT_EQ(HttpHelper::Signature(post, "test-secret"), "2I-7cvWY4-j12igvtyNaKaxZjA-ykPOcKmajot8FK_M");

  WebRequest noBody("/p", "POST");
  noBody.SetBody("");  // an empty body is no body
  EXPECT_FALSE(noBody.body.has_value());
  EXPECT_EQ(HttpHelper::SignatureText(noBody), "POST\n/p\n\n");
}

TEST(HttpHelper, UrlSafeBase64Of32BytesHas43Characters) {
  std::string digest = Engine::Crypto::HmacSha256("k", "m");
  ASSERT_EQ(digest.size(), 32u);
  std::string url = HttpHelper::UrlBase64Encoding(digest);
  // 32 bytes are 256 bits; at 6 bits a character that takes 42 full characters and one partial, 43
  // without padding.
  EXPECT_EQ(url.size(), 43u);
  EXPECT_EQ(url.find_first_of("+/="), std::string::npos);
  // Standard Base64 pads 32 bytes to 44 characters with one "=".
  std::string standard = Engine::Crypto::Base64Encode(digest);
  // Pads only if the encoder left the padding out: 43 characters give (4 - 3) % 4 = 1 "=", while
  // 44 give 4 % 4 = 0 and stay as they are.
  standard.append((4 - standard.size() % 4) % 4, '=');
  EXPECT_EQ(standard.size(), 44u);
  EXPECT_EQ(std::count(standard.begin(), standard.end(), '='), 1);
  // These bytes are "+/+//g==" in standard Base64, so one value covers both replaced characters
  // and the dropped padding.
  EXPECT_EQ(HttpHelper::UrlBase64Encoding(*Engine::Crypto::FromHex("fbffbffe")), "-_-__g");
}

TEST(HttpHelper, DesMatchesKnownAnswersAndRoundTrips) {
  // The padding always adds at least one byte, so the cipher text is longer than the plain text:
  // an empty text fills one 8-byte block, "hello" also one, and the 8 bytes of "12345678" take
  // two.
  struct Case {
    const char* key;
    const char* plain;
    const char* cipherHex;
  } cases[] = {
      {"Sch1\xc3\xbcssel-geheim", "", "0140abb7c6c543a2"},
      {"Sch1\xc3\xbcssel-geheim", "hello", "16f384b82d06febb"},
      {"Sch1\xc3\xbcssel-geheim", "12345678", "c55525fc697337150140abb7c6c543a2"},
      {"Sch1\xc3\xbcssel-geheim", R"({"coins":150,"lives":5})", "a0cf2f268028a3509b7cb07ddd56a895718609f537edded8"},
      {"candy-key-2024", "", "2f6b0f207b94c5b9"},
      {"candy-key-2024", "hello", "1c91902953a882f8"},
      {"candy-key-2024", "12345678", "aef000dc4463ecf22f6b0f207b94c5b9"},
      {"candy-key-2024", R"({"coins":150,"lives":5})", "becf709574058ddde41e3657d510e7119450be0e6677bb9b"},
  };
  for (const auto& c : cases) {
    auto sealed = HttpHelper::EncryptString(c.plain, c.key);
    ASSERT_TRUE(sealed) << c.key;
    EXPECT_EQ(Engine::Crypto::ToHex(*sealed), c.cipherHex) << c.plain;
    auto back = HttpHelper::DecryptString(*sealed, c.key);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.plain);
  }
  // The device token: URL-safe Base64 of the cipher text, which decodes and decrypts back.
  std::string token = HttpHelper::UrlBase64EncodingWithDES(R"({"did":"abc"})", "candy-key-2024");
  auto bytes = Engine::Crypto::Base64UrlDecode(token);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(HttpHelper::DecryptString(*bytes, "candy-key-2024"), R"({"did":"abc"})");
  // A key shorter than 8 bytes or a damaged cipher text is refused, never a crash.
  EXPECT_FALSE(HttpHelper::EncryptString("x", "short"));
  // This form returns a plain string, so a refused key shows as an empty token; callers have to
  // check for that.
  EXPECT_EQ(HttpHelper::UrlBase64EncodingWithDES("x", "short"), "");
  // Seven bytes are not a whole number of 8-byte blocks, so they cannot be DES output.
  EXPECT_FALSE(HttpHelper::DecryptString("1234567", "candy-key-2024"));
}

// Stamps rise by at least 1 ms, but only within one anchor: a clock that ran ahead before the
// first sync must not hold every later stamp in its future.
TEST(HttpHelper, UniqueStampsRiseWithinAnAnchorAndFollowANewAnchorBack) {
  using Network::HttpClient::HttpHelper;
  const int64_t now = Engine::DeviceClock::UtcMs();
  HttpHelper::SetTimeSource([now] { return now + 3600000; });
  const int64_t ahead = HttpHelper::NextUniqueStamp();
  EXPECT_EQ(ahead, now + 3600000);
  EXPECT_EQ(HttpHelper::NextUniqueStamp(), ahead + 1);
  HttpHelper::AnchorTimeStamps(now);
  const int64_t anchored = HttpHelper::NextUniqueStamp();
  EXPECT_GE(anchored, now);
  EXPECT_LT(anchored, now + 60000);
  EXPECT_GT(HttpHelper::NextUniqueStamp(), anchored);
  HttpHelper::SetTimeSource({});
}
