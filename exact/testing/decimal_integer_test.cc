/*
 * Checks the sums against literal decimal text, across group carries, borrows, sign changes and
 * cancellation, and then the rounding to double.
 */
#include "exact/testing/decimal_integer.h"

#include <gtest/gtest.h>

#include <vector>

namespace testing_support {
namespace {

// Four of these add up to 2^128, more than __int128 itself can hold.
constexpr __int128 kTwoTo126 = static_cast<__int128>(1) << 126;

struct SumCase {
  std::vector<__int128> terms;
  const char* text;
};

TEST(DecimalInteger, SumsTermsExactly) {
  const SumCase cases[] = {
      {{}, "0"},
      {{-7}, "-7"},
      {{999999999, 1}, "1000000000"},
      {{1000000000, -1}, "999999999"},
      {{5, -12}, "-7"},
      {{-12, 5, 7}, "0"},
      {{kTwoTo126}, "85070591730234615865843651857942052864"},
      {{kTwoTo126, kTwoTo126, kTwoTo126, kTwoTo126}, "340282366920938463463374607431768211456"},
      {{-kTwoTo126, -kTwoTo126, 1}, "-170141183460469231731687303715884105727"},
      {{-kTwoTo126, kTwoTo126 - 1}, "-1"},
  };
  for (const SumCase& c : cases) {
    DecimalInteger sum;
    for (__int128 term : c.terms) sum.add(term);
    EXPECT_EQ(sum.text(), c.text);
  }
}

TEST(DecimalInteger, ReadsBackAsTheNearestDouble) {
  // 2^53 + 1 is halfway between the doubles 2^53 and 2^53 + 2; the tie goes to the even 2^53.
  DecimalInteger sum(static_cast<__int128>((std::uint64_t{1} << 53) + 1));
  EXPECT_EQ(sum.nearestDouble(), 0x1p53);
  // Now 2^53 + 3, a tie that goes upward.
  sum.add(2);
  EXPECT_EQ(sum.nearestDouble(), 0x1p53 + 4);
}

}  // namespace
}  // namespace testing_support
