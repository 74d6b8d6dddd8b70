/*
 * Checks parseTime against known instants and against texts it must refuse, utcText by writing
 * back what parseTime read, and daysFromCivil on dates around leap days. The cases are tables of
 * literals walked by a loop, with the text streamed into each failure message to tell which one
 * broke. Seconds are compared exactly, without a tolerance.
 */
#include "scoring/time_value.h"

#include <gtest/gtest.h>

namespace scoring {
namespace {

TEST(TimeValue, ReadsIsoDatesTimesAndEpochSeconds) {
  struct Case {
    const char* text;
    double seconds;
  };
  // Offsets are written as sums to show their direction: +02:00 takes 7200 seconds off the UTC
  // reading, and -0130 adds 5400.
  const Case cases[] = {
      {"1970-01-01", 0},
      {"2024-01-01", 1704067200},
      {"2024-02-29", 1709164800},
      {"2024-01-01T00:01", 1704067260},
      {"2024-01-01 00:01", 1704067260},
      {"2024-01-01T12:30:15", 1704112215},
      {"2024-01-01T12:30:15.25", 1704112215.25},
      {"2024-01-01T12:30:15Z", 1704112215},
      {"2024-01-01T12:30:15+02:00", 1704112215 - 7200},
      {"2024-01-01T12:30:15-0130", 1704112215 + 5400},
      {"2024-01-01T12:30:15+05", 1704112215 - 18000},
      {"1969-12-31T23:59:59Z", -1},
      {"2000-03-01", 951868800},
      {"1704067200", 1704067200},
      {"+12", 12},
      {"-12.5", -12.5},
      {"0.75", 0.75},
  };
  for (const Case& c : cases) {
    const std::optional<double> got = parseTime(c.text);
    // Must end the test on an empty result, because the next line dereferences got.
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.seconds) << c.text;
  }
}

// Some texts have the shape of a date with a part out of range, cut short or followed by something
// else. The others, such as "2024/01/01" with no dash after the year, go to plainSeconds and fail
// there; the last one has 19 digits, one too many.
TEST(TimeValue, RefusesWhatIsNeitherADateNorSeconds) {
  for (const char* text : {"",
                           "yesterday",
                           "2024-13-01",
                           "2024-02-30",
                           "2023-02-29",
                           "2024-00-10",
                           "2024-01-32",
                           "2024-1-01",
                           "2024-01-01T25:00",
                           "2024-01-01T12:60",
                           "2024-01-01T12",
                           "2024-01-01T12:00:",
                           "2024-01-01T12:00:00.",
                           "2024-01-01X12:00",
                           "2024-01-01T12:00Q",
                           "2024-01-01T12:00+2",
                           "2024-01-01T12:00+02:7",
                           "2024/01/01",
                           "1.2.3",
                           "12e3",
                           "0x10",
                           "-",
                           ".",
                           "1 2",
                           "1234567890123456789"}) {
    EXPECT_FALSE(parseTime(text).has_value()) << text;
  }
}

// The texts carry whole seconds and no offset, the form utcText writes by default, so they must
// come back unchanged. The last is the final second that utcText accepts.
TEST(TimeValue, WritesUtcBackAsItReads) {
  for (const char* text : {"2024-01-01T00:00:00", "1999-12-31T23:59:59", "1969-07-20T20:17:40",
                           "2000-02-29T12:00:00", "0001-01-01T00:00:00", "9999-12-31T23:59:59"}) {
    const std::optional<double> seconds = parseTime(text);
    ASSERT_TRUE(seconds.has_value()) << text;
    EXPECT_EQ(utcText(*seconds), text);
  }
  // The fraction is dropped and the text cut, with no rounding up.
  EXPECT_EQ(utcText(1704112215.75, 16), "2024-01-01T12:30");
  EXPECT_EQ(utcText(1704112215, 10), "2024-01-01");
  EXPECT_EQ(utcText(1e15), "");
}

TEST(TimeValue, DaysFromCivilCountsLeapYears) {
  EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(daysFromCivil(1970, 3, 1), 59);
  // Two common years, then 31 days of January and 29 of February 1972.
  EXPECT_EQ(daysFromCivil(1972, 3, 1), 365 + 365 + 60);
  EXPECT_EQ(daysFromCivil(2000, 1, 1), 10957);
  EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
  EXPECT_EQ(daysFromCivil(1900, 3, 1) - daysFromCivil(1900, 2, 28), 1);  // not a leap year
}

}  // namespace
}  // namespace scoring
