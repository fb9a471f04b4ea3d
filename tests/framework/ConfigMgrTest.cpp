/*
 * Checks how config tables are unscrambled, parsed into typed rows, looked up and overlaid with
 * injected data, and how messages and sprites follow the language. Most tests write a scrambled
 * table into the fixture's content root, start a log capture and then query ConfigMgr, since
 * problems show up as log lines beside null or empty results. ConfigMgr keeps what it has loaded,
 * so a test that changes a file must reset the instance before asking again. The packaged tests
 * skip the fixture, point the content roots at real data and reset the shared state they rely on
 * themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "FrameworkFixture.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "framework/AudioCfg.h"
#include "framework/Utils.h"

using namespace Common::GameCore;

namespace {

// A minimal row type. Lookups that pass no table name find the file through kTableName, and
// completed counts how often the loader calls OnComplete on a row.
struct TestRowCfg : AbstractConfig {
  static constexpr std::string_view kTableName = "TestRowCfg";
  std::string label;
  int completed = 0;
  void OnComplete() override { ++completed; }
};
// Maps JSON names to members. The key lives in the base class but has to be listed here too, or
// rows would keep their default key.
void JsonFields(Engine::JsonFieldReader& f, TestRowCfg& r) { f("key", r.key)("label", r.label); }
// The pointer is never read; its type alone selects this overload.
[[maybe_unused]] std::string_view JsonTypeName(TestRowCfg*) { return "TestRowCfg"; }

class ConfigMgrTest : public fwtest::FrameworkTest {};

// Scrambling is an XOR with the key, so running it a second time with the same key must give back
// the text.
TEST(TextScramble, RoundTripsEveryLengthAndScript) {
  const std::string key = "Bv7!kQ2z";
  std::string alphabet = "a\"{}:,é中€😀\n\tZ";  // ASCII, Latin-1, CJK, a surrogate pair, controls
  // Lengths from 0 to 40 cover the empty text, texts shorter than the eight-unit key and five full
  // turns of it.
  for (size_t len = 0; len <= 40; ++len) {
    std::string text;
    auto units = Utf8ToUtf16(alphabet);
    std::u16string u;
    // Length is counted in UTF-16 units. The alphabet has 14 of them with the emoji at indexes 9
    // and 10, so len 10 ends on its first half and is tested with 9 units instead.
    for (size_t i = 0; u.size() < len; ++i) u.push_back((*units)[i % units->size()]);
    // Never cut a surrogate pair in half: that would not be valid input.
    if (!u.empty() && u.back() >= 0xD800 && u.back() < 0xDC00) u.pop_back();
    text = Utf16ToUtf8(u);
    auto scrambled = ScrambleUtf8(text, key);
    // The ASCII key changes only the low seven bits of a unit, so both halves of a surrogate pair
    // stay in their ranges and the scrambled text can still be written as UTF-8.
    ASSERT_TRUE(scrambled) << len;
    auto back = ScrambleUtf8(*scrambled, key);
    ASSERT_TRUE(back) << len;
    EXPECT_EQ(*back, text) << "length " << len;
    // An empty text scrambles to itself, so only the others must differ.
    if (!text.empty()) {
      EXPECT_NE(*scrambled, text);
    }
  }
}

TEST(TextScramble, XorsCodeUnitsWithTheKeyModuloEight) {
  std::u16string key = u"ABCDEFGH";
  // Ten units against a key of eight make the key wrap: '0' ^ 'A' is 0x71 at index 0, and '8' at
  // index 8 meets 'A' again and gives 0x79.
  std::u16string text = u"0123456789";
  auto out = TextDecrypt(text, key);
  for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(out[i], text[i] ^ key[i % 8]) << i;
  // The bytes FF and FE never occur in UTF-8, so there is nothing to convert and the result is
  // empty. The length is passed explicitly to take exactly these two bytes.
  EXPECT_FALSE(ScrambleUtf8(std::string("\xff\xfe", 2), "Bv7!kQ2z"));  // not UTF-8
}

TEST_F(ConfigMgrTest, LoadsTypedRowsAndKeepsTheFirstOfADuplicateKey) {
  WriteTable("TestRowCfg", R"([{"key":5,"label":"first"},{"key":7,"label":"other"},{"key":5,"label":"second"}])");
  // The capture starts before the manager is touched, because the duplicate is reported while the
  // table loads.
  Engine::Log::Capture log;
  auto& cfg = ConfigMgr::Instance();
  const TestRowCfg* row = cfg.GetConfig<TestRowCfg>(5);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label, "first");
  // OnComplete has run exactly once on the row that was kept.
  EXPECT_EQ(row->completed, 1);
  int dupLines = 0;
  // The comparison adds 1 for each matching line, so the check below also fails if the duplicate
  // is reported twice. The text says that id 5 is repeated in the table.
  for (auto& l : log.Lines()) dupLines += l.find("TestRowCfg.json中，id=5，有重复") != std::string::npos;
  EXPECT_EQ(dupLines, 1);
  EXPECT_EQ(cfg.GetAllConfig<TestRowCfg>().size(), 2u);
  // The filter sees each kept row; 5 > 5 is false, so only key 7 passes.
  auto filtered = cfg.GetAllConfig<TestRowCfg>("TestRowCfg", [](const TestRowCfg& r) { return r.key > 5; });
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_EQ(filtered[0]->label, "other");

  // An unknown key gives a null pointer and a log line saying that the table has no such row, so
  // callers must test the result.
  EXPECT_EQ(cfg.GetConfig<TestRowCfg>(99), nullptr);
  EXPECT_TRUE(log.Contains("表TestRowCfg上没有此数据99"));
}

TEST_F(ConfigMgrTest, BrokenOrMissingTablesAreLoggedWithThePathAndLeftEmpty) {
  struct Case {
    const char* name;
    std::string plain;  // empty: no file at all
    const char* expect;
  };
  // The four cases fail at different stages: no file, text that breaks off, a field of the wrong
  // type, and valid JSON whose top level is an object.
  std::vector<Case> cases = {
      {"missing", "", "load json config file fail! path=Data/TestRowCfg"},
      {"not json", "[{\"key\":1,", "Data/TestRowCfg: cannot read the table"},
      {"wrong field type", R"([{"key":"one"}])", "Data/TestRowCfg: cannot read the table"},
      {"not an array", R"({"key":1})", "not a JSON array"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the table of the previous case. When there is none, remove() just returns false.
    std::filesystem::remove(dir_ / "content/Data/TestRowCfg.json");
    if (!c.plain.empty()) WriteTable("TestRowCfg", c.plain);
    // A failed table counts as loaded, so without a reset the next case would be answered from the
    // previous one and its file would not be read.
    ConfigMgr::ResetInstance();
    Engine::Log::Capture log;
    EXPECT_EQ(ConfigMgr::Instance().GetConfig<TestRowCfg>(1), nullptr);
    EXPECT_TRUE(log.Contains(c.expect));
    // Loaded means that the load was attempted, not that it worked; callers can't use it to tell a
    // broken table from a good one.
    EXPECT_TRUE(ConfigMgr::Instance().IsLoaded("TestRowCfg"));
    EXPECT_TRUE(ConfigMgr::Instance().GetAllConfig<TestRowCfg>().empty());
  }
}

TEST_F(ConfigMgrTest, InjectionAddsAndReplacesRowsAndKeepsRowsBeforeAFailure) {
  WriteTable("TestRowCfg", R"([{"key":1,"label":"packaged"}])");
  auto& cfg = ConfigMgr::Instance();
  Engine::Log::Capture log;
  // Injected text is plain JSON, unlike the scrambled file. Here a row with a known key replaces
  // the old one, the reverse of loading, where the first row wins.
  cfg.InjectCoinfig<TestRowCfg>(R"([{"key":1,"label":"remote"},{"key":2,"label":"new"}])");
  EXPECT_EQ(cfg.GetConfig<TestRowCfg>(1)->label, "remote");
  EXPECT_EQ(cfg.GetConfig<TestRowCfg>(2)->label, "new");
  EXPECT_TRUE(log.Contains("TestRowCfg.json中，id=1，注入新数据"));

  // Rows are applied as they are read, so row 3 stays although the next one fails on its text key.
  // A failed injection is not rolled back.
  cfg.InjectCoinfig<TestRowCfg>(R"([{"key":3,"label":"ok"},{"key":"bad"}])");
  EXPECT_NE(cfg.GetConfig<TestRowCfg>(3), nullptr);
  EXPECT_TRUE(log.Contains("TestRowCfg注入数据源有误:\""));
}

TEST_F(ConfigMgrTest, MessageColumnFollowsTheLanguageWithoutFallback) {
  // The second hello row must lose to the first, and only_en has no translated columns, which
  // shows whether a language falls back to the message column.
  WriteTable("MessageCfg", R"([
    {"key":"hello","message":"Hello","de":"Hallo","fr":"Bonjour","cn_sc":"你好","cn_tr":"妳好","jp":"こんにちは"},
    {"key":"hello","message":"duplicate"},
    {"key":"only_en","message":"English only"}])");
  Engine::Log::Capture log;
  // The message table is read as the instance is created: its duplicate is logged before any
  // message has been asked for.
  auto& cfg = ConfigMgr::Instance();
  EXPECT_TRUE(log.Contains("MessageCfg.json中，key=hello，有重复"));

  // Before the host interface is installed every message reads "".
  EXPECT_EQ(cfg.GetMessage("hello"), "");

  struct Case {
    const char* code;
    const char* hello;
    const char* onlyEn;
  };
  // Languages with a column of their own get "" when the cell is missing, not the English text.
  // Codes without one, such as ko, en and the bare zh, read the message column. The ja code reads
  // the column named jp.
  for (Case c : {Case{"de", "Hallo", ""}, Case{"fr", "Bonjour", ""}, Case{"ja", "こんにちは", ""},
                 Case{"zh-cn", "你好", ""}, Case{"zh-tw", "妳好", ""}, Case{"zh", "Hello", "English only"},
                 Case{"ko", "Hello", "English only"}, Case{"en", "Hello", "English only"}}) {
    SCOPED_TRACE(c.code);
    // The manager stays the same while the interface changes, so the column is chosen at each
    // lookup and a language switch needs no reload.
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(Common::LanguageFromCode(c.code)));
    EXPECT_EQ(cfg.GetMessage("hello"), c.hello);
    EXPECT_EQ(cfg.GetMessage("only_en"), c.onlyEn);
  }

  // The rounds above may have logged lines of their own, and an empty key must add none.
  log.Clear();
  EXPECT_EQ(cfg.GetMessage(""), "");
  EXPECT_TRUE(log.Lines().empty());
  // Unlike the empty key, an unknown one is reported, though the caller gets the same empty text.
  EXPECT_EQ(cfg.GetMessage("nope"), "");
  EXPECT_TRUE(log.Contains("MessageCfg.json中，key=nope，不存在"));
}

TEST_F(ConfigMgrTest, MessageFormatFillsNumberedPlaceholders) {
  WriteTable("MessageCfg",
             R"([{"key":"lvl","message":"Level {0}"},{"key":"t","message":"{0:D2}:{1:D2} {2:N0} {3:F2} {{x}}"}])");
  Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(Common::ELanguage::Other));
  auto& cfg = ConfigMgr::Instance();
  EXPECT_EQ(cfg.GetMessageFormat("lvl", {12}), "Level 12");
  // D2 pads 5 to 05, N0 groups 1234567 by thousands, F2 writes 2.5 with two decimals, and doubled
  // braces come out as single ones.
  EXPECT_EQ(cfg.GetMessageFormat("t", {5, 7, 1234567, 2.5}), "05:07 1,234,567 2.50 {x}");
  // The space after the colon is part of the number format, so 75.4 is rounded to 75 and written
  // with a space in front.
  EXPECT_EQ(Common::FormatText("{0: 0}%", {75.4}), " 75%");
  Engine::Log::Capture log;
  // Placeholders count from 0, so one argument fills only {0}. The unfilled {1} stays in the text
  // and is logged.
  EXPECT_EQ(Common::FormatText("a {1}", {1}), "a {1}");
  EXPECT_TRUE(log.Contains("no argument 1"));
}

TEST_F(ConfigMgrTest, LocalisedSpriteTriesTheLanguageAtlasThenThePlainOne) {
  using Common::ELanguage;
  // An empty drawing is enough, since the test compares only the paths of the sprites found.
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"></svg>)";
  struct Case {
    ELanguage language;
    const char* suffix;
  };
  // Each language is paired with the folder suffix it should use; Other has none and stands for
  // the plain atlas.
  const Case cases[] = {{ELanguage::French, "_fr"},
                        {ELanguage::German, "_de"},
                        {ELanguage::Japanese, "_jp"},
                        {ELanguage::Portuguese, "_pt"},
                        {ELanguage::Russian, "_ru"},
                        {ELanguage::Spanish, "_es"},
                        {ELanguage::Thai, "_th"},
                        {ELanguage::ChineseSimplified, "_cn-sc"},
                        {ELanguage::ChineseTraditional, "_cn-tr"},
                        {ELanguage::Other, ""}};
  WriteContent("UI/Atlas/LangTitle/logo.svg", svg);
  // This picture is written only to the plain atlas, so the languages have to fall back for a
  // single sprite even though their own atlas exists.
  WriteContent("UI/Atlas/LangTitle/plain_only.svg", svg);
  for (const Case& c : cases)
    if (*c.suffix) WriteContent(std::string("UI/Atlas/LangTitle") + c.suffix + "/logo.svg", svg);
  // Paths not starting with "Lang" are never suffixed, even when a suffixed folder exists.
  WriteContent("UI/Atlas/Title/logo.svg", svg);
  WriteContent("UI/Atlas/Title_de/logo.svg", svg);
  // A language whose atlas is missing altogether takes the plain one.
  WriteContent("UI/Atlas/LangBadge/badge.svg", svg);
  // Sprites looked up earlier may be cached, so the cache is cleared once the files are in place.
  Engine::Sprites::Clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    Common::SetDeviceLanguage(c.language);
    auto s = Brightvale::Utils::LoadSpriteWithAtlas("LangTitle", "logo");
    ASSERT_TRUE(s);
    // The path of a sprite shows which atlas it came from; it carries no file extension.
    EXPECT_EQ(s->path, std::string("UI/Atlas/LangTitle") + c.suffix + "/logo");
    s = Brightvale::Utils::LoadSpriteWithAtlas("LangTitle", "plain_only");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, "UI/Atlas/LangTitle/plain_only");
    s = Brightvale::Utils::LoadSpriteWithAtlas("LangBadge", "badge");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->path, "UI/Atlas/LangBadge/badge");
    // When neither the language atlas nor the plain one has the picture, the result is null.
    EXPECT_FALSE(Brightvale::Utils::LoadSpriteWithAtlas("LangTitle", "none"));
    EXPECT_EQ(Brightvale::Utils::LoadSpriteWithAtlas("Title", "logo")->path, "UI/Atlas/Title/logo");
  }
}

// The shipped compliment pictures: every language has its own three, at the words' natural size.
TEST(PackagedArt, EveryLanguageHasItsThreeComplimentPictures) {
  using Common::ELanguage;
  // This test has no fixture, so it sets the content root itself, to the source tree and not to a
  // temporary directory.
  Engine::Resources::SetRoots({std::filesystem::path(BV_TEST_SOURCE_DIR) / "content"});
  Engine::Sprites::Clear();
  const ELanguage languages[] = {ELanguage::Other,
                                 ELanguage::French,
                                 ELanguage::German,
                                 ELanguage::Japanese,
                                 ELanguage::Portuguese,
                                 ELanguage::Russian,
                                 ELanguage::Spanish,
                                 ELanguage::Thai,
                                 ELanguage::ChineseSimplified,
                                 ELanguage::ChineseTraditional};
  for (ELanguage language : languages) {
    Common::SetDeviceLanguage(language);
    // For Other the suffix is empty, so the expected atlas is the plain one.
    std::string atlas = "UI/Atlas/LangCompliments" + std::string(Common::AtlasSuffix(language));
    for (const char* name : {"Good", "Super", "Yummy"}) {
      SCOPED_TRACE(atlas + "/" + name);
      auto s = Brightvale::Utils::LoadSpriteWithAtlas("LangCompliments", name);
      ASSERT_TRUE(s);
      EXPECT_EQ(s->path, atlas + "/" + name);  // its own picture, not the English fallback
      EXPECT_EQ(s->size.x, 400);
      EXPECT_EQ(s->size.y, 140);
    }
  }
  // The device language is shared by the whole process and would otherwise stay Thai or Chinese
  // for the tests that follow.
  Common::ResetDeviceLanguage();
  Engine::Sprites::Clear();
}

// The packaged tables, as the build scrambled them: they read with the build's key and the
// message table holds every key the game looks up.
TEST(PackagedTables, ReadWithTheBuildKeyAndHoldEveryMessageKey) {
  Engine::Resources::SetRoots({std::filesystem::path(BV_BINARY_DIR) / "content"});
  // An instance left from another test would still hold tables from other roots, so it is dropped
  // once the new root is set.
  ConfigMgr::ResetInstance();
  // Without an interface every message reads empty, and the whole list below would be reported as
  // missing.
  Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(Common::ELanguage::Other));
  Engine::Log::Capture log;
  auto& cfg = ConfigMgr::Instance();
  EXPECT_GT(cfg.MessageCount(), 100u) << "is the data-tables build step part of the build?";
  // A key added to the game's lookups has to be added here too, or its absence from the table goes
  // unnoticed.
  const char* keys[] = {"game_booster_remove",
                        "game_booster_switch",
                        "game_booster_cross",
                        "confirm_sure",
                        "confirm_life_wasted",
                        "confirm_life_quit",
                        "game_reach_score",
                        "ready_level",
                        "ready_all",
                        "game_booster_toast",
                        "home_bonus",
                        "home_daily",
                        "home_cash_out",
                        "home_full",
                        "ready_goal",
                        "ready_score",
                        "ready_select_booster",
                        "ready_play",
                        "ready_unlock_Level",
                        "ready_unlock",
                        "win_title",
                        "win_score",
                        "win_record",
                        "win_better",
                        "win_players",
                        "win_next",
                        "win_coins",
                        "retry_failed",
                        "retry_retry",
                        "buy_moves_title",
                        "buy_moves_playing",
                        "get_lives_title",
                        "get_lives_keep",
                        "get_lives_free",
                        "open_booster_title",
                        "open_booster_free",
                        "open_booster_sold_out",
                        "open_booster_sold_out_toast",
                        "open_booster_moves",
                        "open_booster_flower",
                        "open_booster_rocket",
                        "setting_title",
                        "setting_term_use",
                        "setting_privacy",
                        "guide_swap",
                        "guide_try_again",
                        "guide_limited",
                        "guide_reach_goal",
                        "guide_match4",
                        "guide_line_blast",
                        "guide_one_more",
                        "guide_double_tap",
                        "guide_continue",
                        "guide_L_shape",
                        "guide_check_out",
                        "guide_T_shape",
                        "guide_tap_balloon",
                        "guide_remove_blue",
                        "guide_flower",
                        "guide_remove_green",
                        "guide_easier",
                        "guide_gift",
                        "guide_fallen_leaves",
                        "guide_clean_up",
                        "guide_magic_hat",
                        "guide_collect",
                        "guide_strawberry",
                        "guide_lead_bottom",
                        "guide_two_kinds",
                        "guide_try_lead",
                        "guide_open_booster",
                        "balance_congratulate",
                        "balance_real_money",
                        "daily_reward_title",
                        "daily_reward_day",
                        "daily_reward_next",
                        "daily_reward_more",
                        "level_reward_continue",
                        "level_reward_claim",
                        "level_reward_title",
                        "level_reward_more",
                        "level_reward_open",
                        "level_reward_balance",
                        "level_reward_cash_out",
                        "balance_redeem",
                        "balance_ok",
                        "balance_title",
                        "balance_paypal",
                        "balance_congratulate_title",
                        "redeem_get_coin",
                        "redeem_get_balance",
                        "redeem_get_declare",
                        "rate_first",
                        "rate_title",
                        "rate_five_star",
                        "rate_submit",
                        "rate_thanks",
                        "help_tips",
                        "help_match",
                        "help_limited",
                        "help_reach_goal",
                        "network_error_title",
                        "network_error_check",
                        "network_error_retry",
                        "network_error_video_inavaliable"};
  // The missing keys are gathered first, so one run names them all and does not stop at the first.
  // A key whose message is blank counts as missing too.
  std::vector<std::string> missing;
  for (const char* k : keys)
    if (cfg.GetMessage(k).empty()) missing.push_back(k);
  EXPECT_TRUE(missing.empty()) << "missing or empty: " << ::testing::PrintToString(missing);
  const AudioCfg* click = cfg.GetConfig<AudioCfg>(1);
  ASSERT_NE(click, nullptr);
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_NE(cfg.GetConfig<AudioCfg>(id), nullptr) << id;
  // The capture has been running since before the load, so this covers duplicates in both the
  // message table and the audio table.
  EXPECT_FALSE(log.Contains("有重复"));
  // The roots, the manager and the interface outlive this test, so they are put back to empty for
  // the next one.
  Engine::Resources::SetRoots({});
  ConfigMgr::ResetInstance();
  Common::AppFace::AssembleAppFace(nullptr);
}

}  // namespace

namespace {
// A separate row type whose field stands for a value that must stay out of the log.
struct KeyedCfg : Common::GameCore::AbstractConfig {
  static constexpr std::string_view kTableName = "KeyedCfg";
  std::string apiSecret;
};
// The field has to be mapped, so that the first row parses with its value before the second one
// fails.
void JsonFields(Engine::JsonFieldReader& f, KeyedCfg& r) { f("key", r.key)("apiSecret", r.apiSecret); }
[[maybe_unused]] std::string_view JsonTypeName(KeyedCfg*) { return "KeyedCfg"; }

TEST_F(ConfigMgrTest, AFailedInjectionNeverLogsServiceKeys) {
  Engine::Log::Capture log;
  // The first row is valid and the text key of the second breaks the parse. The failure must be
  // logged under the table's name, but without quoting the injected text as far as the value in
  // it.
  ConfigMgr::Instance().InjectCoinfig<KeyedCfg>(R"([{"key":1,"apiSecret":"s3cr3t-value"},{"key":"x"}])");
  EXPECT_TRUE(log.Contains("KeyedCfg注入数据源有误:"));
  EXPECT_FALSE(log.Contains("s3cr3t-value"));
}
}  // namespace
