// Damaged stored state thrown at a start: a profile made by one short run gets wrong-type,
// non-text, empty, huge, negative and out-of-range values planted under every key the game reads
// (found in the sources and in the store the run left), in the plain store and the protected
// store, and broken copies of the files kept beside the store. Each start, plus a short autopilot
// stretch, must end normally and in time, keep the progress that was not damaged, and say in its
// log what it treated as absent. Seeded (BV_FUZZ_SEED replays a failure); a failing run is cut
// down to the one planted value that ends it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "economy/CommonPrefsMgr.h"
#include "engine/Store.h"
#include "network/ServicesProcess.h"
#include "support/HeadlessRun.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Keys named in the sources: the key constants and the literal first argument of every typed
// store read or write, and the prefixes of composed keys (a level number or a member name follows).
std::set<std::string> KeysInSources() {
  const std::regex call(R"re((?:Get|Set)(?:String|Int|Long|Float|Bool)\(\s*"([^"\\]+)")re");
  const std::regex composed(R"re(\bKey\(\s*"([^"\\]+)")re");
  // Key constants by name (kJournalKey), and any named constant whose text has a key's form
  // (kLotteryServiceUserId, NextLevel): planting a value nobody reads is harmless.
  const std::regex constant(
      R"re(\bk[A-Za-z]*Key\s*=\s*"([^"\\]+)"|constexpr[^=;(]*\b\w+\s*=\s*"([a-z_][a-z0-9_]*)")re");
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(BV_TEST_SOURCE_DIR) / "src")) {
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = ReadAll(entry.path());
    if (text.find("Store") == std::string::npos && text.find("Prefs") == std::string::npos &&
        text.find("Key") == std::string::npos)
      continue;
    for (const auto* re : {&call, &constant}) {
      for (std::sregex_iterator it(text.begin(), text.end(), *re), end; it != end; ++it)
        keys.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    for (std::sregex_iterator it(text.begin(), text.end(), composed), end; it != end; ++it) {
      const std::string prefix = (*it)[1];
      for (const char* tail : {"1", "2", "0", "AddMoves", "Lollipop"}) keys.insert(prefix + tail);
    }
  }
  return keys;
}

// Every key a store file holds.
std::vector<std::string> StoredKeys(const fs::path& file) {
  std::vector<std::string> keys;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key FROM kv", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return keys;
}

// One planted value: where it goes, what it is, and whether the reading tier can tell it is
// damage (a wrong type, bytes that are not text, a value that does not decode or is no number),
// so the log must name it when the key is read.
struct Plant {
  std::string key;      // the stored key (hashed for the protected store)
  std::string logical;  // the key the game names, for messages
  bool isProtected = false;
  int variant = 0;
};

constexpr int kVariants = 13;

const char* VariantName(bool isProtected, int v) {
  static const char* const plain[kVariants] = {"wrong type",
                                               "not UTF-8",
                                               "empty text",
                                               "huge text",
                                               "-1",
                                               "int64 min",
                                               "int64 max",
                                               "infinite float",
                                               "number text",
                                               "2147483648",
                                               "JSON list of wrong members",
                                               "JSON object of wrong members",
                                               "-2^63 as text"};
  static const char* const protectedNames[kVariants] = {"wrong type",
                                                        "not Base64",
                                                        "not UTF-8",
                                                        "empty text",
                                                        "huge text",
                                                        "-1",
                                                        "int64 min as text",
                                                        "20 digits",
                                                        "broken JSON text",
                                                        "nan",
                                                        "JSON list of wrong members",
                                                        "JSON object of wrong members",
                                                        "int64 max as text"};
  return isProtected ? protectedNames[v] : plain[v];
}

// Well-formed JSON whose members have the wrong kinds, under the names stored records use.
constexpr const char* kWrongMembers =
    R"({"rid":5,"name":[],"cash":"x","coins":{},"ids":"1","at":null,"point":[],"data":7,"configs":true,)"
    R"("version":"v","list":{},"code":[],"items":3,"marks":"m"})";

void PlantValue(Engine::Store& store, const Plant& p) {
  const std::string huge(256 * 1024, '9');
  const std::string list = std::string("[") + kWrongMembers + ",[1],null]";
  const std::string notText = "\xff\xfe\xc3\x28 \xed\xa0\x80";
  if (!p.isProtected) {
    switch (p.variant) {
      case 0:
        if (store.TypeOf(p.key) == Engine::Store::Type::String)
          store.SetInt(p.key, 7);
        else
          store.SetString(p.key, "seven");
        break;
      case 1:
        store.SetString(p.key, notText);
        break;
      case 2:
        store.SetString(p.key, "");
        break;
      case 3:
        store.SetString(p.key, huge);
        break;
      case 4:
        store.SetInt(p.key, -1);
        break;
      case 5:
        store.SetInt(p.key, std::numeric_limits<int64_t>::min());
        break;
      case 6:
        store.SetInt(p.key, std::numeric_limits<int64_t>::max());
        break;
      case 7:
        store.SetFloat(p.key, std::numeric_limits<float>::infinity());
        break;
      case 8:
        store.SetString(p.key, "12");
        break;
      case 9:
        store.SetInt(p.key, int64_t{1} << 31);
        break;
      case 10:
        store.SetString(p.key, list);
        break;
      case 11:
        store.SetString(p.key, kWrongMembers);
        break;
      default:
        store.SetString(p.key, "-9223372036854775808");
        break;
    }
    return;
  }
  using Common::CommonPrefsMgr;
  switch (p.variant) {
    case 0:
      store.SetInt(p.key, 5);
      break;
    case 1:
      store.SetString(p.key, "%%% not base64 %%%");
      break;
    case 2:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue(notText));
      break;
    case 3:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue(""));
      break;
    case 4:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue(huge));
      break;
    case 5:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("-1"));
      break;
    case 6:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("-9223372036854775808"));
      break;
    case 7:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("99999999999999999999"));
      break;
    case 8:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("{\"broken\": ["));
      break;
    case 9:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("nan"));
      break;
    case 10:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue(list));
      break;
    case 11:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue(kWrongMembers));
      break;
    default:
      store.SetString(p.key, CommonPrefsMgr::EncryptValue("9223372036854775807"));
      break;
  }
}

