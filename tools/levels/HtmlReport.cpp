/*
 * Builds one HTML page from a list of level results by streaming markup and inline SVG into a
 * single string stream. HtmlReport writes the head and styles, calls the three chart functions in
 * page order on that stream and ends with the table, so each chart must close its own tags. The
 * charts share the page width and side margins and place a level by its index in the list, not by
 * its number. A negative target or typical pass rate means "none" and is left out of lines and
 * bands. Text from the caller goes through Escape.
 */
#include "levels/HtmlReport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

namespace LevelCheck {
namespace {

// The UI kit's palette, so the page looks like the game's own.
constexpr const char* kPlum = "#5A2140";
constexpr const char* kPink = "#E0457F";
constexpr const char* kBlue = "#45AAF7";
constexpr const char* kCream = "#FFFDF6";
constexpr const char* kGrid = "#EADFD3";
constexpr const char* kGreen = "#2FA36B";
// Indexed by the stars a game earned, 0 to 3; kTickColours below is indexed by threshold, 0 to 2.
constexpr std::array<const char*, 4> kStarColours = {"#C3C3CE", "#FFE08F", "#FFD23A", "#F29D00"};
// The threshold ticks are drawn thin over dots: a deeper shade of each star's colour.
constexpr std::array<const char*, 3> kTickColours = {"#E3B400", "#E38600", "#A35A00"};

// Leaves a plot 960 - 64 - 64 = 832 units wide; the margins hold the axis labels, set 8 units
// outside the plot.
constexpr int kWidth = 960, kLeft = 64, kRight = 64;

// Works byte by byte: the four replaced characters are ASCII, so multi-byte UTF-8 passes through
// whole. Apostrophes stay as they are, so the result fits element text and double-quoted
// attributes, not single-quoted ones.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Fixed notation, unlike the stream's default, which keeps six significant digits: 1234567 comes
// out as 1234567 here, but as 1.23457e+06 when streamed as a double.
std::string Num(double v, int decimals = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// The cast keeps the fraction (3 wins in 4 games give 0.75, not 0); a level with no games counts
// as 0.
double WinRate(const ReportLevel& l) { return l.games ? static_cast<double>(l.wins) / l.games : 0; }

// Win rate (line, left axis) and median moves left (bars, right axis) per level.
void DifficultyChart(std::ostringstream& o, const std::vector<ReportLevel>& levels) {
  const int height = 320, top = 20, bottom = 40;
  const double plotW = kWidth - kLeft - kRight, plotH = height - top - bottom;
  // Starts at 1, so the divisions by maxLeft below hold even when every median is 0.
  double maxLeft = 1;
  for (auto& l : levels) maxLeft = std::max(maxLeft, l.medianLeft);
  // Each level gets an equal slot; the lower bound of 1 covers an empty list.
  const double step = plotW / std::max<size_t>(1, levels.size());
  o << "<svg id=\"difficulty\" width=\"" << kWidth << "\" height=\"" << height << "\" viewBox=\"0 0 " << kWidth << " "
    << height << "\" role=\"img\" aria-label=\"win rate and moves left per level\">\n";
  o << "<rect class=\"plot\" x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\"" << plotH
    << "\" fill=\"" << kCream << "\" stroke=\"" << kGrid << "\"/>\n";
  for (int pct = 0; pct <= 100; pct += 25) {
    // SVG's y grows downwards, hence 1 minus the share: 100 % lies at 20, 25 % at 20 + 260 * 0.75
    // = 215 and 0 % at 280.
    double y = top + plotH * (1 - pct / 100.0);
    o << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << y << "\" y2=\"" << y << "\" stroke=\""
      << kGrid << "\"/><text x=\"" << kLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << pct
      << "%</text>\n";
    // The right axis reuses the same grid lines: with maxLeft 8, the 25 % line reads 2.0.
    o << "<text x=\"" << kLeft + plotW + 8 << "\" y=\"" << y + 4 << "\">" << Num(maxLeft * pct / 100.0, 1)
      << "</text>\n";
  }
  std::string points;
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    // The middle of the slot. With 10 levels a slot is 83.2 wide, so the first centre is 64 + 41.6
    // = 105.6. The lines, dots and bands below use the same formula and must stay in step with it.
    const double cx = kLeft + step * (static_cast<double>(i) + 0.5);
    const double barH = plotH * l.medianLeft / maxLeft;
    o << "<rect class=\"left\" x=\"" << cx - step * 0.3 << "\" y=\"" << top + plotH - barH << "\" width=\""
      << step * 0.6 << "\" height=\"" << barH << "\" fill=\"" << kBlue << "\" opacity=\"0.55\"><title>level " << l.level
      << ": " << Num(l.medianLeft, 1) << " left</title></rect>\n";
    const double y = top + plotH * (1 - WinRate(l));
    // Only collected here: SVG paints in document order, so the win rate line is written after the
    // bars and bands to lie over them.
    points += Num(cx, 1) + "," + Num(y, 1) + " ";
    // Up to 60 levels every number has room (about 14 units each); beyond that only multiples of 5
    // are labelled, by level number and not by index.
    if (levels.size() <= 60 || l.level % 5 == 0)
      o << "<text x=\"" << cx << "\" y=\"" << height - bottom + 16 << "\" text-anchor=\"middle\">" << l.level
        << "</text>\n";
  }
  // The target curve as a band of +-5 points, and the typical player's measured pass rate.
  auto curve = [&](double ReportLevel::*member, const char* cls, const char* colour, const char* dash) {
    std::string line;
    for (size_t i = 0; i < levels.size(); ++i) {
      // A level without a value adds no point, so the line runs straight from its neighbour before
      // to the one after instead of breaking.
      if (levels[i].*member < 0) continue;
      const double cx = kLeft + step * (static_cast<double>(i) + 0.5);
      line += Num(cx, 1) + "," + Num(top + plotH * (1 - levels[i].*member), 1) + " ";
    }
    // No level has a value: write no element at all.
    if (line.empty()) return;
    o << "<polyline class=\"" << cls << "\" points=\"" << line << "\" fill=\"none\" stroke=\"" << colour
      << "\" stroke-width=\"3\"" << dash << "/>\n";
  };
  for (size_t i = 0; i < levels.size(); ++i) {
    if (levels[i].target < 0) continue;
    const double cx = kLeft + step * (static_cast<double>(i) + 0.5);
    // Clamped to the plot: a target of 0.98 gives a band from 0.93 to 1. The 0.05 is fixed here
    // and named as 5 points in the page's legend; it does not follow a different tolerance given
    // to Accept.
    const double hi = std::min(1.0, levels[i].target + 0.05), lo = std::max(0.0, levels[i].target - 0.05);
    o << "<rect class=\"band\" x=\"" << cx - step * 0.5 << "\" y=\"" << top + plotH * (1 - hi) << "\" width=\"" << step
      << "\" height=\"" << plotH * (hi - lo) << "\" fill=\"" << kGreen << "\" opacity=\"0.15\"/>\n";
  }
  // The last argument is pasted in as a raw attribute, so it needs its leading space.
  curve(&ReportLevel::target, "target", kGreen, " stroke-dasharray=\"6 4\"");
  curve(&ReportLevel::typicalPassRate, "typical", kPlum, "");
  o << "<polyline class=\"winrate\" points=\"" << points << "\" fill=\"none\" stroke=\"" << kPink
    << "\" stroke-width=\"3\"/>\n";
  // Dots go on top of everything so their tooltips can be reached, and they keep a report of a
  // single level readable, where a line has only one point.
  for (size_t i = 0; i < levels.size(); ++i) {
    const double cx = kLeft + step * (static_cast<double>(i) + 0.5);
    o << "<circle cx=\"" << cx << "\" cy=\"" << top + plotH * (1 - WinRate(levels[i])) << "\" r=\"4\" fill=\"" << kPink
      << "\"><title>level " << levels[i].level << ": " << Num(100 * WinRate(levels[i])) << "% won</title></circle>\n";
  }
  o << "<text x=\"" << kLeft << "\" y=\"" << height - 4 << "\">level</text>\n</svg>\n";
}

// One strip per level: every game's score as a dot, the three thresholds as ticks.
void ScoreChart(std::ostringstream& o, const std::vector<ReportLevel>& levels) {
  const int row = 26, top = 10;
  // Grows with the list: three levels give 10 + 78 + 24 = 112 units.
  const int height = top + row * static_cast<int>(levels.size()) + 24;
  const double plotW = kWidth - kLeft - kRight;
  o << "<svg id=\"scores\" width=\"" << kWidth << "\" height=\"" << height << "\" viewBox=\"0 0 " << kWidth << " "
    << height << "\" role=\"img\" aria-label=\"scores against the star thresholds\">\n";
  o << "<rect class=\"plot\" x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\""
    << row * levels.size() << "\" fill=\"" << kCream << "\" stroke=\"" << kGrid << "\"/>\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    const double y = top + row * (static_cast<double>(i) + 0.5);
    // Each row has its own scale. The third tick sits at four fifths of the width or further left,
    // and the best score stays inside the right edge: with score3 at 8000 the row ends at 10000,
    // but a game of 12000 stretches it to 12600. The minimum of 1 avoids a division by zero when
    // thresholds and scores are 0.
    double scale = std::max<double>(l.score3 * 1.25, 1);
    for (double s : l.scores) scale = std::max(scale, s * 1.05);
    auto x = [&](double s) { return kLeft + plotW * s / scale; };
    o << "<text x=\"" << kLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << l.level << "</text>\n";
    o << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << y << "\" y2=\"" << y << "\" stroke=\""
      << kGrid << "\"/>\n";
    const std::array<int, 3> thresholds = {l.score1, l.score2, l.score3};
    for (size_t t = 0; t < thresholds.size(); ++t)
      o << "<line class=\"star\" x1=\"" << x(thresholds[t]) << "\" x2=\"" << x(thresholds[t]) << "\" y1=\""
        << y - row * 0.42 << "\" y2=\"" << y + row * 0.42 << "\" stroke=\"" << kTickColours[t]
        << "\" stroke-width=\"3\"><title>" << t + 1 << " star" << (t ? "s" : "") << ": " << thresholds[t]
        << "</title></line>\n";
    // Half-transparent, so games with close scores show as darker spots.
    for (double s : l.scores)
      o << "<circle cx=\"" << Num(x(s), 1) << "\" cy=\"" << y << "\" r=\"4\" fill=\"" << kPlum
        << "\" opacity=\"0.45\"/>\n";
    // A small triangle whose tip points down at the median from 8 units above the row's line.
    // Without scores there is no median to mark.
    if (!l.scores.empty())
      o << "<path d=\"M" << Num(x(l.medianScore), 1) << " " << y - 8 << " l5 -6 h-10 z\" fill=\"" << kPink
        << "\"><title>median " << Num(l.medianScore) << "</title></path>\n";
    // The row's end in thousands: 12600 prints as 12.6k.
    o << "<text x=\"" << kLeft + plotW + 8 << "\" y=\"" << y + 4 << "\">" << Num(scale / 1000.0, 1) << "k</text>\n";
  }
  o << "<text x=\"" << kLeft << "\" y=\"" << height - 6
    << "\">each row runs from 0 to its own end (right); gold ticks: 1, 2, 3 stars; pink: the median game</text>\n"
    << "</svg>\n";
}

// Share of games ending with 0, 1, 2 and 3 stars, stacked per level.
void StarsChart(std::ostringstream& o, const std::vector<ReportLevel>& levels) {
  const int height = 240, top = 16, bottom = 34;
  const double plotW = kWidth - kLeft - kRight, plotH = height - top - bottom;
  const double step = plotW / std::max<size_t>(1, levels.size());
  o << "<svg id=\"stars\" width=\"" << kWidth << "\" height=\"" << height << "\" viewBox=\"0 0 " << kWidth << " "
    << height << "\" role=\"img\" aria-label=\"stars earned per level\">\n";
  o << "<rect class=\"plot\" x=\"" << kLeft << "\" y=\"" << top << "\" width=\"" << plotW << "\" height=\"" << plotH
    << "\" fill=\"" << kCream << "\" stroke=\"" << kGrid << "\"/>\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    std::array<int, 4> count{};
    // StarsOf returns 0 to 3, which is what makes it a valid index into the four counters.
    for (double s : l.scores) ++count[static_cast<size_t>(StarsOf(s, l))];
    // Shares are of the recorded scores, not of l.games. With no scores the divisor is 1, every
    // height is 0 and the level keeps only its label.
    const double n = std::max<double>(1, static_cast<double>(l.scores.size()));
    // Stacks upwards from the bottom edge, games without a star first: 5 of 20 games take 190 *
    // 0.25 = 47.5 units, and the next share starts where that one ends.
    double y = top + plotH;
    for (size_t s = 0; s < count.size(); ++s) {
      const double h = plotH * count[s] / n;
      y -= h;
      if (h > 0)
        o << "<rect x=\"" << kLeft + step * i + step * 0.15 << "\" y=\"" << y << "\" width=\"" << step * 0.7
          << "\" height=\"" << h << "\" fill=\"" << kStarColours[s] << "\"><title>level " << l.level << ": " << count[s]
          << " games with " << s << " stars</title></rect>\n";
    }
    o << "<text x=\"" << kLeft + step * (i + 0.5) << "\" y=\"" << height - bottom + 16 << "\" text-anchor=\"middle\">"
      << l.level << "</text>\n";
  }
  o << "<text x=\"" << kLeft - 8 << "\" y=\"" << top + 4 << "\" text-anchor=\"end\">100%</text>"
    << "<text x=\"" << kLeft - 8 << "\" y=\"" << top + plotH + 4 << "\" text-anchor=\"end\">0%</text>\n</svg>\n";
}

}  // namespace

