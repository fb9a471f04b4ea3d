// Packaged resources by content path ("UI/ReadyDialog", "Levels/12", "Data/MessageCfg").
//
// A path is looked up in the content roots in order: the build's generated content
// (BV_GENERATED_CONTENT_DIR: scrambled tables, rasterised art) first, then the source content
// (BV_CONTENT_DIR); an installed copy has one root, its <prefix>/share/brightvale (InstallLayout.h). Paths are relative
// and stay inside the roots: "..", absolute paths and backslashes are refused. A missing or unreadable resource is a
// logged warning naming the path and an empty answer, never a crash.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class Node;

class Resources {
 public:
  // The content roots, searched in order.
  static const std::vector<std::filesystem::path>& Roots();
  // Replaces the roots (the app's --content, tests). An empty list restores the built-in ones.
  static void SetRoots(std::vector<std::filesystem::path> roots);

  // True for a relative content path that cannot leave the roots.
  static bool IsSafePath(std::string_view path);
  // The first existing file for the path: tried as given, then with each extension (".png",
  // ".svg", ...) appended, root by root. A miss is not logged (callers that need the file report
  // it); a refused path is.
  static std::optional<std::filesystem::path> FindFile(std::string_view path,
                                                       std::initializer_list<std::string_view> extensions = {});

  // The whole text of the resource (tried as given, then with ".json", ".txt"); nullopt and a
  // warning when missing.
  static std::optional<std::string> TryLoadText(std::string_view path);
  // The same with "" for a miss.
  static std::string LoadText(std::string_view path);
  // Parsed JSON (tried as given, then with ".json"). A miss or a parse error (logged with the
  // file, line and column) answers a discarded value: check with is_discarded().
  static nlohmann::json LoadJson(std::string_view path);
  // Parses JSON text; errors are logged naming `source`. Discarded value on error.
  static nlohmann::json ParseJson(std::string_view text, std::string_view source);

  // Instantiates the template at path under parent (the active scene's root when null; see
  // TemplateRegistry); nullptr when missing.
  static Node* LoadTemplate(std::string_view path, Node* parent = nullptr);

  // Files for the loaders of other resource kinds; nullopt and a warning when missing.
  static std::optional<std::filesystem::path> SpriteFile(std::string_view path);  // .svg, .png
  static std::optional<std::filesystem::path> AudioFile(std::string_view path);   // .ogg, .wav
  static std::optional<std::filesystem::path> FontFile(std::string_view path);    // .ttf, .otf

  // Every content path (without extension) of files directly below a folder, sorted, one per
  // name (for loading all templates of a folder).
  static std::vector<std::string> List(std::string_view folder, std::string_view extension = ".json");
};

}  // namespace Engine
