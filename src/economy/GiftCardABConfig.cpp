#include "economy/GiftCardABConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace Brightvale {

bool GiftCardABTest::SwitchOf(const std::string& json) {
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_array() || doc.empty() || !doc[0].is_object()) return false;
  const nlohmann::json* record = &doc[0];
  auto it = record->find("switch_norm");
  if (it == record->end()) return false;
  // The text form: a string as it stands, anything else as written in JSON (1 -> "1").
  std::string text = it->is_string() ? it->get<std::string>() : it->dump();
  return text == "1";
}

void GiftCardABTest::Init() {
  bSwitch = SwitchOf(getABData());
  Engine::Log::Info(std::string("GiftCardABTest: the gift-card switch is ") + (bSwitch ? "on" : "off"));
}

}  // namespace Brightvale
