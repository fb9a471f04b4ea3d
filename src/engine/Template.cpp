/*
 * Turns JSON documents into trees of Node objects in two passes. Expand first resolves template
 * references into one plain JSON tree and stamps nodes and components with the file and path they
 * came from; BuildNode then walks that tree, creates the nodes and hands each component to the
 * factory registered for its type. Parsed documents stay in a cache until ClearCache, and the
 * TemplateFields readers report bad fields through a global that tracks the current origin. A root
 * comes out of BuildNode inactive, with its wanted state in rootActive_, so that the caller can
 * attach it before components wake.
 */
#include "engine/Template.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace Engine {
using nlohmann::json;

namespace {

// Where the reader is: the file and member path of the node or component being built. Template
// references are expanded before building, and each node and component carries its origin in
// "$file" / "$path", so a field from a nested template is reported against that template's file.
struct Where {
  // Shown in messages when a field is read while no tree is being built.
  std::string file = "(template)";
  std::string path;
};
// One global without a lock: build trees and read fields on one thread at a time.
Where g_where;

// Moves g_where to an object's origin for the life of the scope and puts the old value back
// afterwards. A value that is not an object, or carries no origin, leaves the position of the
// enclosing scope in force.
struct WhereScope {
  Where saved;
  explicit WhereScope(const json& obj) : saved(g_where) {
    if (!obj.is_object()) return;
    if (auto f = obj.find("$file"); f != obj.end() && f->is_string()) g_where.file = f->get<std::string>();
    if (auto p = obj.find("$path"); p != obj.end() && p->is_string()) g_where.path = p->get<std::string>();
  }
  // The arguments are taken by value, so a caller may pass strings made from g_where itself.
  WhereScope(std::string file, std::string path) : saved(g_where) { g_where = {std::move(file), std::move(path)}; }
  ~WhereScope() { g_where = saved; }
};

const char* KindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::number_float:
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "a number";
    default:
      return "something else";
  }
}

void Annotate(json& obj, const std::string& file, const std::string& path) {
  obj["$file"] = file;
  obj["$path"] = path;
}

// The child of a (fully expanded) node by a slash path of names.
json* FindByPath(json& node, std::string_view path) {
  // An empty path answers the node itself, and empty parts are skipped, so "a//b" finds the same
  // node as "a/b".
  json* cur = &node;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    auto ch = cur->find("children");
    if (ch == cur->end() || !ch->is_array()) return nullptr;
    json* next = nullptr;
    // The first child with the name wins when siblings share one. A child without a name compares
    // as null and never matches.
    for (auto& c : *ch)
      if (c.is_object() && c.value("name", json()) == json(part)) {
        next = &c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return cur;
}

}  // namespace

// State of one build. The depth counts the levels of children above the node being built, so 0
// marks the root.
struct TemplateRegistry::Context {
  int depth = 0;
};

TemplateRegistry& TemplateRegistry::Instance() {
  static TemplateRegistry registry;
  return registry;
}

// The transparent std::less<> allows lookups by string_view without making a string. A std::map
// also keeps its elements in place when others are inserted, which Expand relies on: it holds a
// pointer to one document while nested references load more.
struct TemplateRegistry::Cache {
  std::map<std::string, json, std::less<>> documents;
};

// The engine's components are registered through *this because Instance() is still constructing
// its object when it runs this constructor.
TemplateRegistry::TemplateRegistry() : cache_(std::make_unique<Cache>()) { RegisterEngineComponents(*this); }
TemplateRegistry::~TemplateRegistry() = default;

// Invalidates the pointers LoadDocument has handed out, so none may be used across this call.
void TemplateRegistry::ClearCache() { cache_->documents.clear(); }

void TemplateRegistry::Register(std::string type, ComponentFactory factory) {
  // Registering a type a second time replaces its factory.
  factories_[std::move(type)] = std::move(factory);
}

bool TemplateRegistry::IsRegistered(std::string_view type) const { return factories_.find(type) != factories_.end(); }

