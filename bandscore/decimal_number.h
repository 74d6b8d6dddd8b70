// Reading a decimal number exactly, as a whole number of its smallest unit:
// the reading lives with the line protocol in stream/ (adaptband reads
// decimals too); bandscore names it here.
#ifndef BANDSCORE_DECIMAL_NUMBER_H_
#define BANDSCORE_DECIMAL_NUMBER_H_

#include "stream/decimal_number.h"

namespace bandscore {

using stream::DecimalParse;
using stream::kMostDecimals;
using stream::Number;
using stream::parseDecimal;

}  // namespace bandscore

#endif  // BANDSCORE_DECIMAL_NUMBER_H_
