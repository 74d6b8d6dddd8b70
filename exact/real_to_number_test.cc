#include "exact/real_to_number.h"

#include <gtest/gtest.h>

#include <cmath>

#include "exact/testing/hexfloat.h"

namespace exact {
namespace {

using stream::kNumberMax;
using stream::kNumberMin;
using stream::Number;
using testing_support::hexfloat;

struct Case {
  double x;
  Number truncated;
  Number rounded;
};

TEST(RealToNumber, TruncatesAndRoundsHeldAtTheLimits) {
  const double belowHalf = std::nextafter(0.5, 0.0);
  const Case cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {1.96, 1, 2},
      {-8.04, -8, -8},
      {-0.9, 0, -1},
      {87.5, 87, 88},
      {-2.5, -2, -3},
      {0.5, 0, 1},
      {-0.5, 0, -1},
      {belowHalf, 0, 0},
      {-belowHalf, 0, 0},
      {4503599627370497.0, 4503599627370497, 4503599627370497},  // 2^52 + 1, already whole
      {0x1p63, kNumberMax, kNumberMax},
      {0x1.fffffffffffffp62, 9223372036854774784, 9223372036854774784},
      {-0x1p63, kNumberMin, kNumberMin},
      {-0x1.0000000000001p63, kNumberMin, kNumberMin},
      {1e300, kNumberMax, kNumberMax},
      {-1e300, kNumberMin, kNumberMin},
      {INFINITY, kNumberMax, kNumberMax},
      {-INFINITY, kNumberMin, kNumberMin},
      {NAN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncateToNumber(c.x), c.truncated) << hexfloat(c.x);
    EXPECT_EQ(roundToNumber(c.x), c.rounded) << hexfloat(c.x);
  }
}

}  // namespace
}  // namespace exact
