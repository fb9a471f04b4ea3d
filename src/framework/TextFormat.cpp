/*
 * Expands placeholders in one pass over the format, copying other characters through. FormatText
 * picks the argument by index, then sends numbers to FormatCustom or FormatNumber depending on the
 * pattern; strings go in unchanged. A bad placeholder never stops the pass, it is copied as text.
 */
#include "framework/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.h"

namespace Common {
namespace {

// Inserts thousands commas into a string of whole digits.
std::string Group(std::string digits) {
  // digits may start with '-'
  size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
  // Works from the right, so an insertion does not shift the positions still to come: 1234567 gets
  // commas at 4 and then 1. Stopping above start keeps -123456 from becoming -,123,456.
  for (int i = static_cast<int>(digits.size()) - 3; i > static_cast<int>(start); i -= 3)
    digits.insert(static_cast<size_t>(i), ",");
  return digits;
}

std::string FormatNumber(double v, bool isInt, std::string_view pattern) {
  char kind = pattern.empty() ? 'G' : static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[0])));
  // Stays -1 when the pattern gives no digits, which F and N read as two decimals and D as a
  // minimum width of one.
  int precision = -1;
  if (pattern.size() > 1) precision = std::atoi(std::string(pattern.substr(1)).c_str());
  char buf[64];
  switch (kind) {
    case 'D': {
      long long n = static_cast<long long>(isInt ? v : std::llround(v));
      // The sign is added after padding, so it does not use up width: -5 with D2 gives -05. The
      // clamp to 40 keeps the padded digits within buf.
      std::snprintf(buf, sizeof buf, "%0*lld", std::clamp(precision, 1, 40), n < 0 ? -n : n);
      return (n < 0 ? "-" : "") + std::string(buf);
    }
    case 'F':
      std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 2 : precision, v);
      return buf;
    case 'N': {
      std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 2 : precision, v);
      std::string s = buf;
      size_t dot = s.find('.');
      // Only the whole part is grouped: 1234.5 with N gives 1,234.50. With N0 there is no dot, and
      // the whole string is grouped.
      return Group(s.substr(0, dot)) + (dot == std::string::npos ? "" : s.substr(dot));
    }
    default:
      if (isInt) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
      } else {
        std::snprintf(buf, sizeof buf, "%.15g", v);
      }
      return buf;
  }
}

// A custom numeric format of zeros and an optional leading literal (" 0" -> " 75").
std::string FormatCustom(double v, std::string_view pattern) {
  size_t zero = pattern.find('0');
  // Everything before the first zero is literal text, and the characters after the dot set the
  // decimals: " 0.0" with 7.5 gives " 7.5".
  std::string prefix(pattern.substr(0, zero));
  size_t dot = pattern.find('.', zero);
  int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return prefix + buf;
}

}  // namespace

std::string FormatText(std::string_view format, const std::vector<FormatArg>& args) {
  std::string out;
  bool warned = false;
  // Logs the first problem of a call only, so a format with several bad placeholders gives one
  // warning.
  auto warn = [&](std::string_view why) {
    if (!warned) Engine::Log::Warning("format \"" + std::string(format) + "\": " + std::string(why));
    warned = true;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // Doubled braces are tested before placeholders, so {{0}} comes out as {0} without looking up
    // an argument.
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    size_t close = format.find('}', i);
    if (close == std::string_view::npos) {
      warn("unclosed brace");
      out += format.substr(i);
      break;
    }
    std::string_view inside = format.substr(i + 1, close - i - 1);
    std::string_view indexText = inside.substr(0, inside.find(':'));
    std::string_view pattern =
        inside.find(':') == std::string_view::npos ? std::string_view{} : inside.substr(inside.find(':') + 1);
    bool numeric = !indexText.empty();
    // Digits only: a sign or a space in the index makes the placeholder bad.
    for (char d : indexText) numeric = numeric && d >= '0' && d <= '9';
    size_t index = numeric ? static_cast<size_t>(std::atoi(std::string(indexText).c_str())) : 0;
    if (!numeric || index >= args.size()) {
      warn(numeric ? "no argument " + std::string(indexText) : "bad placeholder");
      out += format.substr(i, close - i + 1);
      i = close;
      continue;
    }
    const auto& a = args[index].value;
    // A leading letter marks a standard pattern, so N0 is not custom although it contains a zero.
    bool custom = !pattern.empty() && pattern.find('0') != std::string_view::npos &&
                  !std::isalpha(static_cast<unsigned char>(pattern[0]));
    if (auto* s = std::get_if<std::string>(&a)) {
      out += *s;
    } else if (auto* n = std::get_if<int64_t>(&a)) {
      out += custom ? FormatCustom(static_cast<double>(*n), pattern)
                    : FormatNumber(static_cast<double>(*n), true, pattern);
    } else {
      double d = std::get<double>(a);
      out += custom ? FormatCustom(d, pattern) : FormatNumber(d, false, pattern);
    }
    // Continues at the closing brace; the loop's own increment steps past it.
    i = close;
  }
  return out;
}

}  // namespace Common
