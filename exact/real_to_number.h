// Turning a real into a Number, held at the 64-bit limits instead of
// leaving the range.
#ifndef EXACT_REAL_TO_NUMBER_H_
#define EXACT_REAL_TO_NUMBER_H_

#include <cstdint>

#include "stream/number.h"

namespace exact {

// x truncated toward zero; beyond the Number range, the limit on its side.
// NaN, which has no side, gives 0: callers that must tell it apart check first.
stream::Number truncateToNumber(double x);

// x rounded to the nearest whole number, halves away from zero; beyond the
// Number range, the limit on its side. NaN gives 0.
stream::Number roundToNumber(double x);

// from plus x rounded down (addRoundedDown) or up (addRoundedUp), held at
// the 64-bit limits: the rounding and the sum are exact for every x. NaN
// gives the limit the rounding points to, the lowest Number down, the
// highest up. Inline, their common case: x below 2^62 either way, in 64-bit
// arithmetic (truncate, then move by one where truncation went the other
// way); the rest, whole numbers already, through addWholeReal.
stream::Number addWholeReal(stream::Number from, double x, bool up);

inline stream::Number addRoundedDown(stream::Number from, double x) {
  if (!(x > -0x1p62 && x < 0x1p62)) return addWholeReal(from, x, false);
  const auto whole = static_cast<std::int64_t>(x);
  return stream::saturatingAdd(from, static_cast<double>(whole) > x ? whole - 1 : whole);
}

inline stream::Number addRoundedUp(stream::Number from, double x) {
  if (!(x > -0x1p62 && x < 0x1p62)) return addWholeReal(from, x, true);
  const auto whole = static_cast<std::int64_t>(x);
  return stream::saturatingAdd(from, static_cast<double>(whole) < x ? whole + 1 : whole);
}

}  // namespace exact

#endif  // EXACT_REAL_TO_NUMBER_H_