// Damage the reading tier itself can see (the log must name the key when it is read).
bool TierSeesDamage(const Plant& p) {
  if (!p.isProtected) return p.variant == 0 || p.variant == 1;
  return p.variant <= 2;
}

// A broken copy of a file kept beside the store.
struct FileDamage {
  const char* name;
  int kind;  // 0 empty, 1 not text, 2 huge, 3 directory, 4 FIFO, 5 endless device, 6 broken JSON, 7 wrong types
};

void DamageFile(const fs::path& file, int kind) {
  std::error_code ec;
  fs::remove_all(file, ec);
  switch (kind) {
    case 3:
      fs::create_directories(file);
      return;
    case 4:
      ::mkfifo(file.c_str(), 0644);
      return;
    case 5:
      fs::create_symlink("/dev/zero", file);
      return;
    default:
      break;
  }
  std::ofstream out(file, std::ios::binary);
  if (kind == 1) out << "\xff\xfe\xc3\x28\n";
  if (kind == 2) out << std::string(size_t{6} << 20, '{');
  if (kind == 6) out << "{\"cash\": 1.5, \"user_id\": ";
  if (kind == 7) out << "{\"cash\": \"lots\", \"point\": [], \"currency\": 5, \"user_id\": {}, \"width\": \"wide\"}";
}

constexpr const char* kFileKinds[] = {"empty",  "not text",       "huge",        "a directory",
                                      "a FIFO", "/dev/zero link", "broken JSON", "wrong member types"};

class StoredStateFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* env = std::getenv("BV_FUZZ_SEED");
    seed_ = env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 10)) : 20270103u;
    services_ = std::make_unique<NetTest::ServicesProcess>(
        std::vector<std::string>{"--quiet", "--time-offset", std::to_string(TestSupport::MinutesToNoonUtc(0)) + "m"},
        dir_.Path() / "services.db");
    ASSERT_TRUE(services_->Running());
    // The profile every case starts from: one short run that plays a level or two.
    seedProfile_ = dir_.Path() / "seed";
    // Game time does not wait for the stand-in: enough of it that a loaded machine still wins a level.
    ASSERT_EQ(Run(seedProfile_, "seed", 600, 120), 0) << TestSupport::LastLine(dir_.Path() / "seed.log", "");
    Engine::Store store(seedProfile_);
    nextLevel_ = store.GetInt("next_level", 0);
    stars1_ = store.GetInt("level_stars_1", 0);
    ASSERT_GE(nextLevel_, 2) << "the short run won no level: " << TestSupport::LastLine(dir_.Path() / "seed.log", "");
  }

  // Runs the game headless under the autopilot on `profile`; its exit status (137: killed as hung).
  int Run(const fs::path& profile, const std::string& name, int seconds, int killAfterSeconds = 20) {
    lastLog_ = dir_.Path() / (name + ".log");
    const std::string game = (fs::path(BV_BINARY_DIR) / "brightvale").string();
    const std::string command = "TZ=UTC SDL_AUDIODRIVER=dummy timeout -s KILL " + std::to_string(killAfterSeconds) +
                                " '" + game + "' --headless --autopilot --seconds " + std::to_string(seconds) +
                                " --seed " + std::to_string(seed_) + " --profile '" + profile.string() +
                                "' --services " + services_->Origin() + " > '" + lastLog_.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // True when the last run's autopilot pressed anything (it got past the loading view).
  bool Pressed() const {
    const auto summary = TestSupport::AutopilotSummary(lastLog_);
    return summary.is_object() && summary.value("presses", 0) > 0;
  }

  fs::path FreshCopy(const std::string& name) {
    const fs::path profile = dir_.Path() / name;
    fs::remove_all(profile);
    fs::copy(seedProfile_, profile, fs::copy_options::recursive);
    return profile;
  }

  // Plants `plants` in a copy of the seed profile and runs it; "" when the run held.
  std::string Try(const std::vector<Plant>& plants, const std::string& name) {
    auto planted = [&] {
      const fs::path profile = FreshCopy(name);
      Engine::Store store(profile);
      Engine::Store::Transaction t(store);
      for (const auto& p : plants) PlantValue(store, p);
      return profile;
    };
    fs::path profile = planted();
    int status = Run(profile, name, 30);
    // A start that never gets past its loading view hangs as surely as one that never returns.
    // The headless clock does not wait for the stand-in's answers, so on a loaded machine 30 s of
    // game time can pass before they arrive: such a start is tried again with ten times as long.
    if (status == 0 && !Pressed()) {
      profile = planted();
      status = Run(profile, name, 300, 120);
    }
    std::string problem;
    if (status != 0) problem = "exit status " + std::to_string(status) + ": " + TestSupport::LastLine(lastLog_, "");
    if (problem.empty() && !Pressed())
      problem = "the start never reached a screen to press: " + TestSupport::LastLine(lastLog_, "");
    bool plantedNext = false, plantedStars = false;
    for (const auto& p : plants) {
      plantedNext = plantedNext || p.key == "next_level";
      plantedStars = plantedStars || p.key == "level_stars_1";
    }
    if (problem.empty()) {
      Engine::Store store(profile);
      if (!plantedNext && store.GetInt("next_level", 0) < nextLevel_) problem = "next_level went back";
      if (!plantedStars && store.GetInt("level_stars_1", 0) < stars1_) problem = "the stars of level 1 were lost";
    }
    if (problem.empty()) {
      const std::string log = ReadAll(lastLog_);
      for (const auto& p : plants) {
        // Keys every start reads: the log must say what it found in them.
        const auto& reads = p.isProtected ? protectedStartReads_ : plainStartReads_;
        if (!TierSeesDamage(p) || !reads.count(p.logical)) continue;
        if (log.find("\"" + p.logical + "\"") == std::string::npos) {
          problem = "the log does not name \"" + p.logical + "\" (" + VariantName(p.isProtected, p.variant) + ")";
          break;
        }
      }
    }
    fs::remove_all(profile);
    return problem;
  }

  // Cuts a failing set down to one value that still fails (halving while a half fails).
  std::string Culprit(std::vector<Plant> plants) {
    for (int step = 0; step < 12 && plants.size() > 1; ++step) {
      const std::vector<Plant> a(plants.begin(), plants.begin() + static_cast<long>(plants.size() / 2));
      const std::vector<Plant> b(plants.begin() + static_cast<long>(plants.size() / 2), plants.end());
      if (!Try(a, "cut").empty())
        plants = a;
      else if (!Try(b, "cut").empty())
        plants = b;
      else
        break;
    }
    std::string out;
    for (const auto& p : plants)
      out += " \"" + p.logical + "\"" + (p.isProtected ? " (protected)" : "") + ": " +
             VariantName(p.isProtected, p.variant) + ";";
    return out;
  }

  NetTest::TempDir dir_;
  std::unique_ptr<NetTest::ServicesProcess> services_;
  fs::path seedProfile_, lastLog_;
  uint32_t seed_ = 0;
  int64_t nextLevel_ = 0, stars1_ = 0;
  // Keys read on every start, whatever the flow does next.
  const std::set<std::string> plainStartReads_ = {"next_level"};
  const std::set<std::string> protectedStartReads_ = {"lottery_service_user_id", "_cash_value",
                                                      "device_unique_identifier"};
};

