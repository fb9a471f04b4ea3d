// The level checker's table as one self-contained web page: inline SVG charts and the table,
// nothing fetched from the network, so it opens anywhere (a mail attachment, a CI artefact).
#pragma once

#include <string>
#include <vector>

namespace LevelCheck {

struct ReportLevel {
  int level = 0;
  std::string goals, limit, error;
  int score1 = 0, score2 = 0, score3 = 0;
  int games = 0, wins = 0, stuck = 0;
  double medianScore = 0, medianLeft = 0;
  std::vector<double> scores;  // every game's final score
  // The typical player's pass rate and the curve's target for the level (0 to 1; below 0: none),
  // and why a generated level missed its target.
  double typicalPassRate = -1, target = -1;
  std::string note;
};

// Stars the score earns against the level's thresholds.
int StarsOf(double score, const ReportLevel& level);

// The page: the difficulty curve (win rate and moves left per level, the typical player's pass rate
// and the target curve where known), each level's scores against its three thresholds, the stars
// the games earned, and the numbers as a table. who: who played the win rate ("the checker's bot").
std::string HtmlReport(const std::vector<ReportLevel>& levels, const std::string& title,
                       const std::string& who = "the checker's bot");

}  // namespace LevelCheck
