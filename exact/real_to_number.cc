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

stream::Number addWholeReal(stream::Number from, double x, bool up) {
  if (std::isnan(x)) return up ? stream::kNumberMax : stream::kNumberMin;
  // Beyond 2^65 either way no Number can bring the sum back into range.
  if (x >= 0x1p65) return stream::kNumberMax;
  if (x <= -0x1p65) return stream::kNumberMin;
  // x is whole (doubles from 2^52 on are) and fits the wide type exactly.
  const __int128 sum = static_cast<__int128>(from) + static_cast<__int128>(x);
  if (sum > stream::kNumberMax) return stream::kNumberMax;
  if (sum < stream::kNumberMin) return stream::kNumberMin;
  return static_cast<stream::Number>(sum);
}

stream::Number roundToNumber(double x) {
  // std::round is exact and rounds halves away from zero; adding one half
  // first would round the largest double below one half up to 1.
  return truncateToNumber(std::round(x));
}

}  // namespace exact
