/*
 * Holds the shared helpers for weighted picks, splitting a total into groups of three, text width,
 * sprite lookup and opening links. The functions do not depend on each other. The one state kept
 * here is the Links object behind GetLinks, which the link functions read at each call.
 */
#include "framework/Utils.h"

#include <cmath>

#include "engine/Device.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/TextLayout.h"
#include "framework/Language.h"
#include "framework/ResMgr.h"

namespace Brightvale {

// With weights {1, 0, 3} the sum is 4; a random value of 0.5 gives r = 2, and the running sums 1,
// 1, 4 first exceed it at index 2. The strict comparison means a zero weight is not picked while
// another is positive. An empty list gives 0.
int Utils::GetRandomByWeights(const std::vector<int>& weights, Engine::Random& random) {
  long long sum = 0;
  for (int w : weights) sum += w;
  long long r = static_cast<long long>(std::floor(static_cast<double>(random.Value()) * static_cast<double>(sum)));
  long long running = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    running += weights[i];
    if (running > r) return static_cast<int>(i);
  }
  return 0;
}

// For 25 in 3 groups, b is 25 / 9 * 3 = 6 and m is 7, so the first two groups get 3 more: {9, 9,
// 6}. The last 1 is dropped, so the sum can fall short of total by up to 2.
std::vector<int> Utils::DivideGroupsPre3(int total, int groups) {
  if (groups < 1) {
    Engine::Log::Error("DivideGroupsPre3: groups must be at least 1");
    return {};
  }
  int b = total / (3 * groups) * 3;
  std::vector<int> out(static_cast<size_t>(groups), b);
  int m = total - b * groups;
  if (m > 2)
    for (int i = 0; i < m / 3 && i < groups; ++i) out[static_cast<size_t>(i)] += 3;
  return out;
}

float Utils::CalculateLengthOfText(const std::string& message, const Engine::Text* textComponent) {
  if (!textComponent) return 0;
  std::string font =
      textComponent->fontFile.empty() ? Engine::Fonts::Rounded(textComponent->bold) : textComponent->fontFile;
  return Engine::MeasureRun(font, textComponent->fontSize, message).x;
}

std::shared_ptr<Engine::Sprite> Utils::LoadSpriteWithAtlas(const std::string& atlasPath,
                                                           const std::string& spriteName) {
  std::string base = "UI/Atlas/" + atlasPath;
  if (atlasPath.rfind("Lang", 0) == 0) {
    std::string_view suffix = Common::AtlasSuffix(Common::DeviceLanguage());
    // An empty suffix would name the plain atlas, which is tried below anyway.
    if (!suffix.empty()) {
      Common::GameCore::SpriteAtlas localised{base + std::string(suffix)};
      if (auto s = localised.GetSprite(spriteName)) return s;
    }
  }
  Common::GameCore::SpriteAtlas plain{base};
  if (auto s = plain.GetSprite(spriteName)) return s;
  Engine::Log::Warning("sprite " + spriteName + " is not in the atlas " + base + " (nor in its language form)");
  return nullptr;
}

Utils::Links& Utils::GetLinks() {
  static Links links{BV_TERMS_URL, BV_PRIVACY_URL, std::string("market://details?id=") + BV_APP_ID};
  return links;
}

void Utils::TermsOfUse() { Engine::Device::OpenURL(GetLinks().termsOfUse); }
void Utils::PricacyPolicy() { Engine::Device::OpenURL(GetLinks().privacyPolicy); }
void Utils::ContactUs() { Engine::Device::OpenURL(GetLinks().storePage); }
void Utils::GotoRate() { Engine::Device::OpenURL(GetLinks().storePage); }

}  // namespace Brightvale
