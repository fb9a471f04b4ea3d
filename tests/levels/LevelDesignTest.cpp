// What the level tools decide from games: the generator's acceptance rule, star thresholds from
// people's wins, and the difficulty curve file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "levels/LevelDesign.h"

namespace {

using LevelCheck::Accept;

// Each row changes one thing about an otherwise acceptable level, so a failure points at one rule.
// The never won row meets its target exactly, 0 against 0, and is still refused because there are
// no wins.
TEST(GeneratorAcceptance, KeepsOnlyWonUnstuckSoundLevelsNearTheirTarget) {
  const struct {
    const char* name;
    double target, measured;
    int wins, stuck;
    const char* problem;
    bool kept;
    const char* reason;  // a part of the reason given
  } cases[] = {
      {"on target", 0.60, 0.60, 30, 0, "", true, ""},
      {"5 points under", 0.80, 0.75, 30, 0, "", true, ""},
      {"5 points over", 0.40, 0.45, 20, 0, "", true, ""},
      {"6 points under", 0.80, 0.74, 30, 0, "", false, "74 % against a target of 80 %"},
      {"far over", 0.30, 0.90, 50, 0, "", false, "target of 30 %"},
      {"never won", 0.00, 0.00, 0, 0, "", false, "never won"},
      {"a stuck game", 0.50, 0.50, 25, 1, "", false, "stuck in 1"},
      {"a design rule", 0.50, 0.50, 25, 0, "editor_problem_layer", false, "editor_problem_layer"},
  };
  for (const auto& c : cases) {
    const LevelCheck::Verdict v = Accept(c.target, c.measured, c.wins, c.stuck, c.problem);
    EXPECT_EQ(v.kept, c.kept) << c.name;
    // An empty expected part is found in any text, so the kept rows do not restrict the reason.
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.name << ": " << v.reason;
  }
  // 8 points over the target would fail the default 5 but passes with 10.
  EXPECT_TRUE(Accept(0.5, 0.58, 10, 0, "", 0.10).kept) << "a wider tolerance";
}

TEST(StarsFromPeople, EveryWinEarnsAStarAndTheBestFifthThree) {
  std::vector<double> wins;
  // 53 and 100 share no factor, so i * 53 % 100 takes each value from 0 to 99 once and all 100
  // scores differ.
  for (int i = 0; i < 100; ++i) wins.push_back(4000 + 37 * ((i * 53) % 100));  // 4000 ... 7663, shuffled
  const auto t = LevelCheck::StarsFromWins(wins, 0);
  EXPECT_LE(t.score1, 4000) << "the weakest win earns its star";
  EXPECT_GE(t.score1, 3000) << "but the first star is not given away";
  EXPECT_LT(t.score1, t.score2);
  EXPECT_LT(t.score2, t.score3);
  int three = 0;
  for (double w : wins) three += w >= t.score3;
  // Thresholds are whole hundreds, so the share cannot be exactly 20: a threshold of 6900 gives 21
  // wins, 7000 gives 18, and both are within the margin.
  EXPECT_NEAR(three, 20, 2) << "the best fifth earns three stars";
  for (int s : {t.score1, t.score2, t.score3}) EXPECT_EQ(s % 100, 0);

  // On a score level the goal is the first star.
  EXPECT_EQ(LevelCheck::StarsFromWins(wins, 3500).score1, 3500);
  // Wins all alike still give three rising thresholds.
  const auto same = LevelCheck::StarsFromWins(std::vector<double>(10, 5000), 0);
  EXPECT_TRUE(same.score1 < same.score2 && same.score2 < same.score3);
  EXPECT_EQ(LevelCheck::StarsFromWins({}, 0).score1, 0) << "no wins, no thresholds";
}

TEST(StarsFromPeople, WritingThemChangesTheThreeNumbersOfTheLevelFileAndNothingElse) {
  const auto dir = std::filesystem::temp_directory_path() / ("bv_write_stars_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "5.json").string();
  // Works on a copy of a real level, so the content in the source tree is not touched.
  std::filesystem::copy_file(std::string(BV_TEST_SOURCE_DIR) + "/content/Levels/5.json", path,
                             std::filesystem::copy_options::overwrite_existing);
  std::string before, after, error;
  ASSERT_TRUE(LevelCheck::ReadTextFile(path, before));
  ASSERT_TRUE(LevelCheck::WriteStars(path, {1200, 3400, 5600}, error)) << error;
  ASSERT_TRUE(LevelCheck::ReadTextFile(path, after));
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const auto a = lines(before), b = lines(after);
  ASSERT_EQ(a.size(), b.size()) << "the file keeps its layout";
  std::vector<std::string> changed;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) changed.push_back(b[i]);
  // The leading space and the trailing comma are part of the expected lines: the numbers are
  // replaced in place and the file is not written out anew in another format.
  EXPECT_EQ(changed, (std::vector<std::string>{" \"score1\": 1200,", " \"score2\": 3400,", " \"score3\": 5600,"}));
  // A file that is not a level is left alone.
  const std::string other = (dir / "other.json").string();
  ASSERT_TRUE(LevelCheck::WriteTextFile(other, "[1, 2]\n"));
  // Valid JSON, but an array instead of a level object. The call must fail before anything is
  // written.
  EXPECT_FALSE(LevelCheck::WriteStars(other, {1, 2, 3}, error));
  std::string kept;
  ASSERT_TRUE(LevelCheck::ReadTextFile(other, kept));
  EXPECT_EQ(kept, "[1, 2]\n");
  std::filesystem::remove_all(dir);
}

TEST(DifficultyCurve, ReadsLevelsRangesAndCommentsAndNamesTheBadLine) {
  std::map<int, double> targets;
  std::string error;
  ASSERT_TRUE(LevelCheck::ReadCurve("# the curve\n51 80\n\n52-54 65  # hard\n", targets, error)) << error;
  // Percentages become fractions and a range becomes one entry per level, both ends included:
  // "52-54 65" gives 0.65 for 52, 53 and 54.
  EXPECT_EQ(targets, (std::map<int, double>{{51, 0.80}, {52, 0.65}, {53, 0.65}, {54, 0.65}}));
  // In order: no percentage, one above 100, one that is not a number, a range running backwards, a
  // surplus value, level 0, and a level with a letter in it.
  for (const char* bad : {"51\n", "51 120\n", "51 x\n", "54-52 50\n", "51 50 60\n", "0 50\n", "5a 50\n"}) {
    targets.clear();
    EXPECT_FALSE(LevelCheck::ReadCurve(std::string("50 70\n") + bad, targets, error)) << bad;
    EXPECT_NE(error.find("line 2"), std::string::npos) << bad << ": " << error;
  }
  targets.clear();
  // A curve without a single target counts as an error, not as an empty result.
  EXPECT_FALSE(LevelCheck::ReadCurve("# nothing\n", targets, error));
}

}  // namespace
