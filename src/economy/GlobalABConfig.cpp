/*
 * Fills the economy figures from the first object of a JSON array, all or nothing. ReadJson writes
 * the fields one by one, and the first unreadable one makes SetFallbacks overwrite those already
 * written.
 */
#include "economy/GlobalABConfig.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Brightvale {

void GlobalABTest::Init() { ReadJson(getABData()); }

void GlobalABTest::ReadJson(const std::string& json) {
  // With exceptions turned off, broken text gives a discarded value that is not an array, so it
  // ends as "no record".
  auto doc = nlohmann::json::parse(json, nullptr, false);
  const nlohmann::json* record = doc.is_array() && !doc.empty() && doc[0].is_object() ? &doc[0] : nullptr;
  // In this order; the first field that cannot be read ends the reading.
  const std::pair<const char*, int*> fields[] = {{"live_times", &live_times},
                                                 {"live_cd", &live_cd},
                                                 {"live_full", &live_full},
                                                 {"live_init", &live_init},
                                                 {"item_max", &item_max},
                                                 {"balance_max", &balance_max},
                                                 {"interstitial_level", &interstitial_level},
                                                 {"rate_level_1", &rate_level_1},
                                                 {"rate_level_2", &rate_level_2}};
  for (auto [name, field] : fields) {
    auto it = record ? record->find(name) : nlohmann::json::const_iterator{};
    // The range is tested in 64 bits before narrowing to int: 3000000000 is refused, and so is
    // 300.0, which JSON holds as a float.
    bool ok = record && it != record->end() && it->is_number_integer() && it->get<int64_t>() >= INT32_MIN &&
              it->get<int64_t>() <= INT32_MAX;
    if (!ok) {
      Engine::Log::Warning(
          "GlobalABTest (" + std::to_string(ID) +
          "): " + (record ? std::string("\"") + name + "\" missing or not a whole number" : std::string("no record")) +
          "; the fallback values are used");
      SetFallbacks();
      return;
    }
    *field = it->get<int>();
  }
}

// rate_level_2 is read last, so a reading that fails has not written it and there is nothing to
// undo.
void GlobalABTest::SetFallbacks() {
  balance_max = 9000;
  item_max = 10;
  interstitial_level = 4;
  live_init = 10;
  live_full = 5;
  live_cd = 300;
  live_times = 5;
  rate_level_1 = 10;
}

}  // namespace Brightvale
