#include "exact/real_to_number.h"

#include <cmath>

namespace exact {

stream::Number truncateToNumber(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is the first double past the largest Number; -2^63 is the smallest
  // Number itself. Only values between them are converted.
  if (x >= 0x1p63) return stream::kNumberMax;
  if (x < -0x1p63) return stream::kNumberMin;
  return static_cast<stream::Number>(x);
}

stream::Number roundToNumber(double x) {
  // std::round is exact and rounds halves away from zero; adding one half
  // first would round the largest double below one half up to 1.
  return truncateToNumber(std::round(x));
}

}  // namespace exact
