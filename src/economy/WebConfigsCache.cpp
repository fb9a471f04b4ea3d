/*
 * Turns the stored or received configuration text into a map from document name to document text.
 * Failures are logged and give an empty map, so callers need no exception handling.
 */
#include "economy/WebConfigsCache.h"

#include <nlohmann/json.hpp>

#include "economy/CommonPrefsMgr.h"
#include "engine/Log.h"

namespace Brightvale {

std::string WebConfigsCache::Text() { return Common::CommonPrefsMgr::Instance().WebConfigsCache(); }

ConfigDocuments WebConfigsCache::Load() {
  std::string text = Text();
  // No cached text is an ordinary state; parsing it would log a false "not JSON" warning.
  if (text.empty()) return {};
  return Parse(text, "WebConfigsCache");
}

ConfigDocuments WebConfigsCache::Parse(std::string_view text, std::string_view source) {
  ConfigDocuments out;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    Engine::Log::Warning(std::string(source) + ": not JSON, no remote documents taken (" + e.what() + ")");
    return out;
  }
  if (!doc.is_object()) {
    Engine::Log::Warning(std::string(source) + ": expected an object of configuration documents");
    return out;
  }
  for (auto& [name, value] : doc.items()) {
    // One bad member costs only itself: {"a":"[]","b":5} keeps a.
    if (value.is_string())
      out[name] = value.get<std::string>();
    else
      Engine::Log::Warning(std::string(source) + ": /" + name + ": expected the document as text; left out");
  }
  return out;
}

}  // namespace Brightvale
