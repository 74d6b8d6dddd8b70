// Reading a decimal number exactly, as a whole number of its smallest unit:
// "20.05" with 2 decimals is 2005. The digits are shifted as text, never
// taken through a binary fraction, so every value within the range reads
// back exactly.
#ifndef SCORING_DECIMAL_NUMBER_H_
#define SCORING_DECIMAL_NUMBER_H_

#include <string_view>

#include "stream/number.h"

namespace scoring {

using stream::Number;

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

}  // namespace scoring

#endif  // SCORING_DECIMAL_NUMBER_H_