// Answers null when the file is missing or does not parse. Failures are not cached, so a later
// call looks for the file again. The key is the path as written, not the file found for it.
const json* TemplateRegistry::LoadDocument(std::string_view path) {
  if (auto it = cache_->documents.find(path); it != cache_->documents.end()) return &it->second;
  auto file = Resources::FindFile(path, {".json"});
  if (!file) return nullptr;
  std::ifstream in(*file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  json doc = Resources::ParseJson(text.str(), path);
  if (doc.is_discarded()) return nullptr;
  return &cache_->documents.emplace(std::string(path), std::move(doc)).first->second;
}

// Merges the members of an override (a reference's own members, or one entry of its
// "overrides") into an expanded node.
static void ApplyOverride(json& target, const json& over, const std::string& file, const std::string& path,
                          const std::function<json(const json&, const std::string&)>& expandChild) {
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& key = it.key();
    // "template" and "overrides" are handled by Expand. The origin members are skipped so that the
    // node keeps the origin it got from its own template.
    if (key == "template" || key == "overrides" || key == "$file" || key == "$path") continue;
    if (key == "components") {
      if (!it->is_array()) {
        Log::Error(file + ": " + path + "/components: expected an array, got " + KindOf(*it));
        continue;
      }
      json& comps = target["components"];
      if (!comps.is_array()) comps = json::array();
      for (size_t i = 0; i < it->size(); ++i) {
        json c = (*it)[i];
        if (!c.is_object()) {
          Log::Error(file + ": " + path + "/components/" + std::to_string(i) + ": expected an object, got " +
                     KindOf(c));
          continue;
        }
        Annotate(c, file, path + "/components/" + std::to_string(i));
        // The search covers components added earlier in this same loop too: two entries of one
        // type that the template lacks end up as one component, the second laid over the first.
        // The pointer stays good because the array only grows when nothing matched.
        json* same = nullptr;
        if (c.contains("type"))
          for (auto& existing : comps)
            if (existing.is_object() && existing.value("type", json()) == c["type"]) {
              same = &existing;
              break;
            }
        // A component of a type the template already has changes that one's fields; others are added.
        if (same) {
          // A text written over a part's text replaces its message key (and the key's sample args) too.
          if (c.contains("text") && !c.contains("key")) {
            same->erase("key");
            same->erase("args");
          }
          // The merge is one level deep: an array or object given here replaces the old one whole.
          // The origin members are copied as well, so the merged component is reported at the
          // override from now on.
          for (auto f = c.begin(); f != c.end(); ++f) (*same)[f.key()] = f.value();
        } else
          comps.push_back(std::move(c));
      }
      continue;
    }
    if (key == "children") {
      if (!it->is_array()) {
        Log::Error(file + ": " + path + "/children: expected an array, got " + KindOf(*it));
        continue;
      }
      // Children are appended and never matched by name with those already there. To change an
      // existing child, a reference names it in "overrides".
      json& kids = target["children"];
      if (!kids.is_array()) kids = json::array();
      for (size_t i = 0; i < it->size(); ++i) {
        json child = expandChild((*it)[i], path + "/children/" + std::to_string(i));
        // Null is what Expand answers for a reference that failed and was logged. Leaving it out
        // keeps the siblings.
        if (!child.is_null()) kids.push_back(std::move(child));
      }
      continue;
    }
    target[key] = it.value();
  }
}

