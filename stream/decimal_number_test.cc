/*
 * Drives parseDecimal and formatDecimal through tables of exact results, mostly at the edges of
 * the 64-bit range, and checks decimalsOf on lines that do and do not read as numbers. Formatted
 * values are also parsed back, which ties the two directions together.
 */
#include "stream/decimal_number.h"

#include <gtest/gtest.h>

#include <string>

namespace stream {
namespace {

using Kind = DecimalParse::Kind;

// One parse: the text, the decimals asked for, and the expected kind and scaled number, which is 0
// for rejected text.
struct DecimalCase {
  const char* text;
  unsigned decimals;
  Kind kind;
  Number nbr;
};

TEST(DecimalNumber, ShiftsTheDigitsExactly) {
  constexpr Number kMax = stream::kNumberMax;
  constexpr Number kMin = stream::kNumberMin;
  // The rows go by outcome: numbers, outOfRange, tooManyDecimals, notNumber. The pairs around the
  // limits show that the negative side reaches one unit further: "-92233720368547758.08" is a
  // number, the same text without its sign is out of range. "10" at 18 decimals would be 10^19,
  // also beyond the range.
  const DecimalCase cases[] = {
      {"20.05", 2, Kind::number, 2005},
      {"20.1", 2, Kind::number, 2010},
      {"20", 2, Kind::number, 2000},
      {"-0.25", 2, Kind::number, -25},
      {"+3.", 1, Kind::number, 30},
      {".5", 1, Kind::number, 5},
      {"-.5", 3, Kind::number, -500},
      {"-0", 0, Kind::number, 0},
      {"007.70", 2, Kind::number, 770},
      {"0.1", 18, Kind::number, 100000000000000000},
      // 0.1 + 0.2 is not 0.3 in binary; here it is exact.
      {"0.3", 17, Kind::number, 30000000000000000},
      {"9223372036854775807", 0, Kind::number, kMax},
      {"-9223372036854775808", 0, Kind::number, kMin},
      {"92233720368547758.07", 2, Kind::number, kMax},
      {"-92233720368547758.08", 2, Kind::number, kMin},
      {"-9.223372036854775808", 18, Kind::number, kMin},
      {"92233720368547758.08", 2, Kind::outOfRange, 0},
      {"-92233720368547758.09", 2, Kind::outOfRange, 0},
      {"9223372036854775808", 0, Kind::outOfRange, 0},
      {"10", 18, Kind::outOfRange, 0},
      {"99999999999999999999999", 0, Kind::outOfRange, 0},
      {"20.055", 2, Kind::tooManyDecimals, 0},
      {"1.0", 0, Kind::tooManyDecimals, 0},
      {"1.50", 1, Kind::tooManyDecimals, 0},
      {"", 2, Kind::notNumber, 0},
      {".", 2, Kind::notNumber, 0},
      {"-", 2, Kind::notNumber, 0},
      {"+.", 2, Kind::notNumber, 0},
      {"1.2.3", 2, Kind::notNumber, 0},
      {"1,5", 2, Kind::notNumber, 0},
      {"1e3", 2, Kind::notNumber, 0},
      {" 1.5", 2, Kind::notNumber, 0},
      {"1.5 ", 2, Kind::notNumber, 0},
      {"--1", 2, Kind::notNumber, 0},
      {"99999999999999999999999x", 0, Kind::notNumber, 0},
      {"0x10", 2, Kind::notNumber, 0},
  };
  for (const DecimalCase& c : cases) {
    const DecimalParse parse = parseDecimal(c.text, c.decimals);
    EXPECT_EQ(parse.kind, c.kind) << c.text << " at " << c.decimals;
    // Checked for rejected text too: nbr must keep its default 0 and not a partly built magnitude.
    EXPECT_EQ(parse.nbr, c.nbr) << c.text << " at " << c.decimals;
  }
}

TEST(DecimalNumber, FormatsTheScaledNumberWithItsDecimals) {
  // Small values such as 5 at 3 decimals need zeros filled in before their digits; kNumberMin
  // needs a magnitude that has no positive Number.
  const struct {
    Number scaled;
    unsigned decimals;
    const char* text;
  } cases[] = {
      {2005, 2, "20.05"},
      {-25, 2, "-0.25"},
      {5, 3, "0.005"},
      {-5, 1, "-0.5"},
      {0, 2, "0.00"},
      {0, 0, "0"},
      {-70, 0, "-70"},
      {100, 2, "1.00"},
      {stream::kNumberMax, 2, "92233720368547758.07"},
      {stream::kNumberMin, 2, "-92233720368547758.08"},
      {stream::kNumberMin, 18, "-9.223372036854775808"},
      {stream::kNumberMax, 0, "9223372036854775807"},
      {1, 18, "0.000000000000000001"},
      {-1, 18, "-0.000000000000000001"},
  };
  for (const auto& c : cases) {
    // Uses exactly the promised capacity. No terminating zero is written, so the text is cut at
    // the returned end.
    char text[kDecimalCapacity];
    char* end = formatDecimal(c.scaled, c.decimals, text);
    EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), c.text)
        << c.scaled << " at " << c.decimals;
    // And it reads back as the same scaled number.
    const DecimalParse back =
        parseDecimal(std::string(text, static_cast<std::size_t>(end - text)), c.decimals);
    EXPECT_EQ(back.kind, Kind::number);
    EXPECT_EQ(back.nbr, c.scaled);
  }
}

// The decimals a line needs, for the hint that names --decimals: its digits
// after the point when it reads as a number with that many, else -1.
TEST(DecimalNumber, TellsTheDecimalsALineNeeds) {
  // The text with 18 digits after the point is accepted and the one with 19 gives -1. Twenty nines
  // have no point but exceed 64 bits, so they give -1 as well.
  const struct {
    const char* text;
    int decimals;
  } cases[] = {
      {"7", 0},     {"-12", 0},    {"1.5", 1},
      {"12.25", 2}, {"-0.001", 3}, {"0.123456789012345678", 18},
      {"abc", -1},  {"1.2.3", -1}, {"0.1234567890123456789", -1},
      {"1.", 0},    {"", -1},      {"99999999999999999999", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalsOf(c.text), c.decimals) << c.text;
}

}  // namespace
}  // namespace stream
