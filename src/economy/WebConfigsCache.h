// The last full answer of the configuration service, kept in the protected store
// ("WebConfigsCache") so that a start without network still has the remote documents.
//
// The answer is one JSON object whose members are configuration names and whose values are
// strings, each holding that configuration's own JSON document.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Brightvale {

using ConfigDocuments = std::map<std::string, std::string>;

class WebConfigsCache {
 public:
  // The stored answer as text ("" when none was ever stored).
  static std::string Text();
  // The stored answer as name -> document text; empty when there is none or it does not parse.
  static ConfigDocuments Load();
  // An answer's text as name -> document text. Members whose value is not a string are left out
  // (logged); text that is not a JSON object gives an empty map (logged with the source).
  static ConfigDocuments Parse(std::string_view text, std::string_view source);
};

}  // namespace Brightvale
