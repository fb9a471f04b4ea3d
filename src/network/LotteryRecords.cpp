/*
 * Turns the service's JSON answers into typed records and writes the order form as JSON.
 * ParseResponse checks the envelope, picks the Decode overload for its type argument and keeps the
 * record only if all of it decoded. The overloads rest on strict member readers that answer false
 * for a missing or wrongly typed member instead of throwing. A failed Decode may leave its output
 * half filled, so callers decode into a local and discard it on failure.
 */
#include "network/LotteryRecords.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Network::Lottery {

using Json = nlohmann::json;

namespace {

// Strict member readers: the member must exist with exactly the expected JSON type.
bool Text(const Json& o, const char* k, std::string& out) {
  auto it = o.find(k);
  if (it == o.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool Int64(const Json& o, const char* k, int64_t& out) {
  auto it = o.find(k);
  if (it == o.end()) return false;
  // The parser stores a non-negative integer as unsigned. One above 9223372036854775807 is refused
  // here, since the cast would turn it negative.
  if (it->is_number_unsigned()) {
    if (it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    out = static_cast<int64_t>(it->get<uint64_t>());
    return true;
  }
  // A number written with a fraction, such as 5.0, is a float to nlohmann and fails here instead
  // of being truncated.
  if (!it->is_number_integer()) return false;
  out = it->get<int64_t>();
  return true;
}

bool Int(const Json& o, const char* k, int& out) {
  int64_t v = 0;
  // The range is checked before narrowing: 3000000000 passes Int64 but exceeds 2147483647, so the
  // read fails and out keeps its value.
  if (!Int64(o, k, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

bool Double(const Json& o, const char* k, double& out) {
  auto it = o.find(k);
  // Integers are accepted too, so a price sent as 5 reads as 5.0.
  if (it == o.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

bool Decode(const Json& j, UserInfoV1Response& r) {
  return j.is_object() && Text(j, "cash", r.cash) && Int(j, "point", r.point);
}

bool Decode(const Json& j, GoodsDetail& r) {
  double price = 0;
  if (!j.is_object() || !Text(j, "name", r.name) || !Double(j, "price", price) ||
      !Int64(j, "point_price", r.point_price) || !Int(j, "redeem_way", r.redeem_way))
    return false;
  r.price = static_cast<float>(price);
  return true;
}

bool Decode(const Json& j, ActivityDetail& r) {
  return j.is_object() && Int(j, "id", r.id) && Int(j, "group", r.group) && Int(j, "sequence", r.sequence);
}

bool Decode(const Json& j, Award& r) {
  return j.is_object() && Int(j, "type", r.type) && Text(j, "content", r.content);
}

bool Decode(const Json& j, ActivityResult& r) {
  if (!j.is_object()) return false;
  auto it = j.find("awards");
  if (it == j.end() || !it->is_array()) return false;
  // One malformed award rejects the whole result, while an empty array is a valid result without
  // awards.
  for (const auto& a : *it) {
    Award award;
    if (!Decode(a, award)) return false;
    r.awards.push_back(std::move(award));
  }
  return true;
}

bool Decode(const Json& j, Currency& r) {
  return j.is_object() && Text(j, "currency", r.currency) &&
         Double(j, "dollar_currency_rate", r.dollar_currency_rate) && Double(j, "scale", r.scale);
}

bool Decode(const Json& j, ConsumeOrderV1Response& r) { return j.is_object() && Int64(j, "order_id", r.order_id); }

// Handles the list answers by calling the element type's own overload; a single bad element fails
// the list, and the order of the array is kept.
template <class T>
bool Decode(const Json& j, std::vector<T>& r) {
  if (!j.is_array()) return false;
  for (const auto& e : j) {
    T item;
    if (!Decode(e, item)) return false;
    r.push_back(std::move(item));
  }
  return true;
}

}  // namespace

std::string ToJson(const ConsumeOrderForm& form) {
  // nlohmann sorts object members; the form is written by hand to keep the service's order.
  return "{\"order_id\":" + Json(form.order_id).dump() + ",\"price\":" + Json(form.price).dump() +
         ",\"price_type\":" + std::to_string(form.price_type) + ",\"goods_id\":" + Json(form.goods_id).dump() +
         ",\"goods_type\":" + std::to_string(form.goods_type) + "}";
}

template <class T>
ResponseObject<T> ParseResponse(std::string_view text) {
  ResponseObject<T> out;
  // With exceptions switched off, broken text yields a discarded value, which the is_object test
  // below turns away like any other non-object.
  Json doc = Json::parse(text, nullptr, false);
  int code = 0;
  if (!doc.is_object() || !Int(doc, "code", code)) {
    Engine::Log::Warning("LotteryHttpClient: answer is not a {code, data} envelope (" + std::to_string(text.size()) +
                         " bytes)");
    return out;
  }
  out.code = code;
  auto it = doc.find("data");
  // An answer without data is legitimate: the code is kept and no warning is logged, unlike data
  // that is present but malformed.
  if (it == doc.end() || it->is_null()) return out;
  T data;
  if (Decode(*it, data))
    out.data = std::move(data);
  else
    Engine::Log::Warning("LotteryHttpClient: answer data of code " + std::to_string(code) + " is malformed");
  return out;
}

// The template's body is visible only here, so other units link against these instantiations. A
// new record type needs its Decode overload above and a line here.
template ResponseObject<UserInfoV1Response> ParseResponse(std::string_view);
template ResponseObject<std::vector<GoodsDetail>> ParseResponse(std::string_view);
template ResponseObject<std::vector<ActivityDetail>> ParseResponse(std::string_view);
template ResponseObject<ActivityResult> ParseResponse(std::string_view);
template ResponseObject<Currency> ParseResponse(std::string_view);
template ResponseObject<ConsumeOrderV1Response> ParseResponse(std::string_view);

}  // namespace Network::Lottery