// Returns a copy of the node with its references resolved, all the way down. A reference that
// cannot be resolved is logged, sets ok to false and answers null. The stack holds the source and
// the templates now being expanded, for the cycle check; depth counts nested references, not
// levels of children.
json TemplateRegistry::Expand(const json& node, const std::string& file, const std::string& path, int depth,
                              std::vector<std::string>& stack, bool& ok) {
  auto expandChild = [&](const json& child, const std::string& childPath) {
    // The child's result stays local: a child that fails is dropped, but does not fail its parent.
    bool childOk = true;
    return Expand(child, file, childPath, depth, stack, childOk);
  };
  if (!node.is_object()) return node;  // reported when built
  auto ref = node.find("template");
  if (ref == node.end()) {
    json out = json::object();
    for (auto it = node.begin(); it != node.end(); ++it) {
      // A "children" or "components" member that is not an array falls through to the plain copy
      // below, and BuildNode reports it.
      if (it.key() == "children" && it->is_array()) {
        json kids = json::array();
        for (size_t i = 0; i < it->size(); ++i) {
          json child = expandChild((*it)[i], path + "/children/" + std::to_string(i));
          if (!child.is_null()) kids.push_back(std::move(child));
        }
        out["children"] = std::move(kids);
      } else if (it.key() == "components" && it->is_array()) {
        json comps = json::array();
        for (size_t i = 0; i < it->size(); ++i) {
          json c = (*it)[i];
          if (c.is_object()) Annotate(c, file, path + "/components/" + std::to_string(i));
          comps.push_back(std::move(c));
        }
        out["components"] = std::move(comps);
      } else {
        out[it.key()] = it.value();
      }
    }
    if (!out.contains("$file")) Annotate(out, file, path);
    return out;
  }
  // A reference: expand the referenced template, then lay the reference's members over it.
  if (!ref->is_string()) {
    Log::Error(file + ": " + path + "/template: expected a string, got " + KindOf(*ref));
    ok = false;
    return nullptr;
  }
  std::string target = ref->get<std::string>();
  // BuildInactive puts the source on the stack first, so a document that refers to itself is
  // caught at once. With a using b and b using a, the stack is [a, b] when a comes up again, and
  // the message shows "a -> b -> a".
  for (auto& s : stack)
    if (s == target) {
      std::string chain;
      for (auto& t : stack) chain += t + " -> ";
      Log::Error(file + ": " + path + "/template: template cycle " + chain + target);
      ok = false;
      return nullptr;
    }
  // Bounds the recursion for long chains without a cycle. The source document has depth 0 and each
  // reference adds one, so a chain of 33 references passes and the next one fails.
  if (depth > 32) {
    Log::Error(file + ": " + path + "/template: templates nested too deep");
    ok = false;
    return nullptr;
  }
  const json* doc = LoadDocument(target);
  if (!doc) {
    Log::Error(file + ": " + path + "/template: no template \"" + target + "\"");
    ok = false;
    return nullptr;
  }
  stack.push_back(target);
  bool baseOk = true;
  json base = Expand(*doc, target, "", depth + 1, stack, baseOk);
  // Popped before the reference's own members are laid over the base, so a child added there may
  // use the same template again without counting as a cycle.
  stack.pop_back();
  // Also reached when a reference inside the template failed. That one has logged its own cause,
  // and each level above adds a line with its own place.
  if (!base.is_object()) {
    Log::Error(file + ": " + path + "/template: \"" + target + "\" is not a node");
    ok = false;
    return nullptr;
  }
  ApplyOverride(base, node, file, path, expandChild);
  // Applied after the reference's own members, so an override can also address a child the
  // reference has just added.
  if (auto ov = node.find("overrides"); ov != node.end()) {
    if (!ov->is_object()) {
      Log::Error(file + ": " + path + "/overrides: expected an object, got " + KindOf(*ov));
    } else {
      // nlohmann::json keeps object keys sorted, so overrides apply in key order, not in the order
      // written. "Panel" comes before "Panel/Title": if the first renames the node to "Box", the
      // second no longer finds it.
      for (auto it = ov->begin(); it != ov->end(); ++it) {
        std::string where = path + "/overrides/" + it.key();
        json* dest = FindByPath(base, it.key());
        if (!dest) {
          Log::Error(file + ": " + where + ": no node \"" + it.key() + "\" in template \"" + target + "\"");
        } else if (!it->is_object()) {
          Log::Error(file + ": " + where + ": expected an object, got " + KindOf(*it));
        } else {
          ApplyOverride(*dest, *it, file, where, expandChild);
        }
      }
    }
  }
  return base;
}

