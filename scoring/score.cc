/*
 * Scores each band against the number that follows it. scoreBands makes one pass that sums widths
 * and miss distances as integers and turns to floating point only at the end, so no rounding
 * builds up along the way. Its result is in the units of the numbers given, and inStreamUnits
 * divides it back afterwards. Latencies take a separate path: summarizeLatencies sorts them and
 * reads both percentiles through nearestRank.
 */
#include "scoring/score.h"

#include <algorithm>
#include <cmath>

namespace scoring {

namespace {

using Wide = unsigned __int128;

// Needs at least one width, since middle - 1 would wrap on an empty vector; scoreBands returns
// before this when nothing is scored.
double medianOf(std::vector<std::uint64_t> widths) {
  std::sort(widths.begin(), widths.end());
  const std::size_t middle = widths.size() / 2;
  if (widths.size() % 2 == 1) return static_cast<double>(widths[middle]);
  // Two widths can each be close to 2^64, so their sum is taken in 128 bits before it is halved.
  const Wide sum = static_cast<Wide>(widths[middle - 1]) + widths[middle];
  return static_cast<double>(static_cast<long double>(sum) / 2.0L);
}

// total / count, correctly rounded to double whenever total is a double
// itself (the usual case); through long double for the largest totals.
double meanOf(long double total, std::size_t count) {
  // Dividing in long double and then narrowing would round twice, so a total that survives the
  // cast unchanged is divided once, as a double.
  const double totalAsDouble = static_cast<double>(total);
  if (static_cast<long double>(totalAsDouble) == total) {
    return totalAsDouble / static_cast<double>(count);
  }
  return static_cast<double>(total / static_cast<long double>(count));
}

}  // namespace

std::uint64_t widthOf(const Band& band) {
  // A signed difference could overflow. Modulo 2^64 the result is exact whenever lower <= upper:
  // for [-3, 4], 4 - (2^64 - 3) wraps to 7.
  return static_cast<std::uint64_t>(band.upper) - static_cast<std::uint64_t>(band.lower);
}

std::uint64_t missDistance(const Band& band, Number y) {
  if (y < band.lower) return static_cast<std::uint64_t>(band.lower) - static_cast<std::uint64_t>(y);
  if (y > band.upper) return static_cast<std::uint64_t>(y) - static_cast<std::uint64_t>(band.upper);
  return 0;
}

Score scoreBands(const std::vector<Number>& nbrs, const std::vector<Band>& bands, double alpha,
                 std::size_t skip) {
  Score score;
  // The last number has no successor, hence size() - 1, which would wrap for an empty stream.
  const std::size_t end = nbrs.empty() ? 0 : std::min(bands.size(), nbrs.size() - 1);
  // bands[t] predicts nbrs[t + 1]: the first of the numbers after the skipped ones is
  // nbrs[skip], predicted by bands[skip - 1].
  const std::size_t begin = skip == 0 ? 0 : std::min(skip - 1, end);
  // The clamp of begin to end keeps this from wrapping: with 5 numbers and 5 bands, skip 4 gives 4
  // - 3 = 1, and skip 9 gives 4 - 4 = 0.
  const std::size_t count = end - begin;
  if (count == 0) return score;

  Wide sumWidth = 0;
  Wide sumMiss = 0;
  std::size_t missRun = 0;
  std::vector<std::uint64_t> widths;
  widths.reserve(count);
  for (std::size_t t = begin; t < end; ++t) {
    const std::uint64_t width = widthOf(bands[t]);
    const std::uint64_t miss = missDistance(bands[t], nbrs[t + 1]);
    widths.push_back(width);
    sumWidth += width;
    sumMiss += miss;
    if (holds(bands[t], nbrs[t + 1])) {
      ++score.hits;
      missRun = 0;
    } else {
      score.longestMissRun = std::max(score.longestMissRun, ++missRun);
    }
  }

  // The penalty factor is rounded to double first, so that 2/0.1 is 20.
  const long double penalty = 2.0 / alpha;
  const long double widthTotal = static_cast<long double>(sumWidth);
  score.scored = count;
  score.coverage = static_cast<double>(score.hits) / static_cast<double>(count);
  score.meanWidth = meanOf(widthTotal, count);
  score.medianWidth = medianOf(std::move(widths));
  // The factor is the same for each miss, so one multiplication of the summed distance replaces a
  // rounded penalty per band.
  score.intervalScore = meanOf(widthTotal + penalty * static_cast<long double>(sumMiss), count);
  return score;
}

Score inStreamUnits(Score score, unsigned scale) {
  double divisor = 1.0;
  for (unsigned i = 0; i < scale; ++i) divisor *= 10.0;
  for (std::optional<double>* x : {&score.meanWidth, &score.medianWidth, &score.intervalScore}) {
    // Values left unset stay unset; coverage is a ratio and needs no scaling.
    if (x->has_value()) **x /= divisor;
  }
  return score;
}

std::int64_t nearestRank(const std::vector<std::int64_t>& sorted, double p) {
  const double rank = std::ceil(p * static_cast<double>(sorted.size()));
  // Ranks count from 1: p 0.5 of 4 values gives rank 2, index 1. A rank below 1 would wrap in the
  // subtraction. The vector must not be empty, or the last index below wraps too.
  std::size_t index = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
  if (index >= sorted.size()) index = sorted.size() - 1;
  return sorted[index];
}

LatencySummary summarizeLatencies(std::vector<std::int64_t> latenciesNs) {
  LatencySummary summary;
  if (latenciesNs.empty()) return summary;
  std::sort(latenciesNs.begin(), latenciesNs.end());
  summary.p50Us = static_cast<double>(nearestRank(latenciesNs, 0.5)) / 1000.0;
  summary.p99Us = static_cast<double>(nearestRank(latenciesNs, 0.99)) / 1000.0;
  return summary;
}

}  // namespace scoring
