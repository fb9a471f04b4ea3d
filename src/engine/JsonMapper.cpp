/*
 * Turns JSON text into a document and the document's values into C++ values, keeping one error
 * that says where things went wrong. Text goes through ParseJsonText, which tracks its own path
 * while parsing; the Read overloads then check each value's kind and range before they write to
 * the target. The mapper's path_ is a stack that must be pushed before a value is read and popped
 * after it, since Fail takes the location from it. The first failure sticks for the life of the
 * mapper, so later ones raised while the readers unwind cannot hide the cause.
 */
#include "engine/JsonMapper.h"

#include <cmath>
#include <limits>

namespace Engine {
namespace {

// Strips spaces and tabs only; a name with a line break around it will not match in ReadEnum.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The views point at string literals, so they stay valid after j is gone.
std::string_view JsonMapper::KindName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a text";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::number_float:
      return "a decimal number";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "a whole number";
    default:
      return "an unsupported value";
  }
}

namespace {

std::string Shown(const Json& j) {
  std::string s = j.dump();
  // Keeps messages short: 40 characters pass unchanged, 41 or more become 37 plus the dots, again
  // 40.
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}

// A whole number within [lo, hi], from an integer or an integral decimal (3.0); false otherwise.
bool WholeNumber(const Json& j, int64_t lo, int64_t hi, int64_t& out) {
  // Must come before the signed test, because is_number_integer is also true for unsigned values
  // and reading 2^63 as int64_t would turn it negative. lo is not compared: the callers pass a
  // negative lo, and u is at least 0.
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    if (u > static_cast<uint64_t>(hi)) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v < lo || v > hi) return false;
    out = v;
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Infinity and NaN are refused first; then 3.0 passes because it equals its floor, and 1.5
    // does not.
    if (!std::isfinite(d) || std::floor(d) != d) return false;
    // Compare in double: hi may not be representable, but the range check only needs to be safe.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

}  // namespace

namespace {

// Builds the document like nlohmann's own DOM parser while tracking the member path, so that a
// failure (malformed text, a number beyond a double) can say where it happened.
class PathTrackingSax {
 public:
  // The false turns off the DOM parser's own exceptions. dom_ writes into out while parsing, so
  // out must outlive this object and must not be moved before parsing ends.
  explicit PathTrackingSax(Json& out) : dom_(out, false) {}

  bool null() { return Value() && Done() && dom_.null(); }
  bool boolean(bool v) { return Value() && Done() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return Value() && Done() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value() && Done() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const std::string& s) {
    return Value() && Done() && dom_.number_float(v, s);
  }
  bool string(std::string& v) { return Value() && Done() && dom_.string(v); }
  bool binary(Json::binary_t& v) { return Value() && Done() && dom_.binary(v); }
  bool start_object(std::size_t n) {
    Value();
    // A new object starts with done set, so a failure before its first key is blamed on the object
    // itself. The parent's done stays false until end_object, which keeps the parent's key in the
    // path meanwhile.
    frames_.push_back({true, {}, true, 0});
    return dom_.start_object(n);
  }
  bool key(std::string& k) {
    frames_.back().key = k;
    // From here until the value ends, a failure belongs to this key.
    frames_.back().done = false;
    return dom_.key(k);
  }
  bool end_object() {
    frames_.pop_back();
    // The pop comes first, so that Done marks the parent's member as complete and not the object
    // that just closed.
    Done();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    Value();
    frames_.push_back({false, {}, true, 0});
    return dom_.start_array(n);
  }
  bool end_array() {
    frames_.pop_back();
    Done();
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    position_ = position;
    std::string what = e.what();
    auto pos = what.find("] ");
    // Drops the library's bracketed exception tag and keeps the readable part of the message.
    if (pos != std::string::npos) what = what.substr(pos + 2);
    // 406 is nlohmann's out_of_range id for a number that does not fit a double, such as 1e400.
    if (e.id == 406)
      reason_ = "the number " + token + " is beyond the range of a number";
    else
      reason_ = "malformed JSON: " + what;
    // The path is stored as text now, while frames_ still describes the point of failure.
    path_ = PathText();
    return false;
  }

