// Templates: JSON documents instantiated into node trees (UI views, pieces, effects). The format
// is in docs/templates.md. In short, a node is
//
//   {"name": "Play", "active": true, "tag": "", "position": [0, -80], "scale": 1, "rotation": 0,
//    "components": [{"type": "Image", "sprite": "UI/Atlas/Common/btn_green"}],
//    "children": [ ...nodes... ]}
//
// and a node may instead refer to another template, with overrides:
//
//   {"template": "UI/Common/Button", "name": "Play", "position": [0, -80],
//    "components": [{"type": "Image", "sprite": "..."}], "overrides": {"Label": {"active": false}}}
//
// Components are made by factories registered per type name. A factory reads its fields with
// the TemplateFields readers below, which log any bad field as "<file>: <member path>: <what>"
// and keep the component's default. Problems are logged errors naming the file and the member
// path; the rest of the tree still builds. The tree is built inactive and activated at the end,
// so every Awake sees its fields already set.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Node.h"

namespace Engine {

// Makes a component on node from its fields ({"type": ..., fields}); returns it, or nullptr after
// logging why (its own errors are reported through TemplateFields).
using ComponentFactory = std::function<Component*(const nlohmann::json& fields, Node& node)>;

class TemplateRegistry {
 public:
  // The registry with the engine's own components already registered.
  static TemplateRegistry& Instance();

  TemplateRegistry();
  ~TemplateRegistry();
  TemplateRegistry(const TemplateRegistry&) = delete;
  TemplateRegistry& operator=(const TemplateRegistry&) = delete;
  // Registers (or replaces) the factory of a component type name.
  void Register(std::string type, ComponentFactory factory);
  // Registers a default-constructed T; when T has `void ReadTemplate(const nlohmann::json&)` it
  // reads its fields there (use the TemplateFields readers inside).
  template <class T>
  void RegisterType(std::string type) {
    Register(std::move(type), [](const nlohmann::json& fields, Node& node) -> Component* {
      T* c = node.AddComponent<T>();
      if constexpr (requires(T & t, const nlohmann::json& j) { t.ReadTemplate(j); }) c->ReadTemplate(fields);
      return c;
    });
  }
  bool IsRegistered(std::string_view type) const;

  // Instantiates the template at a content path ("UI/ReadyDialog") under parent (the current
  // runtime's scene root when null). Returns the new root, or nullptr with a logged error when the
  // file is missing or its root is not a node.
  Node* Instantiate(std::string_view path, Node* parent);
  Node* Instantiate(const char* path, Node* parent) { return Instantiate(std::string_view(path), parent); }
  Node* Instantiate(const std::string& path, Node* parent) { return Instantiate(std::string_view(path), parent); }
  // The same from a document in memory; `source` names it in log lines.
  Node* Instantiate(const nlohmann::json& document, Node* parent, std::string_view source = "(template)");
  // Builds the tree without a parent and hands it over (inactive roots stay inactive).
  std::unique_ptr<Node> Build(const nlohmann::json& document, std::string_view source = "(template)");
  std::unique_ptr<Node> BuildFromPath(std::string_view path);

  // The template documents are read once and kept; this forgets them (content reload, tests).
  void ClearCache();

  struct Context;

 private:
  const nlohmann::json* LoadDocument(std::string_view path);
  std::unique_ptr<Node> BuildNode(const nlohmann::json& node, Context& ctx);
  std::unique_ptr<Node> BuildInactive(const nlohmann::json& document, std::string_view source, bool& active);
  nlohmann::json Expand(const nlohmann::json& node, const std::string& file, const std::string& path, int depth,
                        std::vector<std::string>& stack, bool& ok);

  std::map<std::string, ComponentFactory, std::less<>> factories_;
  struct Cache;  // template documents by content path
  std::unique_ptr<Cache> cache_;
  bool rootActive_ = true;
};

// Registers the engine's render and UI components (TemplateComponents.cpp).
void RegisterEngineComponents(TemplateRegistry& registry);

// Field readers for factories. Each reads fields[member] into out when present and of the right
// type (true); a missing member leaves out alone (false, silent); a member of the wrong type is a
// logged error naming the file and member path (false, out unchanged).
namespace TemplateFields {

bool Read(const nlohmann::json& fields, std::string_view member, bool& out);
bool Read(const nlohmann::json& fields, std::string_view member, int& out);  // whole numbers only
bool Read(const nlohmann::json& fields, std::string_view member, float& out);
bool Read(const nlohmann::json& fields, std::string_view member, std::string& out);
bool Read(const nlohmann::json& fields, std::string_view member, Vec2& out);  // [x, y] or a number for both
bool Read(const nlohmann::json& fields, std::string_view member, Vec3& out);  // [x, y] (z kept), [x, y, z]
// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] with parts in 0..1.
bool Read(const nlohmann::json& fields, std::string_view member, Color& out);
// [x, y, w, h], or [l, b, r, t] for borders.
bool Read(const nlohmann::json& fields, std::string_view member, Rect& out);

// An enumeration by name; an unknown name is an error listing the known ones.
template <class E>
bool ReadEnum(const nlohmann::json& fields, std::string_view member, E& out,
              std::initializer_list<std::pair<std::string_view, E>> names);

// Logs "<file>: <member path>/<member>: <what>" for the component or node being read.
void Error(std::string_view member, std::string_view what);
void Warning(std::string_view member, std::string_view what);
// "<file>: <member path>" of the object being read (for a factory's own messages).
std::string Where(std::string_view member = {});

// Internal: the enum reader's name check.
bool ReadName(const nlohmann::json& fields, std::string_view member, std::string& out);

template <class E>
bool ReadEnum(const nlohmann::json& fields, std::string_view member, E& out,
              std::initializer_list<std::pair<std::string_view, E>> names) {
  std::string name;
  if (!ReadName(fields, member, name)) return false;
  for (auto& [n, v] : names)
    if (n == name) {
      out = v;
      return true;
    }
  std::string list;
  for (auto& [n, v] : names) list += (list.empty() ? "" : ", ") + std::string(n);
  Error(member, "unknown value \"" + name + "\" (known: " + list + ")");
  return false;
}

}  // namespace TemplateFields
}  // namespace Engine
