#include "levels/PlayerModel.h"

#include <cmath>
#include <limits>

#include "engine/Random.h"

namespace LevelCheck {
namespace {

// A standard normal draw (Box-Muller over our own uniform draws, so every platform agrees).
double Gauss(Engine::Random& rng) {
  const double u1 = (static_cast<double>(rng.Next() >> 11) + 1) / 9007199254740993.0;
  const double u2 = static_cast<double>(rng.Next() >> 11) / 9007199254740992.0;
  return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

}  // namespace

size_t PlayerModel::Choose(const std::vector<MoveOption>& options, Engine::Random& rng) const {
  const PlayerProfile& p = profile_;
  // Someone who sees no move keeps looking: each look notices every swap with the same chance.
  for (int look = 0; look < 8; ++look) {
    double best = -std::numeric_limits<double>::infinity();
    size_t pick = options.size();
    for (size_t i = 0; i < options.size(); ++i) {
      if (!rng.Chance(static_cast<float>(p.see))) continue;
      const MoveOption& o = options[i];
      // A missed special is a plain swap to this player: what the candy would do goes unseen.
      const double special = rng.Chance(static_cast<float>(p.specialSense)) ? o.special : 0;
      const double considered = o.cells + special + p.goalSense * o.goal + 2 * o.row;
      const double value = (1 - p.obvious) * considered + p.obvious * o.cells + p.noise * Gauss(rng);
      if (value > best) best = value, pick = i;
    }
    if (pick < options.size()) return pick;
  }
  return static_cast<size_t>(rng.Range(0, static_cast<int>(options.size())));
}

const std::vector<PlayerProfile>& Population() {
  // Weaker players notice fewer swaps, read specials and combos less often, play the goals less
  // and think longer on a clock.
  static const std::vector<PlayerProfile> population = {
      {"novice", 0.15, 0.15, 0.05, 0.10, 0.90, 6.0, 3.0},  {"casual", 0.25, 0.25, 0.15, 0.25, 0.75, 5.0, 2.5},
      {"typical", 0.30, 0.35, 0.30, 0.40, 0.60, 4.0, 2.0}, {"keen", 0.20, 0.55, 0.55, 0.65, 0.35, 2.5, 1.5},
      {"expert", 0.10, 0.85, 0.85, 0.90, 0.10, 1.0, 1.0},
  };
  return population;
}

const PlayerProfile* FindProfile(const std::string& name) {
  for (const PlayerProfile& p : Population())
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace LevelCheck