  std::size_t Position() const { return position_; }
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

 private:
  struct Frame {
    bool object;
    std::string key;
    bool done;          // the value of key is complete
    std::size_t count;  // values started in this array
  };

  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().count;
    return true;
  }
  bool Done() {
    if (!frames_.empty()) frames_.back().done = true;
    return true;
  }

  // The member being read when the failure came: the key of an object whose value had not ended,
  // or the element of an array that was about to start.
  std::string PathText() const {
    std::string s;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (f.object) {
        // The innermost object has no value in progress, so the failure lies between members and
        // the path ends at the object.
        if (f.done && i + 1 == frames_.size()) break;
        s += (s.empty() ? "" : ".") + f.key;
      } else {
        // An outer array has already counted the element being read, so its index is count - 1;
        // the innermost one is about to start element count. A bad token in {"a":[1,2,x]} gives
        // a[2], and one in {"a":[{"b":x}]} gives a[0].b.
        std::size_t index = i + 1 == frames_.size() ? f.count : f.count - 1;
        s += "[" + std::to_string(index) + "]";
      }
    }
    return s.empty() ? "(document)" : s;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Frame> frames_;
  std::size_t position_ = 0;
  std::string reason_;
  std::string path_;
};

}  // namespace

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      // n is the number of continuation bytes still to come, and cp starts with the payload bits
      // of the lead byte.
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= text.size()) return false;  // cut off
    for (size_t k = 1; k <= n; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point that needs n continuation bytes; anything lower is an overlong form.
    // C0 80 decodes to 0, below 0x80, and is refused, while C3 A9 gives 0xE9 and passes.
    static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

bool ParseJsonText(std::string_view text, Json& out, std::string& error) {
  Json doc;
  PathTrackingSax sax(doc);
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const Json::exception& e) {
    // The SAX path reports every failure it knows; this is a last guard for the ones it does not.
    error = std::string("malformed JSON: ") + e.what();
    out = nullptr;
    return false;
  }
  if (!ok) {
    // The byte offset means little to whoever edits the file: report line and column.
    std::size_t at = std::min(sax.Position() == 0 ? 0 : sax.Position() - 1, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error = sax.Path() + ": " + sax.Reason() + " (line " + std::to_string(line) + ", column " + std::to_string(column) +
            ")";
    out = nullptr;
    return false;
  }
  out = std::move(doc);
  return true;
}

bool JsonMapper::Parse(std::string_view text, Json& out) {
  std::string error;
  if (ParseJsonText(text, out, error)) return true;
  // The text from ParseJsonText already carries a member path, so only the file name is added here
  // instead of going through Fail.
  if (!failed_) {
    failed_ = true;
    error_ = file_ + ": " + error;
  }
  return false;
}

void JsonMapper::Fail(std::string_view what) {
  // The message is built at once, because the callers pop path_ as they return.
  if (failed_) return;
  failed_ = true;
  error_ = file_ + ": " + PathText() + ": " + std::string(what);
}

void JsonMapper::PushMember(std::string_view name) {
  // The first part takes no dot, and an index never does: "tiles", 3 and "kind" join to
  // tiles[3].kind.
  if (path_.empty())
    path_.emplace_back(name);
  else
    path_.push_back("." + std::string(name));
}

void JsonMapper::PushIndex(size_t index) { path_.push_back("[" + std::to_string(index) + "]"); }

std::string JsonMapper::PathText() const {
  if (path_.empty()) return "(document)";
  std::string s;
  for (auto& p : path_) s += p;
  return s;
}

void JsonMapper::Read(const Json& j, int& out) {
  int64_t v = 0;
  if (!j.is_number()) {
    // On failure out keeps its earlier value; the same holds for the other number readers.
    Fail("expected a whole number, found " + std::string(KindName(j)));
  } else if (!WholeNumber(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v)) {
    Fail(Shown(j) + " is not a whole number in the range of a 32-bit integer");
  } else {
    out = static_cast<int>(v);
  }
}

void JsonMapper::Read(const Json& j, int64_t& out) {
  int64_t v = 0;
  if (!j.is_number()) {
    Fail("expected a whole number, found " + std::string(KindName(j)));
  } else if (!WholeNumber(j, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), v)) {
    Fail(Shown(j) + " is not a whole number in the range of a 64-bit integer");
  } else {
    out = v;
  }
}

