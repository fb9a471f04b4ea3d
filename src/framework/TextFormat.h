// Composite formatting of message texts: "{0}", "{1:D2}", "{0:N0}", "{0:F2}", "{{" and "}}".
// Numbers keep their kind, so a format can pad, group or round them the way the message wants.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Common {

struct FormatArg {
  std::variant<int64_t, double, std::string> value;
  FormatArg(int v) : value(static_cast<int64_t>(v)) {}
  FormatArg(int64_t v) : value(v) {}
  FormatArg(float v) : value(static_cast<double>(v)) {}
  FormatArg(double v) : value(v) {}
  FormatArg(std::string v) : value(std::move(v)) {}
  FormatArg(const char* v) : value(std::string(v)) {}
  FormatArg(std::string_view v) : value(std::string(v)) {}
};

// Replaces each placeholder by its argument. A placeholder without an argument, or a brace that
// opens nothing, is left as written and logged once as a warning naming the format.
std::string FormatText(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace Common
