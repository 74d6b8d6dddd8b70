/*
 * Rounds the full 192-bit sum by splitting it into sign and magnitude, which nearestDouble then
 * rounds once.
 */
#include "exact/exact_sum.h"

#include "exact/nearest_double.h"

namespace exact {

double ExactSum::nearestWide() const {
  bool negative = (high >> 63) != 0;
  WideMagnitude magnitude{low, high};
  if (negative) {
    magnitude.low = ~low + 1;
    // The + 1 carries into high only when low was zero.
    std::uint64_t carry = magnitude.low == 0 ? 1 : 0;
    magnitude.high = ~high + carry;
  }
  return nearestDouble(magnitude, 0, false, negative);
}

}  // namespace exact
