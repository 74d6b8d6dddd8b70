// Reading a reading as it comes from a collector: a decimal with any count
// of digits after the point, or in exponent form ("9.08154296875",
// "1.021336e+06"), rounded to a whole number of units of 10^-decimals, half
// to even, from its digits as text (never through a binary fraction).
// "nan" and "inf" are told apart as missing readings.
#ifndef STREAM_ROUNDED_DECIMAL_H_
#define STREAM_ROUNDED_DECIMAL_H_

#include <string_view>

#include "stream/number.h"

namespace stream {

struct RoundedDecimal {
  enum class Kind {
    exact,       // the value is a whole number of units
    rounded,     // digits beyond the units were dropped, half to even
    missing,     // nan or inf, in any case, with an optional sign
    notNumber,   // any other text
    outOfRange,  // the rounded value leaves the 64-bit range
  };
  Kind kind = Kind::notNumber;
  Number nbr = 0;  // the value times 10^decimals, rounded, when exact or rounded
};

// text: an optional + or -, digits with at most one point and at least one
// digit, then an optional exponent (e or E, an optional sign, digits);
// decimals: 0 to kMostDecimals.
RoundedDecimal readRoundedDecimal(std::string_view text, unsigned decimals);

}  // namespace stream

#endif  // STREAM_ROUNDED_DECIMAL_H_
