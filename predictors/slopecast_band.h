// The answer of slopecast: the least-squares line through the run,
// evaluated one step beyond the next position and rounded, with a band of 6
// below and above it.
#ifndef PREDICTORS_SLOPECAST_BAND_H_
#define PREDICTORS_SLOPECAST_BAND_H_

#include "predictors/slopecast_stats.h"
#include "stream/band.h"
#include "stream/number.h"

namespace slopecast {

constexpr stream::Number kDistance = 6;

// The fitted line of count numbers with these statistics, evaluated at
// position count + 1; each operation rounded on its own.
double prediction(const RegressionStatistics& statistics, stream::Number count);

// The prediction rounded to a whole number, halves away from zero and held
// at the 64-bit limits; nbr, the number just read, when it is NaN.
stream::Number nextNbr(double prediction, stream::Number nbr);

// Appends nbr to the run and returns the answer for it.
stream::Band slopecastBand(RegressionSums& sums, stream::Number nbr);

}  // namespace slopecast

#endif  // PREDICTORS_SLOPECAST_BAND_H_
