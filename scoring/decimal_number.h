// Reading a decimal number exactly, as a whole number of its smallest unit:
// the reading lives with the line protocol in stream/ (adaptband reads
// decimals too); the scoring library names it here.
#ifndef SCORING_DECIMAL_NUMBER_H_
#define SCORING_DECIMAL_NUMBER_H_

#include "stream/decimal_number.h"

namespace scoring {

using stream::DecimalParse;
using stream::decimalsOf;
using stream::kMostDecimals;
using stream::Number;
using stream::parseDecimal;

}  // namespace scoring

#endif  // SCORING_DECIMAL_NUMBER_H_
