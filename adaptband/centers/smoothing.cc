/*
 * Moves the Level and Holt states by one difference at a time, and checks a given state's rates
 * against those of one freshly made.
 */
#include "adaptband/centers/smoothing.h"

#include <algorithm>

namespace adaptband {

void update(Level& level, double dy, bool jumped) {
  if (jumped) {
    level.relative = 0;
    level.since = 1;
    return;
  }
  // Held at its maximum: wrapped to 0, it would make 1 / since infinite.
  if (level.since < 0xffffffffu) ++level.since;
  // Once since times minRate passes 2, 1 / since is below minRate: no
  // division.
  const double rate =
      level.since * level.minRate > 2 ? level.minRate : std::max(level.minRate, 1.0 / level.since);
  const double error = dy - level.relative;
  // From relative 0 with since now 2, a dy of 2 gives rate 1/2 and relative -1.
  level.relative = -(1 - rate) * error;
}

void update(Holt& holt, double dy, bool jumped) {
  const double error = dy - forecast(holt);
  if (jumped) {
    holt.relative = 0;
    return;
  }
  holt.relative = -(1 - holt.levelRate) * error;
  holt.trend += holt.trendRate * error;
}

bool isSound(const Level& level, const Level& made) {
  return level.minRate == made.minRate && level.since >= 1;
}

bool isSound(const Holt& holt, const Holt& made) {
  return holt.levelRate == made.levelRate && holt.trendRate == made.trendRate;
}

}  // namespace adaptband
