#include "evaluate/whole_band.h"

#include <cmath>

namespace evaluate {

namespace {

// 2^63: the first double above the Number range; -2^63 is its lowest value.
constexpr double kTwoTo63 = 0x1.0p63;

// A whole-valued double made a Number, held at the limits.
stream::Number heldNumber(double whole) {
  if (whole >= kTwoTo63) return stream::kNumberMax;
  if (whole < -kTwoTo63) return stream::kNumberMin;
  return static_cast<stream::Number>(whole);
}

}  // namespace

stream::Number floorToNumber(double x) {
  if (std::isnan(x)) return stream::kNumberMin;
  return heldNumber(std::floor(x));
}

stream::Number ceilToNumber(double x) {
  if (std::isnan(x)) return stream::kNumberMax;
  return heldNumber(std::ceil(x));
}

stream::Band wholeBand(double lower, double upper) {
  if (upper < lower) {
    const double middle = lower / 2.0 + upper / 2.0;
    return {floorToNumber(middle), ceilToNumber(middle)};
  }
  return {floorToNumber(lower), ceilToNumber(upper)};
}

}  // namespace evaluate
