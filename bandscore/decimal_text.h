// A whole number of units of 10^-decimals written in the data's own units:
// 2005 with 2 decimals is "20.05", -5 with 2 is "-0.05". Exact, by placing
// the point among the digits; the inverse of parseDecimal.
#ifndef BANDSCORE_DECIMAL_TEXT_H_
#define BANDSCORE_DECIMAL_TEXT_H_

#include <string>

#include "stream/number.h"

namespace bandscore {

std::string decimalText(stream::Number nbr, unsigned decimals);

}  // namespace bandscore

#endif  // BANDSCORE_DECIMAL_TEXT_H_
