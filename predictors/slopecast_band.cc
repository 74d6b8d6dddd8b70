/*
 * Fits a line through the running sums and puts a band around its rounded value; the new number is
 * added first, so it takes part in its own answer.
 */
#include "predictors/slopecast_band.h"

#include <cmath>

#include "exact/real_to_number.h"

namespace slopecast {

double prediction(const RegressionStatistics& statistics, stream::Number count) {
  const RegressionStatistics& s = statistics;
  double t = static_cast<double>(count) * s.avrgX;
  double ssxy = s.sumXY - s.avrgY * t;
  double ssxx = s.xSquared - t * s.avrgX;
  double slope = ssxy / ssxx;
  double intercept = s.avrgY - s.avrgX * slope;
  // For 10, 20 the slope is 10 and the intercept 10; position 3 gives 40.
  stream::Number beyondNext = stream::saturatingAdd(count, 1);
  return slope * static_cast<double>(beyondNext) + intercept;
}

stream::Number nextNbr(double prediction, stream::Number nbr) {
  if (std::isnan(prediction)) return nbr;
  return exact::roundToNumber(prediction);
}

stream::Band slopecastBand(RegressionSums& sums, stream::Number nbr) {
  addNumber(sums, nbr);
  stream::Number center = nbr;
  // One number has ssxx 0, hence no slope, and is its own center.
  if (sums.count > 1) center = nextNbr(prediction(statistics(sums), sums.count), nbr);
  return stream::Band{stream::saturatingSub(center, kDistance),
                      stream::saturatingAdd(center, kDistance)};
}

}  // namespace slopecast
