/*
 * Checks the conversions from real to Number with two tables, one for truncateToNumber and
 * roundToNumber, one for the sums of addRoundedDown and addRoundedUp. Each row gives one input and
 * the results of both functions of its pair, so the two directions are checked on the same value,
 * up to the limits, the infinities and NaN.
 */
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
  // The columns differ where the fraction is one half or more: -2.5 truncates to -2 and rounds to
  // -3, while -8.04 gives -8 both ways.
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

struct AddCase {
  Number from;
  double x;
  Number down;
  Number up;
};

TEST(RealToNumber, AddsARealRoundedOutwardHeldAtTheLimits) {
  // The largest double that the inline path still handles; 2^62 itself, in the row after it, goes
  // through addWholeReal.
  const double justBelow62 = std::nextafter(0x1p62, 0.0);
  // For 100 and -2.5, truncation gives -2, which lies above x: down moves on to -3 and gives 97,
  // up keeps -2 and gives 98. The row with -7 needs the integer sum, as doubles of that size lie
  // 1024 apart and would lose the 7. kNumberMin + 2^64 is 2^63, one past kNumberMax, and is held
  // there.
  const AddCase cases[] = {
      {100, 0.0, 100, 100},
      {100, -0.0, 100, 100},
      {100, 2.5, 102, 103},
      {100, -2.5, 97, 98},
      {100, 3.0, 103, 103},
      {100, 1e-300, 100, 101},
      {100, -1e-300, 99, 100},
      {0, justBelow62, 4611686018427387392, 4611686018427387392},  // 2^62 - 512: whole
      {0, 0x1p62, 4611686018427387904, 4611686018427387904},
      {0, -0x1p62, -4611686018427387904, -4611686018427387904},
      {kNumberMax, 1.5, kNumberMax, kNumberMax},
      {kNumberMax, -1.5, kNumberMax - 2, kNumberMax - 1},
      {kNumberMin, -1.5, kNumberMin, kNumberMin},
      {kNumberMin, 1.5, kNumberMin + 1, kNumberMin + 2},
      {kNumberMin, 0x1p63, 0, 0},  // -2^63 + 2^63, through the wide sum
      {-7, 0x1.8p62, 6917529027641081849, 6917529027641081849},
      {kNumberMax, -0x1p64, kNumberMin, kNumberMin},
      {kNumberMin, 0x1p64, kNumberMax, kNumberMax},
      {-5, 0x1p65, kNumberMax, kNumberMax},
      {5, -0x1p65, kNumberMin, kNumberMin},
      {0, 1e300, kNumberMax, kNumberMax},
      {0, INFINITY, kNumberMax, kNumberMax},
      {0, -INFINITY, kNumberMin, kNumberMin},
      {0, NAN, kNumberMin, kNumberMax},
  };
  for (const AddCase& c : cases) {
    EXPECT_EQ(addRoundedDown(c.from, c.x), c.down) << c.from << " + " << hexfloat(c.x);
    EXPECT_EQ(addRoundedUp(c.from, c.x), c.up) << c.from << " + " << hexfloat(c.x);
  }
}

}  // namespace
}  // namespace exact
