// The packaged message table as translators hand it in: every key has a text in every language
// column, and each translation keeps the English text's placeholders and rich-text tags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// The first column, "message", is the English text that the other columns are compared with. A new
// language column is checked only once it is listed here.
const char* const kColumns[] = {"message", "de", "fr", "es", "pt", "jp", "ru", "th", "cn_sc", "cn_tr"};

nlohmann::json Table() {
  // If the file can't be opened the stream yields nothing and parse throws, so a wrong path fails
  // the tests instead of passing as an empty table.
  std::ifstream in(std::filesystem::path(BV_TEST_SOURCE_DIR) / "content/Data/MessageCfg.json");
  return nlohmann::json::parse(in);
}

// "{0}", "{1:D2}" as their argument numbers; "{{" and "}}" are literal braces.
std::multiset<std::string> Placeholders(const std::string& text) {
  static const std::regex re(R"(\{(\d+)(:[^}]*)?\})");
  // Doubled braces go first, or the pattern would find a placeholder inside them: "{{0}}" becomes
  // "0" and yields nothing.
  std::string plain = std::regex_replace(text, std::regex(R"(\{\{|\}\})"), "");
  std::multiset<std::string> out;
  // The whole match is kept, format included, so "{1}" and "{1:D2}" count as different. The
  // multiset ignores order but keeps repeats: a translation may swap {0} and {1} but not drop a
  // second {0}.
  for (std::sregex_iterator it(plain.begin(), plain.end(), re), end; it != end; ++it) out.insert((*it)[0]);
  return out;
}

// Rich-text tags (<color=..>, </color>, <b>, <quad ...>, <a href=..>).
std::multiset<std::string> Tags(const std::string& text) {
  // The \b stops a longer tag name from passing as a short one: "<br>" is not read as "<b".
  static const std::regex re(R"(</?(color|size|b|quad|a)\b[^>]*>)");
  std::multiset<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) out.insert((*it)[0]);
  return out;
}

std::string Join(const std::multiset<std::string>& s) {
  std::string out;
  for (auto& x : s) out += (out.empty() ? "" : " ") + x;
  return "[" + out + "]";
}

TEST(MessageTable, EveryKeyHasATextInEveryColumn) {
  nlohmann::json table = Table();
  ASSERT_TRUE(table.is_array());
  ASSERT_GT(table.size(), 100u);
  std::set<std::string> keys;
  for (const auto& row : table) {
    std::string key = row.value("key", "");
    EXPECT_FALSE(key.empty()) << row.dump();
    EXPECT_TRUE(keys.insert(key).second) << key << " is in the table twice";
    for (const char* column : kColumns) {
      auto it = row.find(column);
      // An absent column, a value that is not a string and a text of blanks alone all count as
      // missing.
      bool has =
          it != row.end() && it->is_string() && it->get<std::string>().find_first_not_of(" \t\n") != std::string::npos;
      EXPECT_TRUE(has) << key << ": no " << column << " text";
    }
  }
}

TEST(MessageTable, TranslationsKeepThePlaceholdersAndTagsOfTheEnglish) {
  for (const auto& row : Table()) {
    std::string key = row.value("key", "");
    std::string english = row.value("message", "");
    for (const char* column : kColumns) {
      std::string text = row.value(column, "");
      if (text.empty()) continue;  // reported by the test above
      EXPECT_EQ(Join(Placeholders(text)), Join(Placeholders(english)))
          << key << " / " << column << ": \"" << text << "\"";
      EXPECT_EQ(Join(Tags(text)), Join(Tags(english))) << key << " / " << column << ": \"" << text << "\"";
    }
  }
}

TEST(MessageTable, PlaceholderAndTagReadersSeeWhatTheyShould) {
  EXPECT_EQ(Join(Placeholders("Day {0}, {1:D2}:{2:D2} {{x}}")), "[{0} {1:D2} {2:D2}]");
  // The multiset sorts by character, and "/" comes before the letters, so the closing tags lead
  // whatever their place in the text.
  EXPECT_EQ(Join(Tags("<color=#ff0000>{0}</color> <b>x</b> y")), "[</b> </color> <b> <color=#ff0000>]");
  EXPECT_EQ(Join(Tags("a < b > c")), "[]");
}

// The texts players read that the game's design gives as fixed English words: each is a message
// whose English column is that text exactly, translated in the other nine columns (analytics and
// logs keep the English words).
TEST(MessageTable, TheFixedEnglishTextsPlayersReadAreTranslatedMessages) {
  struct Literal {
    const char* key;
    const char* english;
  };
  const Literal literals[] = {
      {"booster_bomb_desc", "Destroy all the adjacent tiles."},
      {"game_booster_bomb", "Select a tile for the bomb:"},
      {"regen_level_1", "Regenerating level."},
      {"regen_level_2", "Regenerating level.."},
      {"regen_level_3", "Regenerating level..."},
      {"network_error", "Network Error"},
  };
  nlohmann::json table = Table();
  for (const Literal& l : literals) {
    SCOPED_TRACE(l.key);
    const nlohmann::json* row = nullptr;
    for (const auto& r : table)
      if (r.value("key", "") == l.key) row = &r;
    ASSERT_NE(row, nullptr) << "no message " << l.key;
    EXPECT_EQ(row->value("message", ""), l.english);
    for (const char* column : kColumns) {
      std::string text = row->value(column, "");
      EXPECT_FALSE(text.empty()) << column;
      if (std::string(column) != "message") {
        EXPECT_NE(text, l.english) << column << " is still English";
      }
    }
  }
}

}  // namespace

// A device hint ("<key>_pad", "<key>_keys") stands in for a touch text: that text must exist.
TEST(MessageTable, EveryDeviceHintHasItsTouchText) {
  std::set<std::string> keys;
  for (const auto& row : Table()) keys.insert(row.value("key", ""));
  int hints = 0;
  for (const std::string& key : keys)
    for (const std::string suffix : {"_pad", "_keys"})
      if (key.size() > suffix.size() && key.ends_with(suffix)) {
        ++hints;
        EXPECT_TRUE(keys.count(key.substr(0, key.size() - suffix.size()))) << key << " has no touch text";
      }
  EXPECT_GT(hints, 0);
}
