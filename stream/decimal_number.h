// Reading a decimal number exactly, as a whole number of its smallest unit:
// "20.05" with 2 decimals is 2005. The digits are shifted as text, never
// taken through a binary fraction, so every value within the range reads
// back exactly.
#ifndef STREAM_DECIMAL_NUMBER_H_
#define STREAM_DECIMAL_NUMBER_H_

#include <cstddef>
#include <string_view>

#include "stream/number.h"

namespace stream {

// The most decimals taken: 10^18 is the largest power of ten in 64 bits.
constexpr unsigned kMostDecimals = 18;

struct DecimalParse {
  enum class Kind { number, notNumber, tooManyDecimals, outOfRange };
  Kind kind = Kind::notNumber;
  Number nbr = 0;  // the value times 10^decimals, when a number
};

// text: an optional + or -, digits, and optionally a point and more digits,
// with at least one digit on either side of the point ("7", "-0.25", "3.",
// ".5"); nothing else. Its value times 10^decimals must be a 64-bit integer,
// and it may not have more than decimals digits after the point.
DecimalParse parseDecimal(std::string_view text, unsigned decimals);

// The digits after the point of text when it reads as a number with that
// many decimals ("12.25": 2, "7": 0); -1 when it does not read as one.
int decimalsOf(std::string_view text);

// Room for "-92233720368547758.08" at any count of decimals: a sign, 19
// digits, a point and the zeros before the digits ("-0.000...") at 18.
constexpr std::size_t kDecimalCapacity = 24;

// Writes scaled / 10^decimals at out (at least kDecimalCapacity bytes), with
// exactly decimals digits after the point (none, and no point, at 0), and
// returns the end. Exact: the digits are placed as text.
char* formatDecimal(Number scaled, unsigned decimals, char* out);

}  // namespace stream

#endif  // STREAM_DECIMAL_NUMBER_H_
