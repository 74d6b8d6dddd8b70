#include "stream/number.h"

#include <gtest/gtest.h>

namespace stream {
namespace {

struct Case {
  Number a, b, sum, difference;
};

TEST(Number, SaturatingAddAndSub) {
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

}  // namespace
}  // namespace stream
