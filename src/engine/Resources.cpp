/*
 * Finds content files by relative path in an ordered list of root folders and hands them out as
 * text, JSON or file paths. Those lookups go through FindFile, which refuses unfit paths and takes
 * the first match; List walks the same roots itself, and templates are left to TemplateRegistry.
 * The root list is shared, so SetRoots affects later lookups everywhere and also drops the
 * registry's cached documents.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/FileRead.h"
#include "engine/InstallLayout.h"
#include "engine/JsonMapper.h"
#include "engine/Log.h"
#include "engine/Template.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// An installed copy reads only its own share/brightvale (the build tree it came from may be gone);
// a build tree reads its generated content first, then the source content.
std::vector<fs::path> BuiltInRoots() {
  if (auto installed = InstallLayout::InstalledContent()) return {*installed};
  return {fs::path(BV_GENERATED_CONTENT_DIR), fs::path(BV_CONTENT_DIR)};
}

// Built on first use, so a lookup made during static initialisation still finds its roots.
std::vector<fs::path>& RootList() {
  static std::vector<fs::path> roots = BuiltInRoots();
  return roots;
}

// The answer is nullopt in every case, so a finder can log and return in one statement.
std::optional<fs::path> Missing(std::string_view kind, std::string_view path) {
  Log::Warning("Resources: no " + std::string(kind) + " \"" + std::string(path) + "\"");
  return std::nullopt;
}

}  // namespace

const std::vector<fs::path>& Resources::Roots() { return RootList(); }

void Resources::SetRoots(std::vector<fs::path> roots) {
  RootList() = roots.empty() ? BuiltInRoots() : std::move(roots);
  TemplateRegistry::Instance().ClearCache();  // documents read from the old roots
}

// Judges the text alone, without touching the disk. Only a whole part equal to ".." is refused:
// "UI/../x" fails, while "UI/a..b" passes.
bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // After a trailing slash start equals the size; substr then gives an empty part and the loop
  // ends.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<fs::path> Resources::FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) {
  if (!IsSafePath(path)) {
    Log::Warning("Resources: refused path \"" + std::string(path) + "\" (must be relative, without \"..\")");
    return std::nullopt;
  }
  std::error_code ec;
  // Root order outranks extension order: with {".svg", ".png"}, a .png in the first root wins over
  // an .svg in the second. The error_code overloads make a failed check count as no match instead
  // of throwing.
  for (const fs::path& root : Roots()) {
    fs::path base = root / fs::path(std::string(path));
    if (fs::is_regular_file(base, ec)) return base;
    for (std::string_view ext : extensions) {
      fs::path p = base;
      // Appended rather than replaced, so a dot in the name survives: "icon.v2" becomes
      // "icon.v2.png".
      p += std::string(ext);
      if (fs::is_regular_file(p, ec)) return p;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Resources::TryLoadText(std::string_view path) {
  auto file = FindFile(path, {".json", ".txt"});
  if (!file) return Missing("text", path);
  std::string error;
  auto text = ReadFileBounded(file->string(), kMaxContentTextBytes, error);
  // A file that is found but cannot be read ends the lookup; later roots are not tried.
  if (!text) Log::Warning("Resources: " + error);
  return text;
}

// A missing resource and an empty file look the same here; TryLoadText tells them apart.
std::string Resources::LoadText(std::string_view path) { return TryLoadText(path).value_or(std::string()); }

nlohmann::json Resources::ParseJson(std::string_view text, std::string_view source) {
  nlohmann::json doc;
  std::string error;
  if (ParseJsonText(text, doc, error)) return doc;
  Log::Error("Resources: bad JSON in " + std::string(source) + ": " + error);
  // Discarded rather than null, since null is itself a valid JSON document.
  return nlohmann::json(nlohmann::json::value_t::discarded);
}

// Reads the file itself rather than through TryLoadText, so that ParseJson can name the file
// actually found.
nlohmann::json Resources::LoadJson(std::string_view path) {
  auto file = FindFile(path, {".json"});
  if (!file) {
    Missing("JSON", path);
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  std::string error;
  auto text = ReadFileBounded(file->string(), kMaxContentTextBytes, error);
  if (!text) {
    Log::Warning("Resources: " + error);
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  return ParseJson(*text, file->string());
}

Node* Resources::LoadTemplate(std::string_view path, Node* parent) {
  return TemplateRegistry::Instance().Instantiate(path, parent);
}

std::optional<fs::path> Resources::SpriteFile(std::string_view path) {
  if (auto f = FindFile(path, {".svg", ".png"})) return f;
  return Missing("sprite", path);
}

std::optional<fs::path> Resources::AudioFile(std::string_view path) {
  if (auto f = FindFile(path, {".ogg", ".wav"})) return f;
  return Missing("audio clip", path);
}

std::optional<fs::path> Resources::FontFile(std::string_view path) {
  if (auto f = FindFile(path, {".ttf", ".otf"})) return f;
  return Missing("font", path);
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view extension) {
  // The set both merges and sorts: "Levels/12" present in two roots is listed once, and
  // "Levels/10" comes before "Levels/2" because the order is by text.
  std::set<std::string> names;
  if (!IsSafePath(folder)) return {};
  std::error_code ec;
  // Trailing slashes go, so "UI/" and "UI" list the same names. Something is left over, as
  // IsSafePath has refused an empty folder and a leading slash.
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  for (const fs::path& root : Roots()) {
    fs::path dir = root / prefix;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& entry : fs::directory_iterator(dir, ec)) {
      // The extension argument must include the dot, as path::extension() does.
      if (!entry.is_regular_file(ec) || entry.path().extension() != extension) continue;
      names.insert(prefix + "/" + entry.path().stem().string());
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace Engine
