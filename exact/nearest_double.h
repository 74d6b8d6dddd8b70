// Rounding an exact binary number of up to 192 bits to the nearest double,
// ties to even: the one rounding step of every exact statistic.
#ifndef EXACT_NEAREST_DOUBLE_H_
#define EXACT_NEAREST_DOUBLE_H_

#include <cstdint>

namespace exact {

// An unsigned integer of up to 192 bits: high * 2^128 + low.
struct WideMagnitude {
  unsigned __int128 low;
  std::uint64_t high;
};

// The double nearest to (magnitude + rest) * 2^exponent, negated when
// negative (zero gives -0.0 then); ties go to the even significand.
//
// rest is 0 when inexact is false. When inexact is true, rest lies strictly
// between 0 and 1 and magnitude must hold at least 54 significant bits, so
// that rest only decides the sticky bit. The result must lie in the normal
// range of doubles or be zero.
double nearestDouble(WideMagnitude magnitude, int exponent, bool inexact, bool negative);

}  // namespace exact

#endif  // EXACT_NEAREST_DOUBLE_H_
