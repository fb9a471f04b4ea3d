// Fault injection for tests: per request path, a delay, an error status, a dropped connection,
// each applied with a probability.
//
//   --fault /api/v1/lottery:delay=12000
//   --fault /api/v2/user:status=500,rate=0.5
//   --fault '*:drop,rate=0.1'
//   --fault /api/v2/user:code=10006      (an envelope with that service code)
//   --fault /api/v4/configurations:empty (200 with an empty body; "garbage" for an unreadable one)
//   --fault /api/v1/lottery:bonus=7      (a draw pays and answers 7 coins more than it was asked)
#pragma once

#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace Services {

struct FaultRule {
  std::string path;      // exact request path, or "*" for every path
  int delayMs = 0;       // wait before answering
  int status = 0;        // answer this status with a JSON error instead of serving
  bool drop = false;     // close the connection without a complete answer
  int code = 0;          // answer 200 with the envelope {"code": code, "data": null}
  bool empty = false;    // answer 200 with an empty body
  bool garbage = false;  // answer 200 with a body that is neither JSON nor a cipher text
  int bonusCoins = 0;    // a draw pays (and answers) this many coins beyond what it asked for
  double rate = 1.0;     // probability that the rule applies to a request
};

// Parses "PATH:key=value,key=value"; none with *error set when the text is not a rule.
std::optional<FaultRule> ParseFaultRule(const std::string& text, std::string* error);

class Faults {
 public:
  explicit Faults(std::vector<FaultRule> rules, unsigned seed) : rules_(std::move(rules)), random_(seed) {}
  // The rules that apply to this request (each rolled against its rate), merged: the longest
  // delay, the first status, any drop.
  FaultRule Pick(const std::string& path);
  bool Empty() const { return rules_.empty(); }

 private:
  std::vector<FaultRule> rules_;
  std::mutex mutex_;
  std::mt19937 random_;
};

}  // namespace Services
