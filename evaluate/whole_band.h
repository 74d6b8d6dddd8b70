// A band of reals made a band of whole numbers: the lower bound rounded
// down, the upper up, both held at the 64-bit limits.
#ifndef EVALUATE_WHOLE_BAND_H_
#define EVALUATE_WHOLE_BAND_H_

#include "stream/band.h"

namespace evaluate {

// floor(x), or the limit on its side when that lies beyond the Number range.
// NaN gives the lowest Number.
stream::Number floorToNumber(double x);

// ceil(x), or the limit on its side when that lies beyond the Number range.
// NaN gives the highest Number.
stream::Number ceilToNumber(double x);

// [floor(lower), ceil(upper)]; when upper < lower, the band around their
// midpoint.
stream::Band wholeBand(double lower, double upper);

}  // namespace evaluate

#endif  // EVALUATE_WHOLE_BAND_H_
