// Records of the user-asset service and its JSON envelope {code, data}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Network::Lottery {

// Service result codes the client tells apart.
namespace LotteryCode {
inline constexpr int Success = 10000;
inline constexpr int DrawResult = 10003;
inline constexpr int DrawResult2 = 10004;
inline constexpr int DrawResult3 = 10014;
inline constexpr int NotRegistered = 10006;
inline constexpr int AlreadyExists = 10009;
// Not the service's: an answer that is not JSON or has no integer "code".
inline constexpr int InvalidAnswer = -1;
}  // namespace LotteryCode

struct UserInfoV1Response {
  std::string cash;  // decimal amount such as "0.00"
  int point = 0;
};

struct GoodsDetail {
  std::string name;
  float price = 0;
  int64_t point_price = 0;
  int redeem_way = 0;
};

struct ActivityDetail {
  int id = 0;
  int group = 0;
  int sequence = 0;
};

struct Award {
  int type = 0;  // 4 = cash, 5 = coins
  std::string content;
};

struct ActivityResult {
  std::vector<Award> awards;
};

struct Currency {
  std::string currency;
  double dollar_currency_rate = 0;
  double scale = 0;
};

struct ConsumeOrderV1Response {
  int64_t order_id = 0;
};

struct ConsumeOrderForm {
  std::string order_id;
  std::string price;
  int price_type = 0;
  std::string goods_id;
  int goods_type = 0;
};

// Members in the order the service expects.
std::string ToJson(const ConsumeOrderForm& form);

// The envelope: code and, when it decoded as T, data.
template <class T>
struct ResponseObject {
  int code = LotteryCode::InvalidAnswer;
  std::optional<T> data;
};

// Parses the answer text. A text that is not a JSON object with an integer "code" gives code
// InvalidAnswer; a "data" that is missing, null or not a T gives no data (logged when it is
// present but malformed). Never throws.
template <class T>
ResponseObject<T> ParseResponse(std::string_view text);

extern template ResponseObject<UserInfoV1Response> ParseResponse(std::string_view);
extern template ResponseObject<std::vector<GoodsDetail>> ParseResponse(std::string_view);
extern template ResponseObject<std::vector<ActivityDetail>> ParseResponse(std::string_view);
extern template ResponseObject<ActivityResult> ParseResponse(std::string_view);
extern template ResponseObject<Currency> ParseResponse(std::string_view);
extern template ResponseObject<ConsumeOrderV1Response> ParseResponse(std::string_view);

}  // namespace Network::Lottery
