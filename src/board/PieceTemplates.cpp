/*
 * Turns the board's component names in template documents into components on a node, and chooses
 * between such a document and a piece built in code. A registered function adds its component and
 * sets a field's default before reading that field from the JSON, an order that must stay or the
 * default would overwrite the document. TemplateBuilderOr registers these functions on its first
 * call, before the builder it returns can ask the registry for a template.
 */
#include "board/PieceTemplates.h"

#include <nlohmann/json.hpp>

#include "board/ObjectPool.h"
#include "board/Tile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Template.h"

namespace Tilecraft::Game::Common {
namespace {

using Engine::TemplateFields::Read;
using Engine::TemplateFields::ReadEnum;
using Json = nlohmann::json;

bool ReadColor(const Json& f, std::string_view member, CandyColor& out) {
  return ReadEnum(f, member, out,
                  {{"Blue", CandyColor::Blue}, {"Green", CandyColor::Green}, {"Orange", CandyColor::Orange},
                   {"Purple", CandyColor::Purple}, {"Red", CandyColor::Red}, {"Yellow", CandyColor::Yellow}});
}

template <class T>
T* AddTile(const Json& f, Engine::Node& node) {
  T* t = node.AddComponent<T>();
  Read(f, "destructable", t->destructable);
  return t;
}

}  // namespace

void RegisterBoardComponents(Engine::TemplateRegistry& r) {
  r.Register("Candy", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<Candy>(f, n);
    ReadColor(f, "color", t->color);
    return t;
  });
  r.Register("StripedCandy", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<StripedCandy>(f, n);
    // Set before the read, which may replace it; Purple takes no part in matches.
    t->color = CandyColor::Purple;
    ReadColor(f, "color", t->color);
    ReadEnum(f, "direction", t->direction,
             {{"Horizontal", StripeDirection::Horizontal}, {"Vertical", StripeDirection::Vertical}});
    return t;
  });
  r.Register("WrappedCandy", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<WrappedCandy>(f, n);
    t->color = CandyColor::Purple;
    ReadColor(f, "color", t->color);
    return t;
  });
  r.Register("ColorBomb", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<ColorBomb>(f, n);
    t->allColor = {CandyColor::Blue, CandyColor::Green, CandyColor::Orange, CandyColor::Red, CandyColor::Yellow};
    if (auto it = f.find("allColor"); it != f.end()) {
      if (!it->is_array()) {
        Engine::TemplateFields::Error("allColor", "expected a list of colour names");
      } else {
        // A list replaces the five defaults rather than adding to them, so an empty list leaves no
        // colour.
        t->allColor.clear();
        for (size_t i = 0; i < it->size(); ++i) {
          CandyColor c{};
          // ReadColor looks a member up by name, so the entry is wrapped in an object of one
          // member; an entry it rejects is skipped.
          if (ReadColor(Json{{"c", (*it)[i]}}, "c", c)) t->allColor.push_back(c);
        }
      }
    }
    return t;
  });
  r.Register("Marshmallow", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<Marshmallow>(f, n);
    t->type = SpecialBlockType::Marshmallow;
    for (int i = 0; i < 3; ++i) t->sprites[i] = Engine::LoadSprite("Sprites/Game/Marshmallow" + std::to_string(i));
    // The three defaults are loaded first, so a list of two paths replaces sprites 0 and 1 and
    // keeps Marshmallow2; entries past the third are ignored.
    if (auto it = f.find("sprites"); it != f.end() && it->is_array()) {
      for (size_t i = 0; i < it->size() && i < 3; ++i)
        if ((*it)[i].is_string()) t->sprites[i] = Engine::LoadSprite((*it)[i].get<std::string>());
    }
    return t;
  });
  r.Register("Chocolate", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<Chocolate>(f, n);
    t->type = SpecialBlockType::Chocolate;
    return t;
  });
  r.Register("Unbreakable", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    // AddTile would read destructable before the default of false is set here, and the default
    // would then win over the document.
    auto* t = n.AddComponent<Unbreakable>();
    t->type = SpecialBlockType::Unbreakable;
    t->destructable = false;
    Read(f, "destructable", t->destructable);
    return t;
  });
  r.Register("Collectable", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* t = AddTile<Collectable>(f, n);
    ReadEnum(f, "type", t->type, {{"Cherry", CollectableType::Cherry}, {"Watermelon", CollectableType::Watermelon}});
    return t;
  });
  r.Register("AutoKillPooled", [](const Json& f, Engine::Node& n) -> Engine::Component* {
    auto* k = n.AddComponent<Core::AutoKillPooled>();
    Read(f, "time", k->time);
    return k;
  });
}

std::function<std::unique_ptr<Engine::Node>()> TemplateBuilderOr(std::string path,
                                                                  std::function<std::unique_ptr<Engine::Node>()> fallback) {
  static bool registered = false;
  if (!registered) {
    RegisterBoardComponents(Engine::TemplateRegistry::Instance());
    registered = true;
  }
  // The file is looked for once, now; one that appears later is not picked up by a pool already
  // given the fallback.
  if (!Engine::Resources::IsSafePath(path) || !Engine::Resources::FindFile(path, {".json"})) return fallback;
  return [path, fallback]() -> std::unique_ptr<Engine::Node> {
    // Built anew for each instance, so a template that fails falls back piece by piece.
    auto node = Engine::TemplateRegistry::Instance().BuildFromPath(path);
    if (node) return node;
    Engine::Log::Warning("template " + path + " did not build; using the built-in piece");
    return fallback();
  };
}

}  // namespace Tilecraft::Game::Common
