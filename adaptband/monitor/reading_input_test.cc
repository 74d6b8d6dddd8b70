/*
 * Tests readReading over both ways of reading and the line that sums up its counts, which the
 * second test gathers by reading real texts.
 */
#include "adaptband/monitor/reading_input.h"

#include <gtest/gtest.h>

namespace adaptband {
namespace {

using Kind = stream::ScaledRead::Kind;

// The same form can end differently by decimals: 1.021336e+06 is read with 0 decimals, while 1e3
// is no number without them. With 2 decimals 9.08154296875 becomes 908 hundredths.
TEST(ReadingInput, RoundsWithDecimalsAndKeepsWholeNumbersAsTheyWere) {
  const struct {
    const char* text;
    int decimals;
    Kind kind;
    stream::Number nbr;
    bool missing;
  } cases[] = {
      {"9.08154296875", 2, Kind::number, 908, false},
      {"1.021336e+06", 0, Kind::number, 1021336, false},
      {"nan", 2, Kind::notNumber, 0, true},
      {"-Inf", stream::kWholeNumbers, Kind::notNumber, 0, true},
      {"1e400", 2, Kind::outOfRange, 0, false},
      {"x", 2, Kind::notNumber, 0, false},
      // Without --decimals: whole numbers only, a decimal told apart.
      {"42", stream::kWholeNumbers, Kind::number, 42, false},
      {"37.25", stream::kWholeNumbers, Kind::decimalNotRead, 0, false},
      {"1e3", stream::kWholeNumbers, Kind::notNumber, 0, false},
  };
  for (const auto& c : cases) {
    ReadingCounts counts;
    const Reading reading = readReading(c.text, c.decimals, counts);
    EXPECT_EQ(reading.read.kind, c.kind) << c.text;
    EXPECT_EQ(reading.read.nbr, c.nbr) << c.text;
    EXPECT_EQ(reading.missing, c.missing) << c.text;
  }
}

TEST(ReadingInput, CountsInOneLine) {
  ReadingCounts counts;
  for (const char* text : {"1.234", "1.2", "2.345", "nan", "1e30", "inf", "inf"}) {
    (void)readReading(text, 2, counts);
  }
  EXPECT_EQ(counts.rounded, 2u);
  EXPECT_EQ(counts.missing, 3u);
  EXPECT_EQ(counts.refused, 1u);
  EXPECT_EQ(readingCountsText(counts, 2),
            "2 readings were rounded to 2 decimals (half to even), 3 missing readings (nan or "
            "inf) were skipped, 1 reading was refused (beyond 64 bits in units of 10^-2)");
  // The braces fill rounded, missing and refused in that order, so reordering the fields changes
  // this case.
  EXPECT_EQ(readingCountsText({1, 0, 0}, 0), "1 reading was rounded to 0 decimals (half to even)");
  EXPECT_EQ(readingCountsText({}, 2), "");
}

}  // namespace
}  // namespace adaptband