// Builds one node from expanded JSON: its own fields, then its components, then its children. A
// factory therefore sees a node that is inactive, has no parent yet and has none of the children
// from the document. A bad field or component is logged and skipped; only a value that is not an
// object answers null.
std::unique_ptr<Node> TemplateRegistry::BuildNode(const json& obj, Context& ctx) {
  WhereScope scope(obj);
  if (!obj.is_object()) {
    TemplateFields::Error("", std::string("expected a node object, got ") + KindOf(obj));
    return nullptr;
  }
  std::string name = "Node";
  TemplateFields::Read(obj, "name", name);
  auto node = std::make_unique<Node>(name);
  // Built inactive: components must not wake before their fields and children are in place.
  node->SetActive(false);
  bool active = true;
  TemplateFields::Read(obj, "active", active);
  std::string tag;
  if (TemplateFields::Read(obj, "tag", tag)) node->SetTag(tag);
  TemplateFields::Read(obj, "layer", node->layer);
  TemplateFields::Read(obj, "position", node->localPosition);
  // A single number scales all axes alike: 2 becomes {2, 2, 2}.
  if (auto s = obj.find("scale"); s != obj.end() && s->is_number()) {
    float k = s->get<float>();
    node->localScale = {k, k, k};
  } else {
    TemplateFields::Read(obj, "scale", node->localScale);
  }
  TemplateFields::Read(obj, "rotation", node->localRotation);

  for (auto it = obj.begin(); it != obj.end(); ++it) {
    // Keep this list in step with the members read above and below, or a valid member draws a
    // warning. "comment" is accepted and ignored. "template" is absent because Expand has resolved
    // it by now.
    static const char* known[] = {"name",     "active",     "tag",      "layer", "position", "scale",
                                  "rotation", "components", "children", "$file", "$path",    "comment"};
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || it.key() == k;
    if (!isKnown) TemplateFields::Warning(it.key(), "unknown node member (ignored)");
  }

  if (auto comps = obj.find("components"); comps != obj.end()) {
    if (!comps->is_array()) {
      TemplateFields::Error("components", std::string("expected an array, got ") + KindOf(*comps));
    } else {
      for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        WhereScope cs(c);
        if (!c.is_object()) {
          WhereScope at(g_where.file, g_where.path + "/components/" + std::to_string(i));
          TemplateFields::Error("", std::string("expected a component object, got ") + KindOf(c));
          continue;
        }
        std::string type;
        if (!TemplateFields::Read(c, "type", type) || type.empty()) {
          // Read has already reported a type that is not a string, so only a missing one is
          // reported here.
          if (!c.contains("type")) TemplateFields::Error("type", "missing component type");
          continue;
        }
        auto f = factories_.find(type);
        if (f == factories_.end()) {
          TemplateFields::Error("type", "unknown component type \"" + type + "\"");
          continue;
        }
        try {
          f->second(c, *node);
        } catch (const std::exception& e) {
          // A factory that reads JSON by hand may throw on a bad field; the tree still builds.
          TemplateFields::Error("", "component \"" + type + "\" failed: " + e.what());
        }
      }
    }
  }

  if (auto kids = obj.find("children"); kids != obj.end()) {
    if (!kids->is_array()) {
      TemplateFields::Error("children", std::string("expected an array, got ") + KindOf(*kids));
    } else {
      // Marks the nodes built in the loop as non-roots, so they take their own active flag at the
      // end of BuildNode instead of leaving it to the caller.
      ++ctx.depth;
      for (size_t i = 0; i < kids->size(); ++i) {
        const json& k = (*kids)[i];
        // A child that is not an object carries no origin of its own: report it at its index.
        WhereScope at(g_where.file, g_where.path + "/children/" + std::to_string(i));
        if (auto child = BuildNode(k, ctx)) node->AddChild(std::move(child));
      }
      --ctx.depth;
    }
  }
  // The root's own flag is applied by the caller once the tree hangs where it belongs.
  if (ctx.depth > 0)
    node->SetActive(active);
  else
    node->SetActive(false);
  // Set as the last step of the root. A factory may have built another tree meanwhile and left
  // that tree's flag in this shared member; writing it here makes it the outer root's again.
  if (ctx.depth == 0) rootActive_ = active;
  return node;
}

