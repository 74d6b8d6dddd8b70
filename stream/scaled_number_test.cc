/*
 * Checks readScaled over a table of texts, with and without decimals, and skippedLineText by its
 * exact wording.
 */
#include "stream/scaled_number.h"

#include <gtest/gtest.h>

namespace stream {
namespace {

using Kind = ScaledRead::Kind;

// Without decimals, "9223372036854775808" is one past the largest Number and has no point, so it
// comes back as notNumber and not outOfRange. With 0 decimals, "5.0" is refused for its digit
// after the point, though that digit is zero.
TEST(ScaledNumber, ReadsInTheProgramsUnits) {
  const struct {
    const char* text;
    int decimals;
    Kind kind;
    Number nbr;
  } cases[] = {
      {"42", kWholeNumbers, Kind::number, 42},
      {"-9223372036854775808", kWholeNumbers, Kind::number, kNumberMin},
      {"37.25", kWholeNumbers, Kind::decimalNotRead, 0},
      {"-.5", kWholeNumbers, Kind::decimalNotRead, 0},
      {"3.", kWholeNumbers, Kind::decimalNotRead, 0},
      {"0.0000000000000000001", kWholeNumbers, Kind::decimalNotRead, 0},
      {"1e3", kWholeNumbers, Kind::notNumber, 0},
      {"1.2.3", kWholeNumbers, Kind::notNumber, 0},
      {".", kWholeNumbers, Kind::notNumber, 0},
      {"9223372036854775808", kWholeNumbers, Kind::notNumber, 0},
      {"37.25", 2, Kind::number, 3725},
      {"37", 2, Kind::number, 3700},
      {"37.255", 2, Kind::tooManyDecimals, 0},
      {"92233720368547758.08", 2, Kind::outOfRange, 0},
      {"abc", 2, Kind::notNumber, 0},
      {"", 2, Kind::notNumber, 0},
      {"5", 0, Kind::number, 5},
      {"5.0", 0, Kind::tooManyDecimals, 0},
  };
  for (const auto& c : cases) {
    const ScaledRead read = readScaled(c.text, c.decimals);
    EXPECT_EQ(read.kind, c.kind) << c.text << " at " << c.decimals;
    EXPECT_EQ(read.nbr, c.nbr) << c.text << " at " << c.decimals;
  }
}

TEST(ScaledNumber, NamesTheLineAndWhatReadsIt) {
  EXPECT_EQ(skippedLineText(Kind::decimalNotRead, 3, "37.25", kWholeNumbers),
            "line 3: '37.25' is a decimal number; lines like it are skipped (--decimals D reads "
            "D digits after the point)");
  EXPECT_EQ(skippedLineText(Kind::tooManyDecimals, 12, "1.234", 2),
            "line 12: '1.234' has more than 2 digits after the point; lines like it are skipped");
  // The line holds an escape, a bell, a quote and a backslash. The quote and the backslash are
  // escaped too, so the text cannot close its own quotes or imitate an escape.
  EXPECT_EQ(skippedLineText(Kind::notNumber, 7, "\x1b]0;x\a'\\", 2),
            "line 7: '\\x1b]0;x\\x07\\x27\\x5c' is not a number; lines like it are skipped");
  // Of 50 bytes the first 40 are shown, then the dots inside the closing quote.
  EXPECT_EQ(skippedLineText(Kind::notNumber, 1, std::string(50, 'x'), 2),
            "line 1: '" + std::string(40, 'x') + "...' is not a number; lines like it are skipped");
}

}  // namespace
}  // namespace stream
