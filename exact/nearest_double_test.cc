#include "exact/nearest_double.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "exact/testing/hexfloat.h"

namespace exact {
namespace {

using testing_support::bitsOf;
using testing_support::hexfloat;

constexpr unsigned __int128 kOne = 1;

// The value as hexadecimal text for strtod, which rounds correctly: the
// 48 hexadecimal digits of the magnitude, then a fraction when inexact
// (any nonzero one rounds alike once the magnitude has 54 bits), then the
// binary exponent.
std::string hexText(WideMagnitude m, int exponent, const char* fraction, bool negative) {
  char text[128];
  std::snprintf(
      text, sizeof text, "%s0x%016llx%016llx%016llx%s%sp%d", negative ? "-" : "",
      static_cast<unsigned long long>(m.high), static_cast<unsigned long long>(m.low >> 64),
      static_cast<unsigned long long>(m.low), fraction[0] != '\0' ? "." : "", fraction, exponent);
  return text;
}

double parsedHex(WideMagnitude m, int exponent, const char* fraction, bool negative) {
  return std::strtod(hexText(m, exponent, fraction, negative).c_str(), nullptr);
}

// A random magnitude of a random bit length from 1 to 192, so that every
// length shows up as often as every other.
WideMagnitude randomMagnitude(std::mt19937_64& random) {
  int length = static_cast<int>(random() % 192) + 1;
  WideMagnitude m{(static_cast<unsigned __int128>(random()) << 64) | random(), random()};
  if (length < 192) {
    if (length >= 128) {
      m.high &= (std::uint64_t{1} << (length - 128)) - 1;
    } else {
      m.high = 0;
      m.low &= (kOne << length) - 1;
    }
  }
  if (length > 128) {
    m.high |= std::uint64_t{1} << (length - 129);
  } else {
    m.low |= kOne << (length - 1);
  }
  return m;
}

int bitLength(WideMagnitude m) {
  int length = 0;
  for (int bit = 0; bit < 192; ++bit) {
    bool set = bit < 128 ? ((m.low >> bit) & 1) != 0 : ((m.high >> (bit - 128)) & 1) != 0;
    if (set) length = bit + 1;
  }
  return length;
}

TEST(NearestDouble, MatchesTheHardwareConversionOf64BitValues) {
  std::mt19937_64 random(1);
  for (int trial = 0; trial < 2000000; ++trial) {
    std::uint64_t value = random() >> (random() % 64);
    double expected = static_cast<double>(value);
    double actual = nearestDouble(WideMagnitude{value, 0}, 0, false, false);
    ASSERT_EQ(bitsOf(actual), bitsOf(expected)) << value << ": " << hexfloat(actual);
  }
}

TEST(NearestDouble, MatchesCorrectlyRoundedParsingOfWideValues) {
  std::mt19937_64 random(2);
  for (int trial = 0; trial < 1000000; ++trial) {
    WideMagnitude m = randomMagnitude(random);
    int exponent = static_cast<int>(random() % 400) - 200;
    bool negative = random() % 2 != 0;
    bool inexact = bitLength(m) >= 54 && random() % 2 != 0;
    const char* fraction = inexact ? (random() % 2 != 0 ? "8" : "0000001") : "";
    double expected = parsedHex(m, exponent, fraction, negative);
    double actual = nearestDouble(m, exponent, inexact, negative);
    ASSERT_EQ(bitsOf(actual), bitsOf(expected))
        << hexText(m, exponent, fraction, negative) << ": " << hexfloat(actual) << " instead of "
        << hexfloat(expected);
  }
}

// Values right at and beside the halfway points, where ties go to even.
TEST(NearestDouble, RoundsTiesToEvenAndCarriesIntoThePowerOfTwoAbove) {
  struct Case {
    WideMagnitude magnitude;
    bool inexact;
    double expected;
  };
  const Case cases[] = {
      {{(kOne << 53) + 1, 0}, false, 0x1p53},      // tie, even below
      {{(kOne << 53) + 3, 0}, false, 0x1p53 + 4},  // tie, even above
      {{(kOne << 53) + 1, 0}, true, 0x1p53 + 2},   // just past the tie
      {{(kOne << 54) - 1, 0}, false, 0x1p54},      // carry to the next power
      {{(kOne << 54) - 2, 0}, false, 0x1p54 - 2},  // exact at 54 bits
      {{(kOne << 54) + 2, 0}, false, 0x1p54},      // tie, even below
      {{~static_cast<unsigned __int128>(0), 0}, false, 0x1p128},
      {{0, 1}, false, 0x1p128},
      {{~static_cast<unsigned __int128>(0), ~std::uint64_t{0}}, false, 0x1p192},
      {{0, (std::uint64_t{1} << 53) + 1}, false, 0x1p181},  // tie on a low bit of the top limb
      {{1, (std::uint64_t{1} << 53) + 1}, false, 0x1p181 + 0x1p129},  // sticky in the low limb
      {{0, 0}, false, 0.0},
  };
  for (const Case& c : cases) {
    double actual = nearestDouble(c.magnitude, 0, c.inexact, false);
    EXPECT_EQ(bitsOf(actual), bitsOf(c.expected))
        << hexText(c.magnitude, 0, c.inexact ? "8" : "", false) << ": " << hexfloat(actual);
    double negated = nearestDouble(c.magnitude, 0, c.inexact, true);
    EXPECT_EQ(bitsOf(negated), bitsOf(-c.expected)) << hexfloat(negated);
  }
}

}  // namespace
}  // namespace exact
