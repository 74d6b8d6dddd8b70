// Scoring the bands a predictor answered against the numbers that came
// next: coverage, widths, the interval (Winkler) score, the longest run of
// misses, and the answer latencies.
#ifndef SCORING_SCORE_H_
#define SCORING_SCORE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "stream/band.h"

namespace scoring {

using stream::Band;
using stream::Number;

struct Score {
  std::size_t scored = 0;  // bands that had a next number
  std::size_t hits = 0;    // of those, bands that held it
  // Unset when nothing was scored.
  std::optional<double> coverage;
  std::optional<double> meanWidth;
  std::optional<double> medianWidth;
  std::optional<double> intervalScore;
  std::size_t longestMissRun = 0;
};

// The band answered after nbrs[t] (bands[t]) is scored against nbrs[t + 1];
// a band without a next number is not scored. Widths and penalties are
// summed exactly, in 128-bit integers, whatever the bounds.
//
// Interval score of one band at level alpha, with next number y:
//   (upper - lower) + 2/alpha * (lower - y)  when y < lower
//                   + 2/alpha * (y - upper)  when y > upper
// reported as the mean over the scored bands. The first skip numbers are
// not scored against (a warm-up): the first band scored is the one that
// predicts nbrs[skip].
Score scoreBands(const std::vector<Number>& nbrs, const std::vector<Band>& bands, double alpha,
                 std::size_t skip = 0);

// A score of numbers that were multiplied by 10^scale, back in the stream's
// own units: the widths and the interval score divided by 10^scale (at most
// 10^22, a power of ten a double holds exactly).
Score inStreamUnits(Score score, unsigned scale);

// upper - lower of a band whose lower is not above its upper.
std::uint64_t widthOf(const Band& band);

// How far y lies outside the band, 0 inside it.
std::uint64_t missDistance(const Band& band, Number y);

struct LatencySummary {
  std::optional<double> p50Us;
  std::optional<double> p99Us;
};

// Nearest-rank percentiles of latencies in nanoseconds, in microseconds.
LatencySummary summarizeLatencies(std::vector<std::int64_t> latenciesNs);

// The nearest-rank percentile p (in (0, 1]) of sorted values: the smallest
// value with at least a share p of the values at or below it.
std::int64_t nearestRank(const std::vector<std::int64_t>& sorted, double p);

}  // namespace scoring

#endif  // SCORING_SCORE_H_