TEST_F(StoredStateFuzz, NoStoredValueEndsAStartOrLosesOtherProgress) {
  // Every key, once in each store: from the sources, and what the short run left in the store.
  std::vector<Plant> all;
  for (const auto& key : KeysInSources()) {
    all.push_back({key, key, false, 0});
    all.push_back({Common::CommonPrefsMgr::HashKey(key), key, true, 0});
  }
  {
    std::set<std::string> known;
    for (const auto& p : all) known.insert(p.key);
    for (const auto& key : StoredKeys(seedProfile_ / "store.db"))
      if (!known.count(key)) all.push_back({key, key, key.size() == 32 && key.find('_') == std::string::npos, 0});
  }
  // The scan still finds the keys it is there for (a plain one, a composed one, protected ones).
  for (const char* key : {"next_level", "level_stars_1", "_pending_reward", "lottery_service_user_id",
                          "web_configs_cache", "_coin_count"})
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Plant& p) { return p.logical == key; })) << key;
  std::printf("[ fuzz ] %zu stored entries, %d damages each, seed %u\n", all.size(), kVariants, seed_);
  std::mt19937 rng(seed_);
  std::shuffle(all.begin(), all.end(), rng);
  // Each round gives every key a different damage (a Latin square over the shuffled order); half
  // the keys at a time, so the other half's progress must survive the round.
  std::vector<std::string> failures;
  for (int round = 0; round < kVariants; ++round) {
    for (int half = 0; half < 2; ++half) {
      std::vector<Plant> plants;
      for (size_t i = 0; i < all.size(); ++i) {
        if (static_cast<int>(i % 2) != half) continue;
        Plant p = all[i];
        p.variant = static_cast<int>((i / 2 + static_cast<size_t>(round)) % kVariants);
        plants.push_back(p);
      }
      const std::string name = "r" + std::to_string(round) + "h" + std::to_string(half);
      if (const std::string problem = Try(plants, name); !problem.empty())
        failures.push_back(name + ": " + problem + " — cut down to:" + Culprit(plants));
    }
  }
  for (const auto& f : failures) ADD_FAILURE() << f << " (seed " << seed_ << ", BV_FUZZ_SEED replays it)";
}

TEST_F(StoredStateFuzz, NoBrokenFileBesideTheStoreEndsAStart) {
  const char* const files[] = {"device_id", "host_user.json", "analytics.jsonl", "settings.json", "ab_override.json"};
  for (const char* name : files) {
    for (int kind = 0; kind < 8; ++kind) {
      SCOPED_TRACE(std::string(name) + " " + kFileKinds[kind]);
      // What was found is said, except where the contents are never read (analytics are only
      // appended to) or are the other tables' own business (the A/B file's members are opaque).
      const bool read = std::string(name) != "analytics.jsonl" || kind == 3 || kind == 4;
      const bool judged = kind != 7 || std::string(name) == "host_user.json";
      const bool mustSay = read && judged && (kind != 0 || std::string(name) != "ab_override.json");
      auto said = [&] { return !mustSay || ReadAll(lastLog_).find(name) != std::string::npos; };
      fs::path profile = FreshCopy("file");
      DamageFile(profile / name, kind);
      int status = Run(profile, "file", 20);
      // The user record is read once the loading view asks for the wallet, which a loaded machine
      // may not reach in 20 s of game time (the headless clock does not wait for the stand-in).
      if (status == 0 && !said()) {
        profile = FreshCopy("file");
        DamageFile(profile / name, kind);
        status = Run(profile, "file", 300, 120);
      }
      EXPECT_EQ(status, 0) << TestSupport::LastLine(lastLog_, "");
      EXPECT_TRUE(said()) << "the log does not name the file";
      Engine::Store store(profile);
      EXPECT_GE(store.GetInt("next_level", 0), nextLevel_);
      fs::remove_all(profile);
    }
  }
}

}  // namespace
