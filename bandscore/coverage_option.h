// The miss level alpha of the interval score from a coverage P, as
// --coverage gives it: alpha = 1 - P, taken in decimal from the digits P
// was written with, so that "0.95" gives the double nearest 0.05 (and not
// 1 - 0.95 in binary, 0.050000000000000044).
#ifndef BANDSCORE_COVERAGE_OPTION_H_
#define BANDSCORE_COVERAGE_OPTION_H_

#include <optional>
#include <string>

namespace bandscore {

// text: a decimal number strictly between 0 and 1 with at most 18 digits
// after the point ("0.9", ".95", "0.999"); nothing else.
std::optional<double> alphaForCoverage(const std::string& text);

}  // namespace bandscore

#endif  // BANDSCORE_COVERAGE_OPTION_H_
