// The remote configuration documents: the version rule, the cache after a failure, the start
// without network, the remote level list, and the record sets with their packaged fallbacks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "economy/CashRewardWebConfig.h"
#include "economy/EconomyTestSupport.h"
#include "economy/LevelWebConfig.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/StarRewardWebConfig.h"
#include "economy/WebConfigControl.h"

using Brightvale::WebConfigControl;

namespace {

// Documents as the service answers them: name -> the document's JSON text.
std::string Answer(const std::map<std::string, std::string>& docs) {
  nlohmann::json o = nlohmann::json::object();
  for (auto& [name, doc] : docs) o[name] = doc;
  return o.dump();
}

// A configuration service that answers the version request at once and the full request with a
// chosen (status, text); it records the names asked for.
class FakeConfigService {
 public:
  std::string versionAnswer;
  bool versionFails = false;
  int fullStatus = 1;
  std::string fullAnswer;
  std::vector<std::string> asked;

  void Install() {
    WebConfigControl::Client c;
    c.getConfigV4 = [this](const std::string& names, std::function<void(const std::string&)> handle) {
      asked.push_back(names);
      if (!versionFails) handle(versionAnswer);
    };
    c.getConfigV4WithCache = [this](const std::string& names, std::function<void(int, const std::string&)> handle) {
      asked.push_back(names);
      if (fullStatus == 1) Common::CommonPrefsMgr::Instance().SetWebConfigsCache(fullAnswer);
      handle(fullStatus, fullStatus == 2 ? Common::CommonPrefsMgr::Instance().WebConfigsCache()
                                         : (fullStatus == 1 ? fullAnswer : ""));
    };
    WebConfigControl::Instance().SetClient(c);
  }
};

class WebConfigControlTest : public BvTest::ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    WebConfigControl::Instance().ResetForTests();
    service.Install();
  }
  void TearDown() override {
    WebConfigControl::Instance().ResetForTests();
    ProfileTest::TearDown();
  }
  static std::string Version(int v, const std::string& levels = "[]") {
    return Answer({{"config_version", "{\"Version\":" + std::to_string(v) + "}"}, {"levels_config", levels}});
  }
  FakeConfigService service;
};

const std::string kStars = R"([{"key":1,"request_stars":4,"reward_normal":1,"reward_buy":2,"cash_index":3}])";

}  // namespace

