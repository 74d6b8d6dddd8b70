#include "exact/ten_decimals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "exact/testing/hexfloat.h"

namespace exact {
namespace {

using testing_support::bitsOf;
using testing_support::hexfloat;

// Printing with ten decimals and reading back: the definition itself.
double textRoundTrip(double x) {
  char text[400];
  std::snprintf(text, sizeof text, "%.10f", x);
  return std::strtod(text, nullptr);
}

double fromBits(std::uint64_t bits) {
  double x = 0;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

void expectRoundTrip(double x) {
  double expected = textRoundTrip(x);
  double actual = roundToTenDecimals(x);
  ASSERT_EQ(bitsOf(actual), bitsOf(expected))
      << hexfloat(x) << " gives " << hexfloat(actual) << " instead of " << hexfloat(expected);
}

TEST(TenDecimals, MatchesTheTextRoundTripInATable) {
  const double cases[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          0.3273268354123,
                          1.0000000000499,
                          -0.99999999995,
                          0.00000000005,
                          -0.00000000005,
                          0.00000000015,
                          0.000000000049,
                          -0.000000000049,
                          0x1p-1074,
                          -0x1p-1022,
                          0x1p53,
                          0x1p53 - 1,
                          0x1p53 - 0.5,
                          -0x1p52 - 0.5,
                          0x1p100,
                          1e308,
                          -1.7976931348623157e308,
                          12345.67890123456789,
                          0.1,
                          0.7,
                          2.5e-10};
  for (double x : cases) expectRoundTrip(x);
}

// x * 10^10 ends in exactly one half only for odd multiples of 2^-11
// (1/2048 = 0.00048828125): ties, which go to the even last decimal.
TEST(TenDecimals, RoundsExactTiesToEven) {
  EXPECT_EQ(roundToTenDecimals(0x1p-11), 0.0004882812);
  EXPECT_EQ(roundToTenDecimals(0x3p-11), 0.0014648438);
  EXPECT_EQ(roundToTenDecimals(-0x5p-11), -0.0024414062);
  EXPECT_EQ(roundToTenDecimals(0x7p-11), 0.0034179688);
  std::mt19937_64 random(8);
  for (int trial = 0; trial < 200000; ++trial) {
    std::uint64_t odd = (random() >> (random() % 64)) | 1;
    double x = std::ldexp(static_cast<double>(odd >> 11 | 1), -11);
    expectRoundTrip(random() % 2 != 0 ? -x : x);
  }
}

TEST(TenDecimals, KeepsTheSignOfAZero) {
  EXPECT_TRUE(std::signbit(roundToTenDecimals(-1e-11)));
  EXPECT_FALSE(std::signbit(roundToTenDecimals(1e-11)));
  EXPECT_TRUE(std::signbit(roundToTenDecimals(-0.0)));
}

TEST(TenDecimals, PassesInfinitiesAndNaNThrough) {
  EXPECT_EQ(roundToTenDecimals(INFINITY), INFINITY);
  EXPECT_EQ(roundToTenDecimals(-INFINITY), -INFINITY);
  EXPECT_TRUE(std::isnan(roundToTenDecimals(NAN)));
}

TEST(TenDecimals, MatchesTheTextRoundTripOnRandomBitPatterns) {
  std::mt19937_64 random(5);
  for (int trial = 0; trial < 1000000; ++trial) {
    double x = fromBits(random());
    if (!std::isfinite(x)) continue;
    expectRoundTrip(x);
  }
}

// Bit patterns of doubles below 2^53, where the rounding does its work,
// exponents spread evenly from the subnormals up.
TEST(TenDecimals, MatchesTheTextRoundTripBelowTwoToThe53) {
  std::mt19937_64 random(6);
  for (int trial = 0; trial < 2000000; ++trial) {
    std::uint64_t biased = random() % (1075 + 53);
    std::uint64_t bits = (random() & 0x800fffffffffffffULL) | (biased << 52);
    expectRoundTrip(fromBits(bits));
  }
}

// Doubles within a few units in the last place of a tie, k + 1/2
// ten-billionths, both signs: small k alone, and k below 10^10 after a whole
// part of any size below 2^53.
TEST(TenDecimals, MatchesTheTextRoundTripNearTies) {
  std::mt19937_64 random(7);
  for (int trial = 0; trial < 400000; ++trial) {
    std::uint64_t k = random() >> (12 + random() % 52);  // below 2^52: k + 0.5 is exact
    double tie = (static_cast<double>(k) + 0.5) / 1e10;
    if (random() % 2 != 0) {
      std::uint64_t whole = random() >> (11 + random() % 53);
      tie = static_cast<double>(whole) + (static_cast<double>(k % 10000000000ULL) + 0.5) / 1e10;
    }
    double sign = random() % 2 != 0 ? -1.0 : 1.0;
    double x = sign * tie;
    for (int step = 0; step < 4; ++step) x = std::nextafter(x, 0.0);
    for (int step = 0; step < 9; ++step) {
      expectRoundTrip(x);
      x = std::nextafter(x, sign * INFINITY);
    }
  }
}

// Around values that matter: +-1, +-0, the halfway point 0.5e-10, and 2^53.
TEST(TenDecimals, MatchesTheTextRoundTripAroundLandmarks) {
  const double landmarks[] = {1.0, 0.0, 0.5e-10, 1.5e-10, 0x1p53, 0.5, 0x1p-33};
  for (double landmark : landmarks) {
    for (double sign : {1.0, -1.0}) {
      double x = sign * landmark;
      for (int step = 0; step < 20000; ++step) x = std::nextafter(x, -sign * INFINITY);
      for (int step = 0; step < 40000; ++step) {
        expectRoundTrip(x);
        x = std::nextafter(x, sign * INFINITY);
      }
    }
  }
}

}  // namespace
}  // namespace exact
