/*
 * Checks the option readers against tables of texts, first the two plain number readers and then
 * the readers that add a range and a message. A refusal shows as an empty value, and for the
 * ranged readers also as an error line, compared word for word, so rewording a message breaks
 * these tests. Malformed text and numbers out of range are expected to give the same line. Each
 * test stands alone, with no shared state.
 */
#include "cli/option_value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace cli {
namespace {

TEST(OptionValue, ReadsPlainDecimalsOnly) {
  const struct {
    // A std::string, not a char pointer, so that the last case keeps its fourth byte, a zero,
    // which a C string would end at.
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"0.5", 0.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"+0.25", 0.25},
      {"-0.5", -0.5},
      {"8e-1", 0.8},
      {"8E-1", 0.8},
      {"1e+2", 100.0},
      {"0.9", 0.9},
      {"007", 7.0},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {" 0.5", std::nullopt},
      {"0.5 ", std::nullopt},
      {"\t0.5", std::nullopt},
      {"0x0.8", std::nullopt},
      {"0x1p-1", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"infinity", std::nullopt},
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"1..2", std::nullopt},
      {"0.5x", std::nullopt},
      {"1,5", std::nullopt},
      {"+-1", std::nullopt},
      {std::string("0.5\0", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    // Compared exactly, with no tolerance: 8e-1 must give the very double of the literal 0.8. Too
    // small a value is taken as 0 (1e-400), too large a one is refused (1e999).
    EXPECT_EQ(readDecimal(c.text), c.value) << "'" << c.text << "'";
  }
}

// The range is lopsided: 2^63 is refused with a plus sign understood, yet taken with a minus. A
// reader that clamped would return the maximum for 9223372036854775808 instead of nothing.
TEST(OptionValue, ReadsWholeNumbersWithoutSaturating) {
  const struct {
    std::string text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"0", 0},
      {"-1", -1},
      {"+12", 12},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"0x10", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(readWhole(c.text), c.value) << "'" << c.text << "'";
  }
}

TEST(OptionValue, KeepsEachValueInItsRange) {
  EXPECT_EQ(readCoverage("0.9").value, 0.9);
  EXPECT_EQ(readCoverage("1").error, "the coverage must be a number between 0 and 1, not '1'");
  EXPECT_FALSE(readCoverage("0").value);
  EXPECT_FALSE(readCoverage("1e-400").value);  // read as 0
  EXPECT_EQ(readShare("--alpha", "1.5").error,
            "--alpha must be a number between 0 and 1, not '1.5'");
  EXPECT_EQ(readTimeout("86400").value, 86400.0);
  EXPECT_EQ(readTimeout("0.001").value, 0.001);
  EXPECT_EQ(readTimeout("0x10").error,
            "the timeout must be a number of seconds above 0 and at most 86400, not '0x10'");
  EXPECT_FALSE(readTimeout("86400.5").value);
  EXPECT_FALSE(readTimeout("0").value);
  EXPECT_EQ(readSeed("-7").value, -7);
  EXPECT_EQ(readSeed("99999999999999999999").error,
            "the seed must be a 64-bit whole number, not '99999999999999999999'");
  EXPECT_EQ(readCount("--jobs", "256", 0, 256).value, 256u);
  // Zero is a value here, not a refusal: the comparison with 0u fails on an empty result.
  EXPECT_EQ(readCount("--jobs", "0", 0, 256).value, 0u);
  // The minus sign must lead to a refusal, not wrap round to a huge unsigned count.
  EXPECT_EQ(readCount("--jobs", "-1", 0, 256).error,
            "--jobs must be a whole number from 0 to 256, not '-1'");
  EXPECT_FALSE(readCount("--jobs", "257", 0, 256).value);
  EXPECT_FALSE(readCount("--length", "1", 2, 10).value);
}

// Both ends are included: 86400 * 365 = 31536000 is taken, and half a second more, which a double
// holds exactly, is refused.
TEST(OptionValue, ReadsSavePeriodsFromAMillisecondToAYear) {
  const struct {
    std::string text;
    std::optional<double> value;
  } cases[] = {
      {"60", 60.0},
      {"0.001", 0.001},
      {"1e-3", 0.001},
      {"31536000", 31536000.0},
      {"0.5", 0.5},
      {"0.0009", std::nullopt},
      {"1e-9", std::nullopt},
      {"0", std::nullopt},
      {"-1", std::nullopt},
      {"31536000.5", std::nullopt},
      {"1e999", std::nullopt},
      {"0x10", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const ValueRead<double> read = readSavePeriod(c.text);
    EXPECT_EQ(read.value, c.value) << "'" << c.text << "'";
    if (!c.value) {
      EXPECT_EQ(read.error,
                "the seconds between saves must be a number from 0.001 to 31536000 "
                "(a year), not '" +
                    c.text + "'");
    }
  }
}

TEST(OptionValue, ReadsDecimalsFromNoneToEighteen) {
  EXPECT_EQ(readDecimals("0").value, 0);
  EXPECT_EQ(readDecimals("18").value, 18);
  EXPECT_EQ(readDecimals("+2").value, 2);
  // The loop variable is a std::string built from each literal, so the expected message can be
  // joined with +. The texts 2.0 and 1e1 are whole in value but refused for their form.
  for (const std::string text : {"19", "-1", "0x10", " 5", "2.0", "1e1", ""}) {
    EXPECT_EQ(readDecimals(text).error,
              "the decimals must be a whole number from 0 to 18, not '" + text + "'");
  }
}

}  // namespace
}  // namespace cli