// Leaves the root inactive and hands its wanted state back in active, which is meaningful only
// when a root is returned.
std::unique_ptr<Node> TemplateRegistry::BuildInactive(const json& document, std::string_view source, bool& active) {
  std::vector<std::string> stack{std::string(source)};
  bool ok = true;
  // The expanded tree is a copy of its own, so the build below reads neither the document nor the
  // cache.
  json expanded = Expand(document, std::string(source), "", 0, stack, ok);
  if (!expanded.is_object()) {
    // When ok is false, Expand has already logged the reason. Otherwise the document itself is not
    // an object, which nobody has reported yet.
    if (ok) Log::Error(std::string(source) + ": /: expected a node object, got " + KindOf(expanded));
    return nullptr;
  }
  Context ctx;
  auto root = BuildNode(expanded, ctx);
  active = rootActive_;
  return root;
}

// Activates the root while it has no parent. Use Instantiate when components should wake in their
// place in the scene.
std::unique_ptr<Node> TemplateRegistry::Build(const json& document, std::string_view source) {
  bool active = true;
  auto root = BuildInactive(document, source, active);
  if (root) root->SetActive(active);
  return root;
}

std::unique_ptr<Node> TemplateRegistry::BuildFromPath(std::string_view path) {
  const json* doc = LoadDocument(path);
  if (!doc) {
    Log::Error("Template: cannot load \"" + std::string(path) + "\"");
    return nullptr;
  }
  return Build(*doc, path);
}

// Without a parent the tree goes under the current runtime's scene root. The parent owns the new
// root, and the returned pointer only refers to it.
Node* TemplateRegistry::Instantiate(const json& document, Node* parent, std::string_view source) {
  if (!parent) {
    Runtime* rt = Runtime::Current();
    if (!rt) {
      Log::Error(std::string(source) + ": no parent and no runtime to put the template in");
      return nullptr;
    }
    parent = &rt->SceneRoot();
  }
  bool active = true;
  auto root = BuildInactive(document, source, active);
  if (!root) return nullptr;
  Node* raw = parent->AddChild(std::move(root));
  // Activated only after AddChild, so components that wake now can already reach their ancestors.
  raw->SetActive(active);
  return raw;
}

Node* TemplateRegistry::Instantiate(std::string_view path, Node* parent) {
  const json* doc = LoadDocument(path);
  if (!doc) {
    Log::Error("Template: cannot load \"" + std::string(path) + "\"");
    return nullptr;
  }
  // Copied: a factory may clear the cache while the tree is built.
  json copy = *doc;
  return Instantiate(copy, parent, path);
}

namespace TemplateFields {

// Joins the current position and a member into the prefix of a message: file "menu", path
// "/children/0" and member "tag" give "menu: /children/0/tag". At the root with no member the path
// shows as "/".
std::string Where(std::string_view member) {
  std::string p = g_where.path;
  if (!member.empty()) p += "/" + std::string(member);
  if (p.empty()) p = "/";
  return g_where.file + ": " + p;
}

void Error(std::string_view member, std::string_view what) { Log::Error(Where(member) + ": " + std::string(what)); }
void Warning(std::string_view member, std::string_view what) { Log::Warning(Where(member) + ": " + std::string(what)); }

namespace {
// Answers null for an absent member, which the readers treat as no error. A member written as null
// is found, and so is reported as a wrong type.
const json* Member(const json& fields, std::string_view member) {
  if (!fields.is_object()) return nullptr;
  auto it = fields.find(member);
  return it == fields.end() ? nullptr : &*it;
}
// Always returns false so that a reader can log and fail in one statement.
bool Expected(std::string_view member, const char* what, const json& got) {
  std::string shown = KindOf(got);
  if (got.is_primitive() && !got.is_null()) {
    std::string text = got.dump();
    // 37 characters and the dots make 40, so a shortened value is no longer than the longest one
    // shown whole.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    shown += " " + text;
  }
  Error(member, std::string("expected ") + what + ", got " + shown);
  return false;
}
// A number a float holds (1e300 would turn into infinity in a layout).
bool FloatNumber(const json& e) {
  return e.is_number() && std::fabs(e.get<double>()) <= std::numeric_limits<float>::max();
}

// Accepts an array of min to max numbers, both inclusive. All elements are checked before a reader
// converts one, so a bad element cannot leave a half-written result.
bool Numbers(const json& v, size_t min, size_t max) {
  if (!v.is_array() || v.size() < min || v.size() > max) return false;
  for (auto& e : v)
    if (!FloatNumber(e)) return false;
  return true;
}
}  // namespace

// The readers share one contract: true means out was written, false means the member is absent or
// was reported as wrong, and out keeps its value. Callers therefore put the default in out first.
bool Read(const json& fields, std::string_view member, bool& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!v->is_boolean()) return Expected(member, "true or false", *v);
  out = v->get<bool>();
  return true;
}

