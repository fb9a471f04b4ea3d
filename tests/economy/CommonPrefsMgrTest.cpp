#include "economy/CommonPrefsMgr.h"

#include <gtest/gtest.h>

#include <functional>

#include "EconomyTestSupport.h"
#include "economy/ProtectedSettings.h"
#include "engine/Log.h"

using Common::CommonPrefsMgr;

namespace {

class CommonPrefsMgrTest : public BvTest::ProfileTest {
 protected:
  CommonPrefsMgr& prefs = CommonPrefsMgr::Instance();
  Engine::Store& store() { return Engine::Store::Shared(); }
};

}  // namespace

// Vectors made with the default build settings, independently of this code:
//   printf '_coin_count' | md5sum
//   printf '1234' (NUL-padded to 16) | openssl enc -aes-256-cbc -nopad
//     -K $(printf brightvale-prefs-aes-key-32bytes | xxd -p -c 64) -iv $(printf bv-prefs-iv-16by | xxd -p -c 64)
//     | base64
TEST_F(CommonPrefsMgrTest, StoredFormMatchesAnIndependentTool) {
  EXPECT_EQ(CommonPrefsMgr::HashKey("_coin_count"), "1a5e45614b9a7687da939f7c075a68e3");
  EXPECT_EQ(CommonPrefsMgr::HashKey("_can_show_guide_Level1Step1"), "140da3202fb282e4364a1011b483d947");

  prefs.SetInt("_coin_count", 1234);
  EXPECT_FALSE(store().HasKey("_coin_count"));  // the logical key is never stored
  EXPECT_EQ(store().GetString("1a5e45614b9a7687da939f7c075a68e3"), "REbaErKSrhdewKs4GlmwFQ==");

  // Values written by openssl read back through a cold cache.
  struct Case {
    const char* key;
    const char* stored;
  } cases[] = {{"a", "REbaErKSrhdewKs4GlmwFQ=="},
               {"b", "rdEl8YWQMP2FMnCkk3HOSQ"},  // with or without padding
               {"c", "cKtLkGsWueZ/phrmF936Jg"},
               {"d", "P4rDHbko4avGayfnWHd98Q"}};
  for (auto& c : cases) store().SetString(CommonPrefsMgr::HashKey(c.key), c.stored);
  prefs.ClearCache();
  EXPECT_EQ(prefs.GetInt("a"), 1234);
  EXPECT_FLOAT_EQ(prefs.GetFloat("b"), 0.4f);
  EXPECT_EQ(prefs.GetString("c"), "user-7f3a");
  EXPECT_TRUE(prefs.GetBool("d"));
}

TEST_F(CommonPrefsMgrTest, TextFormsRoundTripThroughTheStore) {
  prefs.SetInt("i", -42);
  prefs.SetLong("l", 1700000000123LL);
  prefs.SetFloat("f", 0.95f);
  prefs.SetBool("t", true);
  prefs.SetBool("n", false);
  prefs.SetString("s", "Süß ✨");
  Restart();
  EXPECT_EQ(prefs.GetInt("i"), -42);
  EXPECT_EQ(prefs.GetLong("l"), 1700000000123LL);
  EXPECT_FLOAT_EQ(prefs.GetFloat("f"), 0.95f);
  EXPECT_TRUE(prefs.GetBool("t"));
  EXPECT_FALSE(prefs.GetBool("n", true));
  EXPECT_EQ(prefs.GetString("s"), "Süß ✨");
  // Booleans are the integers 1 and 0; a number read as the wrong kind reads 0.
  EXPECT_EQ(prefs.GetInt("t"), 1);
  EXPECT_EQ(prefs.GetInt("s"), 0);
  EXPECT_EQ(prefs.GetInt("f"), 0);
}

TEST_F(CommonPrefsMgrTest, MissRememberedWithTheFirstDefault) {
  EXPECT_EQ(prefs.GetInt("k", 5), 5);
  EXPECT_EQ(prefs.GetInt("k", 9), 5);  // the first read's default stays
  EXPECT_FALSE(prefs.HasKey("k"));     // ... without storing anything

  // A value that reaches the store behind the cache is seen only by a new process.
  store().SetString(CommonPrefsMgr::HashKey("k"), CommonPrefsMgr::EncryptValue("77"));
  EXPECT_EQ(prefs.GetInt("k", 5), 5);
  Restart();
  EXPECT_EQ(prefs.GetInt("k", 5), 77);

  prefs.SetInt("k", 8);
  EXPECT_EQ(prefs.GetInt("k", 5), 8);
  prefs.DeleteKey("k");
  EXPECT_FALSE(prefs.HasKey("k"));
  EXPECT_EQ(prefs.GetInt("k", 3), 3);

  prefs.SetInt("x", 1);
  prefs.CleanRecord();
  EXPECT_FALSE(prefs.HasKey("x"));
  EXPECT_EQ(prefs.GetInt("x", 6), 6);
}

