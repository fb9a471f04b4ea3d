// A strict JSON record mapper on nlohmann-json. It fills plain C++ records field by field:
//
//   - members are matched to fields by exact name; unknown members are ignored; a field with no
//     member keeps the value the fresh record had;
//   - polymorphic fields (std::unique_ptr<Base>) pick their kind by the member "$type", which must
//     be one of the kind names listed for Base (an unlisted or unrelated name is an error); without
//     "$type" the base kind itself is made, when it is not abstract;
//   - the reference members "$id", "$ref" and "$content" are refused (records never share objects);
//   - enumerations are read by name (several names joined by "," are or-ed) or by integer (which
//     must be a value of the enumeration); an unknown name is an error naming the member;
//   - numbers are strict: 1.5 is not an int, 3e10 does not wrap, true is not a number;
//   - lists are arrays (null elements stay null for pointer elements); maps keyed by an
//     enumeration are objects whose member names are value names.
// Every failure stops the decoding and is reported as "<file>: <member path>: <what>"; no record
// comes out of a failed decoding.
//
// A record type R describes itself with free functions found by argument-dependent lookup:
//   void JsonFields(Engine::JsonFieldReader& f, R& r) { f("width", r.width)("tiles", r.tiles); }
//   std::string_view JsonTypeName(R*)          // full kind name ("Tilecraft.Game.Common.Level")
// a polymorphic base additionally lists its kinds (itself first when it can be made):
//   std::span<const Engine::JsonKind<Base>> JsonKinds(Base*)
// and an enumeration E its names:
//   std::span<const Engine::JsonEnumName> JsonEnumNames(E*); std::string_view JsonTypeName(E*)
//
// Include this header only in the few source files that decode (nlohmann is slow to compile).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

using Json = nlohmann::json;

struct JsonEnumName {
  std::string_view name;
  int value;
};

class JsonFieldReader;

// Parses outside JSON text without throwing. On failure answers false and sets error to
// "<member path>: <reason> (line L, column C)" (a number beyond a double, 1e400, is such a
// failure, as is malformed text); out is then left null.
bool ParseJsonText(std::string_view text, Json& out, std::string& error);
// True when text is well-formed UTF-8 (no stray, overlong or surrogate sequences). A text that is
// not cannot be written into JSON: nlohmann's dump throws on it.
bool IsUtf8(std::string_view text);

template <class Base>
struct JsonKind {
  std::string_view name;
  std::unique_ptr<Base> (*make)();
  void (*fields)(JsonFieldReader&, Base&);
};

class JsonMapper {
 public:
  // file names the document in every error ("Levels/12").
  explicit JsonMapper(std::string file) : file_(std::move(file)) {}

  // Parses text; on malformed JSON sets the error and answers false.
  bool Parse(std::string_view text, Json& out);

  bool Ok() const { return !failed_; }
  // "<file>: <member path>: <what>" of the first failure; empty while Ok().
  const std::string& Error() const { return error_; }
  const std::string& File() const { return file_; }

  // Records a failure at the current member path (only the first one is kept).
  void Fail(std::string_view what);

  // Decodes a whole document into a fresh T; nullptr (and Error()) when anything is wrong.
  template <class T>
  std::unique_ptr<T> Decode(const Json& root) {
    auto out = std::make_unique<T>();
    Read(root, *out);
    if (!Ok()) return nullptr;
    return out;
  }
  template <class T>
  std::unique_ptr<T> DecodeText(std::string_view text) {
    Json root;
    if (!Parse(text, root)) return nullptr;
    return Decode<T>(root);
  }

  // Readers by field type. Each checks the JSON kind and reports a failure instead of guessing.
  void Read(const Json& j, int& out);
  void Read(const Json& j, int64_t& out);
  void Read(const Json& j, float& out);
  void Read(const Json& j, double& out);
  void Read(const Json& j, bool& out);
  void Read(const Json& j, std::string& out);

  template <class E>
  requires std::is_enum_v<E>
  void Read(const Json& j, E& out) {
    E* tag = nullptr;
    int v = 0;
    if (ReadEnum(j, JsonEnumNames(tag), JsonTypeName(tag), v)) out = static_cast<E>(v);
  }

  template <class T>
  void Read(const Json& j, std::vector<T>& out);
  template <class K, class V>
  void Read(const Json& j, std::map<K, V>& out);
  template <class T>
  void Read(const Json& j, std::unique_ptr<T>& out);
  template <class R>
  requires std::is_class_v<R>
  void Read(const Json& j, R& out);

  // Member path bookkeeping (used by the readers; public for custom readers).
  void PushMember(std::string_view name);
  void PushIndex(size_t index);
  void Pop() { path_.pop_back(); }
  std::string PathText() const;

