#include "predictors/pearsight_stats.h"

namespace pearsight {

void addNumber(PearsonSums& sums, stream::Number nbr) {
  __int128 i = sums.count;
  __int128 y = nbr;
  sums.sumX.add(i);
  sums.sumY.add(y);
  sums.sumXSquared.add(i * i);
  sums.sumYSquared.add(y * y);
  sums.xy.add(i * y);
  // Held at the limit rather than wrapping: a run never gets that long.
  sums.count = stream::saturatingAdd(sums.count, 1);
}

PearsonStatistics statistics(const PearsonSums& sums) {
  return PearsonStatistics{sums.sumX.nearest(), sums.sumY.nearest(), sums.sumXSquared.nearest(),
                           sums.sumYSquared.nearest(), sums.xy.nearest()};
}

PearsonStatistics calculus(const std::vector<stream::Number>& nbrs) {
  PearsonSums sums;
  for (stream::Number nbr : nbrs) addNumber(sums, nbr);
  return statistics(sums);
}

}  // namespace pearsight
