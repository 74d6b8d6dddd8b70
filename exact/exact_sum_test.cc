/*
 * Checks ExactSum from three sides: a table of sums around the 64-bit and 128-bit borders, long
 * runs of random products compared after every step with a DecimalInteger fed the same terms, and
 * single 64-bit values compared with the hardware conversion. The random generators have fixed
 * seeds, so a failing run repeats with the same numbers.
 */
#include "exact/exact_sum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "exact/testing/decimal_integer.h"
#include "exact/testing/hexfloat.h"

namespace exact {
namespace {

using testing_support::bitsOf;
using testing_support::DecimalInteger;
using testing_support::hexfloat;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr __int128 kTwoTo126 = static_cast<__int128>(1) << 126;

// Both factors are widened before the multiplication: kMin * kMin is 2^126, far past 64 bits.
__int128 product(std::int64_t a, std::int64_t b) {
  return static_cast<__int128>(a) * static_cast<__int128>(b);
}

struct SumCase {
  std::vector<__int128> terms;
  double expected;
};

TEST(ExactSum, SumsPastThe64BitRangeWithoutWrapping) {
  // kMax + 1 leaves 2^63 in low, which read as a signed 64-bit value is negative, so nearest()
  // must see that it does not fit and take the wide path. Four times 2^126 wraps low to zero and
  // carries a 1 into high.
  const SumCase cases[] = {
      {{}, 0.0},
      {{-1}, -1.0},
      {{kMax, 1}, 0x1p63},
      {{kMin, -1}, -0x1p63},  // -2^63 - 1: the doubles there lie 2^11 apart
      {{product(kMin, kMin), product(kMin, kMin)}, 0x1p127},
      {{kTwoTo126, kTwoTo126, kTwoTo126, kTwoTo126}, 0x1p128},
      {{kTwoTo126, kTwoTo126, kTwoTo126, kTwoTo126, -1}, 0x1p128},
      {{-kTwoTo126, -kTwoTo126, -kTwoTo126, -kTwoTo126}, -0x1p128},  // low bits all zero
      {{-kTwoTo126, -kTwoTo126, -kTwoTo126, -kTwoTo126, -kTwoTo126}, -0x1.4p128},
      {{product(kMax, kMax), -product(kMax, kMax), 3}, 3.0},
      {{product(kMin, kMax), product(kMin, kMax), product(kMax, kMax), product(kMax, kMax)},
       -0x1p64},  // 2 * kMax * (kMin + kMax) = -2^64 + 2
      {{kTwoTo126, kTwoTo126, kTwoTo126, kTwoTo126, -kTwoTo126, -kTwoTo126, -kTwoTo126, -kTwoTo126,
        -5},
       -5.0},
  };
  for (const SumCase& c : cases) {
    ExactSum sum;
    for (__int128 term : c.terms) sum.add(term);
    EXPECT_EQ(bitsOf(sum.nearest()), bitsOf(c.expected))
        << hexfloat(sum.nearest()) << " instead of " << hexfloat(c.expected);
  }
}

// A factor for products: any width from 1 to 64 bits, either sign, and the
// extremes of the 64-bit range often.
std::int64_t randomFactor(std::mt19937_64& random) {
  switch (random() % 8) {
    case 0:
      return kMin;
    case 1:
      return kMax;
    case 2:
      return kMin + static_cast<std::int64_t>(random() % 1000);
    default:
      // The shift keeps the sign and narrows the value: by 0 it stays at full width, by 63 only 0
      // or -1 is left.
      return static_cast<std::int64_t>(random()) >> (random() % 64);
  }
}

TEST(ExactSum, MatchesDecimalSumsOfRandomProducts) {
  std::mt19937_64 random(3);
  for (int run = 0; run < 300; ++run) {
    ExactSum sum;
    DecimalInteger exact;
    std::vector<__int128> terms;
    int length = static_cast<int>(random() % 400) + 1;
    for (int index = 0; index < length; ++index) {
      __int128 term = product(randomFactor(random), randomFactor(random));
      // Negating cannot overflow, since a product is at most 2^126 in magnitude.
      if (random() % 4 == 0) term = -term;
      terms.push_back(term);
    }
    // Every term added, then every term taken back, last first: the sum
    // falls back through each of its earlier values, across the sign and
    // into 64 bits, to zero.
    for (int direction : {1, -1}) {
      for (std::size_t index = 0; index < terms.size(); ++index) {
        // On the way back, index 0 takes off the last term added, index 1 the one before it, and
        // so on.
        __int128 term = direction > 0 ? terms[index] : -terms[terms.size() - 1 - index];
        sum.add(term);
        exact.add(term);
        double expected = exact.nearestDouble();
        // Compared after each term, so that an error in a carry cannot be cancelled by later terms
        // before it is seen.
        ASSERT_EQ(bitsOf(sum.nearest()), bitsOf(expected))
            << exact.text() << ": " << hexfloat(sum.nearest()) << " instead of "
            << hexfloat(expected);
      }
    }
    EXPECT_EQ(bitsOf(sum.nearest()), bitsOf(0.0)) << "the sum taken back to zero";
    EXPECT_TRUE(sum.low == 0 && sum.high == 0) << "the sum taken back to zero";
  }
}

TEST(ExactSum, WideRoundingAgreesWithTheHardwareWithin64Bits) {
  std::mt19937_64 random(4);
  for (int trial = 0; trial < 1000000; ++trial) {
    std::int64_t value = static_cast<std::int64_t>(random()) >> (random() % 64);
    ExactSum sum;
    sum.add(value);
    // nearestWide() is called directly because nearest() converts sums within 64 bits itself and
    // would not reach it.
    ASSERT_EQ(bitsOf(sum.nearestWide()), bitsOf(static_cast<double>(value)))
        << value << ": " << hexfloat(sum.nearestWide());
  }
}

}  // namespace
}  // namespace exact
