/*
 * Checks the 64-bit arithmetic at the edges of its range, where a plain sum or difference would
 * overflow, and the rounding of differences to double, with tables of operands and exact expected
 * results.
 */
#include "stream/number.h"

#include <gtest/gtest.h>

namespace stream {
namespace {

struct Case {
  Number a, b, sum, difference;
};

TEST(Number, SaturatingAddAndSub) {
  // Neighbouring rows sit on both sides of a limit: kNumberMax - 1000 plus 1000 just reaches
  // kNumberMax, while kNumberMax - 999 plus 1000 passes it by one and is held there. Likewise -1 -
  // kNumberMin fits exactly, but 0 - kNumberMin does not.
  const Case cases[] = {
      {5, 1000, 1005, -995},
      {-5, 1000, 995, -1005},
      {0, 0, 0, 0},
      {kNumberMax, 1000, kNumberMax, kNumberMax - 1000},
      {kNumberMin, 1000, kNumberMin + 1000, kNumberMin},
      {kNumberMax - 999, 1000, kNumberMax, kNumberMax - 1999},
      {kNumberMax - 1000, 1000, kNumberMax, kNumberMax - 2000},
      {kNumberMin + 999, 1000, kNumberMin + 1999, kNumberMin},
      {kNumberMin + 1000, 1000, kNumberMin + 2000, kNumberMin},
      {kNumberMax, -1000, kNumberMax - 1000, kNumberMax},
      {kNumberMin, -1000, kNumberMin, kNumberMin + 1000},
      {kNumberMax, kNumberMax, kNumberMax, 0},
      {kNumberMin, kNumberMin, kNumberMin, 0},
      {-1, kNumberMin, kNumberMin, kNumberMax},
      {0, kNumberMin, kNumberMin, kNumberMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(saturatingSub(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

TEST(Number, DifferenceAsDoubleRoundsOnceFromTheExactDifference) {
  // Doubles from 2^53 to 2^54 are 2 apart, so 2^53 + 1 ties down to 2^53 and 2^53 + 3 ties up to
  // 2^53 + 4.
  const struct {
    Number a, b;
    double difference;
  } cases[] = {
      {5, 1000, -995},
      {kNumberMax, kNumberMin, 0x1p64},  // 2^64 - 1, beyond 64 bits
      {kNumberMin, kNumberMax, -0x1p64},
      {kNumberMin, 1, -0x1p63},  // -2^63 - 1 rounds to -2^63
      {kNumberMax, -1, 0x1p63},
      {kNumberMax, 0, 0x1p63},             // 2^63 - 1 rounds up
      {(Number{1} << 53) + 1, 0, 0x1p53},  // ties to even
      {(Number{1} << 53) + 3, 0, 0x1p53 + 4},
      {-(Number{1} << 62), (Number{1} << 62) + 1, -0x1p63},
  };
  for (const auto& c : cases) {
    // Exact equality is meant: a tolerance would hide a wrong rounding.
    EXPECT_EQ(differenceAsDouble(c.a, c.b), c.difference) << c.a << " - " << c.b;
  }
}

}  // namespace
}  // namespace stream
