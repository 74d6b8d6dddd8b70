// Turning a real into a Number, held at the 64-bit limits instead of
// leaving the range.
#ifndef EXACT_REAL_TO_NUMBER_H_
#define EXACT_REAL_TO_NUMBER_H_

#include "stream/number.h"

namespace exact {

// x truncated toward zero; beyond the Number range, the limit on its side.
// NaN, which has no side, gives 0: callers that must tell it apart check first.
stream::Number truncateToNumber(double x);

// x rounded to the nearest whole number, halves away from zero; beyond the
// Number range, the limit on its side. NaN gives 0.
stream::Number roundToNumber(double x);

}  // namespace exact

#endif  // EXACT_REAL_TO_NUMBER_H_
