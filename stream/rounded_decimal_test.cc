/*
 * Checks readRoundedDecimal in two ways: against a table of texts with their expected results, and
 * against a second computation on 20000 generated decimals. The second lets parseDecimal read each
 * text with three more decimals, so that nothing is dropped, and rounds the whole number by
 * integer division, apart from the digit-by-digit rounding under test. Texts with a point are then
 * read again in exponent form.
 */
#include "stream/rounded_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "stream/decimal_number.h"

namespace stream {
namespace {

using Kind = RoundedDecimal::Kind;

// Traced for "0.135" at 2: the digits 135 with power -3 give 13 units and a dropped 5, a tie, and
// the odd 13 goes up to 14. "0.125" ties on the even 12 and stays. "1.250" drops only a zero, so
// it is still exact.
TEST(RoundedDecimal, ReadsAndRoundsHalfToEven) {
  const struct {
    const char* text;
    unsigned decimals;
    Kind kind;
    // 0 in each row whose kind has no value: missing, notNumber and outOfRange.
    Number nbr;
  } cases[] = {
      {"37.25", 2, Kind::exact, 3725},
      {"37.5", 2, Kind::exact, 3750},
      {"37", 2, Kind::exact, 3700},
      {"-0.25", 2, Kind::exact, -25},
      {"3.", 1, Kind::exact, 30},
      {".5", 1, Kind::exact, 5},
      {"+7", 0, Kind::exact, 7},
      {"0.000", 2, Kind::exact, 0},
      {"1.250", 2, Kind::exact, 125},
      // Half to even, both signs, and beyond half by a later digit.
      {"0.125", 2, Kind::rounded, 12},
      {"0.135", 2, Kind::rounded, 14},
      {"0.1251", 2, Kind::rounded, 13},
      {"-0.125", 2, Kind::rounded, -12},
      {"-0.135", 2, Kind::rounded, -14},
      {"2.5", 0, Kind::rounded, 2},
      {"3.5", 0, Kind::rounded, 4},
      {"0.5", 0, Kind::rounded, 0},
      {"0.49999999999999999999", 0, Kind::rounded, 0},
      {"9.99", 1, Kind::rounded, 100},
      {"9.08154296875", 2, Kind::rounded, 908},
      {"0.004", 2, Kind::rounded, 0},
      {"0.005", 2, Kind::rounded, 0},
      {"0.0051", 2, Kind::rounded, 1},
      {"-0.004", 2, Kind::rounded, 0},
      // Exponent forms.
      {"1.021336e+06", 0, Kind::exact, 1021336},
      {"1.021336e+06", 2, Kind::exact, 102133600},
      {"1.0213365e6", 0, Kind::rounded, 1021336},
      {"1.0213375E6", 0, Kind::rounded, 1021338},
      {"2.5e-1", 1, Kind::rounded, 2},
      {"1e-400", 2, Kind::rounded, 0},
      {"0e999999999999999999999", 2, Kind::exact, 0},
      {"12E-2", 2, Kind::exact, 12},
      // Missing readings.
      {"nan", 2, Kind::missing, 0},
      {"NaN", 2, Kind::missing, 0},
      {"-nan", 0, Kind::missing, 0},
      {"inf", 2, Kind::missing, 0},
      {"+Inf", 2, Kind::missing, 0},
      {"-infinity", 2, Kind::missing, 0},
      // The 64-bit range, at its edges.
      {"9223372036854775807", 0, Kind::exact, INT64_MAX},
      {"9223372036854775808", 0, Kind::outOfRange, 0},
      {"-9223372036854775808", 0, Kind::exact, INT64_MIN},
      {"-9223372036854775809", 0, Kind::outOfRange, 0},
      {"9223372036854775807.4", 0, Kind::rounded, INT64_MAX},
      {"9223372036854775807.5", 0, Kind::outOfRange, 0},
      {"92233720368547758.07", 2, Kind::exact, INT64_MAX},
      {"92233720368547758.08", 2, Kind::outOfRange, 0},
      {"1e19", 0, Kind::outOfRange, 0},
      {"1e400", 2, Kind::outOfRange, 0},
      {"99999999999999999999", 0, Kind::outOfRange, 0},
      {"9.3e18", 0, Kind::outOfRange, 0},
      {"9.2e18", 0, Kind::exact, 9200000000000000000},
      // Not numbers.
      {"", 2, Kind::notNumber, 0},
      {"-", 2, Kind::notNumber, 0},
      {".", 2, Kind::notNumber, 0},
      {"1..2", 2, Kind::notNumber, 0},
      {"1e", 2, Kind::notNumber, 0},
      {"1e+", 2, Kind::notNumber, 0},
      {"e5", 2, Kind::notNumber, 0},
      {"0x10", 2, Kind::notNumber, 0},
      {"1 2", 2, Kind::notNumber, 0},
      {"nanx", 2, Kind::notNumber, 0},
      {"5i", 2, Kind::notNumber, 0},
  };
  for (const auto& c : cases) {
    const RoundedDecimal read = readRoundedDecimal(c.text, c.decimals);
    EXPECT_EQ(read.kind, c.kind) << "'" << c.text << "' at " << c.decimals;
    EXPECT_EQ(read.nbr, c.nbr) << "'" << c.text << "' at " << c.decimals;
  }
}

// A value with up to three digits more than the decimals, read exactly by
// parseDecimal, then divided by 1000 in whole numbers, half to even.
Number dividedHalfToEven(Number scaled) {
  // Division truncates toward zero and the remainder takes the sign of scaled, so a step away from
  // zero is -1 for a negative value: -135500 gives -135 and -500, twice 500 is a tie on an odd
  // quotient, and the result is -136.
  Number quotient = scaled / 1000;
  const Number remainder = scaled % 1000;
  const Number twice = 2 * (remainder < 0 ? -remainder : remainder);
  // Compared with 0, not 1: a negative odd quotient leaves -1.
  const bool odd = quotient % 2 != 0;
  if (twice > 1000 || (twice == 1000 && odd)) quotient += scaled < 0 ? -1 : 1;
  return quotient;
}

TEST(RoundedDecimal, AgreesWithTheExactReadingDividedInWholeNumbers) {
  // The fixed seed draws the same texts on every run, so a failure can be repeated.
  std::mt19937_64 draw(20270104);
  for (int i = 0; i < 20000; ++i) {
    const unsigned decimals = static_cast<unsigned>(draw() % 6);
    // At most three digits beyond decimals, so parseDecimal below never meets too many. The
    // largest scaled value stays under 10^13, far inside 64 bits.
    const unsigned places = decimals + static_cast<unsigned>(draw() % 4);
    std::string text = draw() % 2 == 0 ? "-" : "";
    text += std::to_string(draw() % 100000);
    if (places > 0) {
      text += '.';
      for (unsigned p = 0; p < places; ++p) text += static_cast<char>('0' + draw() % 10);
    }
    const DecimalParse exact = parseDecimal(text, decimals + 3);
    ASSERT_EQ(exact.kind, DecimalParse::Kind::number) << text;
    const RoundedDecimal read = readRoundedDecimal(text, decimals);
    const Number want = dividedHalfToEven(exact.nbr);
    EXPECT_EQ(read.nbr, want) << text << " at " << decimals;
    // The last three digits of exact.nbr lie beyond the units asked for; when they are all zero,
    // nothing is lost.
    EXPECT_EQ(read.kind,
              exact.nbr % 1000 == 0 ? RoundedDecimal::Kind::exact : RoundedDecimal::Kind::rounded)
        << text << " at " << decimals;
    // The same value in exponent form reads the same.
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point + 1 < text.size()) {
      // "12.345" becomes "12345e-3": the point goes and the exponent counts the digits that stood
      // after it.
      std::string shifted = text;
      shifted.erase(point, 1);
      shifted += "e-" + std::to_string(text.size() - point - 1);
      EXPECT_EQ(readRoundedDecimal(shifted, decimals).nbr, want) << shifted;
    }
  }
}

}  // namespace
}  // namespace stream