// Accepts a number by its value, not its spelling: 2.0 reads as 2, while 1.5 and 3000000000 are
// reported.
bool Read(const json& fields, std::string_view member, int& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!v->is_number()) return Expected(member, "a whole number", *v);
  // get<int>() would truncate 1.5 and wrap large values.
  double d = v->get<double>();
  // Range first: converting a double beyond int64 to an integer is undefined.
  if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != static_cast<double>(static_cast<int64_t>(d)))
    return Expected(member, "a whole number", *v);
  out = static_cast<int>(d);
  return true;
}

bool Read(const json& fields, std::string_view member, float& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!FloatNumber(*v)) return Expected(member, "a number", *v);
  out = v->get<float>();
  return true;
}

bool Read(const json& fields, std::string_view member, std::string& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!v->is_string()) return Expected(member, "a string", *v);
  out = v->get<std::string>();
  return true;
}

bool ReadName(const json& fields, std::string_view member, std::string& out) { return Read(fields, member, out); }

// A single number fills both parts: 0.5 gives {0.5, 0.5}.
bool Read(const json& fields, std::string_view member, Vec2& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (FloatNumber(*v)) {
    float k = v->get<float>();
    out = {k, k};
    return true;
  }
  if (!Numbers(*v, 2, 2)) return Expected(member, "[x, y]", *v);
  out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
  return true;
}

// Two numbers leave z as the caller had it: [10, 20] read over a z of 5 gives {10, 20, 5}.
bool Read(const json& fields, std::string_view member, Vec3& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!Numbers(*v, 2, 3)) return Expected(member, "[x, y] or [x, y, z]", *v);
  out = {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() == 3 ? (*v)[2].get<float>() : out.z};
  return true;
}

bool Read(const json& fields, std::string_view member, Color& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (v->is_string()) {
    // Parsed into a local so that a malformed string cannot disturb out.
    Color c;
    if (!Color::Parse(v->get<std::string>().c_str(), c)) {
      Error(member, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + v->get<std::string>() + "\"");
      return false;
    }
    out = c;
    return true;
  }
  if (!Numbers(*v, 3, 4)) return Expected(member, "a colour (\"#rrggbb\" or [r, g, b, a])", *v);
  // Three numbers mean an opaque colour, with alpha 1. The numbers are taken as they are, without
  // clamping.
  out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), v->size() == 4 ? (*v)[3].get<float>() : 1.f};
  return true;
}

// Needs exactly four numbers; there is no short form as for Vec2 and Vec3.
bool Read(const json& fields, std::string_view member, Rect& out) {
  const json* v = Member(fields, member);
  if (!v) return false;
  if (!Numbers(*v, 4, 4)) return Expected(member, "[a, b, c, d]", *v);
  out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), (*v)[3].get<float>()};
  return true;
}

}  // namespace TemplateFields
}  // namespace Engine
