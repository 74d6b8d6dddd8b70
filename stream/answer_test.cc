/*
 * Compares the text of formatAnswer with fixed lines, then with std::to_string around the powers
 * of ten and for random values. A last test formats the longest line in front of guard bytes to
 * check the capacity.
 */
#include "stream/answer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace stream {
namespace {

// The string is built from the returned length, since formatAnswer writes no terminating zero.
std::string formatted(Number lower, Number upper) {
  char line[kAnswerCapacity];
  return std::string(line, formatAnswer(lower, upper, line));
}

TEST(Answer, Format) {
  struct Case {
    Number lower, upper;
    const char* line;
  };
  const Case cases[] = {
      {-995, 1005, "-995 1005\n"},
      {0, 0, "0 0\n"},
      {-1, 1, "-1 1\n"},
      {10, 30, "10 30\n"},
      {-20, -0, "-20 0\n"},
      {kNumberMin, kNumberMin, "-9223372036854775808 -9223372036854775808\n"},
      {kNumberMax, kNumberMax, "9223372036854775807 9223372036854775807\n"},
      {kNumberMin, kNumberMax, "-9223372036854775808 9223372036854775807\n"},
      {1000000000000000000, -1000000000000000000, "1000000000000000000 -1000000000000000000\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatted(c.lower, c.upper), c.line);
}

TEST(Answer, EveryDigitCount) {
  // Around each power of ten, both signs: against the library's decimal.
  std::uint64_t power = 1;
  // Runs from 10^0 to 10^18. The last step makes power 10^19, which still fits the unsigned type.
  for (int digits = 1; digits <= 19; ++digits, power *= 10) {
    for (std::uint64_t delta : {0u, 1u, 2u}) {
      for (std::uint64_t magnitude : {power - delta, power + delta}) {
        // For power 1 and delta 2 the subtraction wraps to 2^64 - 1, which is skipped here. The
        // limit also means that -value can be represented.
        if (magnitude > static_cast<std::uint64_t>(kNumberMax)) continue;
        const Number value = static_cast<Number>(magnitude);
        EXPECT_EQ(formatted(value, -value),
                  std::to_string(value) + " " + std::to_string(-value) + "\n");
      }
    }
  }
}

TEST(Answer, RandomValuesOfEveryWidth) {
  // The fixed seed draws the same sequence on each run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Shifting by 0 to 63 bits spreads the values over short and long numbers; a shift of 63
    // leaves just 0 or -1.
    const Number lower = static_cast<Number>(random()) >> (random() % 64);
    const Number upper = static_cast<Number>(random()) >> (random() % 64);
    ASSERT_EQ(formatted(lower, upper), std::to_string(lower) + " " + std::to_string(upper) + "\n");
  }
}

// The longest line, formatted into the first kAnswerCapacity bytes of a
// larger buffer: it fits, and the bytes after the capacity stay untouched.
TEST(Answer, LongestLineFits) {
  constexpr char kLongest[] = "-9223372036854775808 -9223372036854775808\n";
  // The array size counts the terminating zero, so 1 is taken off: 42 bytes remain.
  static_assert(sizeof kLongest - 1 <= kAnswerCapacity, "the longest line exceeds the capacity");
  constexpr std::size_t kGuard = 16;
  char buffer[kAnswerCapacity + kGuard];
  std::memset(buffer, '#', sizeof buffer);
  const std::size_t length = formatAnswer(kNumberMin, kNumberMin, buffer);
  EXPECT_EQ(std::string(buffer, length), kLongest);
  EXPECT_EQ(std::string(buffer + kAnswerCapacity, kGuard), std::string(kGuard, '#'));
}

}  // namespace
}  // namespace stream
