/*
 * Checks alphaFor by exact equality, since a tolerance would also accept the bare difference that
 * the round trip is there to correct.
 */
#include "evaluate/level.h"

#include <gtest/gtest.h>

namespace evaluate {
namespace {

TEST(Level, AlphaIsTheDecimalOneMinusP) {
  const double cases[][2] = {{0.9, 0.1},   {0.5, 0.5},     {0.8, 0.2},  {0.95, 0.05},
                             {0.99, 0.01}, {0.999, 0.001}, {0.25, 0.75}};
  for (const auto& c : cases) EXPECT_EQ(alphaFor(c[0]), c[1]) << c[0];
  EXPECT_NE(1.0 - 0.9, 0.1);  // why it is needed
}

}  // namespace
}  // namespace evaluate
