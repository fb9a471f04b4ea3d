/*
 * Turns fault settings given as text into rules, and works out which faults apply to one request.
 * ParseFaultRule checks a single rule and explains a rejection through its error text. Pick merges
 * the rules that match a path, holding mutex_ because the rule list and the random generator are
 * shared.
 */
#include "Faults.h"

#include <charconv>

namespace Services {

namespace {

// The whole text must be a number: "12x", "+5", an empty value and a number too large for int all
// fail.
bool ParseInt(const std::string& s, int* out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// For example, "/a:delay=200,drop" gives path "/a", delayMs 200 and drop set. Only the first colon
// separates the path.
std::optional<FaultRule> ParseFaultRule(const std::string& text, std::string* error) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) {
    *error = "a fault is PATH:key=value[,key=value...]: " + text;
    return std::nullopt;
  }
  FaultRule rule;
  rule.path = text.substr(0, colon);
  if (rule.path != "*" && rule.path[0] != '/') {
    *error = "a fault path starts with / (or is *): " + rule.path;
    return std::nullopt;
  }
  std::string rest = text.substr(colon + 1);
  size_t start = 0;
  // A trailing comma leads to one more pass with an empty item, which is skipped; after the last
  // item start is set past the end, which stops the loop.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string item = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? rest.size() + 1 : comma + 1;
    if (item.empty()) continue;
    auto eq = item.find('=');
    // Without "=" the whole item is the key. Number settings are stored by ParseInt inside the
    // conditions below, so their branches are empty, and a value out of range falls through to the
    // final error.
    std::string key = item.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
    if (key == "drop" && eq == std::string::npos) {
      rule.drop = true;
    } else if (key == "empty" && eq == std::string::npos) {
      rule.empty = true;
    } else if (key == "garbage" && eq == std::string::npos) {
      rule.garbage = true;
    } else if (key == "code" && ParseInt(value, &rule.code)) {
    } else if (key == "bonus" && ParseInt(value, &rule.bonusCoins) && rule.bonusCoins > 0 &&
               rule.bonusCoins <= 1000000) {
    } else if (key == "delay" && ParseInt(value, &rule.delayMs) && rule.delayMs >= 0 && rule.delayMs <= 600000) {
    } else if (key == "status" && ParseInt(value, &rule.status) && rule.status >= 100 && rule.status <= 599) {
    } else if (key == "rate") {
      try {
        size_t used = 0;
        rule.rate = std::stod(value, &used);
        // stod stops at the first character it cannot use, hence the length check. The negated
        // range test also rejects NaN, and the throw shares the handler for stod's own errors.
        if (used != value.size() || !(rule.rate >= 0 && rule.rate <= 1)) throw std::invalid_argument(value);
      } catch (const std::exception&) {
        *error = "fault rate must be a number from 0 to 1: " + item;
        return std::nullopt;
      }
    } else {
      *error =
          "unknown or invalid fault setting (delay=MS, status=CODE, drop, code=N, empty, garbage, bonus=N, rate=P): " +
          item;
      return std::nullopt;
    }
  }
  // A rate alone, or settings such as delay=0, would cause nothing and are rejected.
  if (rule.delayMs == 0 && rule.status == 0 && !rule.drop && rule.code == 0 && !rule.empty && !rule.garbage &&
      rule.bonusCoins == 0) {
    *error = "a fault needs delay=MS, status=CODE, drop, code=N, empty, garbage or bonus=N: " + text;
    return std::nullopt;
  }
  return rule;
}

FaultRule Faults::Pick(const std::string& path) {
  FaultRule merged;
  merged.path = path;
  std::lock_guard lock(mutex_);
  std::uniform_real_distribution<double> roll(0.0, 1.0);
  for (const auto& r : rules_) {
    if (r.path != "*" && r.path != path) continue;
    // Each matching rule rolls for itself. The roll is below 1, so rate 0 never applies, and rate
    // 1 applies without using a random number.
    if (r.rate < 1.0 && roll(random_) >= r.rate) continue;
    // The longest delay and largest bonus win, flags add up, and the first nonzero status and code
    // are kept, so rule order matters. Delays 100 and 300 with statuses 500 and 404 merge to 300
    // and 500.
    merged.delayMs = std::max(merged.delayMs, r.delayMs);
    if (merged.status == 0) merged.status = r.status;
    merged.drop = merged.drop || r.drop;
    if (merged.code == 0) merged.code = r.code;
    merged.empty = merged.empty || r.empty;
    merged.garbage = merged.garbage || r.garbage;
    merged.bonusCoins = std::max(merged.bonusCoins, r.bonusCoins);
  }
  return merged;
}

}  // namespace Services
