/*
 * Connects the framework to the engine at start-up through three engine-wide registries. Text
 * components get a lookup that leads to the message table, the template registry learns how to
 * make each behaviour from its name, and the sprite system receives the borders of the stretchable
 * UI art. Both functions only record settings, so they have to run before templates are built or
 * the sprites are laid out.
 */
#include "framework/FrameworkComponents.h"

#include "engine/Sprite.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/CameraAdapter.h"
#include "framework/ConfigMgr.h"
#include "framework/SoundManager.h"
#include "framework/TextEffects.h"
#include "framework/UIButton.h"
#include "framework/Widgets.h"

namespace Common::GameCore {

void RegisterFrameworkComponents(Engine::TemplateRegistry& registry) {
  // Template texts that name a message key read it from the message table.
  Engine::Text::SetMessageLookup([](const std::string& key, const std::vector<std::string>& args) {
    // Without arguments the text skips the formatter, so braces in it stay as written. The manager
    // is fetched on each call rather than captured, so the lookup survives ResetInstance().
    if (args.empty()) return ConfigMgr::Instance().GetMessage(key);
    return ConfigMgr::Instance().GetMessageFormat(key, std::vector<Common::FormatArg>(args.begin(), args.end()));
  });
  registry.RegisterType<Brightvale::UIButton>("UIButton");
  // UIBlank and CameraAdapter supply their own factory: it adds the component to the node, copies
  // the named template fields into it and returns it. A new field that templates should set needs
  // its own Read line here.
  registry.Register("UIBlank", [](const nlohmann::json& f, Engine::Node& node) -> Engine::Component* {
    auto* b = node.AddComponent<Brightvale::UIBlank>();
    Engine::TemplateFields::Read(f, "color", b->color);
    Engine::TemplateFields::Read(f, "raycastTarget", b->raycastTarget);
    return b;
  });
  registry.RegisterType<Brightvale::TextArch>("TextArch");
  registry.RegisterType<Brightvale::TextSpacing>("TextSpacing");
  registry.RegisterType<Brightvale::DontDestroyBehaviour>("DontDestroyBehaviour");
  registry.RegisterType<Brightvale::MeshRendererSorting>("MeshRendererSorting");
  registry.RegisterType<Brightvale::ShaderEditor>("ShaderEditor");
  registry.RegisterType<Tilecraft::Core::BackgroundMusic>("BackgroundMusic");
  registry.RegisterType<Tilecraft::Core::PlaySound>("PlaySound");
  registry.Register("CameraAdapter", [](const nlohmann::json& f, Engine::Node& node) -> Engine::Component* {
    auto* c = node.AddComponent<CameraAdapter>();
    Engine::TemplateFields::Read(f, "isFixX", c->isFixX);
    return c;
  });
}

void RegisterUiKitBorders() {
  struct Entry {
    const char* path;
    Engine::SpriteBorder border;  // left, top, right, bottom in viewBox px
  };
  // Zero top and bottom borders leave a sprite sliced across its width only. ButtonGreen, for
  // example, drawn 200 wide at scale 1 keeps two ends of 52 and stretches the middle to 96.
  // Pressed sprites repeat the borders of their normal ones, so the ends keep their width when the
  // two are swapped. The day cards differ on all four sides, so the order of the numbers matters.
  static const Entry kBorders[] = {
      {"Sprites/UI/DialogFrame", {48, 48, 48, 48}},
      {"Sprites/UI/DialogHeader", {90, 0, 90, 0}},
      {"Sprites/UI/Ribbon", {80, 0, 80, 0}},
      {"Sprites/UI/TitlePlate", {48, 40, 48, 48}},
      {"Sprites/UI/ButtonGreen", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonBlue", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonOrange", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonGrey", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonGreenPressed", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonBluePressed", {52, 0, 52, 0}},
      {"Sprites/UI/ButtonOrangePressed", {52, 0, 52, 0}},
      {"Sprites/UI/PanelLight", {32, 32, 32, 32}},
      {"Sprites/UI/Slot", {36, 36, 36, 36}},
      {"Sprites/UI/ProgressBg", {24, 0, 24, 0}},
      {"Sprites/UI/ProgressFill", {20, 0, 20, 0}},
      {"Sprites/UI/Badge", {30, 0, 30, 0}},
      {"Sprites/UI/ToastBg", {40, 40, 40, 40}},
      {"Sprites/UI/Balloon", {56, 48, 48, 56}},
      {"Sprites/UI/Mask", {1, 1, 1, 1}},
      // The check-in calendar's day cards.
      {"UI/Atlas/Reward/daily_reward_bg_normal", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_bg_today", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_bg_sel", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_big_normal", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_big_today", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_big_sel", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_big_cash", {32, 48, 40, 44}},
      {"UI/Atlas/Reward/daily_reward_big_cash_today", {32, 48, 40, 44}},
  };
  for (const auto& e : kBorders) Engine::Sprites::SetBorder(e.path, e.border);
}

}  // namespace Common::GameCore
