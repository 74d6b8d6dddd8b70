// The answer of pearsight: the number just read, scaled by the Pearson
// correlation between position and value rounded to ten decimals, with a
// band of 10 below and above it.
#ifndef PREDICTORS_PEARSIGHT_BAND_H_
#define PREDICTORS_PEARSIGHT_BAND_H_

#include "predictors/pearsight_stats.h"
#include "stream/band.h"
#include "stream/number.h"

namespace pearsight {

constexpr stream::Number kDistance = 10;

// The correlation of n numbers with these statistics, each product,
// difference, root and quotient rounded on its own. Not finite when it is
// undefined (all numbers equal) or lost to rounding.
double correlation(const PearsonStatistics& statistics, double n);

// The correlation rounded to ten decimals; 0 when it is not finite.
double coefficient(double correlation);

// The band around a guess: guess - 10 truncated, and guess truncated + 10,
// each held at the 64-bit limits.
stream::Band guessBand(double guess);

// Appends nbr to the run and returns the answer for it.
stream::Band pearsightBand(PearsonSums& sums, stream::Number nbr);

}  // namespace pearsight

#endif  // PREDICTORS_PEARSIGHT_BAND_H_