  // Enumeration by name(s) or integer against a name table.
  bool ReadEnum(const Json& j, std::span<const JsonEnumName> names, std::string_view typeName, int& out);
  // Refuses the reference members; reads "$type" (empty when absent). False after a failure.
  bool ReadTypeMember(const Json& j, std::string& typeName);
  // "a list", "null", "a whole number", ... for messages.
  static std::string_view KindName(const Json& j);

 private:
  std::string file_;
  std::vector<std::string> path_;
  std::string error_;
  bool failed_ = false;
};

// Handed to a record's JsonFields: f("name", field) reads the member when it is present.
class JsonFieldReader {
 public:
  JsonFieldReader(JsonMapper& mapper, const Json& object) : mapper_(mapper), object_(object) {}
  template <class T>
  JsonFieldReader& operator()(const char* name, T& field) {
    if (!mapper_.Ok()) return *this;
    auto it = object_.find(name);
    if (it == object_.end()) return *this;
    mapper_.PushMember(name);
    mapper_.Read(*it, field);
    mapper_.Pop();
    return *this;
  }
  JsonMapper& Mapper() { return mapper_; }

 private:
  JsonMapper& mapper_;
  const Json& object_;
};

// Indirection so MakeJsonKind's lambda finds the record's JsonFields by ADL.
template <class K>
void JsonFields_(JsonFieldReader& f, K& k) {
  JsonFields(f, k);
}

// A kind entry for a JsonKinds table: K is Base or derives from it.
template <class Base, class K>
constexpr JsonKind<Base> MakeJsonKind(std::string_view name) {
  static_assert(std::is_base_of_v<Base, K>);
  return {name, []() -> std::unique_ptr<Base> { return std::make_unique<K>(); },
          [](JsonFieldReader& f, Base& b) { JsonFields_(f, static_cast<K&>(b)); }};
}

namespace detail {
template <class T>
concept HasJsonKinds = requires(T* p) {
  JsonKinds(p);
};
}  // namespace detail

template <class T>
void JsonMapper::Read(const Json& j, std::vector<T>& out) {
  out.clear();
  if (j.is_null()) return;
  if (!j.is_array()) {
    Fail("expected a list");
    return;
  }
  out.reserve(j.size());
  for (size_t i = 0; i < j.size() && Ok(); ++i) {
    PushIndex(i);
    T element{};
    Read(j[i], element);
    out.push_back(std::move(element));
    Pop();
  }
}

template <class K, class V>
void JsonMapper::Read(const Json& j, std::map<K, V>& out) {
  static_assert(std::is_enum_v<K>, "maps are keyed by an enumeration");
  out.clear();
  if (j.is_null()) return;
  if (!j.is_object()) {
    Fail("expected an object keyed by names");
    return;
  }
  for (auto it = j.begin(); it != j.end() && Ok(); ++it) {
    PushMember(it.key());
    K key{};
    Read(Json(it.key()), key);
    V value{};
    if (Ok()) Read(it.value(), value);
    if (Ok()) out[key] = std::move(value);
    Pop();
  }
}

template <class T>
void JsonMapper::Read(const Json& j, std::unique_ptr<T>& out) {
  out.reset();
  if (j.is_null()) return;
  if constexpr (detail::HasJsonKinds<T>) {
    if (!j.is_object()) {
      Fail(std::string("expected an object, found ") + std::string(KindName(j)));
      return;
    }
    std::string typeName;
    if (!ReadTypeMember(j, typeName)) return;
    T* tag = nullptr;
    auto kinds = JsonKinds(tag);
    std::string_view wanted = typeName.empty() ? JsonTypeName(tag) : std::string_view(typeName);
    const JsonKind<T>* kind = nullptr;
    for (auto& k : kinds)
      if (k.name == wanted) kind = &k;
    if (!kind) {
      if (typeName.empty())
        Fail(std::string("a ") + std::string(JsonTypeName(tag)) + " needs \"$type\"");
      else
        Fail("\"$type\" '" + typeName + "' is not a kind of " + std::string(JsonTypeName(tag)));
      return;
    }
    auto made = kind->make();
    JsonFieldReader fields(*this, j);
    kind->fields(fields, *made);
    if (Ok()) out = std::move(made);
  } else {
    auto made = std::make_unique<T>();
    Read(j, *made);
    if (Ok()) out = std::move(made);
  }
}

template <class R>
requires std::is_class_v<R>
void JsonMapper::Read(const Json& j, R& out) {
  if (!j.is_object()) {
    Fail(std::string("expected an object, found ") + std::string(KindName(j)));
    return;
  }
  std::string typeName;
  if (!ReadTypeMember(j, typeName)) return;
  R* tag = nullptr;
  if (!typeName.empty() && typeName != JsonTypeName(tag)) {
    Fail("\"$type\" '" + typeName + "' is not a kind of " + std::string(JsonTypeName(tag)));
    return;
  }
  JsonFieldReader fields(*this, j);
  JsonFields_(fields, out);
}

}  // namespace Engine
