/*
 * Keeps the running sums behind the fit, so a new number never needs the earlier ones again; means
 * are formed only on request.
 */
#include "predictors/slopecast_stats.h"

namespace slopecast {

void addNumber(RegressionSums& sums, stream::Number nbr) {
  // Widened before multiplying: position 2 times -2^63 is already -2^64, outside 64 bits.
  __int128 i = sums.count;
  __int128 v = nbr;
  sums.ys += static_cast<double>(nbr);
  sums.xs += static_cast<double>(sums.count);
  sums.xSquared.add(i * i);
  sums.xy.add(i * v);
  // Held at the limit rather than wrapping: a run never gets that long.
  sums.count = stream::saturatingAdd(sums.count, 1);
}

RegressionStatistics statistics(const RegressionSums& sums) {
  double lenNbrs = static_cast<double>(sums.count);
  return RegressionStatistics{sums.xs / lenNbrs, sums.ys / lenNbrs, sums.xSquared.nearest(),
                              sums.xy.nearest()};
}

RegressionStatistics calculus(const std::vector<stream::Number>& nbrs) {
  RegressionSums sums;
  for (stream::Number nbr : nbrs) addNumber(sums, nbr);
  return statistics(sums);
}

}  // namespace slopecast
