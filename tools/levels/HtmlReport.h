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
};

// Stars the score earns against the level's thresholds.
int StarsOf(double score, const ReportLevel& level);

// The page: the difficulty curve (win rate and moves left per level), each level's scores against
// its three thresholds, the stars the games earned, and the numbers as a table.
std::string HtmlReport(const std::vector<ReportLevel>& levels, const std::string& title);

}  // namespace LevelCheck
