// Small operations shared across the game: node lookup with logged misses, weighted and shuffled
// picks, list parsing, groups of three, text width, the store and policy links, and the
// localised sprite lookup.
#pragma once

#include <charconv>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "framework/BaseView.h"

namespace Engine {
class Sprite;
class Text;
}  // namespace Engine

namespace Brightvale {

class Utils {
 public:
  // The descendant at the relative path; null with the logged "找不到该控件! <path>".
  static Engine::Node* Find(const Engine::Node* node, const std::string& path) {
    return Common::GameCore::BaseView::Find(node, path);
  }
  template <class T>
  static T* Find(const Engine::Node* node, const std::string& path) {
    return Common::GameCore::BaseView::Find<T>(node, path);
  }

  // An index chosen with probability proportional to its weight; 0 when every weight is 0.
  static int GetRandomByWeights(const std::vector<int>& weights, Engine::Random& random = Engine::Random::Shared());

  // The source's elements in random order; the source is emptied.
  template <class T>
  static std::vector<T> RandomList(std::vector<T>& source, Engine::Random& random = Engine::Random::Shared()) {
    std::vector<T> out;
    size_t count = source.size();
    out.reserve(count);
    while (out.size() < count) {
      int i = random.Range(0, static_cast<int>(source.size()));
      out.push_back(std::move(source[static_cast<size_t>(i)]));
      source.erase(source.begin() + i);
    }
    return out;
  }

  // The pieces of text between separators, each converted to T; empty pieces are skipped and a
  // piece that does not convert is skipped with a logged warning.
  template <class T>
  static std::vector<T> BuildListFromString(std::string_view text, char separator) {
    std::vector<T> out;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(separator, start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view piece = text.substr(start, end - start);
      if (!piece.empty()) {
        T value{};
        if (Convert(piece, value))
          out.push_back(std::move(value));
        else
          Engine::Log::Warning("BuildListFromString: \"" + std::string(piece) + "\" is not a value of the list");
      }
      start = end + 1;
    }
    return out;
  }

  // `groups` counts that are multiples of 3 (groups >= 1).
  static std::vector<int> DivideGroupsPre3(int total, int groups);
  // Sum of the glyph advances of message in the text's font and size.
  static float CalculateLengthOfText(const std::string& message, const Engine::Text* textComponent);

  // The localised sprite: "Lang..." atlases are tried with the device language's suffix first;
  // then the unsuffixed atlas; null when both miss.
  static std::shared_ptr<Engine::Sprite> LoadSpriteWithAtlas(const std::string& atlasPath,
                                                             const std::string& spriteName);

  // Links: the build settings BV_TERMS_URL, BV_PRIVACY_URL and BV_APP_ID (the store page is the
  // market link of that application id); tests may change them through GetLinks().
  struct Links {
    std::string termsOfUse;
    std::string privacyPolicy;
    std::string storePage;
  };
  static Links& GetLinks();
  static void TermsOfUse();
  static void PricacyPolicy();
  static void ContactUs();
  static void GotoRate();

 private:
  template <class T>
  static bool Convert(std::string_view piece, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
      out = std::string(piece);
      return true;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (piece == "true" || piece == "True" || piece == "1") return out = true, true;
      if (piece == "false" || piece == "False" || piece == "0") return out = false, true;
      return false;
    } else if constexpr (std::is_integral_v<T>) {
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
      auto r = std::from_chars(piece.data(), piece.data() + piece.size(), out);
      return r.ec == std::errc() && r.ptr == piece.data() + piece.size();
    } else {
      std::istringstream in{std::string(piece)};
      in >> out;
      return !in.fail() && (in >> std::ws).eof();
    }
  }
};

}  // namespace Brightvale