// Tests the highest threshold first, so the three must rise. Reaching a threshold exactly earns
// its star: with 1000, 2000 and 3000, a score of 2000 gives 2.
int StarsOf(double score, const ReportLevel& l) {
  return score >= l.score3 ? 3 : score >= l.score2 ? 2 : score >= l.score1 ? 1 : 0;
}

std::string HtmlReport(const std::vector<ReportLevel>& levels, const std::string& title, const std::string& who) {
  // One level with a value is enough to bring in the legend entry and the table column; levels
  // without one then show "-".
  const bool typical = std::any_of(levels.begin(), levels.end(), [](auto& l) { return l.typicalPassRate >= 0; });
  const bool targets = std::any_of(levels.begin(), levels.end(), [](auto& l) { return l.target >= 0; });
  std::ostringstream o;
  // The styles are written inline so that the page needs no second file.
  o << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" << Escape(title)
    << "</title>\n<style>\n"
    << "body{margin:0;padding:16px 24px;background:#FFEFD2;color:" << kPlum << ";font:14px 'DejaVu Sans',sans-serif}\n"
    << "h1{font-size:24px;margin:0 0 4px}h2{font-size:18px;margin:24px 0 4px}p{margin:2px 0 8px}\n"
    << "svg{display:block;background:#fff;border-radius:12px}svg text{font-size:11px;fill:" << kPlum << "}\n"
    << ".key span{display:inline-block;width:12px;height:12px;margin:0 4px 0 12px;vertical-align:-2px}\n"
    << "table{border-collapse:collapse;background:#fff;margin-top:8px}td,th{padding:3px 8px;border-bottom:1px solid "
    << kGrid << ";text-align:right;white-space:nowrap}td:nth-child(2){text-align:left;white-space:normal}\n"
    << ".warn{color:#D21F3A;font-weight:bold}\n</style></head><body>\n";
  o << "<h1>" << Escape(title) << "</h1>\n<p>" << levels.size() << " levels played by " << Escape(who)
    << ". The bot plays better than most players: a high win rate with moves to spare reads as comfortable. The "
       "typical player is a model of people, not fitted to real players' records.</p>\n";
  o << "<h2>Difficulty curve</h2>\n<p class=\"key\"><span style=\"background:" << kPink
    << "\"></span>win rate (left axis)<span style=\"background:" << kBlue
    << "\"></span>median moves (or seconds) left when won (right axis)";
  if (typical) o << "<span style=\"background:" << kPlum << "\"></span>typical player's pass rate";
  if (targets) o << "<span style=\"background:" << kGreen << "\"></span>target, with a band of 5 points either side";
  o << "</p>\n";
  DifficultyChart(o, levels);
  o << "<h2>Scores against the star thresholds</h2>\n";
  ScoreChart(o, levels);
  o << "<h2>Stars earned</h2>\n<p class=\"key\">";
  for (size_t s = 0; s < kStarColours.size(); ++s)
    o << "<span style=\"background:" << kStarColours[s] << "\"></span>" << s << " stars";
  o << "</p>\n";
  StarsChart(o, levels);
  // The optional headings follow the same two flags as the cells in the loop below; changing only
  // one side would shift the columns.
  o << "<h2>Table</h2>\n<table><tr><th>level</th><th>goals</th><th>limit</th><th>win</th><th>median score</th>"
       "<th>stars at 1/2/3</th><th>median stars</th><th>left</th>"
    << (typical ? "<th>typical</th>" : "") << (targets ? "<th>target</th>" : "") << "<th>notes</th></tr>\n";
  for (const auto& l : levels) {
    std::string notes = l.error;
    // An error takes precedence over "never won", and a level with no games is not called unwon.
    if (notes.empty() && l.games > 0 && l.wins == 0) notes = "never won";
    // Parts are joined with "; " only when something stands before them: no wins and 2 stuck games
    // give "never won; stuck in 2". The joined text is escaped once, when it is written.
    if (l.stuck) notes += (notes.empty() ? "" : "; ") + std::string("stuck in ") + std::to_string(l.stuck);
    if (!l.note.empty()) notes += (notes.empty() ? "" : "; ") + l.note;
    auto rate = [](double v) { return v < 0 ? std::string("-") : Num(100 * v) + "%"; };
    o << "<tr><td>" << l.level << "</td><td>" << Escape(l.goals) << "</td><td>" << Escape(l.limit) << "</td><td>"
      << Num(100 * WinRate(l)) << "%</td><td>" << Num(l.medianScore) << "</td><td>" << l.score1 << " / " << l.score2
      << " / " << l.score3 << "</td><td>" << StarsOf(l.medianScore, l) << "</td><td>" << Num(l.medianLeft, 1)
      << "</td>";
    if (typical) o << "<td>" << rate(l.typicalPassRate) << "</td>";
    if (targets) o << "<td>" << rate(l.target) << "</td>";
    o << "<td class=\"warn\">" << Escape(notes) << "</td></tr>\n";
  }
  o << "</table>\n</body></html>\n";
  return o.str();
}

}  // namespace LevelCheck