TEST_F(WebConfigControlTest, TheVersionDecidesWhetherTheFullSetIsFetchedAndOnlyAFreshAnswerRaisesIt) {
  auto& prefs = Brightvale::PlayerPrefsMgr::Instance();
  auto& control = WebConfigControl::Instance();

  // Same version: only the version request.
  prefs.SetConfigVersion(5);
  service.versionAnswer = Version(5);
  control.InitConfigs();
  ASSERT_EQ(service.asked.size(), 1u);
  EXPECT_EQ(service.asked[0], "config_version,levels_config");

  struct Case {
    const char* name;
    int status;
    int64_t versionAfter;
  };
  // 1 = fresh: adopted with its version; 2 = the cache after a failure: used, version kept, so
  // the next start asks again; 0 = nothing: nothing changes.
  const Case cases[] = {{"fresh", 1, 6}, {"cached", 2, 5}, {"no data", 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prefs.SetConfigVersion(5);
    Common::CommonPrefsMgr::Instance().SetWebConfigsCache(Answer({{"star_reward", kStars}}));
    control.ResetForTests();
    service.Install();
    service.asked.clear();
    service.versionAnswer = Version(6, "[12, 40]");
    service.fullStatus = c.status;
    service.fullAnswer = Answer({{"star_reward", kStars}, {"level12", "{}"}});
    control.m_datas.clear();
    control.InitConfigs();
    ASSERT_EQ(service.asked.size(), 2u);
    EXPECT_EQ(service.asked[1], "star_reward,cash_reward,level12,level40");
    EXPECT_EQ(prefs.ConfigVersion(), c.versionAfter);
    // The cache was loaded at the start either way; status 0 leaves it as it was.
    EXPECT_EQ(control.GetConfig("star_reward"), kStars);
    EXPECT_EQ(control.GetConfig("level12"), c.status == 1 ? "{}" : "");
  }
}

TEST_F(WebConfigControlTest, WithoutNetworkTheCacheIsUsedAndWithoutACacheNothingRemote) {
  auto& control = WebConfigControl::Instance();
  service.versionFails = true;

  // No cache: no documents, no remote levels; the record sets use the packaged tables.
  control.InitConfigs();
  EXPECT_TRUE(control.m_datas.empty());
  EXPECT_FALSE(control.HasLevels());
  EXPECT_FALSE(Brightvale::LevelWebConfig::GetLevel(15));

  // A cache: its documents are there, but levels stay unknown without the version answer.
  Common::CommonPrefsMgr::Instance().SetWebConfigsCache(Answer({{"star_reward", kStars}, {"level15", "{}"}}));
  control.InitConfigs();
  EXPECT_EQ(control.GetConfig("star_reward"), kStars);
  EXPECT_FALSE(Brightvale::LevelWebConfig::GetLevel(15));
  EXPECT_EQ(service.asked.size(), 2u) << "a failed version request fetches nothing more";

  // A broken cache is no cache.
  Common::CommonPrefsMgr::Instance().SetWebConfigsCache("{not json");
  control.InitConfigs();
  EXPECT_TRUE(control.m_datas.empty());
}

TEST_F(WebConfigControlTest, RemoteLevelsComeOnlyForListedLevelsWithALayout) {
  auto& control = WebConfigControl::Instance();
  Brightvale::PlayerPrefsMgr::Instance().SetConfigVersion(0);
  service.versionAnswer = Version(1, "[12, 40, \"x\", 0]");
  service.fullAnswer = Answer({{"level12", "{\"width\":3}"}, {"level7", "{}"}});
  control.InitConfigs();
  EXPECT_EQ(control.GetLevels(), (std::vector<int>{12, 40})) << "entries that are no level numbers are skipped";
  EXPECT_EQ(Brightvale::LevelWebConfig::GetLevel(12), std::optional<std::string>("{\"width\":3}"));
  EXPECT_FALSE(Brightvale::LevelWebConfig::GetLevel(40)) << "listed but missing: the packaged file";
  EXPECT_FALSE(Brightvale::LevelWebConfig::GetLevel(7)) << "a document that is not listed is not used";

  // An answer without config_version stops there.
  control.ResetForTests();
  service.Install();
  service.asked.clear();
  service.versionAnswer = Answer({{"levels_config", "[3]"}});
  control.InitConfigs();
  EXPECT_FALSE(control.HasLevels());
  EXPECT_EQ(service.asked.size(), 1u);
}

TEST_F(WebConfigControlTest, RecordSetsFallBackToThePackagedTableAsAWholeAndPerBadRecord) {
  auto& control = WebConfigControl::Instance();
  auto& stars = Brightvale::StarRewardWebConfig::Instance();
  auto& cash = Brightvale::CashRewardWebConfig::Instance();

  // No remote document: every record is the packaged one.
  stars.Reload();
  ASSERT_NE(stars.GetData(1), nullptr);
  EXPECT_FALSE(stars.UsesRemote());
  int packagedStars1 = stars.GetData(1)->request_stars;
  int packagedStars2 = stars.GetData(2)->request_stars;
  ASSERT_NE(stars.GetData(91), nullptr);

  // A valid remote record wins; an out-of-range one and a missing key take the packaged row.
  control.m_datas["star_reward"] =
      R"([{"key":1,"request_stars":40,"reward_buy":2,"cash_index":3},{"key":2,"request_stars":0}])";
  stars.Reload();
  EXPECT_TRUE(stars.UsesRemote());
  EXPECT_EQ(stars.GetData(1)->request_stars, 40);
  EXPECT_EQ(stars.GetData(2)->request_stars, packagedStars2) << "request_stars 0 would divide by zero";
  EXPECT_NE(stars.GetData(3), nullptr) << "a key the remote set lacks";
  EXPECT_EQ(stars.GetData(1000), nullptr) << "a key nobody has is null, not a crash";

  // One malformed record drops the remote set as a whole.
  control.m_datas["star_reward"] = R"([{"key":1,"request_stars":40},{"key":2,"request_stars":"9"}])";
  stars.Reload();
  EXPECT_FALSE(stars.UsesRemote());
  EXPECT_EQ(stars.GetData(1)->request_stars, packagedStars1);
  control.m_datas["star_reward"] = R"({"key":1})";
  stars.Reload();
  EXPECT_FALSE(stars.UsesRemote());

  // Cash steps: a negative range is replaced by the packaged step; cents are truncated.
  cash.Reload();
  ASSERT_NE(cash.GetData(1), nullptr);
  double packagedRange = cash.GetData(1)->cash_range;
  control.m_datas["cash_reward"] =
      R"([{"key":1,"cash_base":1.5,"cash_range":-1},{"key":2,"cash_base":0.015,"cash_range":0.5}])";
  cash.Reload();
  EXPECT_DOUBLE_EQ(cash.GetData(1)->cash_range, packagedRange);
  EXPECT_EQ(cash.GetData(2)->CashBase(), 1);
  EXPECT_EQ(cash.GetData(2)->CashRange(), 50);
}
