// The statistics of pearsight: sums of positions, values, their squares and
// their products over the numbers of a run, position 0 first.
#ifndef PREDICTORS_PEARSIGHT_STATS_H_
#define PREDICTORS_PEARSIGHT_STATS_H_

#include <vector>

#include "exact/exact_sum.h"
#include "stream/number.h"

namespace pearsight {

// Each statistic is its exact integer sum rounded once to the nearest double.
struct PearsonStatistics {
  double sumX;
  double sumY;
  double sumXSquared;
  double sumYSquared;
  double sumXY;
};

// The sums over the numbers of a run so far, one add step a number, in
// constant time and memory.
struct PearsonSums {
  stream::Number count = 0;  // numbers added, and the position of the next
  exact::ExactSum sumX;
  exact::ExactSum sumY;
  exact::ExactSum sumXSquared;
  exact::ExactSum sumYSquared;
  exact::ExactSum xy;
};

// Adds nbr at the next position.
void addNumber(PearsonSums& sums, stream::Number nbr);

PearsonStatistics statistics(const PearsonSums& sums);

// The statistics of nbrs, by the same add steps over the whole list.
PearsonStatistics calculus(const std::vector<stream::Number>& nbrs);

}  // namespace pearsight

#endif  // PREDICTORS_PEARSIGHT_STATS_H_
