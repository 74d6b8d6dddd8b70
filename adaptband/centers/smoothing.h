// Exponential smoothing centers: a level (the mean since the last jump,
// turning into an exponentially weighted mean), and Holt's level and trend.
// Every state is kept relative to the last number, so that numbers near the
// 64-bit limits lose no precision: a center reads the difference dy between
// each number and the one before, and forecasts the next difference.
#ifndef ADAPTBAND_CENTERS_SMOOTHING_H_
#define ADAPTBAND_CENTERS_SMOOTHING_H_

#include <cstdint>

#include "adaptband/centers/center_number.h"
#include "adaptband/centers/config.h"

namespace adaptband {

struct Level {
  double minRate = config::kSmoothMinRate;  // the smoothing weight once enough numbers are in
  double relative = 0;                      // the level less the last number
  std::uint32_t since = 1;  // numbers averaged: from the first, or the one after a jump
};

// The next number less the last one, as the level forecasts it.
inline double forecast(const Level& level) { return level.relative; }

// Moves the level by the new difference; after a jump it starts afresh at
// the new number and averages from there: weight 1/2, 1/3, ... down to
// minRate.
void update(Level& level, double dy, bool jumped);

struct Holt {
  double levelRate = config::kHoltLevelRate;
  double trendRate = config::kHoltTrendRate;  // of the error, on the trend: levelRate * beta
  double relative = 0;                        // the level less the last number
  double trend = 0;
};

inline double forecast(const Holt& holt) { return holt.relative + holt.trend; }

// Error-correction form: with e the forecast's error, level += trend +
// levelRate e, trend += trendRate e. A jump restarts the level at the new
// number and keeps the trend.
void update(Holt& holt, double dy, bool jumped);

// Whether a state filled from bytes (a saved one) is made as made was (its
// rates) and, for the level, counts at least the one number it starts from.
bool isSound(const Level& level, const Level& made);
bool isSound(const Holt& holt, const Holt& made);

// As the rule takes every center (center_number.h): both forecast and learn
// the difference less the season's step, in numbers.
inline double plainForecast(const Level& level, double) { return forecast(level); }
inline double plainForecast(const Holt& holt, double) { return forecast(holt); }
inline void learn(Level& level, const CenterNumber& n) { update(level, n.plain, n.jumped); }
inline void learn(Holt& holt, const CenterNumber& n) { update(holt, n.plain, n.jumped); }

}  // namespace adaptband

#endif  // ADAPTBAND_CENTERS_SMOOTHING_H_
