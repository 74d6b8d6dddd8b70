// The statistics of slopecast: mean position, mean value, sum of squared
// positions and sum of position times value over the numbers of a run.
#ifndef PREDICTORS_SLOPECAST_STATS_H_
#define PREDICTORS_SLOPECAST_STATS_H_

#include <vector>

#include "exact/exact_sum.h"
#include "stream/number.h"

namespace slopecast {

struct RegressionStatistics {
  double avrgX;
  double avrgY;
  double xSquared;
  double sumXY;
};

// The sums over the numbers of a run so far, one add step a number, in
// constant time and memory. xs and ys are real sums formed one addition at a
// time in position order; xSquared and xy are exact integers.
struct RegressionSums {
  stream::Number count = 0;  // numbers added, and the position of the next
  double xs = 0.0;
  double ys = 0.0;
  exact::ExactSum xSquared;
  exact::ExactSum xy;
};

// Adds nbr at the next position.
void addNumber(RegressionSums& sums, stream::Number nbr);

// The statistics of the numbers added so far, at least one.
RegressionStatistics statistics(const RegressionSums& sums);

// The statistics of nbrs, by the same add steps over the whole list; nbrs
// holds at least one number.
RegressionStatistics calculus(const std::vector<stream::Number>& nbrs);

}  // namespace slopecast

#endif  // PREDICTORS_SLOPECAST_STATS_H_
