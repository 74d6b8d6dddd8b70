#include "stream/parse_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stream {
namespace {

struct Case {
  std::string line;
  Number nbr;
  bool ok;
};

std::string nines(int count) { return std::string(static_cast<std::size_t>(count), '9'); }

TEST(ParseNumber, Table) {
  const Case cases[] = {
      {"0", 0, true},
      {"5", 5, true},
      {"-5", -5, true},
      {"+5", 5, true},
      {"007", 7, true},
      {"-007", -7, true},
      {"-0", 0, true},
      {"+0", 0, true},
      {"9223372036854775807", kNumberMax, true},
      {"-9223372036854775808", kNumberMin, true},
      {"+9223372036854775807", kNumberMax, true},
      {std::string(1000000, '0') + "42", 42, true},
      {"-" + std::string(100, '0') + "9223372036854775808", kNumberMin, true},
      // One past the limits: the limit on the sign's side.
      {"9223372036854775808", kNumberMax, false},
      {"+9223372036854775808", kNumberMax, false},
      {"-9223372036854775809", kNumberMin, false},
      {"18446744073709551615", kNumberMax, false},
      {"18446744073709551616", kNumberMax, false},
      {"-18446744073709551616", kNumberMin, false},
      {nines(100), kNumberMax, false},
      {"-" + nines(100), kNumberMin, false},
      // Every rejected form of a short line: 0.
      {"", 0, false},
      {"+", 0, false},
      {"-", 0, false},
      {" 5", 0, false},
      {"5 ", 0, false},
      {"\t5", 0, false},
      {"5\t", 0, false},
      {"1_000", 0, false},
      {"0x10", 0, false},
      {"1e3", 0, false},
      {"5.0", 0, false},
      {"--5", 0, false},
      {"+-5", 0, false},
      {"-+5", 0, false},
      {"abc", 0, false},
      {"5\r", 0, false},
      {std::string("5\0", 2), 0, false},
      {"\xff"
       "5",
       0, false},
      {"\xd9\xa5", 0, false},  // a digit outside ASCII
      // Unsigned overflow before the first bad byte of a long line: the limit.
      {nines(20) + "x", kNumberMax, false},
      {"+" + nines(20) + "x", kNumberMax, false},
      {"-" + nines(20) + "x", kNumberMin, false},
      {"18446744073709551616x", kNumberMax, false},
      {nines(20) + " ", kNumberMax, false},
      {nines(20) + "\r", kNumberMax, false},
      {nines(20) + "_9", kNumberMax, false},
      {nines(20) + "9_9x", kNumberMax, false},
      // ... unless an underscore stands without digits on both sides.
      {nines(20) + "_", 0, false},
      {nines(20) + "x_9", 0, false},
      {nines(20) + "_x", 0, false},
      // The bad byte comes first: 0, however large the digits before it.
      {"9223372036854775808x", 0, false},
      {"-9223372036854775809x", 0, false},
      {"18446744073709551615x", 0, false},
      {"9x" + nines(20), 0, false},
      {"9_" + nines(20), 0, false},
      {"x" + nines(20), 0, false},
      {" " + nines(20), 0, false},
      {"++" + nines(20), 0, false},
  };
  for (const Case& c : cases) {
    const ParseResult result = parseNumber(c.line);
    const std::string shown = c.line.size() > 60 ? c.line.substr(0, 60) + "..." : c.line;
    EXPECT_EQ(result.nbr, c.nbr) << "line \"" << shown << "\"";
    EXPECT_EQ(result.ok, c.ok) << "line \"" << shown << "\"";
  }
}

TEST(ParseNumber, EveryValueRoundTripsThroughItsDecimal) {
  // Values around every power of ten, of both signs, and both limits.
  std::vector<Number> values = {kNumberMax, kNumberMax - 1, kNumberMin, kNumberMin + 1};
  Number power = 1;
  for (int exponent = 0; exponent <= 18; ++exponent) {
    for (Number delta : {-1, 0, 1}) {
      values.push_back(power + delta);
      values.push_back(-(power + delta));
    }
    if (exponent < 18) power *= 10;
  }
  for (Number expected : values) {
    const ParseResult result = parseNumber(std::to_string(expected));
    EXPECT_TRUE(result.ok) << expected;
    EXPECT_EQ(result.nbr, expected);
  }
}

}  // namespace
}  // namespace stream
