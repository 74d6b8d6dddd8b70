#include "stream/rounded_decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace stream {
namespace {

using Kind = RoundedDecimal::Kind;

TEST(RoundedDecimal, ReadsAndRoundsHalfToEven) {
  const struct {
    const char* text;
    unsigned decimals;
    Kind kind;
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

}  // namespace
}  // namespace stream
