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
  stream::Number beyondNext = stream::saturatingAdd(count, 1);
  return slope * static_cast<double>(beyondNext) + intercept;
}

stream::Number nextNbr(double prediction, stream::Number nbr) {
  if (std::isnan(prediction)) return nbr;
  return exact::roundToNumber(prediction);
}

stream::Band slopecastBand(RegressionSums& sums, stream::Number nbr) {
  addNumber(sums, nbr);
  stream::Number centre = nbr;
  if (sums.count > 1) centre = nextNbr(prediction(statistics(sums), sums.count), nbr);
  return stream::Band{stream::saturatingSub(centre, kDistance),
                      stream::saturatingAdd(centre, kDistance)};
}

}  // namespace slopecast