TEST_F(CommonPrefsMgrTest, DamagedValuesReadAsAbsentWithAWarning) {
  struct Case {
    const char* what;
    std::function<void(const std::string& hashed)> plant;
    const char* logged;
  } cases[] = {
      {"not base64", [&](const std::string& k) { store().SetString(k, "!!not base64!!"); }, "does not decode"},
      {"not whole blocks", [&](const std::string& k) { store().SetString(k, "Zm9vYmFy"); }, "does not decode"},
      {"plain number", [&](const std::string& k) { store().SetString(k, "1234"); }, "does not decode"},
      {"not a stored text", [&](const std::string& k) { store().SetInt(k, 77); }, "is not a stored text"},
      {"bytes that are not UTF-8",
       [&](const std::string& k) { store().SetString(k, CommonPrefsMgr::EncryptValue("\xff\xfe\xc3\x28")); },
       "not UTF-8"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Log::Capture log;
    c.plant(CommonPrefsMgr::HashKey("_coin_count"));
    prefs.ClearCache();
    EXPECT_EQ(prefs.GetInt("_coin_count", 50), 50);
    EXPECT_TRUE(log.Contains(c.logged));
    prefs.ClearCache();
    EXPECT_EQ(prefs.GetString("_coin_count", "x"), "x");
    prefs.ClearCache();
    EXPECT_TRUE(prefs.GetBool("_coin_count", true));
  }
  // A text that holds no number (or no finite one) reads as the caller's default too.
  for (const char* text : {"", "12abc", "1e400", "nan", "inf"}) {
    SCOPED_TRACE(text);
    Engine::Log::Capture log;
    store().SetString(CommonPrefsMgr::HashKey("_cash_value"), CommonPrefsMgr::EncryptValue(text));
    prefs.ClearCache();
    EXPECT_EQ(prefs.GetFloat("_cash_value", 2.5f), 2.5f);
    EXPECT_TRUE(log.Contains("treated as absent"));
  }
  // A fresh write repairs the entry.
  prefs.SetInt("_coin_count", 10);
  Restart();
  EXPECT_EQ(prefs.GetInt("_coin_count"), 10);
}

TEST_F(CommonPrefsMgrTest, DistinctKeysNeverShareAnEntry) {
  const char* keys[] = {
      "_coin_count",       "_cash_value",       "_coin_count_last_updated", "_cash_count_last_updated",
      "_can_show_guide_A", "_can_show_guide_B", "lottery_service_user_id"};
  int i = 0;
  for (auto* k : keys) prefs.SetInt(k, ++i);
  Restart();
  i = 0;
  for (auto* k : keys) EXPECT_EQ(prefs.GetInt(k), ++i) << k;
}

TEST_F(CommonPrefsMgrTest, FrameworkPropertyDefaults) {
  EXPECT_EQ(prefs.VersionCodeForFirstInstall(), -1);
  EXPECT_EQ(prefs.FirstRunLocalTimestamp(), -1);
  EXPECT_EQ(prefs.LotteryServiceUserId(), "");
  EXPECT_TRUE(prefs.MusicOn());
  EXPECT_TRUE(prefs.SoundOn());
  EXPECT_TRUE(prefs.VibrationOn());
}

TEST_F(CommonPrefsMgrTest, FrameworkSwitchesOnTheProtectedStore) {
  Common::InstallProtectedSettings();
  auto& settings = Common::GameCore::Settings::Instance();
  EXPECT_TRUE(settings.GetBool("_MusicOn", true));
  settings.SetBool("_MusicOn", false);
  Restart();
  EXPECT_FALSE(prefs.MusicOn());
  EXPECT_FALSE(store().HasKey("_MusicOn"));  // hashed, not in clear
  Common::GameCore::Settings::Install(nullptr);
}
