// scramble-tables: writes the packaged (scrambled) form of the plain data tables.
//
//   scramble-tables --key KEY --out DIR content/Data/MessageCfg.json ...
//
// Each input must be a JSON array of row objects; it is checked before it is written, so a broken
// table stops the build with its path and the parser's reason instead of shipping a table the game
// can only log as unreadable. The output keeps the input's file name.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/TextScramble.h"

namespace fs = std::filesystem;
using Common::GameCore::IsValidTableKey;
using Common::GameCore::ScrambleUtf8;

namespace {

// Does one of two jobs, chosen by the arguments: prints one unscrambled file to stdout, or checks
// a list of tables and writes their scrambled copies to a directory. Both directions go through
// the same ScrambleUtf8 call, because XOR with the same key undoes itself. A table that fails any
// step is reported, counted and skipped, so one run shows the problems of the whole list. The exit
// status is 0 on success, 1 when a file failed and 2 for bad arguments.
void Usage(std::ostream& out) {
  out << "usage: scramble-tables --key KEY --out DIR TABLE.json...\n"
         "       scramble-tables --key KEY --unscramble FILE   (prints the plain text)\n"
         "Scrambles plain JSON data tables with the 8-character table key (XOR of each UTF-16\n"
         "code unit with the key character at position i mod 8) and writes them to DIR under\n"
         "the same file names. Every input must be a JSON array of objects.\n";
}

// Returns false only when the file cannot be opened, and then leaves out untouched; an empty file
// gives true and an empty string. Binary mode keeps line endings as they are on disk.
bool ReadFile(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string key, outDir, unscramble;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(std::cout);
      return 0;
    } else if (a == "--key" && i + 1 < argc) {
      key = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--unscramble" && i + 1 < argc) {
      unscramble = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      // An option that needs a value but comes last also ends up here, because its i + 1 < argc
      // test fails.
      std::cerr << "scramble-tables: unknown option " << a << "\n";
      Usage(std::cerr);
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  // Both modes need the key, so it is checked before either starts.
  if (!IsValidTableKey(key)) {
    std::cerr << "scramble-tables: the key must be 8 ASCII characters (build setting BV_TABLE_KEY)\n";
    return 2;
  }
  // This mode wins over the other: --out and any listed tables are ignored once --unscramble is
  // given.
  if (!unscramble.empty()) {
    std::string text;
    if (!ReadFile(unscramble, text)) {
      std::cerr << "scramble-tables: " << unscramble << ": cannot read\n";
      return 1;
    }
    auto plain = ScrambleUtf8(text, key);
    if (!plain) {
      std::cerr << "scramble-tables: " << unscramble << ": not UTF-8 text\n";
      return 1;
    }
    std::cout << *plain;
    return 0;
  }
  if (outDir.empty() || inputs.empty()) {
    Usage(std::cerr);
    return 2;
  }
  std::error_code ec;
  // With ec passed in, a failure does not throw; if the directory is missing afterwards, each
  // table reports "cannot write" below.
  fs::create_directories(outDir, ec);
  int failures = 0;
  for (const auto& input : inputs) {
    std::string text;
    if (!ReadFile(input, text)) {
      std::cerr << input << ": cannot read\n";
      ++failures;
      continue;
    }
    try {
      // The parsed document serves only as a check. What gets scrambled is the original text, so
      // spacing and key order survive. An empty array passes.
      auto doc = nlohmann::json::parse(text);
      if (!doc.is_array()) throw std::runtime_error("the table is not a JSON array of rows");
      for (size_t r = 0; r < doc.size(); ++r)
        if (!doc[r].is_object()) throw std::runtime_error("row " + std::to_string(r) + " is not an object");
    } catch (const std::exception& e) {
      std::cerr << input << ": " << e.what() << "\n";
      ++failures;
      continue;
    }
    auto scrambled = ScrambleUtf8(text, key);
    if (!scrambled) {
      std::cerr << input << ": not UTF-8 text\n";
      ++failures;
      continue;
    }
    // Only the last path component is kept, so a/X.json and b/X.json would share one output and
    // the later would replace the earlier.
    fs::path out = fs::path(outDir) / fs::path(input).filename();
    fs::path tmp = out;
    tmp += ".tmp";
    {
      // The inner block closes the stream before the rename. Writing to the .tmp name first means
      // that a failure caught here leaves an earlier output file as it was.
      std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
      o << *scrambled;
      if (!o) {
        std::cerr << out.string() << ": cannot write\n";
        ++failures;
        continue;
      }
    }
    fs::rename(tmp, out, ec);
    if (ec) {
      std::cerr << out.string() << ": " << ec.message() << "\n";
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
