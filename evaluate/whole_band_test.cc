/*
 * Checks the outward rounding of reals to Numbers with two tables. One feeds each double to both
 * floorToNumber and ceilToNumber, the other feeds pairs of bounds to wholeBand, and the expected
 * results stand as plain literals or as the Number limits.
 */
#include "evaluate/whole_band.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace evaluate {
namespace {

using stream::kNumberMax;
using stream::kNumberMin;

struct ConversionCase {
  double x;
  stream::Number floor;
  stream::Number ceil;
};

TEST(WholeBand, RoundsOutwardAndHoldsAtTheLimits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Doubles just below 2^63 lie 1024 apart, so the largest of them is 2^63 - 1024 and converts
  // exactly, while 2^63 itself is already held at kNumberMax.
  const ConversionCase cases[] = {
      {0.0, 0, 0},
      {1.5, 1, 2},
      {-1.5, -2, -1},
      {-0.25, -1, 0},
      {7.0, 7, 7},
      {0x1.0p62, 4611686018427387904, 4611686018427387904},
      {0x1.fffffffffffffp62, 9223372036854774784, 9223372036854774784},  // largest below 2^63
      {0x1.0p63, kNumberMax, kNumberMax},
      {-0x1.0p63, kNumberMin, kNumberMin},
      {-0x1.0000000000001p63, kNumberMin, kNumberMin},
      {1e300, kNumberMax, kNumberMax},
      {-1e300, kNumberMin, kNumberMin},
      {inf, kNumberMax, kNumberMax},
      {-inf, kNumberMin, kNumberMin},
      {nan, kNumberMin, kNumberMax},
  };
  for (const ConversionCase& c : cases) {
    EXPECT_EQ(floorToNumber(c.x), c.floor) << std::hexfloat << c.x;
    EXPECT_EQ(ceilToNumber(c.x), c.ceil) << std::hexfloat << c.x;
  }
}

struct BandCase {
  double lower;
  double upper;
  stream::Band band;
};

TEST(WholeBand, BandOfReals) {
  // The crossed pair 5.0 and 1.0 has the midpoint 2.5 + 0.5 = 3, already whole, so both bounds
  // become 3.
  const BandCase cases[] = {
      {14.5, 16.5, {14, 17}},
      {-3.0, 3.0, {-3, 3}},
      {2.25, 2.25, {2, 3}},
      {5.0, 1.0, {3, 3}},  // crossed: the midpoint
      {-1e300, 1e300, {kNumberMin, kNumberMax}},
  };
  for (const BandCase& c : cases) {
    EXPECT_EQ(wholeBand(c.lower, c.upper), c.band) << c.lower << " " << c.upper;
  }
}

}  // namespace
}  // namespace evaluate
