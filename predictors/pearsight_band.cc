/*
 * Adds each number to the running sums, correlates position with value over the run including that
 * number, and puts a band around the scaled number.
 */
#include "predictors/pearsight_band.h"

#include <cmath>

#include "exact/real_to_number.h"
#include "exact/ten_decimals.h"

namespace pearsight {

double correlation(const PearsonStatistics& statistics, double n) {
  const PearsonStatistics& s = statistics;
  // Fusing a product into its difference would keep bits that separate rounding drops, and could
  // change the answer.
  double numerator = s.sumXY * n - s.sumY * s.sumX;
  double spreadX = s.sumXSquared * n - s.sumX * s.sumX;
  double spreadY = s.sumYSquared * n - s.sumY * s.sumY;
  return numerator / std::sqrt(spreadX * spreadY);
}

double coefficient(double correlation) {
  if (!std::isfinite(correlation)) return 0.0;
  return exact::roundToTenDecimals(correlation);
}

stream::Band guessBand(double guess) {
  constexpr double distance = static_cast<double>(kDistance);
  // The lower bound subtracts before truncating, the upper adds after: 2.5 gives -7 and 12.
  return stream::Band{exact::truncateToNumber(guess - distance),
                      stream::saturatingAdd(exact::truncateToNumber(guess), kDistance)};
}

stream::Band pearsightBand(PearsonSums& sums, stream::Number nbr) {
  addNumber(sums, nbr);
  // One number has no spread to correlate.
  if (sums.count == 1) {
    return stream::Band{stream::saturatingSub(nbr, kDistance),
                        stream::saturatingAdd(nbr, kDistance)};
  }
  double n = static_cast<double>(sums.count);
  double guess = static_cast<double>(nbr) * coefficient(correlation(statistics(sums), n));
  return guessBand(guess);
}

}  // namespace pearsight