void JsonMapper::Read(const Json& j, double& out) {
  if (!j.is_number()) {
    Fail("expected a number, found " + std::string(KindName(j)));
    return;
  }
  double d = j.get<double>();
  if (!std::isfinite(d)) {
    Fail(Shown(j) + " is not a finite number");
    return;
  }
  out = d;
}

void JsonMapper::Read(const Json& j, float& out) {
  double d = 0;
  Read(j, d);
  // Ok covers the whole mapper, so an earlier failure also leaves out untouched.
  if (!Ok()) return;
  if (std::fabs(d) > std::numeric_limits<float>::max()) {
    Fail(Shown(j) + " is too large for a 32-bit number");
    return;
  }
  out = static_cast<float>(d);
}

void JsonMapper::Read(const Json& j, bool& out) {
  if (!j.is_boolean()) {
    Fail("expected true or false, found " + std::string(KindName(j)));
    return;
  }
  out = j.get<bool>();
}

void JsonMapper::Read(const Json& j, std::string& out) {
  // Null is accepted as an empty text, whereas the number and boolean readers refuse it.
  if (j.is_null()) {
    out.clear();
    return;
  }
  if (!j.is_string()) {
    Fail("expected a text, found " + std::string(KindName(j)));
    return;
  }
  out = j.get<std::string>();
}

bool JsonMapper::ReadEnum(const Json& j, std::span<const JsonEnumName> names, std::string_view typeName, int& out) {
  if (j.is_string()) {
    const std::string& text = j.get_ref<const std::string&>();
    std::string_view rest = text;
    int value = 0;
    bool any = false;
    while (true) {
      size_t comma = rest.find(',');
      // When no comma is left, comma is npos and substr takes the whole rest. Empty parts are
      // looked up like any other, so "A," fails unless the table has an empty name.
      std::string_view part = Trim(rest.substr(0, comma));
      bool found = false;
      for (auto& n : names)
        if (n.name == part) {
          // Names combine as bits: with A = 1 and B = 2, "A, B" gives 3.
          value |= n.value;
          found = true;
          break;
        }
      if (!found) {
        Fail("'" + std::string(part) + "' is not a value of " + std::string(typeName));
        return false;
      }
      any = true;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (!any) return false;
    out = value;
    return true;
  }
  if (j.is_number()) {
    int64_t v = 0;
    // A number must equal one listed value. With only 1 and 2 in the table, 3 is refused here
    // although "A,B" produces it.
    if (WholeNumber(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v))
      for (auto& n : names)
        if (n.value == v) {
          out = static_cast<int>(v);
          return true;
        }
    Fail(Shown(j) + " is not a value of " + std::string(typeName));
    return false;
  }
  Fail("expected a value name of " + std::string(typeName) + ", found " + std::string(KindName(j)));
  return false;
}

bool JsonMapper::ReadTypeMember(const Json& j, std::string& typeName) {
  typeName.clear();
  for (const char* reserved : {"$id", "$ref", "$content"}) {
    if (j.contains(reserved)) {
      // Pushed only so that the error names the offending member; popped again to keep the path
      // balanced.
      PushMember(reserved);
      Fail("shared references and wrapped values are not accepted here");
      Pop();
      return false;
    }
  }
  auto it = j.find("$type");
  // A missing "$type" is a success with typeName empty, and the caller then chooses the base kind.
  if (it == j.end()) return true;
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    PushMember("$type");
    Fail("expected the name of a kind");
    Pop();
    return false;
  }
  typeName = it->get<std::string>();
  return true;
}

}  // namespace Engine
